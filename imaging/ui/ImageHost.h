#pragma once

#include <QString>
#include <string>

class QMdiArea;
class QPrinter;

// What image documents need of the main frame: the MDI area their windows live in, the status
// bar panes, the recent-file list, the drag-and-drop state, the printer and the warning dialog
// bound to a settings key. The main frame installs itself with SetImageHost().
class ImageHost {
public:
    static constexpr int kMessagePane = 0;
    static constexpr int kPageNumberPane = 59142;
    static constexpr int kPageCountPane = 59143;

    virtual ~ImageHost() = default;
    virtual QMdiArea* MdiArea() = 0;
    virtual void SetStatusPaneText(int pane, const QString& text) = 0;
    virtual void AddToRecentFileList(const std::string& path) = 0;
    // True while a file dropped on the main window is being opened.
    virtual bool IsDroppingFile() const = 0;
    // The application's printer, or null when it holds none.
    virtual QPrinter* Printer() = 0;
    // The warning with a "Do Not Show This Message Again" box bound to [section] key of the
    // program ini (written "0" when ticked, "1" when not).
    virtual void ShowSettingWarning(const char* section, const char* key, const QString& caption, const QString& text)
        = 0;
    // Shows the annotation tool bar of an annotation object kind.
    virtual void ShowAnnotationToolBar(int kind) = 0;
};

void SetImageHost(ImageHost* host);
ImageHost* GetImageHost();
