#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgHalftone;
}

// Halftoning: the method and an intensity from -128 to 128, typed or scrolled.
class CDlgHalftone : public QDialog {
    Q_OBJECT
public:
    CDlgHalftone(int method = 0, int intensity = 0, QWidget* parent = nullptr);
    ~CDlgHalftone() override;
    void accept() override;

    int m_nMethod; // 0 line art, 1 error diffusion, 2 ordered dither
    int m_nIntensity;

private:
    std::unique_ptr<Ui::CDlgHalftone> m_ui;
};
