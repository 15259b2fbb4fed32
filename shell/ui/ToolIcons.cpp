/*
 * Finds the picture for a command id in a fixed table and makes the icon from the desktop's icon
 * theme or from a drawing built into the program. The first request also prepares the theme
 * search, which has to happen before any theme icon is looked up.
 */
#include "shell/ui/ToolIcons.h"

#include <QStandardPaths>

#include "shell/CommandIds.h"

namespace {

// Each row sets one of the two names and leaves the other null. ToolIcon looks at the theme name
// first and uses the drawing only when that is null, so a row with neither would have nothing to
// show.
struct ToolPicture {
    int id;
    const char* themeName; // a freedesktop icon name, or null
    const char* drawing; // our own, under :/tools/, when no theme has one
};

// Searched from the top by id, so the order of the rows has no effect as long as an id appears
// once. A command that is not listed gets a null icon. A new drawing needs both a row here and an
// svg file of that name in the resources.
const ToolPicture kToolPictures[] = {
    { cmd::FileOpen, "document-open", nullptr },
    { cmd::FileSave, "document-save", nullptr },
    { cmd::EditCopy, "edit-copy", nullptr },
    { cmd::EditPaste, "edit-paste", nullptr },
    { cmd::OpenComPort, nullptr, "port-open" },
    { cmd::ClosePort, nullptr, "port-close" },
    { cmd::SendBroadcast, nullptr, "fax-send" },
    { cmd::FullScale, "zoom-original", nullptr },
    { cmd::FitIntoWindow, "zoom-fit-best", nullptr },
    { cmd::CenterImage, nullptr, "image-center" },
    { cmd::ZoomIn, "zoom-in", nullptr },
    { cmd::ZoomOut, "zoom-out", nullptr },
    { cmd::MagnifyGlass, nullptr, "magnify-glass" },
    { cmd::ZoomMode, nullptr, "zoom-mode" },
    { cmd::AnnotationToolBar, nullptr, "annotation-toolbar" },
    { cmd::PreviousPage, "go-previous", nullptr },
    { cmd::NextPage, "go-next", nullptr },
    { cmd::Rotate90, "object-rotate-right", nullptr },
    { cmd::FlipHorizontal, "object-flip-horizontal", nullptr },
    { cmd::FlipVertical, "object-flip-vertical", nullptr },
    { cmd::Invert, nullptr, "image-invert" },
    { cmd::FilePrint, "document-print", nullptr },
    { cmd::ImageInformation, "dialog-information", nullptr },
    { cmd::Exit, "application-exit", nullptr },
    { cmd::About, "help-about", nullptr },
    { cmd::AnnoSelect, nullptr, "anno-select" },
    { cmd::AnnoWhiteOut, nullptr, "anno-white-out" },
    { cmd::AnnoHighlighter, nullptr, "anno-highlighter" },
    { cmd::AnnoNote, nullptr, "anno-note" },
    { cmd::AnnoLine, nullptr, "anno-line" },
    { cmd::AnnoRectangle, nullptr, "anno-rectangle" },
    { cmd::AnnoEllipse, nullptr, "anno-ellipse" },
    { cmd::AnnoStamp, nullptr, "anno-stamp" },
    { cmd::AnnoPersonalizedStamp, nullptr, "anno-personalized-stamp" },
    { cmd::AnnoSave, nullptr, "anno-save" },
    { cmd::AnnoLoad, nullptr, "anno-load" },
    { cmd::AnnoBurnIn, nullptr, "anno-burn-in" },
    { cmd::AnnoBlack, nullptr, "colour-black" },
    { cmd::AnnoDarkGray, nullptr, "colour-dark-gray" },
    { cmd::AnnoBlue, nullptr, "colour-blue" },
    { cmd::AnnoRed, nullptr, "colour-red" },
    { cmd::AnnoPurple, nullptr, "colour-purple" },
    { cmd::AnnoGreen, nullptr, "colour-green" },
    { cmd::AnnoCyan, nullptr, "colour-cyan" },
    { cmd::AnnoYellow, nullptr, "colour-yellow" },
    { cmd::AnnoLightGray, nullptr, "colour-light-gray" },
    { cmd::AnnoLineSolid, nullptr, "line-solid" },
    { cmd::AnnoArrow, nullptr, "line-arrow" },
    { cmd::AnnoFilledArrow, nullptr, "line-filled-arrow" },
    { cmd::AnnoDoubleArrow, nullptr, "line-double-arrow" },
    { cmd::AnnoDoubleFilledArrow, nullptr, "line-double-filled-arrow" },
    { cmd::AnnoLineWidth, nullptr, "line-width" },
    { cmd::AnnoFont, nullptr, "anno-font" },
    { cmd::AnnoStampImage, nullptr, "anno-stamp-image" },
};

// The desktop's icon theme where it has the icon, else the Adwaita theme that the set-up
// installs. Without a desktop (a bare X server, the offscreen platform) Qt knows no theme
// and may not even look in the system's icon folders: both are put in.
void UseIconTheme()
{
    // The paths Qt already has stay in front and so are searched first. The icons folders of the
    // system's data locations are added behind them, each only if it is not yet in the list.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    // The fallback serves single icons that the current theme lacks, so it is set even where the
    // desktop has a theme of its own.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Only an empty name is replaced; a theme chosen by the desktop stays in force.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace

QIcon ToolIcon(int id)
{
    // A static local is initialised once, at the first call, so the search paths are not extended
    // again for each button. It also keeps the set-up from running at program load, before there
    // is an application object.
    static const bool prepared = [] {
        // Without this call the linker may leave the resources out, and the drawings would not be
        // found. The macro must not be used inside a namespace, which is why it stands here and
        // not in UseIconTheme.
        Q_INIT_RESOURCE(tool_icons); // the drawings live in this static library
        UseIconTheme();
        return true;
    }();
    (void)prepared;
    for (const ToolPicture& picture : kToolPictures) {
        if (picture.id != id)
            continue;
        // Returned even if no theme has the icon; the result is then a null icon, because such a
        // row has no drawing to fall back on.
        if (picture.themeName)
            return QIcon::fromTheme(QLatin1String(picture.themeName));
        // For OpenComPort this gives :/tools/port-open.svg.
        return QIcon(QStringLiteral(":/tools/%1.svg").arg(QLatin1String(picture.drawing)));
    }
    return {};
}
