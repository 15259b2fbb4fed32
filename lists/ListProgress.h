#pragma once

// Where a bulk pass shows how far it is; the management windows give their progress bar.
class ListProgress {
public:
    virtual ~ListProgress() = default;
    virtual void Start(int range) = 0; // shown, at 0
    virtual void SetPosition(int position) = 0;
    virtual void Finish() = 0; // back to 0 and hidden
};

// The step rule of every bulk pass: range 0 to the records to process, moved after every
// tenth record (after every record for fewer than 10), reset and hidden when it ends.
class ProgressSteps {
public:
    ProgressSteps(ListProgress* progress, int range);
    ~ProgressSteps();
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    void Advance();

private:
    ListProgress* m_progress;
    int m_step;
    int m_done = 0;
};
