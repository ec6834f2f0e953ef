// Exceptions and threads: each thread's exception state (its alternate
// signal stack, its part in the routing of asynchronous signals), the exit
// unwind, and the end of the process, which sends every other thread a
// real-time signal that becomes XCPT_ASYNC_PROCESS_TERMINATE.
#include "exceptions_internal.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zh {
__thread ThreadState *t_state;
}

namespace {

using zh::ThreadState;
using zh::t_state;
using zh::kRunning;
using zh::kAsked;
using zh::kDispatched;
using zh::kParked;

// A dispatch frame on the alternate stack takes a few KiB (the kernel's
// signal frame with the x87 and extended state, the dispatcher and the
// handlers); there is at most one per kind of asynchronous signal at a
// time, besides the frames of faults that the handlers themselves cause.
constexpr size_t kAltStackSize = 256 * 1024;
constexpr size_t kPage = 4096;
constexpr long kTerminationWaitMs = 1000;

pthread_mutex_t g_threads_lock = PTHREAD_MUTEX_INITIALIZER;
uint32_t g_starting;    // threads created but not yet attached
bool g_ending;          // the process has begun to end
ThreadState *g_threads;
int g_termination_signal;

// Host locks the thread holds, and a termination that waits for them.
__thread uint32_t t_host_locks;
__thread volatile bool t_termination_waits;

void on_termination(int, siginfo_t *, void *p) {
    auto *uc = static_cast<ucontext_t *>(p);
    int saved_errno = errno;
    if (t_host_locks > 0) {  // delivered again when the last host lock goes
        t_termination_waits = true;
        return;
    }
    ThreadState *s = t_state;
    if (!s || __atomic_load_n(&s->termination, __ATOMIC_SEQ_CST) != kAsked) return;
    HostExceptionReport r = {};
    HostContext ctx = {};
    zh::load_context(uc, &ctx);
    r.code = XCPT_ASYNC_PROCESS_TERMINATE;
    r.address = reinterpret_cast<void *>(uintptr_t(ctx.eip));
    zh::prepare_handler(&ctx);
    if (zh::dispatch(s->tib, &r, &ctx) == zh::Outcome::kContinue) {
        s->interrupts = s->interrupts + 1;
        zh::store_context(&ctx, uc);
        __atomic_store_n(&s->termination, kDispatched, __ATOMIC_SEQ_CST);
        errno = saved_errno;
        return;
    }
    zh::exit_unwind();
    zh::park();
}

__attribute__((constructor(102))) void install_termination_handler() {
    g_termination_signal = SIGRTMIN + 2;
    zh::install(g_termination_signal, on_termination, SA_NODEFER);
}

}  // namespace

namespace zh {

void lock(pthread_mutex_t *m) {
    ++t_host_locks;
    pthread_mutex_lock(m);
}

void unlock(pthread_mutex_t *m) {
    pthread_mutex_unlock(m);
    if (--t_host_locks == 0 && t_termination_waits) {
        t_termination_waits = false;
        syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), g_termination_signal);
    }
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

void install(int sig, void (*fn)(int, siginfo_t *, void *), int flags) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = fn;
    // No SA_RESTART: a blocking call that a handled signal interrupts
    // returns, and the host reports the interruption.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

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
    zh::signals_attach(s);
    zh::lock(&g_threads_lock);
    s->next = g_threads;
    g_threads = s;
    zh::unlock(&g_threads_lock);
    t_state = s;
}

void exceptions_detach() {
    ThreadState *s = t_state;
    ZhCurrentThreadInfo = nullptr;
    if (!s) return;
    t_state = nullptr;
    zh::lock(&g_threads_lock);
    for (ThreadState **p = &g_threads; *p; p = &(*p)->next)
        if (*p == s) {
            *p = s->next;
            break;
        }
    zh::unlock(&g_threads_lock);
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

bool thread_starting() {
    if (__atomic_load_n(&g_ending, __ATOMIC_SEQ_CST)) return false;
    __atomic_add_fetch(&g_starting, 1, __ATOMIC_SEQ_CST);
    if (!__atomic_load_n(&g_ending, __ATOMIC_SEQ_CST)) return true;
    __atomic_sub_fetch(&g_starting, 1, __ATOMIC_SEQ_CST);
    return false;
}

void thread_started() { __atomic_sub_fetch(&g_starting, 1, __ATOMIC_SEQ_CST); }

void end_other_threads() {
    ThreadState *self = t_state;
    bool asked = false;
    // No thread starts from now on; those on their way are awaited (bounded).
    __atomic_store_n(&g_ending, true, __ATOMIC_SEQ_CST);
    struct timespec tick = {0, 1000000L};
    for (int i = 0; i < kTerminationWaitMs && __atomic_load_n(&g_starting, __ATOMIC_SEQ_CST) > 0; ++i)
        nanosleep(&tick, nullptr);
    zh::lock(&g_threads_lock);
    for (ThreadState *s = g_threads; s; s = s->next) {
        if (s == self || s->termination != kRunning) continue;
        s->termination = kAsked;
        if (pthread_kill(s->thread, g_termination_signal) == 0) asked = true;
        else s->termination = kDispatched;
    }
    zh::unlock(&g_threads_lock);
    if (!asked) return;
    struct timespec start, now, pause_1ms = {0, 1000000L};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        bool waiting = false;
        zh::lock(&g_threads_lock);
        for (ThreadState *s = g_threads; s; s = s->next)
            if (s != self && __atomic_load_n(&s->termination, __ATOMIC_SEQ_CST) == kAsked) waiting = true;
        zh::unlock(&g_threads_lock);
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
