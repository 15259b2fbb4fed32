#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgLineWidth;
}

// The line width of new lines, rectangles and ellipses, chosen from 1 to 10, each item showing
// a line of its width.
class CDlgLineWidth : public QDialog {
    Q_OBJECT
public:
    explicit CDlgLineWidth(int width, QWidget* parent = nullptr);
    ~CDlgLineWidth() override;

    void accept() override;

    // The selected width after OK; the starting width when nothing was selected.
    int m_nWidth;

private:
    std::unique_ptr<Ui::CDlgLineWidth> m_ui;
};
