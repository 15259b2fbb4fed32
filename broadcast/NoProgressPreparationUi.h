#pragma once

#include "broadcast/BroadcastPreparation.h"

// A preparation that shows no progress: no list bar, status text or copy bar. What it tells,
// asks, and does with the cursor and events is the subclass's.
class NoProgressPreparationUi : public PreparationUi {
public:
    void ShowListProgress(bool) override { }
    void SetStatusText(const std::string&) override { }
    void SetProgressRange(int, int) override { }
    void StepProgress() override { }
    void ResetProgress() override { }
    void ShowCopyProgress(bool) override { }
    void SetCopyProgress(int) override { }
};
