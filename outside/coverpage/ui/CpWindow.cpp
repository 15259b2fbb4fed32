/*
 * Turns window input into messages, offers each one to the hook and then applies the default
 * action: the filler passes keys, text and clicks to the fill-editing functions, while the editor
 * changes the template's objects. In the editor a press chooses the kind of drag in m_drag, moves
 * apply it to the object at m_selected, and the release ends it or creates a new object. Buttons,
 * the close box and Escape all become commands, and Destroy() is what finally ends the dialog.
 * Template changes pass through MarkTemplateModified(), whose flag decides whether closing asks
 * about saving.
 */
#include "outside/coverpage/ui/CpWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "outside/coverpage/CpFillEditing.h"
#include "outside/coverpage/CpPageFiles.h"
#include "outside/coverpage/ZelCpDocument.h"
#include "outside/coverpage/ui/CpEditorPanel.h"
#include "outside/coverpage/ui/CpFileDialog.h"
#include "outside/coverpage/ui/CpPageView.h"
#include "shell/ui/MessageBox.h"

using coverpage::CpObject;
using coverpage::CpObjectType;

namespace {

constexpr int kHandleSlop = 8; // page units around a corner that grab it
// Page units. A drag below this in both directions counts as a plain click, and the new object
// gets its default size.
constexpr int kSmallestDrag = 10;

// The 16-bit casts keep the sign, so a point left of or above the window stays negative during a
// drag: a low word of 0xFFFB gives x = -5, not 65531.
QPoint PointOf(std::intptr_t lParam)
{
    return QPoint(std::int16_t(lParam & 0xFFFF), std::int16_t((lParam >> 16) & 0xFFFF));
}

// Size in page units of an object placed with a click instead of a drag.
QSize DefaultSize(CpWindow::Tool tool)
{
    switch (tool) {
    case CpWindow::Tool::Picture:
        return { 200, 200 };
    case CpWindow::Tool::Box:
        return { 300, 150 };
    default:
        return { 300, 40 };
    }
}

} // namespace

// The handle must be non-null and outlive the window, which keeps the pointer and edits its
// document in place. IsEditor() is usable throughout the body because m_features is set in the
// initialiser list.
CpWindow::CpWindow(ZelCpHandle handle, QWidget* owner, unsigned features, ZelCpHookProc hook)
    : QDialog(owner)
    , m_handle(handle)
    , m_features(features)
    , m_hook(hook)
{
    setObjectName(IsEditor() ? QStringLiteral("templateEditorWindow") : QStringLiteral("coverPageFillerWindow"));
    const QString name = QFileInfo(handle->path).fileName();
    setWindowTitle(IsEditor() ? QStringLiteral("Template Editor - %1").arg(name)
                              : QStringLiteral("Cover Page Filler - %1").arg(name));
    auto* layout = new QVBoxLayout(this);
    m_view = new CpPageView(this);
    if (IsEditor()) {
        // Adds the toolbar to the outer layout at once, so it has to run before the page row is
        // added to end up above it.
        BuildEditorTools();
        auto* row = new QHBoxLayout;
        row->addWidget(m_view, 1);
        m_panel = new CpEditorPanel(this);
        // The panel's delete takes the same path as the Delete key, but goes straight to the
        // default handling without asking the hook.
        m_panel->OnDelete([this] { DefaultKeyDown(Qt::Key_Delete, false); });
        row->addWidget(m_panel, 0, Qt::AlignTop);
        layout->addLayout(row, 1);
    } else {
        layout->addWidget(m_view, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Has to be the last item of the outer layout and be in place before the first AddButton(),
    // which finds the row by that position.
    layout->addLayout(buttons);
    if (m_features & kCpFeatureOk)
        AddButton("okButton", IsEditor() ? QStringLiteral("&Save") : QStringLiteral("OK"), kCpCmdOk);
    if (m_features & kCpFeatureConfirm)
        AddButton("confirmButton", QStringLiteral("&Confirm"), kCpCmdConfirm);
    if (m_features & kCpFeatureSaveAs)
        AddButton("saveAsButton", QStringLiteral("Save &As..."), kCpCmdSaveAs);
    if (m_features & kCpFeatureClose)
        AddButton("closeButton", QStringLiteral("C&lose"), kCpCmdClose);
    resize(IsEditor() ? 980 : 700, 860);
    m_view->setFocus();
}

CpWindow::~CpWindow() = default;

// Static, so that a failure to open the document can be reported under the right caption before a
// window exists.
QString CpWindow::CaptionFor(unsigned features)
{
    return features & kCpFeatureEditor ? QStringLiteral("Cover Page Editor") : QStringLiteral("CoverPage Filler");
}

// A click only sends the command, so the hook can take it over. Without auto-default, Enter does
// not press a button, and without a focus policy a click leaves the keyboard focus on the page.
void CpWindow::AddButton(const char* objectName, const QString& text, int command)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, command] { Send(kCpMsgCommand, command, 0); });
    static_cast<QHBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout())->addWidget(button);
}

// Builds the exclusive tool buttons. The table must keep the order of the Tool enum, because
// SetTool() uses the enum value as an index into the group's actions.
void CpWindow::BuildEditorTools()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolsToolBar"));
    m_tools = new QActionGroup(this);
    const std::pair<Tool, const char*> tools[] = { { Tool::Select, "Select" }, { Tool::Field, "Field" },
        { Tool::Label, "Text" }, { Tool::Picture, "Picture" }, { Tool::Line, "Line" }, { Tool::Box, "Box" } };
    for (const auto& [tool, text] : tools) {
        QAction* action = bar->addAction(QLatin1String(text));
        action->setObjectName(QStringLiteral("tool%1Action").arg(QLatin1String(text)));
        action->setCheckable(true);
        action->setChecked(tool == Tool::Select);
        m_tools->addAction(action);
        // Connected to triggered, which setChecked() does not emit, so SetTool() can check an
        // action without being called again.
        connect(action, &QAction::triggered, this, [this, tool = tool] { SetTool(tool); });
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

// An answer of 0 from the hook ends the message here; any other answer, or no hook, runs the
// default and returns 1. Mouse points arrive in window coordinates and are mapped to the page just
// before the default handling.
int CpWindow::Send(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (m_hook && m_hook(m_handle, this, message, wParam, lParam) == 0)
        return 0;
    switch (message) {
    case kCpMsgCreate:
        ZelCpCreate(m_handle);
        break;
    case kCpMsgKeyDown:
        DefaultKeyDown(int(wParam), lParam != 0);
        break;
    case kCpMsgChar: {
        const char32_t c = char32_t(wParam);
        // Converts the whole code point, so a character above U+FFFF becomes a surrogate pair
        // instead of being cut to 16 bits.
        DefaultChar(QString::fromUcs4(&c, 1));
        break;
    }
    case kCpMsgLButtonDown:
        DefaultLButtonDown(m_view->ToPage(PointOf(lParam)));
        break;
    case kCpMsgLButtonUp:
        DefaultLButtonUp(m_view->ToPage(PointOf(lParam)));
        break;
    case kCpMsgMouseMove:
        // Moves with a zero wParam have no default effect; ZelCpMouseMove applies the same test
        // for forwarded moves.
        if (wParam)
            DefaultMouseMove(m_view->ToPage(PointOf(lParam)));
        break;
    case kCpMsgLButtonDblClk:
        DefaultDoubleClick(m_view->ToPage(PointOf(lParam)));
        break;
    case kCpMsgCommand:
        DefaultCommand(int(wParam & 0xFFFF));
        break;
    default:
        break;
    }
    return 1;
}

// The flag goes up before done(), so that a close event or reject() arriving from then on ends the
// dialog instead of sending the Close command again.
void CpWindow::Destroy()
{
    m_destroying = true;
    done(QDialog::Accepted);
}

// The event is refused first and turned into a Close command, which lets the hook or the save
// question keep the window open. If the command is carried out, Destroy() ends the dialog.
void CpWindow::closeEvent(QCloseEvent* event)
{
    if (m_destroying) {
        event->accept();
        return;
    }
    event->ignore();
    Send(kCpMsgCommand, kCpCmdClose, 0);
}

// QDialog calls this for Escape, which therefore takes the same route as the close box.
void CpWindow::reject()
{
    if (m_destroying)
        QDialog::reject();
    else
        Send(kCpMsgCommand, kCpCmdClose, 0);
}

// The filler hands over every key. The editor needs a selected object and moves it by 1 page unit,
// or by 10 with Shift, or deletes it.
void CpWindow::DefaultKeyDown(int key, bool shift)
{
    if (!IsEditor()) {
        coverpage::FillKey(*m_handle, key, shift);
        m_view->update();
        return;
    }
    if (m_selected < 0)
        return;
    // The reference is stale once the object has been erased, so the Delete case returns without
    // reaching the code that uses it.
    CpObject& obj = m_handle->tpl.objects[size_t(m_selected)];
    const int step = shift ? 10 : 1;
    QPoint delta;
    switch (key) {
    case Qt::Key_Delete:
        m_handle->tpl.objects.erase(m_handle->tpl.objects.begin() + m_selected);
        m_handle->buffers.clear();
        // Must follow the erase at once: m_selected and the object pointer given to the panel
        // still refer to the removed entry.
        Select(-1);
        MarkTemplateModified();
        return;
    case Qt::Key_Left:
        delta = { -step, 0 };
        break;
    case Qt::Key_Right:
        delta = { step, 0 };
        break;
    case Qt::Key_Up:
        delta = { 0, -step };
        break;
    case Qt::Key_Down:
        delta = { 0, step };
        break;
    default:
        return;
    }
    // Rectangle and end points move together, so the same code serves lines, which are drawn by p1
    // and p2, and all other types.
    obj.rect.translate(delta);
    obj.p1 += delta;
    obj.p2 += delta;
    MarkTemplateModified();
}

void CpWindow::DefaultChar(const QString& typed)
{
    if (IsEditor())
        return;
    coverpage::FillText(*m_handle, typed);
    m_view->update();
}

// In the editor a drawing tool only records the start point here, and the object is made on
// release. With the Select tool the press selects what it hits and prepares a move or a resize; a
// miss clears the selection.
void CpWindow::DefaultLButtonDown(QPoint page)
{
    m_view->setFocus();
    if (!IsEditor()) {
        coverpage::FocusAt(*m_handle, page);
        m_view->update();
        return;
    }
    m_dragStart = page;
    if (m_tool != Tool::Select) {
        m_drag = Drag::Create;
        return;
    }
    const int hit = coverpage::HitTest(m_handle->tpl, page);
    Select(hit);
    if (hit < 0) {
        m_drag = Drag::None;
        return;
    }
    // A copy taken at the press. Each move computes from it, so the steps of a drag do not add up.
    m_dragOriginal = m_handle->tpl.objects[size_t(hit)];
    const QPoint corner
        = m_dragOriginal.type == CpObjectType::Line ? m_dragOriginal.p2 : m_dragOriginal.rect.bottomRight();
    // The distance is the sum of both offsets: a press 5 right and 3 below the corner gives 8 and
    // resizes, while 5 and 4 give 9 and move the object.
    m_drag = (page - corner).manhattanLength() <= kHandleSlop ? Drag::Resize : Drag::Move;
}

// Acts only during a move or resize; a Create drag changes nothing until the button is released.
void CpWindow::DefaultMouseMove(QPoint page)
{
    if (!IsEditor() || m_selected < 0 || (m_drag != Drag::Move && m_drag != Drag::Resize))
        return;
    CpObject& obj = m_handle->tpl.objects[size_t(m_selected)];
    // Measured from the press, not from the previous move: pressed at (100, 100) and now at (130,
    // 90) gives (30, -10), whatever lay between.
    const QPoint delta = page - m_dragStart;
    const coverpage::CpTemplate& tpl = m_handle->tpl;
    if (m_drag == Drag::Move) {
        obj.rect = m_dragOriginal.rect.translated(delta);
        obj.p1 = m_dragOriginal.p1 + delta;
        obj.p2 = m_dragOriginal.p2 + delta;
    } else if (obj.type == CpObjectType::Line) {
        obj.p2 = m_dragOriginal.p2 + delta;
    } else {
        // Keeps the corner at least 4 units right of and below the top left one, so the rectangle
        // cannot collapse or turn over. With left = 50, right stops at 54.
        obj.rect.setBottomRight(QPoint(std::max(obj.rect.left() + 4, m_dragOriginal.rect.right() + delta.x()),
            std::max(obj.rect.top() + 4, m_dragOriginal.rect.bottom() + delta.y())));
    }
    // Clips to the page. As the next move starts again from m_dragOriginal, a part cut off at the
    // edge returns when the pointer comes back during the same drag.
    obj.rect = obj.rect.intersected(QRect(0, 0, tpl.pageWidth, tpl.pageHeight));
    MarkTemplateModified();
}

void CpWindow::DefaultLButtonUp(QPoint page)
{
    if (IsEditor() && m_drag == Drag::Create)
        FinishCreate(page);
    // Reset even when FinishCreate() gave up, so later moves do not continue an ended drag.
    m_drag = Drag::None;
}

// Builds the object from the drag between m_dragStart and the release point. Each early return
// leaves the template unchanged and the current tool active.
void CpWindow::FinishCreate(QPoint page)
{
    coverpage::CpTemplate& tpl = m_handle->tpl;
    const QRect pageRect(0, 0, tpl.pageWidth, tpl.pageHeight);
    // Normalized so that dragging up or to the left works too.
    QRect area = QRect(m_dragStart, page).normalized();
    // Both sides must be small: (50, 50) to (55, 54) spans 6 by 5 and gets the default size,
    // whereas a drag 200 wide and 3 high is kept as drawn.
    if (area.width() < kSmallestDrag && area.height() < kSmallestDrag)
        area = QRect(m_dragStart, DefaultSize(m_tool));
    area = area.intersected(pageRect);
    if (area.isEmpty())
        return;
    CpObject obj;
    switch (m_tool) {
    case Tool::Field:
        obj.type = CpObjectType::Field;
        obj.fieldCode = 5;
        break;
    case Tool::Label:
        obj.type = CpObjectType::Label;
        obj.text = QStringLiteral("Text");
        break;
    case Tool::Picture:
        obj.type = CpObjectType::Picture;
        // Opens a modal dialog. A null image means cancelled or refused, and no object is created.
        obj.picture = ChoosePicture(-1);
        if (obj.picture.isNull())
            return;
        break;
    case Tool::Line:
        obj.type = CpObjectType::Line;
        obj.p1 = m_dragStart;
        obj.p2 = (page - m_dragStart).manhattanLength() < kSmallestDrag ? m_dragStart + QPoint(300, 0) : page;
        // Holds the end point on the page: on a page 800 wide, a click at x = 700 would end at
        // 1000 and is brought back to 800.
        obj.p2 = QPoint(std::clamp(obj.p2.x(), 0, tpl.pageWidth), std::clamp(obj.p2.y(), 0, tpl.pageHeight));
        break;
    case Tool::Box:
        obj.type = CpObjectType::Box;
        break;
    case Tool::Select:
        return;
    }
    obj.rect = area;
    if (int(tpl.objects.size()) >= coverpage::kMaxObjects)
        return;
    tpl.objects.push_back(std::move(obj));
    m_handle->buffers.clear();
    // Back to Select, so the next press can move the new object instead of drawing another one.
    SetTool(Tool::Select);
    Select(int(tpl.objects.size()) - 1);
    MarkTemplateModified();
}

// Cancelling returns null silently; a picture that fails to load or does not fit is reported
// first. The extension alone, in either case, decides which reader is used.
QImage CpWindow::ChoosePicture(int replacing)
{
    CpFileDialog::Options options;
    options.title = QStringLiteral("Insert Picture");
    options.filters
        = { QStringLiteral("Pictures  (*.bmp *.png *.jpg *.jpeg *.gif)"), QStringLiteral("Tiff  (*.tif *.tiff)") };
    const CpFileDialog::Result chosen = CpFileDialog::Run(this, options);
    if (chosen.path.isEmpty())
        return {};
    QString error;
    const QImage image = chosen.path.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive)
            || chosen.path.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive)
        ? coverpage::ReadTiffPicture(chosen.path, &error)
        : coverpage::LoadPictureFile(chosen.path, &error);
    // PictureFits() runs only on a loaded image, so error holds the text of the step that failed.
    if (image.isNull() || !coverpage::PictureFits(m_handle->tpl, image, replacing, &error)) {
        MessageBox::Show(this, QStringLiteral("The picture cannot be loaded:\n%1\n%2").arg(chosen.path, error),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, BoxCaption());
        return {};
    }
    return image;
}

int CpWindow::DefaultDoubleClick(QPoint page)
{
    const int hit = coverpage::HitTest(m_handle->tpl, page);
    // Stored on a miss as well, so an earlier hit does not linger.
    m_handle->lastDoubleClicked = hit;
    if (IsEditor() && hit >= 0 && m_handle->tpl.objects[size_t(hit)].type == CpObjectType::Picture) {
        const QImage image = ChoosePicture(hit);
        if (!image.isNull()) {
            m_handle->tpl.objects[size_t(hit)].picture = image;
            MarkTemplateModified();
        }
    }
    return hit >= 0 ? 1 : 0;
}

// In the filler OK, Close and Confirm all just end the window, so anything more they should do is
// up to the hook. Ids not handled here are ignored.
void CpWindow::DefaultCommand(int id)
{
    if (!IsEditor()) {
        if (id == kCpCmdOk || id == kCpCmdClose || id == kCpCmdConfirm)
            Destroy();
        return;
    }
    switch (id) {
    case kCpCmdOk:
        SaveTemplateTo(m_handle->path);
        break;
    case kCpCmdSaveAs: {
        CpFileDialog::Options options;
        options.title = QStringLiteral("Save Template As");
        options.filters = { QStringLiteral("Cover Page  (*.cpg)") };
        options.defaultSuffix = QStringLiteral("cpg");
        options.initialPath = m_handle->path;
        options.save = true;
        const CpFileDialog::Result chosen = CpFileDialog::Run(this, options);
        // Path and title change only after a successful save; after a failure a later Save still
        // goes to the old file.
        if (!chosen.path.isEmpty() && SaveTemplateTo(chosen.path)) {
            m_handle->path = chosen.path;
            setWindowTitle(QStringLiteral("Template Editor - %1").arg(QFileInfo(chosen.path).fileName()));
        }
        break;
    }
    case kCpCmdClose:
        // Asks only when there are changes, and stays open when the question is cancelled or the
        // save fails.
        if (!m_templateModified || AskAndSaveTemplate())
            Destroy();
        break;
    default:
        break;
    }
}

// Maps the answers of MessageHandling(4): 2 keeps the window open, 6 saves and allows closing only
// if that worked, and 7 falls to the default and drops the changes.
bool CpWindow::AskAndSaveTemplate()
{
    switch (MessageHandling(4)) {
    case 2:
        return false;
    case 6:
        return SaveTemplateTo(m_handle->path);
    default:
        return true;
    }
}

bool CpWindow::SaveTemplateTo(const QString& path)
{
    QString error;
    if (!coverpage::SaveTemplate(path, m_handle->tpl, &error)) {
        MessageBox::Show(this, QStringLiteral("Cannot save the cover page template to %1.\n%2").arg(path, error),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, BoxCaption());
        return false;
    }
    // Cleared only after the file was written, so a failed save still leads to the question on
    // closing. The callback is told afterwards, with the object count as its second argument.
    m_templateModified = false;
    if (ZelCpCallback callback = ZelCpGetCallback())
        callback(1, int(m_handle->tpl.objects.size()));
    return true;
}

void CpWindow::SetTool(Tool tool)
{
    m_tool = tool;
    // The filler has no tool group, hence the test.
    if (m_tools)
        m_tools->actions().at(int(tool))->setChecked(true);
}

// The index must be -1 or valid. The panel receives a pointer into the object list, so Select()
// has to be called again after entries are added or removed.
void CpWindow::Select(int index)
{
    m_selected = index;
    if (m_panel) {
        CpObject* obj = index >= 0 ? &m_handle->tpl.objects[size_t(index)] : nullptr;
        m_panel->Show(obj, [this] { MarkTemplateModified(); });
    }
    m_view->update();
}

void CpWindow::MarkTemplateModified()
{
    m_templateModified = true;
    // Repaints on every call, even when the flag was already set, because drags and key moves rely
    // on it to show each step.
    m_view->update();
}
