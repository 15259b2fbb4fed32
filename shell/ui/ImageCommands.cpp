#include "shell/ui/ImageCommands.h"

#include <functional>

#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"

namespace {
CImgView* ActiveImageView()
{
    CImgDoc* document = ActiveImageDocument();
    return document ? document->GetImgView() : nullptr;
}

// A command of the document: enabled with an active image document and the extra rule.
CommandHandler OnDocument(std::function<void(CImgDoc&)> run, std::function<bool(const CImgDoc&)> rule = {})
{
    return { [run] {
                if (CImgDoc* document = ActiveImageDocument())
                    run(*document);
            },
        [rule] {
            const CImgDoc* document = ActiveImageDocument();
            return document && (!rule || rule(*document));
        },
        {}, {} };
}

// A command of the view, optionally with a check mark.
CommandHandler OnView(std::function<void(CImgView&)> run, std::function<bool(const CImgView&)> rule = {},
    std::function<bool()> checked = {})
{
    return { [run] {
                if (CImgView* view = ActiveImageView())
                    run(*view);
            },
        [rule] {
            const CImgView* view = ActiveImageView();
            return view && (!rule || rule(*view));
        },
        std::move(checked), {} };
}
} // namespace

void RegisterImageCommands(CMainFrame* frame)
{
    using namespace cmd;
    frame->SetCommandHandler(
        FilePrint, OnDocument([](CImgDoc& d) { d.OnFilePrint(); }, [](const CImgDoc& d) { return d.HasPage(); }));
    frame->SetCommandHandler(EditCopy, OnDocument([](CImgDoc& d) { d.OnEditCopy(); }));
    frame->SetCommandHandler(
        NextPage, OnDocument([](CImgDoc& d) { d.OnNextPage(); }, [](const CImgDoc& d) { return d.CanNextPage(); }));
    frame->SetCommandHandler(
        PreviousPage, OnDocument([](CImgDoc& d) { d.OnPrevPage(); }, [](const CImgDoc& d) { return d.CanPrevPage(); }));
    frame->SetCommandHandler(CloseDocument, OnDocument([](CImgDoc& d) { d.OnCloseImmediately(); }));
    frame->SetCommandHandler(FullScale, OnView([](CImgView& v) { v.OnFullScale(); }));
    frame->SetCommandHandler(FitIntoWindow, OnView([](CImgView& v) { v.OnFitIntoWindow(); }));
    frame->SetCommandHandler(CenterImage, OnView([](CImgView& v) { v.OnCenterImage(); }));
    frame->SetCommandHandler(
        ZoomIn, OnView([](CImgView& v) { v.OnZoomIn(); }, [](const CImgView& v) { return v.CanZoomInOut(); }));
    frame->SetCommandHandler(
        ZoomOut, OnView([](CImgView& v) { v.OnZoomOut(); }, [](const CImgView& v) { return v.CanZoomInOut(); }));
    frame->SetCommandHandler(
        ZoomMode, OnView([](CImgView& v) { v.OnZoomMode(); }, {}, [] { return theApp.m_bZoomMode; }));
    frame->SetCommandHandler(
        MagnifyGlass, OnView([](CImgView& v) { v.OnMagnifyGlass(); }, {}, [] { return theApp.m_bMagnifyGlass; }));
    frame->SetCommandHandler(ImageInformation, OnDocument([](CImgDoc& d) { d.OnImageInfo(); }));
    frame->SetCommandHandler(CustomZoom, OnView([](CImgView& v) { v.OnCustomZoom(); }));
    // The steps the dialog gave the display are kept in [BZOOM].
    frame->SetCommandHandler(ZoomSteps, OnView([](CImgView& v) {
        if (v.OnZoomSteps())
            theApp.SaveZoomSteps();
    }));
}
