#pragma once

#include <memory>

#include "broadcast/BroadcastLists.h"
#include "broadcast/NoProgressPreparationUi.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgTestPhoneBook;
}

// Tests the fax numbers of chosen fax lists: every number is dialled through the normal queue
// as a test broadcast that sends no page.
class CDlgTestPhoneBook : public CDlgCentered, private NoProgressPreparationUi {
    Q_OBJECT
public:
    explicit CDlgTestPhoneBook(QWidget* parent);
    ~CDlgTestPhoneBook() override;

    void accept() override; // Start Test
    void reject() override;

    int m_bRemoveBadNumbers = 0;
    int m_nDialTimeout = 30;

private:
    void OnInitDialog();
    int PrepareRecipients();
    void OnFilterToggled(bool on);

    // The preparation's boxes and the wait cursor; the lists are read without a bar.
    void Information(const std::string& text) override;
    void Error(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void SetWaitCursor(bool on) override;
    void ProcessEvents() override;

    std::unique_ptr<Ui::CDlgTestPhoneBook> m_ui;
    int m_bFilterAssigned = 0;
    int m_bFilterMaster = 0;
    BroadcastLists m_lists;
};
