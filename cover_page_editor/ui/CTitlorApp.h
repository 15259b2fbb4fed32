#pragma once

#include <QObject>
#include <QString>
#include <memory>

class CMainFrame;

// The cover page editor's application object: start-up and the cover-page commands.
class CTitlorApp : public QObject {
    Q_OBJECT
public:
    CTitlorApp();
    ~CTitlorApp() override;

    // Creates and shows the main frame; false when it could not be created.
    bool InitInstance();
    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }

    void OnTemplateEditor();
    void OnCoverPageFiller();
    void OnAppAbout();

private:
    // The cover-page file dialog; empty unless OK was pressed with the first filter.
    QString ChooseTemplate(const QString& title, bool mustExist);

    std::unique_ptr<CMainFrame> m_pMainWnd;
};

// The library's callback: this program needs nothing from it.
int CpCallbackStub(int, int);
