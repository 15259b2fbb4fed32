#pragma once

#include <QDialog>
#include <memory>

#include "outside/imaging/Dither.h"

namespace Ui {
class CDlgDither;
}

// Dithering Image: the error diffusion method and the target depth, offered by the page's depth.
class CDlgDither : public QDialog {
    Q_OBJECT
public:
    CDlgDither(int bitsPerPixel, QWidget* parent = nullptr);
    ~CDlgDither() override;
    void accept() override;

    imaging::DitherKernel m_kernel = imaging::DitherKernel::FloydSteinberg;
    int m_nDepth = 8;

private:
    std::unique_ptr<Ui::CDlgDither> m_ui;
};
