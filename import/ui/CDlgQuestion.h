#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class CDlgQuestion;
}

// The last page of the position wizard: what to do with invalid fax numbers, and whether the
// first record is imported.
class CDlgQuestion : public QWidget {
    Q_OBJECT
public:
    explicit CDlgQuestion(QWidget* parent);
    ~CDlgQuestion() override;

    // Back and Finish on this page.
    void Leave();

    bool m_bVisited = false;
    bool m_bStopOnInvalid = false;
    bool m_bSkipFirstRecord = false;

private:
    std::unique_ptr<Ui::CDlgQuestion> m_ui;
};
