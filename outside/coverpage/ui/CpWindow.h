#pragma once

#include <QDialog>
#include <memory>

#include "outside/coverpage/CpTemplate.h"
#include "outside/coverpage/ui/ZelCpWindow.h"

class QActionGroup;
class CpPageView;
class CpEditorPanel;

// The window ZelCpRunWindow shows: the page, the buttons its feature flags ask for and, in
// the editor, the drawing tools and the property panel. Every input goes to the hook first
// and to the default handling when the hook leaves it.
class CpWindow : public QDialog {
    Q_OBJECT
public:
    enum class Tool { Select, Field, Label, Picture, Line, Box };

    CpWindow(ZelCpHandle handle, QWidget* owner, unsigned features, ZelCpHookProc hook);
    ~CpWindow() override;

    ZelCpHandle Handle() const { return m_handle; }
    CpPageView* View() const { return m_view; }
    bool IsEditor() const { return m_features & kCpFeatureEditor; }
    // Caption of the message boxes a window with these features shows.
    static QString CaptionFor(unsigned features);
    QString BoxCaption() const { return CaptionFor(m_features); }

    // Routes a message through the hook; returns the hook's answer (1 when there is none).
    int Send(unsigned message, std::intptr_t wParam, std::intptr_t lParam);
    void Destroy();

    // Default handling (also reached through the library's input calls).
    void DefaultKeyDown(int key, bool shift);
    void DefaultChar(const QString& typed);
    void DefaultLButtonDown(QPoint page);
    void DefaultLButtonUp(QPoint page);
    void DefaultMouseMove(QPoint page);
    int DefaultDoubleClick(QPoint page);
    void DefaultCommand(int id);

    // The editor.
    void SetTool(Tool tool);
    int Selected() const { return m_selected; }
    void Select(int index);
    bool TemplateModified() const { return m_templateModified; }
    void MarkTemplateModified();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void AddButton(const char* objectName, const QString& text, int command);
    void BuildEditorTools();
    bool SaveTemplateTo(const QString& path);
    bool AskAndSaveTemplate(); // false: the operator cancelled
    // A picture the user picked that the template can take (in place of object `replacing`, or new
    // for -1); null when none was picked or it cannot be used (the user was told why).
    QImage ChoosePicture(int replacing);
    void FinishCreate(QPoint page);

    ZelCpHandle m_handle;
    unsigned m_features;
    ZelCpHookProc m_hook;
    CpPageView* m_view = nullptr;
    CpEditorPanel* m_panel = nullptr;
    QActionGroup* m_tools = nullptr;
    bool m_destroying = false;

    Tool m_tool = Tool::Select;
    int m_selected = -1;
    bool m_templateModified = false;
    enum class Drag { None, Move, Resize, Create } m_drag = Drag::None;
    QPoint m_dragStart;
    coverpage::CpObject m_dragOriginal;
};
