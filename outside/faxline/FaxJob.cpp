/*
 * Carries one fax from creation to outcome. Header and pages are filled in first; Claim then
 * checks that the pages are complete and freezes the job, TakeDocument moves the content out for
 * sending, and SetOutcome stores the result that Outcome returns. The started flag, guarded by the
 * job's mutex, separates filling from sending, and Unclaim clears it after a refused send.
 */
#include "outside/faxline/FaxJob.h"

#include <cstring>
#include <iterator>
#include <memory>

namespace {

bool SameHeader(const TSHeaderContext& a, const TSHeaderContext& b)
{
    if (a.height != b.height || std::memcmp(a.lines, b.lines, sizeof a.lines) != 0)
        return false;
    // Fonts are compared field by field because the structure can contain padding bytes with
    // arbitrary values.
    for (size_t i = 0; i < std::size(a.fonts); ++i) {
        const TSHeaderFont& x = a.fonts[i];
        const TSHeaderFont& y = b.fonts[i];
        if (std::memcmp(x.face, y.face, sizeof x.face) != 0 || x.size != y.size || x.weight != y.weight
            || x.italic != y.italic || x.underline != y.underline || x.strikeOut != y.strikeOut
            || std::memcmp(x.rect, y.rect, sizeof x.rect) != 0)
            return false;
    }
    return true;
}

// The faxes of a broadcast mostly carry one header: it is kept once while they use it.
std::shared_ptr<const TSHeaderContext> SharedHeader(const TSHeaderContext& header)
{
    static std::mutex mutex;
    static std::weak_ptr<const TSHeaderContext> last;
    std::lock_guard lock(mutex);
    std::shared_ptr<const TSHeaderContext> shared = last.lock();
    // Only the latest header is remembered, and weakly, so it is freed with its last fax. Headers
    // set in the order A, B, A give three copies, since B has replaced the first A.
    if (!shared || !SameHeader(*shared, header)) {
        shared = std::make_shared<const TSHeaderContext>(header);
        last = shared;
    }
    return shared;
}

} // namespace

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
    TSHeaderContext copy = header;
    for (auto& line : copy.lines)
        line[sizeof line - 1] = 0;
    for (auto& font : copy.fonts)
        font.face[sizeof font.face - 1] = 0;
    // Done before taking the job's mutex, so the two locks are never nested.
    std::shared_ptr<const TSHeaderContext> shared = SharedHeader(copy);
    std::lock_guard lock(m_mutex);
    if (m_started)
        return FAXERR_BAD_FAX_OBJECT;
    m_document.header = std::move(shared);
    return FAXERR_NONE;
}

int FaxJob::SetPage(int page, SendPage content)
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        return FAXERR_BAD_FAX_OBJECT;
    // Pages count from 0: a three-page fax takes 0 to 2. Setting a page again replaces it.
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
    // With zero pages there is nothing to check, so a dial-only call can be claimed at once.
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
    // Leaves the job without its content, so call it once per claimed fax.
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
