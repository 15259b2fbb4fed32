/*
 * Turns a pass's record count into progress steps, starting in the constructor and finishing in
 * the destructor; a null progress shows nothing.
 */
#include "lists/ListProgress.h"

ProgressSteps::ProgressSteps(ListProgress* progress, int range)
    : m_progress(progress)
    , m_step(range < 10 ? 1 : 10)
{
    if (m_progress)
        m_progress->Start(range);
}

ProgressSteps::~ProgressSteps()
{
    if (m_progress)
        m_progress->Finish();
}

void ProgressSteps::Advance()
{
    ++m_done;
    if (m_progress && m_done % m_step == 0)
        m_progress->SetPosition(m_done);
}
