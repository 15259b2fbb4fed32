/*
 * Connects the image window's command ids to methods of the active image document or its view, and
 * builds the Image menu from the same ids. A handler has one function that runs the command and
 * one that tells whether it is enabled; both look the document up again at each call, so no
 * handler holds a pointer to a document that may have been closed since. The menu entries are the
 * frame's own actions, so what a handler says about its command shows in the menu as well.
 */
#include "shell/ui/ImageCommands.h"

#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "imaging/PageEdits.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"

namespace {
// Null when no image document is active, and otherwise whatever the document gives as its view, so
// callers test the result once and need not ask for the document first.
CImgView* ActiveImageView()
{
    CImgDoc* document = ActiveImageDocument();
    return document ? document->GetImgView() : nullptr;
}

// A command of the document: enabled with an active image document and the extra rule.
CommandHandler OnDocument(std::function<void(CImgDoc&)> run, std::function<bool(const CImgDoc&)> rule = {})
{
    // The run function tests only for an active document, not the rule; the rule is asked in the
    // enabling function alone. With no document the command does nothing.
    return { [run] {
                if (CImgDoc* document = ActiveImageDocument())
                    run(*document);
            },
        [rule] {
            // A command registered without a rule has an empty std::function here, and calling
            // that would throw, so it is tested before the call. Then an active document is enough
            // to enable the command.
            const CImgDoc* document = ActiveImageDocument();
            return document && (!rule || rule(*document));
        },
        {}, {} };
}

// A command of the view, optionally with a check mark.
CommandHandler OnView(std::function<void(CImgView&)> run, std::function<bool(const CImgView&)> rule = {},
    std::function<bool()> checked = {})
{
    // The same pattern as for a document, with one more way to do nothing: an active document
    // whose view is null.
    return { [run] {
                if (CImgView* view = ActiveImageView())
                    run(*view);
            },
        [rule] {
            // The view is tested before the rule, so the rules below may use their reference
            // without a check of their own.
            const CImgView* view = ActiveImageView();
            return view && (!rule || rule(*view));
        },
        std::move(checked), {} };
}
} // namespace

// The rules take const references, so asking for a command's state goes through const methods of
// the document or view. A handler given without a rule is enabled whenever its document or view is
// there.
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
    // The check mark is read from theApp and not from the view, so the mode belongs to the whole
    // program and its mark stays the same when another image window becomes active. The empty
    // braces leave out the rule, not the mark.
    frame->SetCommandHandler(
        ZoomMode, OnView([](CImgView& v) { v.OnZoomMode(); }, {}, [] { return theApp.m_bZoomMode; }));
    frame->SetCommandHandler(
        MagnifyGlass, OnView([](CImgView& v) { v.OnMagnifyGlass(); }, {}, [] { return theApp.m_bMagnifyGlass; }));
    frame->SetCommandHandler(
        FileSave, OnDocument([](CImgDoc& d) { d.OnFileSave(); }, [](const CImgDoc& d) { return d.CanSave(); }));
    // Save As asks the same CanSave as Save, so the two are enabled and disabled together.
    frame->SetCommandHandler(
        FileSaveAs, OnDocument([](CImgDoc& d) { d.OnFileSaveAs(); }, [](const CImgDoc& d) { return d.CanSave(); }));
    frame->SetCommandHandler(
        AppendToTiff, OnDocument([](CImgDoc& d) { d.OnAppendToTiff(); }, [](const CImgDoc& d) { return d.HasPage(); }));
    const auto hasPage = [](const CImgView& v) { return v.HasPage(); };
    // Leaves out one-bit pages: a depth of 1 gives false, a depth of 8 gives true.
    const auto deeperThan1 = [](const CImgView& v) { return v.PageBits() > 1; };
    frame->SetCommandHandler(Rotate90, OnView([](CImgView& v) { v.OnRotate90(); }, hasPage));
    frame->SetCommandHandler(Rotate180, OnView([](CImgView& v) { v.OnRotate180(); }, hasPage));
    frame->SetCommandHandler(Rotate270, OnView([](CImgView& v) { v.OnRotate270(); }, hasPage));
    frame->SetCommandHandler(RotateDegree, OnView([](CImgView& v) { v.OnRotateDegree(); }, hasPage));
    frame->SetCommandHandler(FlipHorizontal, OnView([](CImgView& v) { v.OnFlipHorizontal(); }, hasPage));
    frame->SetCommandHandler(FlipVertical, OnView([](CImgView& v) { v.OnFlipVertical(); }, hasPage));
    frame->SetCommandHandler(Invert, OnView([](CImgView& v) { v.OnInvert(); }, hasPage));
    frame->SetCommandHandler(Dithering, OnView([](CImgView& v) { v.OnDither(); }, deeperThan1));
    frame->SetCommandHandler(ScaleImage, OnView([](CImgView& v) { v.OnScale(); }));
    // The test for a depth other than 1 would also let through a depth of 0, so whether there is a
    // page is asked separately.
    frame->SetCommandHandler(Halftoning,
        OnView(
            [](CImgView& v) { v.OnHalftone(); }, [](const CImgView& v) { return v.HasPage() && v.PageBits() != 1; }));
    frame->SetCommandHandler(BrightnessContrast, OnView([](CImgView& v) { v.OnBrightnessContrast(); }, deeperThan1));
    // Makes the handler for one fax form. The form is captured by value in both functions because
    // they are kept by the frame and run long after this call has ended.
    const auto convert = [](imaging::FaxForm form) {
        return OnView([form](CImgView& v) { v.OnConvertTo(form); },
            [form](const CImgView& v) {
                // The document is tested first because the conversion check reads its m_hDIB.
                return v.GetDocument() && pageedits::CanConvertTo(v.GetDocument()->m_hDIB, form);
            });
    };
    frame->SetCommandHandler(ConvertStandard, convert(imaging::FaxForm::Standard));
    frame->SetCommandHandler(ConvertFine, convert(imaging::FaxForm::Fine));
    frame->SetCommandHandler(ConvertColour, convert(imaging::FaxForm::Colour));
    frame->SetCommandHandler(Deskew, OnView([](CImgView& v) { v.OnDeskew(); }));
    // The slow clean takes pages of 1 or 8 bits, the fast one only 8. On a one-bit page the slow
    // entry is enabled and the fast one is not; on a 24-bit page both are disabled.
    frame->SetCommandHandler(CleanSlow,
        OnView([](CImgView& v) { v.OnClean(true); },
            [](const CImgView& v) { return v.PageBits() == 1 || v.PageBits() == 8; }));
    frame->SetCommandHandler(
        CleanFast, OnView([](CImgView& v) { v.OnClean(false); }, [](const CImgView& v) { return v.PageBits() == 8; }));
    frame->SetCommandHandler(CleanSettings, OnView([](CImgView& v) { v.OnCleanSettings(); }));
    frame->SetCommandHandler(CutMode,
        OnView([](CImgView& v) { v.OnCutMode(); }, [](const CImgView& v) { return v.CanCutMode(); },
            [] { return theApp.m_bCutMode; }));
    frame->SetCommandHandler(ImageInformation, OnDocument([](CImgDoc& d) { d.OnImageInfo(); }));
    frame->SetCommandHandler(CustomZoom, OnView([](CImgView& v) { v.OnCustomZoom(); }));
    // The steps the dialog gave the display are kept in [BZOOM].
    frame->SetCommandHandler(ZoomSteps, OnView([](CImgView& v) {
        // Only a true result is stored, so a dialog that reports false leaves the saved steps as
        // they were.
        if (v.OnZoomSteps())
            theApp.SaveZoomSteps();
    }));
}

// A QMenu does not take ownership of an action that is added to it this way, so the same action
// can also sit on a tool bar.
void AddImageMenu(CMainFrame* frame)
{
    using namespace cmd;
    QMenu* image = frame->menuBar()->addMenu(QStringLiteral("&Image"));
    image->setObjectName(QStringLiteral("imageMenu"));
    // Appends to the menu it is given, so it serves the submenus and the Image menu itself alike
    // and may be called several times for one menu.
    const auto fill = [frame](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            // An id of 0 stands for a separator, so no command in these lists may have that id.
            // The Clean list gives two entries, a line and then the settings entry.
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(frame->Action(id));
        }
        // The signal comes just before the menu appears, so the entries are enabled for the
        // document that is active at that moment. With the frame as receiver the connection ends
        // when the frame does.
        QObject::connect(menu, &QMenu::aboutToShow, frame, &CMainFrame::UpdateCommandStates);
    };
    // A submenu is appended at the moment addMenu is called, so the order of these calls is the
    // order on screen: Rotate, Flip, the entries from Invert on, Convert To, Deskew, Clean and the
    // rest.
    fill(image->addMenu(QStringLiteral("&Rotate")), { Rotate90, Rotate180, Rotate270, RotateDegree });
    fill(image->addMenu(QStringLiteral("&Flip")), { FlipHorizontal, FlipVertical });
    fill(image, { Invert, Dithering, ScaleImage, Halftoning, BrightnessContrast });
    fill(image->addMenu(QStringLiteral("Convert &To")), { ConvertStandard, ConvertFine, ConvertColour });
    fill(image, { Deskew });
    fill(image->addMenu(QStringLiteral("&Clean")), { CleanSlow, CleanFast, 0, CleanSettings });
    fill(image, { CutMode, 0, ImageInformation, CustomZoom, ZoomSteps });
}
