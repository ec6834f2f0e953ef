// Internal declarations of the exception services, shared by
//   exception_dispatch.cpp  the chain, dispatch, unwind, the software raise
//   exception_faults.cpp    processor faults: signal frames and decoding
//   exception_signals.cpp   asynchronous signals: focus, holds, delivery
//   exception_threads.cpp   per-thread state, the end of a thread or process
#pragma once
#include "host_internal.h"

#include <pthread.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <ucontext.h>

namespace zh {

constexpr uint32_t kSignalKinds = 5;   // XCPT_SIGNAL kinds 1, 3 and 4 are used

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
    // Signals of a kind held back while the dispatch of one of them is live:
    // the frame address of that dispatch, 0 when none.  holds has bit k set
    // while hold_frame[k] is.
    volatile uintptr_t hold_frame[kSignalKinds];
    volatile uint32_t holds;
};

// The calling thread's state; null before the thread is attached.
extern __thread ThreadState *t_state;

// ---- the chain (exception_dispatch.cpp) ----
HostRegistration *chain_head(HostThreadInfo *tib);
bool plausible(const HostRegistration *g);
enum class Outcome { kContinue, kUnhandled };
// Walk the chain for one exception.
Outcome dispatch(HostThreadInfo *tib, HostExceptionReport *r, HostContext *ctx);
// Call and remove every record above target (null: all).
void unwind(HostThreadInfo *tib, HostRegistration *target, HostExceptionReport *r);

// ---- signal frames (exception_faults.cpp) ----
void load_context(const ucontext_t *uc, HostContext *c);
void store_context(const HostContext *c, ucontext_t *uc);
// Floating-point control word and flags of the interrupted code for the handlers.
void prepare_handler(const HostContext *c);

// ---- asynchronous signals (exception_signals.cpp) ----
int signal_of_kind(uint32_t kind);
bool valid_kind(uint32_t kind);
void signals_attach(ThreadState *s);
// A software XCPT_SIGNAL on this thread: hold further signals of its kind
// while it is dispatched (frame: the dispatching frame).  Returns the kind
// held, 0 when nothing was held; release_raised lets them through again.
uint32_t hold_raised(const HostExceptionReport *r, uintptr_t frame);
void release_raised(uint32_t kind);

// ---- threads and the end (exception_threads.cpp) ----
void set_default_action(int sig);
// SA_SIGINFO | SA_ONSTACK and the extra flags.
void install(int sig, void (*fn)(int, siginfo_t *, void *), int flags);
[[noreturn]] void kill_self(int sig);
// The thread takes no part in the rest of the process's life.
[[noreturn]] void park();

}  // namespace zh
