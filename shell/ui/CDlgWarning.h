#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgWarning;
}

// A warning with a "Do Not Show This Message Again" box bound to an ini key: OK writes
// "0" there when the box is ticked and "1" when it is not. Callers show it only while the
// key (default 1) is nonzero.
class CDlgWarning : public QDialog {
    Q_OBJECT
public:
    // An empty caption keeps the dialog's own.
    CDlgWarning(
        std::string section, std::string key, std::string iniPath, const QString& caption, QWidget* parent = nullptr);
    ~CDlgWarning() override;

    void SetMessageText(const QString& text);
    void accept() override;

private:
    std::unique_ptr<Ui::CDlgWarning> m_ui;
    std::string m_section;
    std::string m_key;
    std::string m_iniPath;
};
