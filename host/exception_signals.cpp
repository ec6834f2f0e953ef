// Exceptions from asynchronous signals: the signal focus
// (DosSetSignalExceptionFocus), DosAcknowledgeSignalException, ZhRaiseSignal
// and ZhJumpLanded.
//
// While the process holds the signal focus, SIGINT, SIGTERM and SIGQUIT
// become XCPT_SIGNAL (kinds 1, 3 and 4) on thread 1; other threads block
// them, and a copy that reaches another thread anyway is passed on to
// thread 1.
//
// Holding signals back.  A signal of a kind that arrives while the dispatch
// of another of that kind is live waits until that dispatch's frame is
// gone, and is then delivered once (several that arrive meanwhile merge):
//   - The Linux handler runs with its own signal blocked (no SA_NODEFER).
//     When the handlers continue, it returns and the kernel's sigreturn
//     unblocks the signal, so a held one arrives in a fresh frame.
//   - A handler that leaves by a non-local jump abandons the frame with the
//     signal still blocked.  The jump, once it stands on its target's stack,
//     calls ZhJumpLanded, which unblocks the signals of every dispatch frame
//     it left; a held one arrives there, on the target's stack.
//   - A software XCPT_SIGNAL (DosRaiseException, as the library raises a
//     deferred signal again) blocks its kind for its dispatch in the same
//     way (hold_raised, release_raised).
// A held signal is therefore never dispatched inside the handler that holds
// it: the alternate stack carries at most one dispatch per kind at a time
// (with the fault and termination frames a handler itself causes), however
// many signals arrive.  An acknowledgement records nothing more: delivery
// already waits for the frame to be gone, which comes after it.
#include "exceptions_internal.h"

#include <string.h>
#include <unistd.h>

namespace {

using zh::ThreadState;
using zh::t_state;

const int kAsyncSignals[] = {SIGINT, SIGTERM, SIGQUIT};

volatile uint32_t g_focus;
pthread_t g_thread1;
volatile bool g_have_thread1;

uint32_t kind_of_signal(int sig) {
    return sig == SIGINT ? XCPT_SIGNAL_INTR : sig == SIGQUIT ? XCPT_SIGNAL_BREAK : XCPT_SIGNAL_KILLPROC;
}

void send_to_thread1(int sig) {
    if (g_have_thread1) pthread_kill(g_thread1, sig);
}

bool on_alt_stack(const ThreadState *s, uintptr_t a) {
    uintptr_t lo = reinterpret_cast<uintptr_t>(s->alt_map);
    return s->alt_map && a >= lo && a < lo + s->alt_map_size;
}

// A jump that stands at here has left the dispatch whose frame is at frame:
// frame is on the alternate stack and here is not, or both are on the same
// stack and here lies above (outside) frame.
bool left_behind(const ThreadState *s, uintptr_t frame, uintptr_t here) {
    bool frame_alt = on_alt_stack(s, frame), here_alt = on_alt_stack(s, here);
    if (frame_alt != here_alt) return frame_alt;
    return here > frame;
}

void set_hold(ThreadState *s, uint32_t kind, uintptr_t frame) {
    s->hold_frame[kind] = frame;
    __atomic_or_fetch(&s->holds, 1u << kind, __ATOMIC_SEQ_CST);
}

void clear_hold(ThreadState *s, uint32_t kind) {
    __atomic_and_fetch(&s->holds, ~(1u << kind), __ATOMIC_SEQ_CST);
    s->hold_frame[kind] = 0;
}

void unblock(const sigset_t *set) { pthread_sigmask(SIG_UNBLOCK, set, nullptr); }

void on_async_signal(int sig, siginfo_t *, void *p) {
    auto *uc = static_cast<ucontext_t *>(p);
    int saved_errno = errno;
    ThreadState *s = t_state;
    if (!s || s->tib->sys->tid != 1) {
        send_to_thread1(sig);
        errno = saved_errno;
        return;
    }
    // sig stays blocked while this frame lives: set_hold notes the frame so
    // that a jump out of it lets sig through again.
    uint32_t kind = kind_of_signal(sig);
    set_hold(s, kind, reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    HostExceptionReport r = {};
    HostContext ctx = {};
    zh::load_context(uc, &ctx);
    r.code = XCPT_SIGNAL;
    r.address = reinterpret_cast<void *>(uintptr_t(ctx.eip));
    r.param_count = 1;
    r.params[0] = kind;
    zh::prepare_handler(&ctx);
    if (zh::dispatch(s->tib, &r, &ctx) == zh::Outcome::kContinue) {
        s->interrupts = s->interrupts + 1;
        zh::store_context(&ctx, uc);
        clear_hold(s, kind);   // the return unblocks sig
        errno = saved_errno;
        return;
    }
    zh::exit_unwind();
    zh::kill_self(sig);
}

}  // namespace

namespace zh {

int signal_of_kind(uint32_t kind) {
    return kind == XCPT_SIGNAL_INTR ? SIGINT : kind == XCPT_SIGNAL_BREAK ? SIGQUIT : SIGTERM;
}

bool valid_kind(uint32_t kind) {
    return kind == XCPT_SIGNAL_INTR || kind == XCPT_SIGNAL_KILLPROC || kind == XCPT_SIGNAL_BREAK;
}

void signals_attach(ThreadState *s) {
    if (s->tib->sys->tid == 1) {
        g_thread1 = pthread_self();
        g_have_thread1 = true;
        return;
    }
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kAsyncSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

uint32_t hold_raised(const HostExceptionReport *r, uintptr_t frame) {
    ThreadState *s = t_state;
    if (!s || r->code != XCPT_SIGNAL || !r->param_count || !valid_kind(r->params[0])) return 0;
    uint32_t kind = r->params[0];
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, signal_of_kind(kind));
    if (pthread_sigmask(SIG_BLOCK, &set, &old) != 0 || sigismember(&old, signal_of_kind(kind))) return 0;
    set_hold(s, kind, frame);
    return kind;
}

void release_raised(uint32_t kind) {
    ThreadState *s = t_state;
    if (!kind || !s) return;
    clear_hold(s, kind);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_of_kind(kind));
    unblock(&set);
}

}  // namespace zh

extern "C" {

/* DosSetSignalExceptionFocus */
APIRET DosSetSignalExceptionFocus(uint32_t on, uint32_t *times) {
    uint32_t n;
    if (on) {
        n = __atomic_add_fetch(&g_focus, 1u, __ATOMIC_SEQ_CST);
        if (n == 1)
            for (int sig : kAsyncSignals) zh::install(sig, on_async_signal, 0);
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
            for (int sig : kAsyncSignals) zh::set_default_action(sig);
    }
    if (times) *times = n;
    return NO_ERROR;
}

/* DosAcknowledgeSignalException */
APIRET DosAcknowledgeSignalException(uint32_t kind) {
    return zh::valid_kind(kind) ? APIRET(NO_ERROR) : APIRET(ERROR_INVALID_PARAMETER);
}

/* ZhRaiseSignal */
APIRET ZhRaiseSignal(uint32_t kind) {
    if (!zh::valid_kind(kind)) return ERROR_INVALID_PARAMETER;
    return kill(getpid(), zh::signal_of_kind(kind)) == 0 ? APIRET(NO_ERROR) : zh::from_errno(errno);
}

/* ZhJumpLanded */
__attribute__((force_align_arg_pointer)) void ZhJumpLanded(void) {
    ThreadState *s = t_state;
    if (!s || !__atomic_load_n(&s->holds, __ATOMIC_SEQ_CST)) return;
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    sigset_t set;
    sigemptyset(&set);
    bool any = false;
    for (uint32_t kind = 1; kind < zh::kSignalKinds; ++kind) {
        uintptr_t frame = s->hold_frame[kind];
        if (!frame || !left_behind(s, frame, here)) continue;
        clear_hold(s, kind);
        sigaddset(&set, zh::signal_of_kind(kind));
        any = true;
    }
    if (any) unblock(&set);
}

}  // extern "C"
