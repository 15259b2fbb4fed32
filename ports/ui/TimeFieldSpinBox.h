#pragma once

#include <QSpinBox>
#include <algorithm>

// An hour or minute field of the port schedule: takes any two digits as typed (OK checks the
// range and says so), while its arrows step only within the field's own range.
class TimeFieldSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TimeFieldSpinBox(QWidget* parent = nullptr)
        : QSpinBox(parent)
    {
        setRange(0, 99); // two digits at most
    }

    // 23 for an hour, 59 for a minute.
    void SetStepMaximum(int maximum) { m_stepMaximum = maximum; }
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 0, m_stepMaximum)); }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled e = StepNone;
        if (value() < m_stepMaximum)
            e |= StepUpEnabled;
        if (value() > 0)
            e |= StepDownEnabled;
        return e;
    }

private:
    int m_stepMaximum = 59;
};
