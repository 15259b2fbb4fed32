#pragma once

#include <QSpinBox>
#include <algorithm>

// Takes any three digits as typed (OK checks the range and says so), while its arrows step
// only within the heights a header may have.
class HeaderHeightSpinBox : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int kMinimum = 11;
    static constexpr int kMaximum = 254;

    explicit HeaderHeightSpinBox(QWidget* parent = nullptr) : QSpinBox(parent) { setRange(0, 999); }

    void stepBy(int steps) override { setValue(std::clamp(value() + steps, kMinimum, kMaximum)); }

protected:
    StepEnabled stepEnabled() const override
    {
        StepEnabled e = StepNone;
        if (value() < kMaximum)
            e |= StepUpEnabled;
        if (value() > kMinimum)
            e |= StepDownEnabled;
        return e;
    }
};
