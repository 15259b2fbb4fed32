#pragma once

#include <memory>
#include <vector>

#include "ports/BoardChannels.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgBoardChannels;
}

// The channel set-up of a fax board (Brooktrout, Dialogic, GammaLink or NMS): one dialog for
// all four, driven by the member's row of the board table. Lists the channels with their test
// result and state, opens the chosen ones and marks channels AUTO or MANUAL.
class CDlgBoardChannels : public CDlgCentered {
    Q_OBJECT
public:
    CDlgBoardChannels(BoardKind kind, QWidget* parent = nullptr);
    ~CDlgBoardChannels() override;

    void accept() override;
    void reject() override;

private:
    void LoadSettings();
    BoardSettings Settings() const;
    void SelectionChanged();
    void ConfigChanged();
    void RetestChannels();
    void SetSelectedOpenMode(const QString& mode);
    void SaveOpenModes();

    const BoardMember& m_member;
    std::unique_ptr<Ui::CDlgBoardChannels> m_ui;
    std::vector<BoardChannelRow> m_rows; // one per list row, in order
};
