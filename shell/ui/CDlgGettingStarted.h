#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgGettingStarted;
}

// Links into the help for a new operator; Close stores whether it shows at start-up
// ([Startup] "Getting Started"), any other way out stores nothing.
class CDlgGettingStarted : public QDialog {
    Q_OBJECT
public:
    explicit CDlgGettingStarted(QWidget* parent = nullptr);
    ~CDlgGettingStarted() override;

private:
    void OnClose();

    std::unique_ptr<Ui::CDlgGettingStarted> m_ui;
};

// The quick-start page next to the program, opened with the desktop's handler.
void OpenQuickStartPage(QWidget* parent);
