/*
 * Prints documents into fax pages one at a time and opens the finished pages in the main window.
 * PrintDocument queues a path, PrintNext starts a worker thread for it, and JobEnded brings the
 * result back to the application's thread. A success is sent over the socket and comes in again
 * through OnPrinterJobDone, which opens the pages and starts the next document; a failure is shown
 * at once. The shared state is g_link, valid between StartFaxPrinterLink and StopFaxPrinterLink.
 */
#include "shell/ui/FaxPrinterLink.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <deque>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "broadcast/ui/BroadcastCommands.h"
#include "outside/faxprinter/FaxPrinter.h"
#include "outside/pipe/PrinterPipe.h"
#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/FaxPrinterMode.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/DocumentConverter.h"
#include "shell/ui/DocumentOpening.h"
#include "shell/ui/MessageBox.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kGroupSection = "Quillon Sendwell";

// The worker thread gets copies of what it needs and does not touch this state.
struct Link {
    CMainFrame* frame = nullptr;
    std::string socketPath;
    std::deque<QString> waiting; // documents behind the one being printed
    bool printing = false;
};
Link g_link;

// "Error printing document." with what is worth checking for the kind of file.
QString PrintErrorText(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the file name is searched, so a dot in a folder does not count: "/a.b/letter" gives -1
    // and the short text that names no tool.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("Error printing document.\nPossible error:\n The document is corrupted.");
    const QString tool = PrintableKindOf(path.toStdString()) == PrintableKind::Pdf ? QStringLiteral("Ghostscript")
                                                                                   : QStringLiteral("LibreOffice");
    return QStringLiteral("Error printing document.\nPossible errors:\n 1. The document is corrupted.\n 2. Please "
                          "check if %1 is properly installed.")
        .arg(tool);
}

// The popup is shown without a modal loop, so this returns at once and the job can start behind
// it.
void ShowConvertingPopup()
{
    delete theApp.m_hConvertingWnd;
    auto* popup = new QDialog(g_link.frame, Qt::FramelessWindowHint | Qt::Tool);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(popup);
    auto* text = new QLabel(QStringLiteral("The Quillon Sendwell is converting the selected file..."), popup);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    popup->show();
    theApp.m_hConvertingWnd = popup;
}

// Undoes what PrintNext set up. Override cursors form a stack in Qt, so this must run once for
// each started job.
void EndConversion()
{
    delete theApp.m_hConvertingWnd;
    theApp.m_hConvertingWnd = nullptr;
    QApplication::restoreOverrideCursor();
    g_link.frame->setEnabled(true);
    g_link.printing = false;
}

// Declared early because JobEnded and PrintNext lead to each other.
void PrintNext();

// The job's result, back on the window's thread: a failure says so; a printout is reported
// over the socket, as every printout is.
void JobEnded(const QString& document, bool printed, const FaxPrinterJob& job, const std::string& why)
{
    if (printed) {
        // Stored before the report goes out, because OnPrinterJobDone falls back on this entry
        // when a report carries no path.
        ini::WriteString(theApp.m_szGroupIniFile, kGroupSection, "Group File", job.groupFile);
        // The conversion is left open here: OnPrinterJobDone ends it when the report arrives. An
        // unsent report takes the failure path below, or the window would stay disabled.
        if (SendPrinterReport(g_link.socketPath, { kReportJobDone, job.groupFile }))
            return;
        theApp.ReportPortStatus(
            -1, ("The fax printer's report of " + document.toStdString() + " was not received.").c_str());
    } else {
        theApp.ReportPortStatus(-1, ("Printing " + document.toStdString() + " failed: " + why).c_str());
    }
    // The window is enabled again before the message box uses it as its parent.
    EndConversion();
    MessageBox::Show(g_link.frame, PrintErrorText(document), QMessageBox::Critical);
    PrintNext();
}

void PrintNext()
{
    // With A printing and B and C waiting, a call returns here; B starts only after A has ended.
    if (g_link.printing || g_link.waiting.empty())
        return;
    const QString document = g_link.waiting.front();
    g_link.waiting.pop_front();
    g_link.printing = true;
    ShowConvertingPopup();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_link.frame->setEnabled(false);
    // Settings are read on this thread and copied into the worker.
    const int mode = ReadIniInt("Methods_Settings", "Fax_Converting", 1);
    const FaxPrinterSettings settings { FaxPrinterSpoolFolder() };
    std::thread([document, mode, settings] {
        FaxPrinterJob job;
        std::string why;
        const bool printed = PrintToFaxPages(document.toStdString(), mode, settings, &job, &why);
        // The result is queued to the application object because widgets may be used only on its
        // thread.
        QMetaObject::invokeMethod(
            qApp, [document, printed, job, why] { JobEnded(document, printed, job, why); }, Qt::QueuedConnection);
    }).detach();
}

void PrintDocument(const QString& path)
{
    g_link.waiting.push_back(path);
    PrintNext();
}

// A job has finished: its pages open (or an e-mail request goes on with them).
void OnPrinterJobDone(const PrinterReport& report)
{
    if (report.type != kReportJobDone)
        return;
    // The path must be settled before the ini file is deleted below.
    std::string groupFile = report.groupFile;
    if (groupFile.empty())
        groupFile = ini::ReadString(theApp.m_szGroupIniFile, kGroupSection, "Group File", "");
    ::unlink(theApp.m_szGroupIniFile.c_str());
    // A report may come without a conversion started here; ending one then would restore a cursor
    // that was not set.
    if (g_link.printing)
        EndConversion();
    OpenGroupFilePages(groupFile);
    PrintNext();
}

} // namespace

std::string FaxPrinterSocketPath()
{
    return g_link.socketPath;
}

void StartFaxPrinterLink(CMainFrame* frame)
{
    g_link.frame = frame;
    ClearSpool(FaxPrinterSpoolFolder());
    g_link.socketPath = FaxPrinterSocketFile();
    if (!PellanStartPipeServer(g_link.socketPath, OnPrinterJobDone))
        theApp.ReportPortStatus(-1, "The fax printer link could not be started: its folder is not private.");
    SetDocumentConverter(PrintDocument);
}

void StopFaxPrinterLink()
{
    // Unregistered first, so no new document joins the queue during the stop. The socket path is
    // still needed below, so g_link is reset last, which also drops waiting documents.
    SetDocumentConverter({});
    PellanStopPipeServer(g_link.socketPath);
    ClearSpool(FaxPrinterSpoolFolder());
    g_link = Link {};
}

void OpenGroupFilePages(const std::string& groupFile)
{
    if (groupFile.empty())
        return;
    // Only a group file of the spool's own jobs: the path came from outside the program.
    std::error_code error;
    const fs::path spool = fs::weakly_canonical(FaxPrinterSpoolFolder(), error);
    const fs::path file = fs::weakly_canonical(groupFile, error);
    // The file must lie exactly two levels down: with a spool /s, /s/job/group passes, while
    // /s/group and /s/job/x/group are refused.
    if (error || file.parent_path().parent_path() != spool) {
        theApp.ReportPortStatus(-1, ("A group file outside the fax printer's spool was refused: " + groupFile).c_str());
        return;
    }
    CImgDoc* last = nullptr;
    for (const std::string& page : GroupFilePages(file.string())) {
        CImgDoc* doc = OpenDocumentFile(QString::fromStdString(page));
        if (!doc)
            continue;
        if (QMdiSubWindow* child = g_link.frame->MdiArea()->activeSubWindow())
            child->showNormal();
        last = doc;
    }
    // The setup runs once for the whole group, with the last page that opened; pages that failed
    // were skipped.
    if (last && theApp.m_nOpenPorts != 0)
        RunBroadcastSetup(g_link.frame, last);
}
