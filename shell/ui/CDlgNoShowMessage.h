#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

namespace Ui {
class CDlgNoShowMessage;
}

// A modeless notice with a "Do Not Show This Message Again" box bound to an ini key: each
// click on the box writes "0" (ticked) or "1" there at once. Close, or the first tick of
// its timer, hides it.
class CDlgNoShowMessage : public QDialog {
    Q_OBJECT
public:
    CDlgNoShowMessage(std::string section, std::string key, std::string iniPath, QWidget* parent = nullptr);
    ~CDlgNoShowMessage() override;

    void SetMessageText(const QString& text);
    QString MessageText() const;
    // Shows the notice and closes it after the given time.
    void ShowFor(int milliseconds);

private:
    std::unique_ptr<Ui::CDlgNoShowMessage> m_ui;
    std::string m_section;
    std::string m_key;
    std::string m_iniPath;
    QTimer m_closeTimer;
};
