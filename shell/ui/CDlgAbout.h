#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgAbout;
}

// The program's name and version, its web and e-mail links and the System Information button.
class CDlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAbout(QWidget* parent = nullptr);
    ~CDlgAbout() override;

private:
    void OpenLink(const QString& address);

    std::unique_ptr<Ui::CDlgAbout> m_ui;
};

// The program's version text.
const char* GetVersionString();
