// Exceptions, the chain and its dispatch: DosSetExceptionHandler,
// DosUnsetExceptionHandler, DosRaiseException, DosUnwindException and
// ZhThreadInfo.
//
// Each thread's chain of registration records is headed by its thread
// block.  While a handler runs, the dispatcher keeps a marker record of its
// own on the chain: an exception raised while a marker is on the chain is
// nested.  A software XCPT_SIGNAL holds further signals of its kind while
// it is dispatched, as the Linux handler of an arriving one does.
#include "exceptions_internal.h"

#include <stdlib.h>
#include <string.h>

extern "C" {
/* ZhCurrentThreadInfo */
__thread HostThreadInfo *ZhCurrentThreadInfo = nullptr;
}

namespace {

using zh::chain_head;
using zh::Outcome;
using zh::plausible;

void set_chain_head(HostThreadInfo *tib, HostRegistration *g) {
    *static_cast<void *volatile *>(&tib->exception_chain) = g;
}

// The dispatcher's record while one handler runs.
struct Marker {
    HostRegistration reg;
    HostExceptionReport *report;
};

uint32_t marker_handler(HostExceptionReport *, HostRegistration *, HostContext *, void *) {
    return XCPT_CONTINUE_SEARCH;
}

void remove_record(HostThreadInfo *tib, HostRegistration *g) {
    HostRegistration *h = chain_head(tib);
    if (h == g) {
        set_chain_head(tib, g->prev);
        return;
    }
    for (; h && plausible(h); h = h->prev)
        if (h->prev == g) {
            h->prev = g->prev;
            return;
        }
}

void note_nesting(HostThreadInfo *tib, HostExceptionReport *r) {
    for (HostRegistration *g = chain_head(tib); g && plausible(g); g = g->prev)
        if (g->handler == marker_handler) {
            r->flags |= EH_NESTED_CALL;
            if (!r->nested) r->nested = reinterpret_cast<Marker *>(g)->report;
            return;
        }
}

Outcome dispatch_once(HostThreadInfo *tib, HostExceptionReport *r, HostContext *ctx, bool inner) {
    note_nesting(tib, r);
    uint32_t dispatcher[2] = {0, 0};
    for (HostRegistration *g = chain_head(tib); g; g = g->prev) {
        if (!plausible(g)) break;
        if (g->handler == marker_handler) continue;
        Marker m = {{chain_head(tib), marker_handler}, r};
        set_chain_head(tib, &m.reg);
        uint32_t rc = g->handler(r, g, ctx, dispatcher);
        remove_record(tib, &m.reg);
        if (rc == XCPT_CONTINUE_SEARCH) continue;
        if (rc == XCPT_CONTINUE_EXECUTION && !(r->flags & EH_NONCONTINUABLE)) return Outcome::kContinue;
        // Continuing a non-continuable exception, or an answer that is
        // neither: report that (once), then the exception stays unhandled
        // whatever the handlers answer.
        if (!inner) {
            HostExceptionReport n = {};
            n.code = rc == XCPT_CONTINUE_EXECUTION ? XCPT_NONCONTINUABLE_EXCEPTION : XCPT_INVALID_DISPOSITION;
            n.nested = r;
            n.address = r->address;
            dispatch_once(tib, &n, ctx, true);
        }
        return Outcome::kUnhandled;
    }
    return Outcome::kUnhandled;
}

bool on_chain(HostThreadInfo *tib, HostRegistration *target) {
    for (HostRegistration *g = chain_head(tib); g && plausible(g); g = g->prev)
        if (g == target) return true;
    return false;
}

// The Linux signal that ends the process for an unhandled exception.
int signal_of_exception(const HostExceptionReport *r) {
    switch (r->code) {
    case XCPT_ACCESS_VIOLATION: case XCPT_UNABLE_TO_GROW_STACK: case XCPT_GUARD_PAGE_VIOLATION:
    case XCPT_BAD_STACK: case XCPT_ARRAY_BOUNDS_EXCEEDED: case XCPT_INTEGER_OVERFLOW:
        return SIGSEGV;
    case XCPT_IN_PAGE_ERROR: case XCPT_DATATYPE_MISALIGNMENT: return SIGBUS;
    case XCPT_ILLEGAL_INSTRUCTION: case XCPT_INVALID_LOCK_SEQUENCE: case XCPT_PRIVILEGED_INSTRUCTION:
        return SIGILL;
    case XCPT_FLOAT_DENORMAL_OPERAND: case XCPT_FLOAT_DIVIDE_BY_ZERO: case XCPT_FLOAT_INEXACT_RESULT:
    case XCPT_FLOAT_INVALID_OPERATION: case XCPT_FLOAT_OVERFLOW: case XCPT_FLOAT_STACK_CHECK:
    case XCPT_FLOAT_UNDERFLOW: case XCPT_INTEGER_DIVIDE_BY_ZERO:
        return SIGFPE;
    case XCPT_BREAKPOINT: case XCPT_SINGLE_STEP: return SIGTRAP;
    case XCPT_SIGNAL:
        return zh::signal_of_kind(r->param_count ? r->params[0] : XCPT_SIGNAL_KILLPROC);
    default: return SIGABRT;
    }
}

// ---- the software raise -----------------------------------------------------------

// The nine words that the resume sequence pops, placed just below the
// stack pointer of the context.  The region must lie above the raise's own
// context area or well below this frame.
uint32_t *resume_frame(HostContext *ctx) {
    uint32_t *f = reinterpret_cast<uint32_t *>(uintptr_t(ctx->esp)) - 9;
    char *context_end = reinterpret_cast<char *>(ctx + 1);
    char *here = static_cast<char *>(__builtin_frame_address(0));
    bool above = reinterpret_cast<char *>(f) >= context_end;
    bool below = reinterpret_cast<char *>(f + 9) + 4096 <= here;
    if (!above && !below) {
        zh::exit_unwind();
        zh::kill_self(SIGSEGV);
    }
    uint32_t words[9] = {ctx->edi, ctx->esi, ctx->ebp, ctx->ebx, ctx->edx,
                         ctx->ecx, ctx->eax, ctx->eflags, ctx->eip};
    memcpy(f, words, sizeof words);
    return f;
}

}  // namespace

namespace zh {

HostRegistration *chain_head(HostThreadInfo *tib) {
    return static_cast<HostRegistration *>(tib->exception_chain);
}

bool plausible(const HostRegistration *g) {
    return (reinterpret_cast<uintptr_t>(g) & 3) == 0 && g->handler != nullptr;
}

Outcome dispatch(HostThreadInfo *tib, HostExceptionReport *r, HostContext *ctx) {
    return dispatch_once(tib, r, ctx, false);
}

void unwind(HostThreadInfo *tib, HostRegistration *target, HostExceptionReport *r) {
    HostContext ctx = {};   // an unwind carries no processor state
    uint32_t dispatcher[2] = {0, 0};
    for (HostRegistration *g = chain_head(tib); g && g != target; g = chain_head(tib)) {
        if (!plausible(g)) {
            set_chain_head(tib, target);
            return;
        }
        set_chain_head(tib, g->prev);
        g->handler(r, g, &ctx, dispatcher);
    }
}

}  // namespace zh

// Called by DosRaiseException with the context of its caller; returns the
// resume frame.
extern "C" uint32_t *zh_raise_core(HostExceptionReport *r, HostContext *ctx) {
    if (!r) {
        ctx->eax = ERROR_INVALID_PARAMETER;
        return resume_frame(ctx);
    }
    HostThreadInfo *tib = zh::current_tib();
    if (!r->address) r->address = reinterpret_cast<void *>(uintptr_t(ctx->eip));
    uint32_t held = zh::hold_raised(r, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    if (zh::dispatch(tib, r, ctx) == Outcome::kContinue) {
        zh::release_raised(held);   // a signal held meanwhile arrives now
        return resume_frame(ctx);
    }
    zh::exit_unwind();
    if (r->code == XCPT_ASYNC_PROCESS_TERMINATE) zh::park();
    zh::kill_self(signal_of_exception(r));
}

// Called by DosUnwindException.
extern "C" APIRET zh_unwind_core(HostRegistration *target, void *, HostExceptionReport *report) {
    HostThreadInfo *tib = zh::current_tib();
    if (target && !on_chain(tib, target)) return ERROR_INVALID_PARAMETER;
    HostExceptionReport own = {};
    own.code = XCPT_UNWIND;
    HostExceptionReport *r = report ? report : &own;
    r->flags |= EH_UNWINDING;
    zh::unwind(tib, target, r);
    return NO_ERROR;
}

// DosRaiseException builds the context of its caller (registers as at the
// call, EAX 0, the stack as after the return) in its frame, below a 64-byte
// gap that the resume frame may use; on continuation it reloads the x87
// state from the context and pops the resume frame.
//
// DosUnwindException returns through resume, when given, in place of its
// return address.
__asm__(R"(
        .text
/* DosRaiseException */
        .globl  DosRaiseException
        .type   DosRaiseException, @function
        .p2align 4
DosRaiseException:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $256, %esp              /* context at -240(%ebp), 176 bytes */
        movl    %ecx, -240+12(%ebp)
        leal    -240(%ebp), %ecx
        movl    $0x0F, 0(%ecx)          /* every group */
        movl    $0, 4(%ecx)             /* eax: the call's result */
        movl    %ebx, 8(%ecx)
        movl    %edx, 16(%ecx)
        movl    %esi, 20(%ecx)
        movl    %edi, 24(%ecx)
        movl    0(%ebp), %eax
        movl    %eax, 28(%ecx)          /* ebp */
        leal    8(%ebp), %eax
        movl    %eax, 32(%ecx)          /* esp after the return */
        movl    4(%ebp), %eax
        movl    %eax, 36(%ecx)          /* eip: the return address */
        pushfl
        popl    40(%ecx)
        xorl    %eax, %eax
        movw    %cs, %ax
        movl    %eax, 44(%ecx)
        movw    %ss, %ax
        movl    %eax, 48(%ecx)
        movw    %ds, %ax
        movl    %eax, 52(%ecx)
        movw    %es, %ax
        movl    %eax, 56(%ecx)
        movw    %fs, %ax
        movl    %eax, 60(%ecx)
        movw    %gs, %ax
        movl    %eax, 64(%ecx)
        fnsave  68(%ecx)
        frstor  68(%ecx)
        pushl   %ecx
        pushl   8(%ebp)
        call    zh_raise_core
        frstor  -240+68(%ebp)
        movl    %eax, %esp
        popl    %edi
        popl    %esi
        popl    %ebp
        popl    %ebx
        popl    %edx
        popl    %ecx
        popl    %eax
        popfl
        ret
        .size   DosRaiseException, .-DosRaiseException

/* DosUnwindException */
        .globl  DosUnwindException
        .type   DosUnwindException, @function
        .p2align 4
DosUnwindException:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $12, %esp
        pushl   16(%ebp)
        pushl   12(%ebp)
        pushl   8(%ebp)
        call    zh_unwind_core
        addl    $12, %esp
        testl   %eax, %eax
        jnz     1f
        movl    12(%ebp), %ecx
        testl   %ecx, %ecx
        jz      1f
        movl    %ecx, 4(%ebp)
1:      leave
        ret
        .size   DosUnwindException, .-DosUnwindException
)");

extern "C" {

/* DosSetExceptionHandler */
APIRET DosSetExceptionHandler(HostRegistration *registration) {
    if (!registration || !plausible(registration)) return ERROR_INVALID_PARAMETER;
    HostThreadInfo *tib = zh::current_tib();
    registration->prev = chain_head(tib);
    set_chain_head(tib, registration);
    return NO_ERROR;
}

/* DosUnsetExceptionHandler */
APIRET DosUnsetExceptionHandler(HostRegistration *registration) {
    HostThreadInfo *tib = zh::current_tib();
    if (!registration || !on_chain(tib, registration)) return ERROR_INVALID_PARAMETER;
    remove_record(tib, registration);
    return NO_ERROR;
}

/* ZhThreadInfo */
HostThreadInfo *ZhThreadInfo(void) { return zh::current_tib(); }

}  // extern "C"
