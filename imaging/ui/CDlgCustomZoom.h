#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgCustomZoom;
}

// A zoom ratio typed as numerator : denominator.
class CDlgCustomZoom : public QDialog {
    Q_OBJECT
public:
    CDlgCustomZoom(int numerator, int denominator, QWidget* parent = nullptr);
    ~CDlgCustomZoom() override;

    void accept() override;

    // Read only when the dialog ended with OK.
    int m_nNumerator;
    int m_nDenominator;

private:
    std::unique_ptr<Ui::CDlgCustomZoom> m_ui;
};
