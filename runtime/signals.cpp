// Signals: signal, raise, the signal dispatcher with its acknowledging
// handler, and _callback_opt_sys, through which program handlers are called.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/exceptions.h"
#include "runtime/guard.h"

// _callback_opt_sys(a, b, c, routine): calls routine with (a, b, c) both in
// EAX, EDX, ECX and on the stack, so that the routine may use either linkage
// convention, and returns its result.
__asm__(R"(
        .text
        .globl  _callback_opt_sys
        .type   _callback_opt_sys, @function
        .p2align 4
/* _callback_opt_sys */
_callback_opt_sys:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $12, %esp
        movl    16(%ebp), %ecx
        movl    12(%ebp), %edx
        movl    8(%ebp), %eax
        pushl   %ecx
        pushl   %edx
        pushl   %eax
        call    *20(%ebp)
        leave
        ret
        .size   _callback_opt_sys, .-_callback_opt_sys
)");

namespace {

constexpr uint32_t kDefault = 0, kIgnore = 1;

// Registered on top of _Exception while a handler for an asynchronous
// signal runs on thread 1: a handler that leaves by a non-local jump
// acknowledges the host's signal; the host delivers a later one of its
// kind once the jump has landed.
struct AckRecord {
    HostRegistration reg;
    uint32_t kind;
};

uint32_t acknowledging_handler(HostExceptionReport *r, HostRegistration *g, HostContext *, void *) {
    if ((r->flags & EH_UNWINDING) && !(r->flags & EH_EXIT_UNWIND))
        DosAcknowledgeSignalException(reinterpret_cast<AckRecord *>(g)->kind);
    return XCPT_CONTINUE_SEARCH;
}

uint32_t acknowledged_kind(int sig) {
    switch (sig) {
    case kSigTerm: return XCPT_SIGNAL_KILLPROC;
    case kSigInt: return XCPT_SIGNAL_INTR;
    case kSigBreak: return XCPT_SIGNAL_BREAK;
    default: return 0;
    }
}

uint32_t *new_table() {
    auto *t = static_cast<uint32_t *>(malloc(kSignalTableSize));
    if (!t) _internal_err("signal", 1);
    memset(t, 0, kSignalTableSize);
    return t;
}

}  // namespace

CrtLocalData *_crt_peek_local_data() {
    uint32_t tid = _crt_tib()->sys->tid;
    if (tid >= kThreadSlots) return _CrtGetLocalData();
    CrtLocalData **slots = _crt_globals.thread_slots;
    return slots ? slots[tid] : nullptr;
}

int _crt_dispatch_signal(int sig, int subcode, bool from_exception) {
    CrtLocalData *d = _crt_peek_local_data();
    if (!d || !d->signal_table) return 1;
    uint32_t kind = from_exception && _crt_tib()->sys->tid == 1 ? acknowledged_kind(sig) : 0;
    uint32_t handler = d->signal_table[sig];
    if (handler == kDefault) return 1;
    if (handler == kIgnore) return 0;
    d->signal_table[sig] = kDefault;   // one delivery per installation
    HostRegistration outer = {nullptr, _Exception};
    AckRecord ack = {{nullptr, acknowledging_handler}, kind};
    DosSetExceptionHandler(&outer);
    if (kind) DosSetExceptionHandler(&ack.reg);
    _callback_opt_sys(sig, subcode, 0, reinterpret_cast<void *>(handler));
    if (kind) DosUnsetExceptionHandler(&ack.reg);
    DosUnsetExceptionHandler(&outer);
    return 0;
}

extern "C" {

/* signal */
_SigFunc signal(int sig, _SigFunc handler) {
    CrtGuard guard;
    if (sig < 1 || sig > kSignalCount) {
        _crt_set_errno(36);
        return SIG_ERR;
    }
    CrtLocalData *d = _CrtGetLocalData();
    if (!d->signal_table) {
        if (handler == SIG_DFL) return SIG_DFL;
        d->signal_table = new_table();
    }
    uint32_t old = d->signal_table[sig];
    d->signal_table[sig] = reinterpret_cast<uint32_t>(handler);
    return reinterpret_cast<_SigFunc>(old);
}

/* raise */
int raise(int sig) {
    CrtGuard guard;
    if (sig < 1 || sig > kSignalCount) return -1;
    if (_crt_dispatch_signal(sig, sig == kSigFpe ? 140 : 0, false) == 0) return 0;
    switch (sig) {
    case 7: case 8: case 9:
        return 0;
    case kSigAbrt:
        _crt_set_flag(RG_ABNORMAL);
        _terminate(3);
    default:
        _terminate(99);   // the detach processing still runs
    }
}

}  // extern "C"
