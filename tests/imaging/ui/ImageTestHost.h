#pragma once

#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QStringList>
#include <string>
#include <vector>

#include "imaging/ui/ImageHost.h"
#include "shell/SettingsStore.h"

// A main window with an MDI area that records what image documents tell the main frame.
// Warnings are recorded by caption; with tickWarnings set the operator ticks "Do Not Show This
// Message Again", which writes "0" to the bound key.
class ImageTestHost : public ImageHost {
public:
    ImageTestHost()
    {
        window.resize(1000, 800);
        window.setCentralWidget(area);
        window.show();
        SetImageHost(this);
    }
    ~ImageTestHost() override
    {
        area->closeAllSubWindows();
        SetImageHost(nullptr);
    }

    QMdiArea* MdiArea() override { return area; }
    void SetStatusPaneText(int pane, const QString& text) override { panes[pane] = text; }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }
    bool IsDroppingFile() const override { return dropping; }
    QPrinter* Printer() override { return printer; }
    void ShowSettingWarning(const char* section, const char* key, const QString& caption, const QString&) override
    {
        warnings << caption;
        WriteIniInt(section, key, tickWarnings ? 0 : 1);
    }
    void ShowAnnotationToolBar(int kind) override { annotationBars.push_back(kind); }

    QMainWindow window;
    QMdiArea* area = new QMdiArea;
    QMap<int, QString> panes;
    std::vector<std::string> recent;
    QStringList warnings;
    std::vector<int> annotationBars;
    bool dropping = false;
    QPrinter* printer = nullptr;
    bool tickWarnings = false;
};
