#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgScale;
}

// Scaling Image: the new size in pixels and the resampling method.
class CDlgScale : public QDialog {
    Q_OBJECT
public:
    CDlgScale(int width, int height, QWidget* parent = nullptr);
    ~CDlgScale() override;
    void accept() override;

    int m_nWidth;
    int m_nHeight;
    int m_nMethod = 0; // 0 bilinear, 1 cubic spline

private:
    std::unique_ptr<Ui::CDlgScale> m_ui;
};
