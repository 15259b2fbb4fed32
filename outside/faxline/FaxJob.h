#pragma once

#include <mutex>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/PortBackend.h"

// The state behind a fax object: the document copied at the calls that built it, and its
// outcome once it ended.
class FaxJob {
public:
    FaxJob(bool colour, const TSFaxParam& param);

    int SetHeader(const TSHeaderContext& header);
    int SetPage(int page, SendPage content);

    // Reserves the fax for one send: FAXERR_BAD_FAX_OBJECT when it was sent already,
    // FAXERR_BAD_PAGE_NUMBER when a page is missing. Unclaim undoes it when the send was
    // refused after all.
    int Claim();
    void Unclaim();
    // The document of a claimed fax, for its one call.
    SendDocument TakeDocument();

    void SetOutcome(const TSSessionParameters& session);
    TSSessionParameters Outcome() const;

private:
    mutable std::mutex m_mutex;
    SendDocument m_document;
    std::vector<bool> m_pageSet;
    bool m_started = false;
    TSSessionParameters m_outcome;
};
