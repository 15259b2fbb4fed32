#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgBroadcastStatistics;
}
struct BroadcastFolderCounts;

// Every broadcast folder with its start, finish, successes and errors; opens a folder's log.
// The rows are there at once; their counts, which read whole logs, are filled in by a worker
// as they are read.
class CDlgBroadcastStatistics : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgBroadcastStatistics(QWidget* parent);
    ~CDlgBroadcastStatistics() override;

    // True once every row has its counts.
    bool AllCounted() const { return m_nCounted == m_folders.size(); }

private:
    void OnOpenLogFile();
    void ShowCounts(size_t row, const BroadcastFolderCounts& counts);

    std::unique_ptr<Ui::CDlgBroadcastStatistics> m_ui;
    std::vector<std::string> m_folders; // a row's value is its index here
    size_t m_nCounted = 0;
    std::atomic<bool> m_bStop { false };
    std::thread m_worker;
};
