#pragma once

#include <memory>
#include <string>
#include <vector>

#include "broadcast/BroadcastLists.h"
#include "broadcast/BroadcastPreparation.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/ui/CDlgCentered.h"

class CImgDoc;
class QButtonGroup;
namespace Ui {
class CDlgBroadcastSetup;
}

// Where the operator starts a broadcast: one typed number or fax lists, the pages, a cover
// page, start and end, remove-list filtering, long-distance and calling-card dialing, the fax
// format and compression. Send prepares, queues and saves the broadcast.
class CDlgBroadcastSetup : public CDlgCentered, private PreparationUi {
    Q_OBJECT
public:
    // doc: the image document whose pages are sent; null in cover-page-only mode.
    CDlgBroadcastSetup(QWidget* parent, CImgDoc* doc);
    ~CDlgBroadcastSetup() override;

    CImgDoc* m_pDoc = nullptr;

    void UpdateSendButton();
    int IsTypedNumberValid() const;
    int ValidateDates();
    void DetectPagesFormat();
    void accept() override; // Send
    void reject() override;

private:
    void OnInitDialog();
    void FillFaxLists();
    void OnCoverPage();
    void OnFilterChanged(bool on);
    void OnLocalAreaCodes(bool on);
    void OnCallingCard(bool on);
    void OnFaxFormat();
    int SelectedFaxFormat() const;
    int SelectedCompressionButton() const;
    std::vector<DocumentPages> Documents() const;
    PreparationInput GatherInput() const;
    int PrepareRecipients();

    // PreparationUi
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void SetWaitCursor(bool on) override;
    void ShowListProgress(bool visible) override;
    void SetStatusText(const std::string& text) override;
    void SetProgressRange(int maximum, int step) override;
    void StepProgress() override;
    void ResetProgress() override;
    void ShowCopyProgress(bool visible) override;
    void SetCopyProgress(int percent) override;
    void ProcessEvents() override;

    std::unique_ptr<Ui::CDlgBroadcastSetup> m_ui;
    QButtonGroup* m_pages = nullptr;
    QButtonGroup* m_filters = nullptr;
    QButtonGroup* m_formats = nullptr;
    QButtonGroup* m_compressions = nullptr;
    int m_bFilterAssigned = 0;
    int m_bFilterMaster = 0;
    int m_bCoverTemplate = 0;
    std::string m_szCoverFile;
    BroadcastLists m_lists;
    int m_bCoverPage = 0;
    int m_nProgressStep = 1;
    std::time_t m_tStart = -1;
    std::time_t m_tEnd = -1;
    class QProgressDialog* m_copyProgress = nullptr;
};

class QListWidget;
// Fills the box with the fax lists by name (item data: the FaxLists.dbf record) and selects
// the first; false when there is none.
bool FillFaxListBox(QListWidget* box, DBHANDLE faxLists, QWidget* parent);

// The box shown when a broadcast or test is queued while no fax port is open.
void ShowNoFaxPortMessage(QWidget* parent);
