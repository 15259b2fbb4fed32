/*
 * Runs a whole fax call between two SpanDSP terminals in one thread, without a real line or clock.
 * Each round of the loop carries one block of audio both ways, until both phase E handlers have
 * reported the end or the block limit is reached. The page counts and the answerer's result are
 * then gathered.
 */
#include "tests/support/SpanDspTransfer.h"

extern "C" {
#include <spandsp.h>
}

namespace {

// Both handlers write here through their user pointer, so it must outlive the two terminals.
// completion stays -1 when the answerer never ends.
struct Ends {
    bool callerDone = false;
    bool answererDone = false;
    int completion = -1;
};

void CallerEnded(t30_state_t*, void* user, int)
{
    static_cast<Ends*>(user)->callerDone = true;
}

void AnswererEnded(t30_state_t*, void* user, int completion)
{
    auto* ends = static_cast<Ends*>(user);
    ends->answererDone = true;
    ends->completion = completion;
}

} // namespace

SpanDspTransfer SendThroughSpanDsp(const std::string& tiff, const std::string& receivedTiff)
{
    constexpr int kBlock = 160;
    // At 8000 samples a second a block of 160 lasts 20 ms, so 50 make a second and the limit is
    // 60000 blocks.
    constexpr int kMaxBlocks = 50 * 60 * 20; // 20 minutes of line time
    Ends ends;
    fax_state_t* caller = fax_init(nullptr, 1);
    fax_state_t* answerer = fax_init(nullptr, 0);
    t30_state_t* tx = fax_get_t30_state(caller);
    t30_state_t* rx = fax_get_t30_state(answerer);
    for (t30_state_t* t : { tx, rx }) {
        t30_set_ecm_capability(t, 1);
        t30_set_supported_compressions(
            t, T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION | T30_SUPPORT_T6_COMPRESSION);
    }
    t30_set_tx_file(tx, tiff.c_str(), -1, -1);
    t30_set_rx_file(rx, receivedTiff.c_str(), -1);
    t30_set_phase_e_handler(tx, CallerEnded, &ends);
    t30_set_phase_e_handler(rx, AnswererEnded, &ends);
    int16_t toAnswerer[kBlock], toCaller[kBlock];
    for (int i = 0; i < kMaxBlocks && !(ends.callerDone && ends.answererDone); ++i) {
        // Both ends produce their block before either takes one in, so the two directions stay in
        // step.
        const int a = fax_tx(caller, toAnswerer, kBlock);
        const int b = fax_tx(answerer, toCaller, kBlock);
        // fax_tx may give fewer samples than asked; the rest must be silence, not leftovers of the
        // previous block.
        for (int k = a; k < kBlock; ++k)
            toAnswerer[k] = 0;
        for (int k = b; k < kBlock; ++k)
            toCaller[k] = 0;
        fax_rx(answerer, toAnswerer, kBlock);
        fax_rx(caller, toCaller, kBlock);
    }
    SpanDspTransfer result;
    t30_stats_t stats {};
    t30_get_transfer_statistics(tx, &stats);
    result.pagesSent = stats.pages_tx;
    t30_get_transfer_statistics(rx, &stats);
    result.pagesReceived = stats.pages_rx;
    result.completion = ends.completion;
    result.completionText = t30_completion_code_to_str(ends.completion);
    fax_free(caller);
    fax_free(answerer);
    return result;
}
