#include "outside/faxline/FaxJob.h"

#include <cstring>

FaxJob::FaxJob(bool colour, const TSFaxParam& param)
{
    m_document.param = param;
    m_document.param.dialNumber[sizeof m_document.param.dialNumber - 1] = 0;
    m_document.param.displayNumber[sizeof m_document.param.displayNumber - 1] = 0;
    m_document.colour = colour;
    const int pages = param.totalPages > 0 ? param.totalPages : 0;
    m_document.pages.resize(pages);
    m_pageSet.assign(pages, false);
    m_outcome.terminationStatus = TS_SESSION_NOT_TERMINATED;
}

int FaxJob::SetHeader(const TSHeaderContext& header)
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        return FAXERR_BAD_FAX_OBJECT;
    m_document.header = header;
    for (auto& line : m_document.header.lines)
        line[sizeof line - 1] = 0;
    for (auto& font : m_document.header.fonts)
        font.face[sizeof font.face - 1] = 0;
    m_document.hasHeader = true;
    return FAXERR_NONE;
}

int FaxJob::SetPage(int page, SendPage content)
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        return FAXERR_BAD_FAX_OBJECT;
    if (page < 0 || page >= static_cast<int>(m_document.pages.size()))
        return FAXERR_BAD_PAGE_NUMBER;
    m_document.pages[page] = std::move(content);
    m_pageSet[page] = true;
    return FAXERR_NONE;
}

int FaxJob::Claim()
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        return FAXERR_BAD_FAX_OBJECT;
    for (bool set : m_pageSet)
        if (!set)
            return FAXERR_BAD_PAGE_NUMBER;
    m_started = true;
    return FAXERR_NONE;
}

void FaxJob::Unclaim()
{
    std::lock_guard lock(m_mutex);
    m_started = false;
}

SendDocument FaxJob::TakeDocument()
{
    std::lock_guard lock(m_mutex);
    return std::move(m_document);
}

void FaxJob::SetOutcome(const TSSessionParameters& session)
{
    std::lock_guard lock(m_mutex);
    m_outcome = session;
}

TSSessionParameters FaxJob::Outcome() const
{
    std::lock_guard lock(m_mutex);
    return m_outcome;
}
