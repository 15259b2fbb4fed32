/*
 * Connects the annotation menu's commands to whichever image document is active.
 * RegisterAnnotationCommands gives the frame a handler for each command, mostly built by OnSet
 * from an action, an enabling rule and a check mark test; AddAnnotationMenu arranges the frame's
 * actions in menus and has their states refreshed before a menu opens. No handler keeps a
 * document: each looks up the active one when called, so switching documents needs no new
 * registration.
 */
#include "shell/ui/AnnotationCommands.h"

#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "shell/CommandIds.h"
#include "shell/ui/CDlgPersonalizedStamp.h"
#include "shell/ui/CMainFrame.h"

namespace {
constexpr int kWhiteOut = 1;
constexpr int kNote = 2;
constexpr int kStamp = 3;
constexpr int kLine = 5;
constexpr int kRectangle = 6;
constexpr int kEllipse = 7;
// Passed to OnAnnoObject only. While this tool is in use the set reports kStamp as its object
// type, and m_bPersonalized tells the two apart.
constexpr int kPersonalizedStamp = 21;

// Null both without an active document and when the document has no set, so callers need a single
// test.
ZelAnnoSet ActiveSet()
{
    CImgDoc* document = ActiveImageDocument();
    return document ? document->m_pAnnotation->Set() : nullptr;
}

// A command of the active document's set: enabled while its editing is on and the rule holds.
CommandHandler OnSet(std::function<void(CImgDoc&)> run, std::function<bool(ZelAnnoSet)> rule = {},
    std::function<bool(ZelAnnoSet)> checked = {})
{
    CommandHandler handler;
    // The document is looked up again at run time, since the active one may have changed or closed
    // since the state was last shown.
    handler.run = [run] {
        if (CImgDoc* document = ActiveImageDocument())
            run(*document);
    };
    handler.enabled = [rule] {
        const ZelAnnoSet set = ActiveSet();
        // The order keeps a rule from being called with a null set or while editing is off. An
        // empty rule leaves the command enabled whenever editing is on.
        return set && ZelAnnoIsEditEnabled(set) && (!rule || rule(set));
    };
    // Installed only when a test was given; otherwise handler.checked stays empty instead of
    // becoming a function that calls an empty one.
    if (checked)
        handler.checked = [checked] {
            const ZelAnnoSet set = ActiveSet();
            return set && checked(set);
        };
    return handler;
}

bool ToolIs(ZelAnnoSet set, std::initializer_list<int> kinds)
{
    for (int kind : kinds)
        if (ZelAnnoGetObjectType(set) == kind)
            return true;
    return false;
}

bool DrawingWith(ZelAnnoSet set, int kind)
{
    // In select mode no drawing tool shows a check mark, even though the set still reports an
    // object type.
    return !ZelAnnoIsSelectMode(set) && ZelAnnoGetObjectType(set) == kind;
}

bool PersonalizedInUse()
{
    CImgDoc* document = ActiveImageDocument();
    return document && document->m_pAnnotation->m_bPersonalized;
}

// Repaints after a setting the set took.
void Applied(CImgDoc& document, bool taken)
{
    // A setting the set refused changes nothing on the page, so the repaint is saved.
    if (taken)
        document.RepaintAnnotationArea();
}
} // namespace

void RegisterAnnotationCommands(CMainFrame* frame)
{
    using namespace cmd;
    // Pairs each command with the object type number of its tool. The same number starts the tool
    // and is compared for the check mark, so one wrong entry breaks both.
    const std::pair<int, int> tools[] = { { AnnoWhiteOut, kWhiteOut }, { AnnoNote, kNote }, { AnnoStamp, kStamp },
        { AnnoHighlighter, 4 }, { AnnoLine, kLine }, { AnnoRectangle, kRectangle }, { AnnoEllipse, kEllipse } };
    for (const auto& [id, kind] : tools) {
        // kind is captured by value because the handlers are kept by the frame long after this
        // loop.
        CommandHandler handler = OnSet([kind](CImgDoc& d) { d.OnAnnoObject(kind); }, {},
            [kind](ZelAnnoSet set) {
                // While the personalised stamp is the tool, the Stamp item stays as it was.
                if (kind == kStamp && PersonalizedInUse())
                    return false;
                return DrawingWith(set, kind);
            });
        frame->SetCommandHandler(id, std::move(handler));
    }
    // Checked under the opposite condition to the Stamp item: both need type kStamp, but
    // m_bPersonalized must be set here and clear there, so the two are not checked together.
    frame->SetCommandHandler(AnnoPersonalizedStamp,
        OnSet([](CImgDoc& d) { d.OnAnnoObject(kPersonalizedStamp); }, {},
            [](ZelAnnoSet set) { return PersonalizedInUse() && DrawingWith(set, kStamp); }));

    // The position in this array is the colour number given to the set and compared with
    // ZelAnnoGetColor: AnnoBlack is 0, AnnoLightGray 8. Reordering the entries changes the colours
    // the commands choose, and the loop's 9 must match their count.
    const int colours[]
        = { AnnoBlack, AnnoDarkGray, AnnoBlue, AnnoRed, AnnoPurple, AnnoGreen, AnnoCyan, AnnoYellow, AnnoLightGray };
    for (int index = 0; index < 9; ++index)
        frame->SetCommandHandler(colours[index],
            OnSet([index](CImgDoc& d) { Applied(d, ZelAnnoSetColor(d.m_pAnnotation->Set(), index)); },
                [](ZelAnnoSet set) {
                    // Colours can be chosen for the highlighter, lines, rectangles and ellipses,
                    // but not while one of these three types is set.
                    return !ToolIs(set, { kWhiteOut, kNote, kStamp });
                },
                [index](ZelAnnoSet set) { return ZelAnnoGetColor(set) == index; }));
    // Positions are again the values passed on, here 0 to 4, so AnnoFilledArrow sets line type 2.
    // They are enabled for the line tool alone.
    const int lineTypes[] = { AnnoLineSolid, AnnoArrow, AnnoFilledArrow, AnnoDoubleArrow, AnnoDoubleFilledArrow };
    for (int type = 0; type < 5; ++type)
        frame->SetCommandHandler(lineTypes[type],
            OnSet([type](CImgDoc& d) { Applied(d, ZelAnnoSetLineType(d.m_pAnnotation->Set(), type)); },
                [](ZelAnnoSet set) { return ToolIs(set, { kLine }); },
                [type](ZelAnnoSet set) { return ZelAnnoGetLineType(set) == type; }));
    // Same scheme with the stamp modes 0 to 2. The rule asks only for type kStamp, so the modes
    // are open to the personalized stamp as well.
    const int stampModes[] = { AnnoStampOpaque, AnnoStampWhiteTransparent, AnnoStampBlackTransparent };
    for (int mode = 0; mode < 3; ++mode)
        frame->SetCommandHandler(stampModes[mode],
            OnSet([mode](CImgDoc& d) { Applied(d, ZelAnnoSetStampMode(d.m_pAnnotation->Set(), mode)); },
                [](ZelAnnoSet set) { return ToolIs(set, { kStamp }); },
                [mode](ZelAnnoSet set) { return ZelAnnoGetStampMode(set) == mode; }));
    frame->SetCommandHandler(
        AnnoFont, OnSet([](CImgDoc& d) { d.OnAnnoFont(); }, [](ZelAnnoSet set) { return ToolIs(set, { kNote }); }));
    frame->SetCommandHandler(AnnoStampImage,
        OnSet([](CImgDoc& d) { d.OnAnnoStampImage(); }, [](ZelAnnoSet set) { return ToolIs(set, { kStamp }); }));
    frame->SetCommandHandler(AnnoSelect,
        OnSet([](CImgDoc& d) { d.OnAnnoSelect(); }, {}, [](ZelAnnoSet set) { return ZelAnnoIsSelectMode(set); }));
    // Saving, loading and burning in have no rule of their own: they need a set with editing on,
    // whatever the tool, and carry no check mark.
    frame->SetCommandHandler(AnnoSave, OnSet([](CImgDoc& d) { d.OnAnnoSave(); }));
    frame->SetCommandHandler(AnnoLoad, OnSet([](CImgDoc& d) { d.OnAnnoLoad(); }));
    frame->SetCommandHandler(AnnoBurnIn, OnSet([](CImgDoc& d) { d.OnAnnoBurnIn(); }));
    // Built without OnSet, so it works with no document open. The dialog is modal, and the
    // captured frame must outlive the handler.
    frame->SetCommandHandler(SelectPersonalizedStamp,
        { [frame] {
             CDlgPersonalizedStamp dialog(frame);
             dialog.exec();
         },
            [] { return true; }, {}, {} });
}

void AddAnnotationMenu(CMainFrame* frame)
{
    using namespace cmd;
    QMenu* menu = frame->menuBar()->addMenu(QStringLiteral("&Annotation"));
    menu->setObjectName(QStringLiteral("annotationMenu"));
    // An id of 0 stands for a separator, so no command in these lists may have that number.
    const auto fill = [frame](QMenu* target, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                target->addSeparator();
            else
                target->addAction(frame->Action(id));
        }
        // Rules and check marks depend on the active document and its tool, so they are brought up
        // to date each time the menu is about to show.
        QObject::connect(target, &QMenu::aboutToShow, frame, &CMainFrame::UpdateCommandStates);
    };
    // The top menu is filled in two steps, with the submenus added between them, because entries
    // appear in the order they are added.
    fill(menu, { AnnoSelect });
    fill(menu->addMenu(QStringLiteral("&Object")),
        { AnnoWhiteOut, AnnoHighlighter, AnnoNote, AnnoLine, AnnoRectangle, AnnoEllipse, AnnoStamp,
            AnnoPersonalizedStamp });
    fill(menu->addMenu(QStringLiteral("&Color")),
        { AnnoBlack, AnnoDarkGray, AnnoBlue, AnnoRed, AnnoPurple, AnnoGreen, AnnoCyan, AnnoYellow, AnnoLightGray });
    fill(menu->addMenu(QStringLiteral("Line &Type")),
        { AnnoLineSolid, AnnoArrow, AnnoFilledArrow, AnnoDoubleArrow, AnnoDoubleFilledArrow });
    fill(menu->addMenu(QStringLiteral("Stamp &Mode")),
        { AnnoStampOpaque, AnnoStampWhiteTransparent, AnnoStampBlackTransparent });
    fill(menu, { AnnoLineWidth, AnnoFont, AnnoStampImage, SelectPersonalizedStamp, 0, AnnoSave, AnnoLoad, AnnoBurnIn });
}
