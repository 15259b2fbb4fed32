#include "outside/faxline/modem/ModemStatus.h"

extern "C" {
#include <spandsp.h>
}

namespace modemstatus {

int FromDialResult(AtChannel::Result result)
{
    using R = AtChannel::Result;
    switch (result) {
    case R::Connect:
        return 0;
    case R::Busy:
        return 6; // The remote station is BUSY
    case R::NoAnswer:
    case R::TimedOut:
        return 9; // No Answer
    case R::NoDialTone:
        return 10; // No dialtone
    case R::NoCarrier:
    case R::FcError:
        return 5; // No carrier detected
    case R::Voice:
        return 109; // Human answer detected
    case R::Failed:
        return 53; // No modem on comm port
    case R::Ok:
    case R::Error:
        break;
    }
    return 2; // Unspecified error
}

int FromT30Completion(int completion, int pagesConfirmed, int totalPages)
{
    switch (completion) {
    case T30_ERR_OK:
        return 0;
    case T30_ERR_T0_EXPIRED:
        return 9;
    case T30_ERR_T1_EXPIRED:
        return 38; // T.30 T1 timeout expected
    case T30_ERR_TX_NODIS:
        return 18; // DIS not received
    case T30_ERR_TX_GOTDCN:
        return 8; // Unspecified phase B error
    case T30_ERR_CANNOT_TRAIN:
        return 20; // Training failure : minimum speed reached.
    case T30_ERR_TX_PHBDEAD:
    case T30_ERR_TX_BADDCS:
        return 15; // DCS send 3 times without answer
    case T30_ERR_TX_PHDDEAD:
        // No response to MPS (more pages were to follow) or to EOP (the last page).
        return pagesConfirmed + 1 < totalPages ? 30 : 32;
    case T30_ERR_TX_BADPG:
        return 21; // Error in page transmission
    case T30_ERR_TX_INVALRSP:
        return 33; // Invalid response to EOP
    case T30_ERR_TX_ECMPHD:
        return 44; // Invalid remote ECM mode
    case T30_ERR_INCOMPATIBLE:
    case T30_ERR_RX_INCAPABLE:
        return 43; // Remote cannot receive
    case T30_ERR_NORESSUPPORT:
        return 49; // Invalid remote resolution
    case T30_ERR_NOSIZESUPPORT:
        return 46; // Invalid remote width
    case T30_ERR_FILEERROR:
    case T30_ERR_NOPAGE:
        return 22; // Unspecified image format
    case T30_ERR_BADTIFF:
    case T30_ERR_BADPAGE:
    case T30_ERR_BADTAG:
    case T30_ERR_BADTIFFHDR:
    case T30_ERR_NOMEM:
        return 23; // Image conversion error
    case T30_ERR_CALLDROPPED:
        return 5; // No carrier detected
    default:
        return 2;
    }
}

} // namespace modemstatus
