/*
 * Declares the dialog whose two public numbers carry the result to the caller.
 */
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgBrightnessContrast;
}

// Brightness & Contrast: two values from -100 to 100.
class CDlgBrightnessContrast : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBrightnessContrast(QWidget* parent = nullptr);
    ~CDlgBrightnessContrast() override;
    void accept() override;

    // Both are written in accept() alone; Cancel leaves them unchanged.
    int m_nBrightness = 0;
    int m_nContrast = 0;

private:
    std::unique_ptr<Ui::CDlgBrightnessContrast> m_ui;
};
