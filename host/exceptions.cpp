// Exceptions: the per-thread handler chain, the dispatch of processor
// faults and asynchronous signals, DosSetExceptionHandler,
// DosUnsetExceptionHandler, DosRaiseException, DosUnwindException, the
// signal focus and its acknowledgement.
//
// Faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP) are taken on the
// thread's alternate signal stack, so that a stack overflow still reports.
// The Linux signal becomes a report record (the kind of fault decoded from
// the trap number, the faulting instruction or the saved x87 status word)
// and a context record taken from the signal frame; the thread's chain is
// walked from the head.  A handler that continues execution may have
// changed the context: it is written back to the signal frame, which the
// kernel restores on return (for 32-bit frames the FSAVE image of the frame
// is the one restored, so registers, stack top and tags all take effect).
//
// While a handler runs, the dispatcher keeps a marker record of its own on
// the chain.  An exception raised while a marker is on the chain is nested;
// an unwind that passes the marker of an arriving host signal (a handler
// left by a non-local jump) acknowledges that signal.
//
// SIGINT, SIGTERM and SIGQUIT become XCPT_SIGNAL on thread 1 while the
// process holds the signal focus (other threads block them; a copy that
// reaches another thread anyway is passed on to thread 1).  A second signal
// of a kind waits until the first is acknowledged.  Ending the process sends
// the other threads a real-time signal that becomes
// XCPT_ASYNC_PROCESS_TERMINATE.
#include "host_internal.h"

#include <pthread.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

static_assert(offsetof(struct _libc_fpstate, status) == sizeof(HostFpState),
              "the signal frame's x87 image is the FSAVE layout of HostFpState");

extern "C" {
/* ZhCurrentThreadInfo */
__thread HostThreadInfo *ZhCurrentThreadInfo = nullptr;
}

namespace {

constexpr size_t kAltStackSize = 256 * 1024;
constexpr size_t kPage = 4096;
constexpr long kTerminationWaitMs = 1000;
constexpr uint32_t kSignalKinds = 5;   // kinds 1, 3 and 4 are used

// Termination states of a thread while the process ends.
enum : uint32_t { kRunning = 0, kAsked = 1, kDispatched = 2, kParked = 3 };

struct ThreadState {
    ThreadState *next;
    pthread_t thread;
    HostThreadInfo *tib;
    char *alt_map;                  // guard page, then the alternate stack
    size_t alt_map_size;
    volatile uint32_t interrupts;   // asynchronous exceptions a handler took here
    volatile uint32_t termination;
};

pthread_mutex_t g_threads_lock = PTHREAD_MUTEX_INITIALIZER;
ThreadState *g_threads;
thread_local ThreadState *t_state;
pthread_t g_thread1;
volatile bool g_have_thread1;
int g_termination_signal;

volatile uint32_t g_focus;
volatile uint32_t g_outstanding[kSignalKinds];
volatile uint32_t g_pending[kSignalKinds];

const int kAsyncSignals[] = {SIGINT, SIGTERM, SIGQUIT};
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

// ---- the chain ------------------------------------------------------------

HostRegistration *chain_head(HostThreadInfo *tib) {
    return static_cast<HostRegistration *>(tib->exception_chain);
}
void set_chain_head(HostThreadInfo *tib, HostRegistration *g) {
    *static_cast<void *volatile *>(&tib->exception_chain) = g;
}
bool plausible(const HostRegistration *g) {
    return (reinterpret_cast<uintptr_t>(g) & 3) == 0 && g->handler != nullptr;
}

// The dispatcher's record while one handler runs.
struct Marker {
    HostRegistration reg;
    HostExceptionReport *report;
    uint32_t signal_kind;   // an arriving host signal, acknowledged by an unwind
};

void acknowledge(uint32_t kind);

uint32_t marker_handler(HostExceptionReport *r, HostRegistration *g, HostContext *, void *) {
    auto *m = reinterpret_cast<Marker *>(g);
    if ((r->flags & EH_UNWINDING) && !(r->flags & EH_EXIT_UNWIND) && m->signal_kind) {
        uint32_t kind = m->signal_kind;
        m->signal_kind = 0;
        acknowledge(kind);
    }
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

enum class Outcome { kContinue, kUnhandled };

// Walk the chain for one exception.
Outcome dispatch(HostThreadInfo *tib, HostExceptionReport *r, HostContext *ctx, uint32_t signal_kind,
                 bool inner = false) {
    note_nesting(tib, r);
    uint32_t dispatcher[2] = {0, 0};
    for (HostRegistration *g = chain_head(tib); g; g = g->prev) {
        if (!plausible(g)) break;
        if (g->handler == marker_handler) continue;
        Marker m = {{chain_head(tib), marker_handler}, r, signal_kind};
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
            dispatch(tib, &n, ctx, 0, true);
        }
        return Outcome::kUnhandled;
    }
    return Outcome::kUnhandled;
}

// Call and remove every record above target.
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

bool on_chain(HostThreadInfo *tib, HostRegistration *target) {
    for (HostRegistration *g = chain_head(tib); g && plausible(g); g = g->prev)
        if (g == target) return true;
    return false;
}

// ---- signals and their kinds ----------------------------------------------

int signal_of_kind(uint32_t kind) {
    return kind == XCPT_SIGNAL_INTR ? SIGINT : kind == XCPT_SIGNAL_BREAK ? SIGQUIT : SIGTERM;
}
uint32_t kind_of_signal(int sig) {
    return sig == SIGINT ? XCPT_SIGNAL_INTR : sig == SIGQUIT ? XCPT_SIGNAL_BREAK : XCPT_SIGNAL_KILLPROC;
}
bool valid_kind(uint32_t kind) {
    return kind == XCPT_SIGNAL_INTR || kind == XCPT_SIGNAL_KILLPROC || kind == XCPT_SIGNAL_BREAK;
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
        return signal_of_kind(r->param_count ? r->params[0] : XCPT_SIGNAL_KILLPROC);
    default: return SIGABRT;
    }
}

void send_to_thread1(int sig) {
    if (g_have_thread1) pthread_kill(g_thread1, sig);
}

void acknowledge(uint32_t kind) {
    if (__atomic_exchange_n(&g_outstanding[kind], 0u, __ATOMIC_SEQ_CST) &&
        __atomic_exchange_n(&g_pending[kind], 0u, __ATOMIC_SEQ_CST))
        send_to_thread1(signal_of_kind(kind));
}

void set_default_action(int sig) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

[[noreturn]] void kill_self(int sig) {
    set_default_action(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), sig);
    _exit(128 + sig);
}

// The thread takes no part in the rest of the process's life.
[[noreturn]] void park() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    if (ThreadState *s = t_state) __atomic_store_n(&s->termination, kParked, __ATOMIC_SEQ_CST);
    for (;;) pause();
}

// ---- signal frames ----------------------------------------------------------

void load_context(const ucontext_t *uc, HostContext *c) {
    const greg_t *g = uc->uc_mcontext.gregs;
    c->flags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;
    c->eax = uint32_t(g[REG_EAX]);
    c->ebx = uint32_t(g[REG_EBX]);
    c->ecx = uint32_t(g[REG_ECX]);
    c->edx = uint32_t(g[REG_EDX]);
    c->esi = uint32_t(g[REG_ESI]);
    c->edi = uint32_t(g[REG_EDI]);
    c->ebp = uint32_t(g[REG_EBP]);
    c->esp = uint32_t(g[REG_ESP]);
    c->eip = uint32_t(g[REG_EIP]);
    c->eflags = uint32_t(g[REG_EFL]);
    c->cs = uint32_t(g[REG_CS]) & 0xFFFF;
    c->ss = uint32_t(g[REG_SS]) & 0xFFFF;
    c->ds = uint32_t(g[REG_DS]) & 0xFFFF;
    c->es = uint32_t(g[REG_ES]) & 0xFFFF;
    c->fs = uint32_t(g[REG_FS]) & 0xFFFF;
    c->gs = uint32_t(g[REG_GS]) & 0xFFFF;
    if (uc->uc_mcontext.fpregs) {
        memcpy(&c->fp, uc->uc_mcontext.fpregs, sizeof c->fp);
        c->flags |= CONTEXT_FLOATING_POINT;
    }
}

void store_context(const HostContext *c, ucontext_t *uc) {
    greg_t *g = uc->uc_mcontext.gregs;
    if (c->flags & CONTEXT_INTEGER) {
        g[REG_EAX] = greg_t(c->eax);
        g[REG_EBX] = greg_t(c->ebx);
        g[REG_ECX] = greg_t(c->ecx);
        g[REG_EDX] = greg_t(c->edx);
        g[REG_ESI] = greg_t(c->esi);
        g[REG_EDI] = greg_t(c->edi);
    }
    if (c->flags & CONTEXT_CONTROL) {
        g[REG_EBP] = greg_t(c->ebp);
        g[REG_ESP] = greg_t(c->esp);
        g[REG_EIP] = greg_t(c->eip);
        g[REG_EFL] = greg_t(c->eflags);
        g[REG_CS] = greg_t(c->cs);
        g[REG_SS] = greg_t(c->ss);
    }
    if (c->flags & CONTEXT_SEGMENTS) {
        g[REG_DS] = greg_t(c->ds);
        g[REG_ES] = greg_t(c->es);
        g[REG_FS] = greg_t(c->fs);
        g[REG_GS] = greg_t(c->gs);
    }
    if ((c->flags & CONTEXT_FLOATING_POINT) && uc->uc_mcontext.fpregs)
        memcpy(uc->uc_mcontext.fpregs, &c->fp, sizeof c->fp);
}

// Handlers compute with the control word of the code they interrupted,
// and without its alignment checking (Linux leaves EFLAGS.AC set in a
// signal handler; a handler that leaves by a non-local jump keeps it).
void prepare_handler(const HostContext *c) {
    uint16_t cw = uint16_t(c->fp.control);
    if (c->flags & CONTEXT_FLOATING_POINT) __asm__ volatile("fninit\n\tfldcw %0" : : "m"(cw));
    __asm__ volatile("pushfl\n\tandl $~0x40000, (%%esp)\n\tpopfl" : : : "cc", "memory");
}

// ---- decoding faults ----------------------------------------------------------

const uint8_t *skip_prefixes(const uint8_t *p, bool *lock) {
    for (int i = 0; i < 14; ++i, ++p) {
        switch (*p) {
        case 0xF0: *lock = true; break;
        case 0xF2: case 0xF3: case 0x26: case 0x2E: case 0x36: case 0x3E:
        case 0x64: case 0x65: case 0x66: case 0x67: break;
        default: return p;
        }
    }
    return p;
}

// The instructions that only the operating system may execute.
bool privileged(const uint8_t *p) {
    uint8_t reg = uint8_t((p[2] >> 3) & 7);
    switch (p[0]) {
    case 0xF4: case 0xFA: case 0xFB:                       // hlt, cli, sti
    case 0xE4: case 0xE5: case 0xE6: case 0xE7:            // in, out
    case 0xEC: case 0xED: case 0xEE: case 0xEF:
    case 0x6C: case 0x6D: case 0x6E: case 0x6F:            // ins, outs
        return true;
    case 0x0F:
        switch (p[1]) {
        case 0x06: case 0x08: case 0x09:                   // clts, invd, wbinvd
        case 0x20: case 0x21: case 0x22: case 0x23:        // control and debug registers
        case 0x30: case 0x32:                              // wrmsr, rdmsr
            return true;
        case 0x00: return reg == 2 || reg == 3;            // lldt, ltr
        case 0x01: return (p[2] & 0xC0) != 0xC0 && (reg == 2 || reg == 3 || reg == 6 || reg == 7);
        default: return false;
        }
    default: return false;
    }
}

// The access-violation parameters of a page fault.
void page_fault(HostExceptionReport *r, const ucontext_t *uc, const siginfo_t *si) {
    uint32_t err = uint32_t(uc->uc_mcontext.gregs[REG_ERR]);
    r->param_count = 2;
    r->params[0] = (err & 0x10) ? XCPT_EXECUTE_ACCESS : (err & 0x02) ? XCPT_WRITE_ACCESS : XCPT_READ_ACCESS;
    r->params[1] = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
}

// A fault just below the thread's stack, next to the stack pointer.
bool stack_overflow(uint32_t addr, const HostContext *c, const HostThreadInfo *tib) {
    if (!tib || !tib->stack_limit) return false;
    uint32_t limit = uint32_t(reinterpret_cast<uintptr_t>(tib->stack_limit));
    uint32_t lowest = c->esp > 65536 ? c->esp - 65536 : 0;
    return addr >= lowest && addr <= c->esp + 64 && addr < limit + 65536;
}

uint32_t x87_fault(const HostContext *c) {
    if (!(c->flags & CONTEXT_FLOATING_POINT)) return XCPT_FLOAT_INVALID_OPERATION;
    uint32_t sw = c->fp.status, pending = sw & ~c->fp.control & 0x3F;
    if (pending & 0x01) return (sw & 0x40) ? XCPT_FLOAT_STACK_CHECK : XCPT_FLOAT_INVALID_OPERATION;
    if (pending & 0x02) return XCPT_FLOAT_DENORMAL_OPERAND;
    if (pending & 0x04) return XCPT_FLOAT_DIVIDE_BY_ZERO;
    if (pending & 0x08) return XCPT_FLOAT_OVERFLOW;
    if (pending & 0x10) return XCPT_FLOAT_UNDERFLOW;
    if (pending & 0x20) return XCPT_FLOAT_INEXACT_RESULT;
    return XCPT_FLOAT_INVALID_OPERATION;
}

uint32_t fpe_by_code(int code) {
    switch (code) {
    case FPE_INTDIV: return XCPT_INTEGER_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return XCPT_INTEGER_OVERFLOW;
    case FPE_FLTDIV: return XCPT_FLOAT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return XCPT_FLOAT_OVERFLOW;
    case FPE_FLTUND: return XCPT_FLOAT_UNDERFLOW;
    case FPE_FLTRES: return XCPT_FLOAT_INEXACT_RESULT;
    case FPE_FLTSUB: return XCPT_ARRAY_BOUNDS_EXCEEDED;
    default: return XCPT_FLOAT_INVALID_OPERATION;
    }
}

enum : uint32_t { kTrapDivide = 0, kTrapDebug = 1, kTrapBreakpoint = 3, kTrapOverflow = 4,
                  kTrapBound = 5, kTrapProtection = 13, kTrapPageFault = 14, kTrapX87 = 16,
                  kTrapAlignment = 17, kTrapSimd = 19 };

void classify_fault(int sig, const siginfo_t *si, const ucontext_t *uc, const HostContext *c,
                    const HostThreadInfo *tib, HostExceptionReport *r) {
    uint32_t trap = uint32_t(uc->uc_mcontext.gregs[REG_TRAPNO]);
    bool from_kernel = si->si_code > 0;
    r->address = reinterpret_cast<void *>(uintptr_t(c->eip));
    switch (sig) {
    case SIGSEGV:
        if (from_kernel && trap == kTrapOverflow) {
            r->code = XCPT_INTEGER_OVERFLOW;   // INTO traps after the instruction
            r->address = reinterpret_cast<void *>(uintptr_t(c->eip - 1));
        } else if (from_kernel && trap == kTrapBound) {
            r->code = XCPT_ARRAY_BOUNDS_EXCEEDED;
        } else if (from_kernel && trap == kTrapProtection) {
            bool lock = false;
            const uint8_t *op = skip_prefixes(reinterpret_cast<const uint8_t *>(uintptr_t(c->eip)), &lock);
            r->code = privileged(op) ? XCPT_PRIVILEGED_INSTRUCTION : XCPT_ACCESS_VIOLATION;
            if (r->code == XCPT_ACCESS_VIOLATION) {
                r->param_count = 2;
                r->params[0] = XCPT_SPACE_ACCESS;
                r->params[1] = 0xFFFFFFFFu;
            }
        } else if (from_kernel && trap == kTrapPageFault) {
            uint32_t addr = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
            if (stack_overflow(addr, c, tib)) {
                r->code = XCPT_UNABLE_TO_GROW_STACK;
                r->param_count = 1;
                r->params[0] = addr;
            } else {
                r->code = XCPT_ACCESS_VIOLATION;
                page_fault(r, uc, si);
            }
        } else {
            r->code = XCPT_ACCESS_VIOLATION;
            r->param_count = 2;
            r->params[0] = XCPT_UNKNOWN_ACCESS;
            r->params[1] = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
        }
        break;
    case SIGBUS:
        r->code = (si->si_code == BUS_ADRALN || trap == kTrapAlignment) ? XCPT_DATATYPE_MISALIGNMENT
                                                                          : XCPT_IN_PAGE_ERROR;
        r->param_count = 1;
        r->params[0] = uint32_t(reinterpret_cast<uintptr_t>(si->si_addr));
        break;
    case SIGILL: {
        bool lock = false;
        if (from_kernel) skip_prefixes(reinterpret_cast<const uint8_t *>(uintptr_t(c->eip)), &lock);
        r->code = si->si_code == ILL_PRVOPC ? XCPT_PRIVILEGED_INSTRUCTION
                  : lock                    ? XCPT_INVALID_LOCK_SEQUENCE
                                            : XCPT_ILLEGAL_INSTRUCTION;
        break;
    }
    case SIGFPE:
        if (from_kernel && trap == kTrapDivide) r->code = XCPT_INTEGER_DIVIDE_BY_ZERO;
        else if (from_kernel && trap == kTrapX87) r->code = x87_fault(c);
        else r->code = fpe_by_code(si->si_code);
        break;
    default:  // SIGTRAP
        if (trap == kTrapDebug || si->si_code == TRAP_TRACE) {
            r->code = XCPT_SINGLE_STEP;
        } else {
            r->code = XCPT_BREAKPOINT;
            if (trap == kTrapBreakpoint) r->address = reinterpret_cast<void *>(uintptr_t(c->eip - 1));
        }
        break;
    }
}

// ---- Linux signal handlers ------------------------------------------------------

void on_fault(int sig, siginfo_t *si, void *p) {
    auto *uc = static_cast<ucontext_t *>(p);
    int saved_errno = errno;
    HostThreadInfo *tib = ZhCurrentThreadInfo;
    HostExceptionReport r = {};
    HostContext ctx = {};
    load_context(uc, &ctx);
    classify_fault(sig, si, uc, &ctx, tib, &r);
    if (tib) {
        prepare_handler(&ctx);
        if (dispatch(tib, &r, &ctx, 0) == Outcome::kContinue) {
            store_context(&ctx, uc);
            errno = saved_errno;
            return;
        }
        zh::exit_unwind();
    }
    if (si->si_code <= 0 || sig == SIGTRAP) kill_self(sig);
    // A processor fault: the instruction runs again on return and now ends
    // the process as Linux does.
    set_default_action(sig);
}

void on_async_signal(int sig, siginfo_t *, void *p) {
    auto *uc = static_cast<ucontext_t *>(p);
    int saved_errno = errno;
    ThreadState *s = t_state;
    if (!s || s->tib->sys->tid != 1) {
        send_to_thread1(sig);
        errno = saved_errno;
        return;
    }
    uint32_t kind = kind_of_signal(sig);
    if (__atomic_exchange_n(&g_outstanding[kind], 1u, __ATOMIC_SEQ_CST)) {
        __atomic_store_n(&g_pending[kind], 1u, __ATOMIC_SEQ_CST);
        errno = saved_errno;
        return;
    }
    HostExceptionReport r = {};
    HostContext ctx = {};
    load_context(uc, &ctx);
    r.code = XCPT_SIGNAL;
    r.address = reinterpret_cast<void *>(uintptr_t(ctx.eip));
    r.param_count = 1;
    r.params[0] = kind;
    prepare_handler(&ctx);
    if (dispatch(s->tib, &r, &ctx, kind) == Outcome::kContinue) {
        s->interrupts = s->interrupts + 1;
        store_context(&ctx, uc);
        acknowledge(kind);
        errno = saved_errno;
        return;
    }
    zh::exit_unwind();
    kill_self(sig);
}

void on_termination(int, siginfo_t *, void *p) {
    auto *uc = static_cast<ucontext_t *>(p);
    int saved_errno = errno;
    ThreadState *s = t_state;
    if (!s || __atomic_load_n(&s->termination, __ATOMIC_SEQ_CST) != kAsked) return;
    HostExceptionReport r = {};
    HostContext ctx = {};
    load_context(uc, &ctx);
    r.code = XCPT_ASYNC_PROCESS_TERMINATE;
    r.address = reinterpret_cast<void *>(uintptr_t(ctx.eip));
    prepare_handler(&ctx);
    if (dispatch(s->tib, &r, &ctx, 0) == Outcome::kContinue) {
        s->interrupts = s->interrupts + 1;
        store_context(&ctx, uc);
        __atomic_store_n(&s->termination, kDispatched, __ATOMIC_SEQ_CST);
        errno = saved_errno;
        return;
    }
    zh::exit_unwind();
    park();
}

void install(int sig, void (*fn)(int, siginfo_t *, void *)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = fn;
    // No SA_RESTART: a blocking call that a handled signal interrupts
    // returns, and the host reports the interruption.  SA_NODEFER: a handler
    // that leaves by a non-local jump leaves no signal blocked.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void block_async_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kAsyncSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

__attribute__((constructor(102))) void host_exceptions_init() {
    g_termination_signal = SIGRTMIN + 2;
    for (int sig : kFaultSignals) install(sig, on_fault);
    install(g_termination_signal, on_termination);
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
        kill_self(SIGSEGV);
    }
    uint32_t words[9] = {ctx->edi, ctx->esi, ctx->ebp, ctx->ebx, ctx->edx,
                         ctx->ecx, ctx->eax, ctx->eflags, ctx->eip};
    memcpy(f, words, sizeof words);
    return f;
}

}  // namespace

// Called by DosRaiseException with the context of its caller; returns the
// resume frame.
extern "C" uint32_t *zh_raise_core(HostExceptionReport *r, HostContext *ctx) {
    if (!r) {
        ctx->eax = ERROR_INVALID_PARAMETER;
        return resume_frame(ctx);
    }
    HostThreadInfo *tib = zh::current_tib();
    if (!r->address) r->address = reinterpret_cast<void *>(uintptr_t(ctx->eip));
    if (dispatch(tib, r, ctx, 0) == Outcome::kContinue) return resume_frame(ctx);
    zh::exit_unwind();
    if (r->code == XCPT_ASYNC_PROCESS_TERMINATE) park();
    kill_self(signal_of_exception(r));
}

// Called by DosUnwindException.
extern "C" APIRET zh_unwind_core(HostRegistration *target, void *, HostExceptionReport *report) {
    HostThreadInfo *tib = zh::current_tib();
    if (target && !on_chain(tib, target)) return ERROR_INVALID_PARAMETER;
    HostExceptionReport own = {};
    own.code = XCPT_UNWIND;
    HostExceptionReport *r = report ? report : &own;
    r->flags |= EH_UNWINDING;
    unwind(tib, target, r);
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

namespace zh {

void exceptions_attach(HostThreadInfo *tib) {
    ZhCurrentThreadInfo = tib;
    if (t_state) return;
    auto *s = static_cast<ThreadState *>(calloc(1, sizeof(ThreadState)));
    if (!s) return;   // the thread runs without a stack of its own for faults
    s->thread = pthread_self();
    s->tib = tib;
    void *m = mmap(nullptr, kAltStackSize + kPage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (m != MAP_FAILED) {
        mprotect(m, kPage, PROT_NONE);
        stack_t ss;
        memset(&ss, 0, sizeof ss);
        ss.ss_sp = static_cast<char *>(m) + kPage;
        ss.ss_size = kAltStackSize;
        if (sigaltstack(&ss, nullptr) == 0) {
            s->alt_map = static_cast<char *>(m);
            s->alt_map_size = kAltStackSize + kPage;
        } else {
            munmap(m, kAltStackSize + kPage);
        }
    }
    if (tib->sys->tid == 1) {
        g_thread1 = pthread_self();
        g_have_thread1 = true;
    } else {
        block_async_signals();
    }
    pthread_mutex_lock(&g_threads_lock);
    s->next = g_threads;
    g_threads = s;
    pthread_mutex_unlock(&g_threads_lock);
    t_state = s;
}

void exceptions_detach() {
    ThreadState *s = t_state;
    ZhCurrentThreadInfo = nullptr;
    if (!s) return;
    t_state = nullptr;
    pthread_mutex_lock(&g_threads_lock);
    for (ThreadState **p = &g_threads; *p; p = &(*p)->next)
        if (*p == s) {
            *p = s->next;
            break;
        }
    pthread_mutex_unlock(&g_threads_lock);
    if (s->alt_map) {
        stack_t ss;
        memset(&ss, 0, sizeof ss);
        ss.ss_flags = SS_DISABLE;
        if (sigaltstack(&ss, nullptr) == 0) munmap(s->alt_map, s->alt_map_size);
    }
    free(s);
}

void exit_unwind() {
    HostThreadInfo *tib = ZhCurrentThreadInfo;
    if (!tib) return;
    HostExceptionReport r = {};
    r.code = XCPT_PROCESS_TERMINATE;
    r.flags = EH_UNWINDING | EH_EXIT_UNWIND;
    unwind(tib, nullptr, &r);
}

void end_other_threads() {
    ThreadState *self = t_state;
    bool asked = false;
    pthread_mutex_lock(&g_threads_lock);
    for (ThreadState *s = g_threads; s; s = s->next) {
        if (s == self || s->termination != kRunning) continue;
        s->termination = kAsked;
        if (pthread_kill(s->thread, g_termination_signal) == 0) asked = true;
        else s->termination = kDispatched;
    }
    pthread_mutex_unlock(&g_threads_lock);
    if (!asked) return;
    struct timespec start, now, pause_1ms = {0, 1000000L};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        bool waiting = false;
        pthread_mutex_lock(&g_threads_lock);
        for (ThreadState *s = g_threads; s; s = s->next)
            if (s != self && __atomic_load_n(&s->termination, __ATOMIC_SEQ_CST) == kAsked) waiting = true;
        pthread_mutex_unlock(&g_threads_lock);
        if (!waiting) return;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long ms = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        if (ms >= kTerminationWaitMs) return;
        nanosleep(&pause_1ms, nullptr);
    }
}

uint32_t interrupt_mark() {
    ThreadState *s = t_state;
    return s ? s->interrupts : 0;
}

bool interrupted_since(uint32_t mark) {
    ThreadState *s = t_state;
    return s && s->interrupts != mark;
}

}  // namespace zh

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

/* DosSetSignalExceptionFocus */
APIRET DosSetSignalExceptionFocus(uint32_t on, uint32_t *times) {
    uint32_t n;
    if (on) {
        n = __atomic_add_fetch(&g_focus, 1u, __ATOMIC_SEQ_CST);
        if (n == 1)
            for (int sig : kAsyncSignals) install(sig, on_async_signal);
    } else {
        uint32_t cur = __atomic_load_n(&g_focus, __ATOMIC_SEQ_CST);
        do {
            if (cur == 0) {
                if (times) *times = 0;
                return ERROR_NESTING_NOT_ALLOWED;
            }
        } while (!__atomic_compare_exchange_n(&g_focus, &cur, cur - 1, false, __ATOMIC_SEQ_CST,
                                              __ATOMIC_SEQ_CST));
        n = cur - 1;
        if (n == 0)
            for (int sig : kAsyncSignals) set_default_action(sig);
    }
    if (times) *times = n;
    return NO_ERROR;
}

/* DosAcknowledgeSignalException */
APIRET DosAcknowledgeSignalException(uint32_t kind) {
    if (!valid_kind(kind)) return ERROR_INVALID_PARAMETER;
    acknowledge(kind);
    return NO_ERROR;
}

/* ZhRaiseSignal */
APIRET ZhRaiseSignal(uint32_t kind) {
    if (!valid_kind(kind)) return ERROR_INVALID_PARAMETER;
    return kill(getpid(), signal_of_kind(kind)) == 0 ? APIRET(NO_ERROR) : zh::from_errno(errno);
}

/* ZhThreadInfo */
HostThreadInfo *ZhThreadInfo(void) { return zh::current_tib(); }

}  // extern "C"
