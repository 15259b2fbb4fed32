/*
 * Builds the annotation tool bars and switches between them. Create() turns consecutive resource
 * numbers into command lists, makes a hidden QToolBar from each and finishes by showing the first.
 * Afterwards BarForObjectKind() gives the index to pass to Show(), which keeps one bar visible and
 * remembers it for CurrentBar(). The main window is the Qt parent of the bars, so the list here
 * holds pointers it does not own.
 */
#include "shell/ui/CAnnoToolBars.h"

#include <QToolBar>
#include <vector>

#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"

namespace {
constexpr int kIconSize = 20;

// Select, the drawing objects, then save, load and burn-in: every bar starts so.
const std::vector<int> kDrawing = { cmd::AnnoSelect, cmd::AnnoWhiteOut, cmd::AnnoHighlighter, cmd::AnnoNote,
    cmd::AnnoLine, cmd::AnnoRectangle, cmd::AnnoEllipse, cmd::AnnoStamp, cmd::AnnoPersonalizedStamp, 0, cmd::AnnoSave,
    cmd::AnnoLoad, cmd::AnnoBurnIn };
const std::vector<int> kColours = { cmd::AnnoBlack, cmd::AnnoDarkGray, cmd::AnnoBlue, cmd::AnnoRed, cmd::AnnoPurple,
    cmd::AnnoGreen, cmd::AnnoCyan, cmd::AnnoYellow, cmd::AnnoLightGray };
const std::vector<int> kLineTypes
    = { cmd::AnnoLineSolid, cmd::AnnoArrow, cmd::AnnoFilledArrow, cmd::AnnoDoubleArrow, cmd::AnnoDoubleFilledArrow };

// What each resource adds to the drawing tools; an unknown resource cannot be loaded.
bool BarCommands(int resource, std::vector<int>* ids)
{
    *ids = kDrawing;
    // A 0 in a command list stands for a separator. Resource 130 therefore gives the drawing
    // tools, a gap, the colours, a gap, the line types, a gap and the line width.
    auto add = [ids](const std::vector<int>& more) {
        ids->push_back(0);
        ids->insert(ids->end(), more.begin(), more.end());
    };
    switch (resource) {
    case 128:
        return true;
    case 129:
        add(kColours);
        return true;
    case 130:
        add(kColours);
        add(kLineTypes);
        add({ cmd::AnnoLineWidth });
        return true;
    case 131:
        add({ cmd::AnnoFont });
        return true;
    case 132:
        add(kColours);
        add({ cmd::AnnoLineWidth });
        return true;
    case 133:
        add({ cmd::AnnoStampImage });
        return true;
    default:
        return false;
    }
}
} // namespace

int CAnnoToolBars::Create(CMainFrame* parent, int count, int firstResource)
{
    // The annotation tools get a row of their own below the general tools.
    parent->addToolBarBreak(Qt::TopToolBarArea);
    for (int i = 0; i < count; ++i) {
        std::vector<int> ids;
        // An unknown resource ends the work at once, before Show(0), so the bars made up to then
        // stay hidden. Starting at 128 a count of 6 reaches 133; a seventh would ask for 134 and
        // return -1.
        if (!BarCommands(firstResource + i, &ids))
            return -1;
        auto* bar = new QToolBar(QStringLiteral("Annotation tools"), parent);
        // The resource number makes each object name unique, which QMainWindow needs to tell tool
        // bars apart when it saves or restores its layout.
        bar->setObjectName(QStringLiteral("annotationToolBar%1").arg(firstResource + i));
        bar->setIconSize(QSize(kIconSize, kIconSize));
        for (int id : ids) {
            if (id == 0)
                bar->addSeparator();
            else
                bar->addAction(parent->ToolAction(id));
        }
        parent->addToolBar(Qt::TopToolBarArea, bar);
        bar->hide();
        m_bars << bar;
    }
    Show(0);
    return 0;
}

// An index outside the list is ignored and the bar shown before stays current.
void CAnnoToolBars::Show(int index)
{
    if (index < 0 || index >= m_bars.size())
        return;
    m_nCurrent = index;
    for (int i = 0; i < m_bars.size(); ++i)
        m_bars[i]->setVisible(i == index);
}

QToolBar* CAnnoToolBars::CurrentBar() const
{
    // value() gives a null pointer for an index outside the list, as with the initial -1, so
    // callers must be ready for null.
    return m_bars.value(m_nCurrent);
}

// The result is an index, not a resource number. With bars made from 128 on, kind 5 gives index 2,
// resource 130, with colours, line types and width; kinds 6 and 7 share index 4, resource 132. Any
// other kind falls back to the plain drawing tools at 0.
int CAnnoToolBars::BarForObjectKind(int kind)
{
    switch (kind) {
    case 2:
        return 3;
    case 3:
        return 5;
    case 4:
        return 1;
    case 5:
        return 2;
    case 6:
    case 7:
        return 4;
    default:
        return 0;
    }
}
