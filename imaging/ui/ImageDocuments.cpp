/*
 * Creates, finds and closes image documents, each held by an MDI child frame in the host's MDI
 * area. The open functions share one path: CreateDocument() builds a hidden frame with document
 * and view, the document loads its page, and then Shown() displays the frame or Discard() closes
 * it. The frames are the only register of open documents, so the lookups walk the MDI area's
 * windows. SetImageHost() must come first; without a host, nothing is created or found.
 */
#include "imaging/ui/ImageDocuments.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <algorithm>

#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageHost.h"
#include "shell/CBroadcastApp.h"

namespace {
ImageHost* g_host = nullptr;

// The MDI child frame of an image document: closing it runs the document's close questions.
class CImgFrame : public QMdiSubWindow {
public:
    explicit CImgFrame(CImgDoc* document)
        : m_document(document)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // The document becomes a QObject child of the frame, so it is deleted with the frame after
        // closing.
        document->setParent(this);
    }
    CImgDoc* Document() const { return m_document; }
    // Setting m_closing first makes closeEvent() skip both the questions and OnCloseDocument(). A
    // second call returns at once.
    void CloseWithoutAsking()
    {
        if (m_closing)
            return;
        m_closing = true;
        close();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_closing && !m_document->CanCloseFrame()) {
            event->ignore();
            return;
        }
        if (!m_closing) {
            // Set before OnCloseDocument(), so a CloseWithoutAsking() made during that call does
            // not close the frame again.
            m_closing = true;
            m_document->OnCloseDocument();
        }
        QMdiSubWindow::closeEvent(event);
    }

private:
    CImgDoc* m_document;
    bool m_closing = false;
};

// addSubWindow() does not show the frame, so a document that fails to load can be discarded before
// its window appears.
CImgDoc* CreateDocument()
{
    if (!g_host || !g_host->MdiArea())
        return nullptr;
    auto* document = new CImgDoc;
    auto* frame = new CImgFrame(document);
    auto* view = new CImgView(document, frame);
    frame->setWidget(view);
    document->AttachView(view, frame);
    g_host->MdiArea()->addSubWindow(frame);
    // The window menu's own Close would share Ctrl+F4 with the program's Close, and a key two
    // actions claim runs neither.
    if (QMenu* menu = frame->systemMenu())
        for (QAction* action : menu->actions())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4))
                action->setShortcut({});
    return document;
}

// The cast relies on the document's frame being a CImgFrame, as CreateDocument() makes it.
void Discard(CImgDoc* document)
{
    static_cast<CImgFrame*>(document->Frame())->CloseWithoutAsking();
}

// The frame is shown before it is fitted, and the view gets the keyboard focus last.
CImgDoc* Shown(CImgDoc* document)
{
    document->Frame()->show();
    document->GetImgView()->FitFrameToImage();
    document->GetImgView()->setFocus();
    return document;
}
} // namespace

void SetImageHost(ImageHost* host)
{
    g_host = host;
}

ImageHost* GetImageHost()
{
    return g_host;
}

CImgDoc* OpenImageDocument(const std::string& path)
{
    CImgDoc* document = CreateDocument();
    if (!document)
        return nullptr;
    if (!document->OnOpenDocument(path)) {
        Discard(document);
        return nullptr;
    }
    return Shown(document);
}

CImgDoc* OpenPastedImageDocument()
{
    if (!CImgDoc::CanPaste())
        return nullptr;
    CImgDoc* document = CreateDocument();
    if (!document)
        return nullptr;
    document->m_bPasted = true;
    const std::string name = "Untitled" + std::to_string(theApp.m_nUntitledCount);
    if (!document->OnOpenDocument(name)) {
        Discard(document);
        return nullptr;
    }
    // Counts on only after success, so a failed paste uses up no number: at 3 the document is
    // "Untitled3" and the next one gets 4.
    ++theApp.m_nUntitledCount;
    return Shown(document);
}

CImgDoc* NewScannedImageDocument(imaging::PageImage page)
{
    CImgDoc* document = CreateDocument();
    if (!document)
        return nullptr;
    // A document that reports success but holds no page is discarded as well.
    if (!document->OnNewDocument(std::move(page)) || !document->HasPage()) {
        Discard(document);
        return nullptr;
    }
    return Shown(document);
}

void CloseImageDocument(CImgDoc* document)
{
    if (document && document->Frame())
        Discard(document);
}

std::vector<CImgDoc*> OpenImageDocuments()
{
    std::vector<CImgDoc*> documents;
    if (!g_host || !g_host->MdiArea())
        return documents;
    for (QMdiSubWindow* window : g_host->MdiArea()->subWindowList()) {
        // The MDI area may hold windows of other kinds; the cast leaves them out.
        if (auto* frame = dynamic_cast<CImgFrame*>(window))
            documents.push_back(frame->Document());
    }
    return documents;
}

CImgDoc* ActiveImageDocument()
{
    if (!g_host || !g_host->MdiArea())
        return nullptr;
    auto* frame = dynamic_cast<CImgFrame*>(g_host->MdiArea()->activeSubWindow());
    return frame ? frame->Document() : nullptr;
}

std::vector<CImgView*> AllImageViews()
{
    std::vector<CImgView*> views;
    for (CImgDoc* document : OpenImageDocuments()) {
        if (document->GetImgView())
            views.push_back(document->GetImgView());
    }
    return views;
}

void CBroadcastApp::ShowImageViews(bool show)
{
    if (!g_host || !g_host->MdiArea())
        return;
    // From the active child on, in the order the children were activated, round to the first.
    const QList<QMdiSubWindow*> children = g_host->MdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    if (children.isEmpty())
        return;
    // With no active child indexOf() gives -1, raised to 0 here. With five children and the active
    // one at 4, the loop visits 4, 0, 1, 2, 3.
    const qsizetype start = std::max<qsizetype>(0, children.indexOf(g_host->MdiArea()->activeSubWindow()));
    for (qsizetype i = 0; i < children.size(); ++i) {
        auto* frame = dynamic_cast<CImgFrame*>(children[(start + i) % children.size()]);
        if (frame && frame->Document()->GetImgView())
            frame->Document()->GetImgView()->ShowMagnifier(show);
    }
}
