#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgDeskew;
}

// Deskew Image: the two options of the deskew module.
class CDlgDeskew : public QDialog {
    Q_OBJECT
public:
    CDlgDeskew(bool whiteBackground, bool fillBackground, QWidget* parent = nullptr);
    ~CDlgDeskew() override;
    void accept() override;

    bool m_bWhiteBackground;
    bool m_bFillBackground;

private:
    std::unique_ptr<Ui::CDlgDeskew> m_ui;
};
