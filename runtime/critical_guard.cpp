// The critical-section guard: _critlib_except and the delivery of the
// signals it deferred.
//
// A library function's guard (runtime/guard.h) keeps a CrtGuardRecord on
// the thread's chain.  An asynchronous signal that reaches that record is
// noted in the record and the function continues as if nothing had
// happened; when the function returns, the guard raises the noted signals
// again, now outside the function.  An enclosing guarded function defers
// them once more, so they reach the program when the outermost library
// call returns.
#include "runtime/exceptions.h"
#include "runtime/guard.h"

namespace {

uint32_t deferral_bit(const HostExceptionReport *r) {
    if (r->code == XCPT_ASYNC_PROCESS_TERMINATE) return CRT_DEFER_TERMINATION;
    if (r->code != XCPT_SIGNAL) return 0;
    uint32_t kind = r->param_count ? r->params[0] : XCPT_SIGNAL_KILLPROC;
    return kind == XCPT_SIGNAL_INTR ? CRT_DEFER_INTERRUPT : kind == XCPT_SIGNAL_BREAK ? CRT_DEFER_BREAK : CRT_DEFER_KILL;
}

void raise_again(uint32_t bit) {
    HostExceptionReport r = {};
    if (bit == CRT_DEFER_TERMINATION) {
        r.code = XCPT_ASYNC_PROCESS_TERMINATE;
    } else {
        r.code = XCPT_SIGNAL;
        r.param_count = 4;
        r.params[0] = bit == CRT_DEFER_INTERRUPT ? XCPT_SIGNAL_INTR
                      : bit == CRT_DEFER_BREAK   ? XCPT_SIGNAL_BREAK
                                                 : XCPT_SIGNAL_KILLPROC;
    }
    DosRaiseException(&r);
}

}  // namespace

void _crt_deliver_deferred(uint32_t signals) {
    static const uint32_t kOrder[] = {CRT_DEFER_TERMINATION, CRT_DEFER_INTERRUPT, CRT_DEFER_BREAK, CRT_DEFER_KILL};
    while (signals) {
        for (uint32_t bit : kOrder)
            if (signals & bit) {
                signals &= ~bit;
                raise_again(bit);
                break;
            }
    }
}

/* _critlib_except */
extern "C" uint32_t _critlib_except(HostExceptionReport *r, HostRegistration *g, HostContext *, void *) {
    if ((r->flags & (EH_UNWINDING | EH_EXIT_UNWIND)) || _crt_flag(RG_TERMINATING)) return XCPT_CONTINUE_SEARCH;
    uint32_t bit = deferral_bit(r);
    if (!bit) return XCPT_CONTINUE_SEARCH;
    __atomic_fetch_or(&reinterpret_cast<CrtGuardRecord *>(g)->deferred, bit, __ATOMIC_RELAXED);
    return XCPT_CONTINUE_EXECUTION;
}
