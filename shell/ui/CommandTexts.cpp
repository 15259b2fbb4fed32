/*
 * Ties command ids to their menu texts and shortcut keys in one table, and looks up a text by id.
 * The table is a constant list built at the first call and handed out by reference, so a caller
 * can walk every row, or ask CommandMenuText for one text, without the list being copied. The rows
 * hold fixed values only: whether a command is enabled or checked at the moment is not kept here.
 */
#include "shell/ui/CommandTexts.h"

#include "shell/CommandIds.h"

namespace {
// The keypad modifier makes this a different sequence from the bare key: Keypad(Qt::Key_Plus) does
// not equal QKeySequence(Qt::Key_Plus). ZoomIn and ZoomOut are therefore bound to the keypad's
// plus and minus, not to those of the main keyboard.
QKeySequence Keypad(Qt::Key key)
{
    return QKeySequence(Qt::KeypadModifier | key);
}
} // namespace

// The returned reference points to a function-local static, so it stays good after the call and
// gives the same list each time. Building it at the first call rather than at program load keeps
// it independent of the order in which global objects are set up.
const QList<CommandText>& CommandTexts()
{
    using namespace cmd;
    // Empty braces in the last column mean no shortcut; several sequences in a row belong to the
    // same command, as Ctrl+V and Shift+Insert do for EditPaste. No sequence stands in two rows,
    // and a new row must keep it so, because Qt treats a key shared by two active shortcuts as
    // ambiguous. Texts may look alike, as "&Close..." of ClosePort and "&Close" of CloseDocument
    // do, so a command is told apart by its id and not by its text.
    static const QList<CommandText> texts = {
        { FileOpen, "&Open File to Fax", { QKeySequence(Qt::CTRL | Qt::Key_O) } },
        { AcquireImage, "&Acquire Image", {} },
        { SelectScanner, "&Select Scanner/Camera", {} },
        { PrintSetup, "P&rint Setup...", {} },
        { DateTimeFormat, "Date and Time &Format Setup", {} },
        { Exit, "E&xit", {} },
        { EditPaste, "&Paste", { QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert) } },
        { EditCut, "Cu&t", { QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete) } },
        { EditUndo, "&Undo", { QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace) } },
        { ClearSelection, "Clear", { QKeySequence(Qt::Key_Clear) } },
        { OpenComPort, "&COM port...", {} },
        { OpenBrooktrout, "&Brooktrout channel...", {} },
        { OpenGammaLink, "&GammaLink channel...", {} },
        { OpenDialogic, "&Dialogic channel...", {} },
        { OpenNms, "NM&S channel...", {} },
        { OpenBicom, "Bico&m channel...", {} },
        { OpenCommetrex, "Commetre&x channel...", {} },
        { ClosePort, "&Close...", {} },
        { AbortFax, "&Abort...", {} },
        { DisablePort, "&Disable...", {} },
        { PortScheduling, "Port schedu&ling...", {} },
        { FaxConfig, "Co&nfig...", {} },
        { FaxHeader, "C&ustomize fax header...", {} },
        { PortSetup, "&Port setup...", {} },
        { FaxManager, "&Hide fax manager", {} },
        { Troubleshooting, "&Troubleshooting...", {} },
        { BrooktroutDebug, "Brooktrout debug &info...", {} },
        { SendBroadcast, "Schedule/Send &Broadcast...", {} },
        { CoverPageOnly, "Broadcast co&ver page only...", {} },
        { BroadcastTextFile, "Broadcast a te&xt file...", {} },
        { ResendLast, "Resend Last Broadcast...", {} },
        { ResumeLast, "Resume Last Broadcast", {} },
        { StopBroadcast, "&Stop current broadcast", {} },
        { DefaultCoverPage, "&Select Default Cover Page...", {} },
        { ScheduledBroadcasts, "Sch&eduled broadcasts...", {} },
        { PortStatistics, "Po&rt statistics...", {} },
        { ManageFaxLists, "Manage &Fax Lists...", {} },
        { ManageRemoveLists, "Manage &Remove Lists...", {} },
        { CombineLists, "&Combine Fax Lists...", {} },
        { SubtractLists, "&Subtract Fax Lists...", {} },
        { ImportFaxList, "&Import Fax List...", {} },
        { ExportFaxList, "&Export Fax List...", {} },
        { ImportRemoveList, "I&mport Remove List...", {} },
        { ExportRemoveList, "E&xport Remove List...", {} },
        { FaxNumberSettings, "Fax &Number Settings", {} },
        { TestPhoneBook, "&Test Phone Book...", {} },
        { LoadTestLog, "&Load Last Phone Book Test Log...", {} },
        { DatabaseFolder, "Se&lect Database Directory...", {} },
        { Preferences, "&Preferences...", {} },
        { LoadLastLog, "Load &Last Broadcast Log", {} },
        { LoadLog, "Load &Broadcast Log...", {} },
        { AddLogToList, "&Add Log File To List", {} },
        { MergeLogs, "&Merge Log Files", {} },
        { Statistics, "&Statistics", {} },
        { ViewToolBar, "&Toolbar", {} },
        { ViewStatusBar, "&Status Bar", {} },
        { AnnotationToolBar, "&Annotation Toolbar", {} },
        { WindowCascade, "&Cascade", {} },
        { WindowTile, "&Tile", {} },
        { WindowArrange, "&Arrange Icons", {} },
        { NextPane, "Next Pane", { QKeySequence(Qt::Key_F6) } },
        { PreviousPane, "Previous Pane", { QKeySequence(Qt::SHIFT | Qt::Key_F6) } },
        { Help, "&Help", {} },
        { GettingStarted, "&Getting Started...", {} },
        { QuickstartGuide, "&Quickstart Guide", {} },
        { OnlineForum, "Online &Forum", {} },
        { OnlineHelp, "&Online Help", {} },
        { OnlineTutorial, "Online &Tutorial", {} },
        { About, "&About...", {} },
        // The image window's commands, on the tool bar and the keys of the main window.
        { FileSave, "&Save", { QKeySequence(Qt::CTRL | Qt::Key_S) } },
        { FilePrint, "&Print...", { QKeySequence(Qt::CTRL | Qt::Key_P) } },
        { EditCopy, "&Copy", { QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert) } },
        { FullScale, "Full &Scale", {} },
        { FitIntoWindow, "&Fit Into Window", {} },
        { CenterImage, "&Center Image", {} },
        { ZoomIn, "Zoom &In", { Keypad(Qt::Key_Plus) } },
        { ZoomOut, "Zoom &Out", { Keypad(Qt::Key_Minus) } },
        { MagnifyGlass, "Magnify &Glass", {} },
        { ZoomMode, "Zoom &Mode", {} },
        { PreviousPage, "&Previous Page", {} },
        { NextPage, "&Next Page", {} },
        { Rotate90, "&90", {} },
        { FlipHorizontal, "&Horizontal", {} },
        { FlipVertical, "&Vertical", {} },
        { Invert, "&Invert", {} },
        { ImageInformation, "I&mage Information", {} },
        { CustomZoom, "C&ustom Zoom", {} },
        { ZoomSteps, "&Zoom Steps", {} },
        { CloseDocument, "&Close", { QKeySequence(Qt::CTRL | Qt::Key_F4) } },
    };
    return texts;
}

// The text comes back as it stands in the table, with the ampersand that marks the menu's access
// key: EditPaste gives "&Paste". A caller that shows it outside a menu has to deal with that mark
// itself.
QString CommandMenuText(int id)
{
    // The search runs from the top and stops at the first match, so a second row with the same id
    // would never be found here.
    for (const CommandText& text : CommandTexts())
        if (text.id == id)
            return QString::fromUtf8(text.text);
    // An id without a row gives a null string, for which isEmpty() is true.
    return QString();
}
