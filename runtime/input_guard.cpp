// The console-input guard: lets an asynchronous signal abandon a blocking
// host read made inside a guarded library function (see
// _crt_interruptible in runtime/exceptions.h).
#include "runtime/exceptions.h"
#include "runtime/guard.h"

namespace {

// Find the nearest enclosing library guard; when it defers the signal,
// abandon the read by jumping back to the guard's own buffer.
uint32_t input_guard_handler(HostExceptionReport *r, HostRegistration *g, HostContext *x, void *d) {
    if (r->flags & (EH_UNWINDING | EH_EXIT_UNWIND)) return XCPT_CONTINUE_SEARCH;
    for (HostRegistration *p = g->prev; p; p = p->prev) {
        if (p->handler != _critlib_except) continue;
        if (_critlib_except(r, p, x, d) == XCPT_CONTINUE_EXECUTION)
            _crt_longjmp(&reinterpret_cast<CrtInputGuard *>(g)->jump, -1);
        return XCPT_CONTINUE_SEARCH;
    }
    return XCPT_CONTINUE_SEARCH;
}

}  // namespace

void _crt_input_guard_push(CrtInputGuard *g) {
    g->reg.handler = input_guard_handler;
    DosSetExceptionHandler(&g->reg);
}

void _crt_input_guard_pop(CrtInputGuard *g) { DosUnsetExceptionHandler(&g->reg); }
