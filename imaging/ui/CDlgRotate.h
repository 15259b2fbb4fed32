#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgRotate;
}

// Rotating Image: a signed number of degrees.
class CDlgRotate : public QDialog {
    Q_OBJECT
public:
    explicit CDlgRotate(QWidget* parent = nullptr);
    ~CDlgRotate() override;
    void accept() override;

    int m_nDegrees = 0; // read only after OK

private:
    std::unique_ptr<Ui::CDlgRotate> m_ui;
};
