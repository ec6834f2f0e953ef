// Threads and information blocks: DosGetInfoBlocks, DosCreateThread,
// DosExit, DosSleep, critical and must-complete sections.
//
// Every thread that calls the host gets a thread block on first use.  The
// main thread (the one that loaded the library) has identifier 1; every
// later thread takes the lowest free identifier, which is given back when
// the thread ends.
#include "clock_zone.h"
#include "host_internal.h"
#include "raw_calls.h"

#include <pthread.h>
#include <sched.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

struct ThreadBlock {
    HostThreadInfo tib;
    HostThreadInfo2 sys;
    bool started_by_host;  // created by DosCreateThread
    jmp_buf exit_jump;     // where DosExit(EXIT_THREAD) returns to
};

pthread_mutex_t g_id_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_id_freed = PTHREAD_COND_INITIALIZER;
uint32_t *g_id_bits;        // bit set = identifier in use
uint32_t g_id_words;
pthread_key_t g_tib_key;
// The library is loaded with the program, so the initial-exec model (one
// %gs-relative load) is safe and keeps the per-call thread lookup cheap.
__attribute__((tls_model("initial-exec"))) thread_local ThreadBlock *t_block;
pthread_mutex_t g_crit = PTHREAD_MUTEX_INITIALIZER;  // recursive, set up at load
HostProcessInfo g_pib;

bool id_in_use(uint32_t tid) {
    return tid / 32 < g_id_words && (g_id_bits[tid / 32] >> (tid % 32)) & 1;
}

void on_thread_end(void *p) {
    auto *b = static_cast<ThreadBlock *>(p);
    zh::exceptions_detach();
    zh::release_thread_id(b->sys.tid);
    free(b);
}

ThreadBlock *new_block(uint32_t tid) {
    auto *b = static_cast<ThreadBlock *>(calloc(1, sizeof(ThreadBlock)));
    if (!b) abort();
    b->tib.sys = &b->sys;
    b->tib.version = 20;
    b->sys.tid = tid;
    b->sys.version = 20;
    b->tib.ordinal = tid;
    return b;
}

// Runs on the thread that owns the block, so the stack is its own.  The
// process's first thread (the one that loads the program) has the start-up
// stack, found without the threads library's query (main_stack.cpp).
void install_block(ThreadBlock *b, bool loading_thread = false) {
    void *limit = nullptr, *base = nullptr;
    bool first_thread = loading_thread && zh::raw_gettid() == zh::raw_getpid();
    if (!first_thread || !zh::main_thread_stack(&limit, &base)) {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void *addr; size_t size;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
                limit = addr;
                base = static_cast<char *>(addr) + size;
            }
            pthread_attr_destroy(&attr);
        }
    }
    b->tib.stack_limit = limit;
    b->tib.stack_base = base;
    t_block = b;
    pthread_setspecific(g_tib_key, b);
    zh::exceptions_attach(&b->tib);
}

// The environment block: the process's strings one after another, each
// with its NUL, and one more NUL at the end.  An empty string in the Linux
// environment would read as that end and hide every string after it, so it
// is left out; a string without "=" is kept as it stands.
char *build_environment_block() {
    size_t total = 2;
    for (char **e = environ; e && *e; ++e) total += strlen(*e) + 1;
    char *block = static_cast<char *>(malloc(total));
    if (!block) return nullptr;
    char *p = block;
    for (char **e = environ; e && *e; ++e) {
        size_t n = strlen(*e);
        if (n == 0) continue;
        memcpy(p, *e, n + 1);
        p += n + 1;
    }
    *p++ = 0;
    if (p == block + 1) *p = 0;  // empty environment: two NULs
    return block;
}

// The arguments one after another, each with its NUL, and one more NUL:
// what /proc/self/cmdline holds, taken from the arguments the loader hands
// to the library's constructor instead of read through stdio.
char *build_command_block(int argc, char **argv) {
    size_t len = 0;
    for (int i = 0; argv && i < argc && argv[i]; ++i) len += strlen(argv[i]) + 1;
    char *buf = static_cast<char *>(malloc(len + 2));
    if (!buf) return nullptr;
    char *o = buf;
    for (int i = 0; argv && i < argc && argv[i]; ++i) {
        size_t n = strlen(argv[i]) + 1;
        memcpy(o, argv[i], n);
        o += n;
    }
    o[0] = 0;
    o[1] = 0;
    return buf;
}

// The loader calls a library's constructors with the program's argument
// count, arguments and environment.
__attribute__((constructor(101))) void host_threads_init(int argc, char **argv, char **) {
    pthread_key_create(&g_tib_key, on_thread_end);
    pthread_mutexattr_t ma;
    pthread_mutexattr_init(&ma);
    pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&g_crit, &ma);
    // The loading thread is thread 1.
    install_block(new_block(zh::claim_thread_id()), true);
    g_pib.pid = uint32_t(zh::raw_getpid());
    g_pib.parent_pid = uint32_t(zh::raw_getppid());
    zh::prepare_time_zone();  // the host's "TZ" is part of the environment
    g_pib.environment = build_environment_block();
    g_pib.command = build_command_block(argc, argv);
    zh::process_start(&g_pib);
}

struct StartArgs {
    ZhThreadFn fn;
    uint32_t arg;
    ThreadBlock *block;
};

void *thread_trampoline(void *p) {
    StartArgs start = *static_cast<StartArgs *>(p);
    free(p);
    install_block(start.block);
    zh::thread_started();  // attached: the end of the process now reaches it
    if (setjmp(start.block->exit_jump) == 0) start.fn(start.arg);
    return nullptr;
}

}  // namespace

/* ZhThreadsStarted */
volatile uint32_t ZhThreadsStarted = 0;

namespace {
uint32_t g_claimed;  // identifiers ever claimed (under g_id_lock)
}

namespace zh {

uint32_t claim_thread_id() {
    zh::lock(&g_id_lock);
    uint32_t tid = 1;
    while (id_in_use(tid)) ++tid;
    if (tid / 32 >= g_id_words) {
        uint32_t words = g_id_words ? g_id_words * 2 : 8;
        while (tid / 32 >= words) words *= 2;
        auto *bits = static_cast<uint32_t *>(realloc(g_id_bits, words * 4));
        if (!bits) abort();
        memset(bits + g_id_words, 0, (words - g_id_words) * 4);
        g_id_bits = bits;
        g_id_words = words;
    }
    g_id_bits[tid / 32] |= 1u << (tid % 32);
    if (g_claimed++ > 0) __atomic_store_n(&ZhThreadsStarted, 1u, __ATOMIC_SEQ_CST);
    zh::unlock(&g_id_lock);
    return tid;
}

void release_thread_id(uint32_t tid) {
    zh::lock(&g_id_lock);
    if (tid / 32 < g_id_words) g_id_bits[tid / 32] &= ~(1u << (tid % 32));
    pthread_cond_broadcast(&g_id_freed);
    zh::unlock(&g_id_lock);
}

HostThreadInfo *current_tib() {
    ThreadBlock *b = t_block;
    if (__builtin_expect(b == nullptr, 0)) {
        b = new_block(claim_thread_id());
        install_block(b);
    }
    return &b->tib;
}

HostProcessInfo *process_info() { return &g_pib; }

}  // namespace zh

extern "C" {

/* DosGetInfoBlocks */
APIRET DosGetInfoBlocks(HostThreadInfo **ptib, HostProcessInfo **ppib) {
    if (ptib) *ptib = zh::current_tib();
    if (ppib) *ppib = &g_pib;
    return NO_ERROR;
}

/* ZhThreadIdWord */
uint32_t *ZhThreadIdWord(void) { return &zh::current_tib()->sys->tid; }

/* DosCreateThread */
APIRET DosCreateThread(uint32_t *ptid, ZhThreadFn fn, uint32_t arg, uint32_t flags, uint32_t stack_size) {
    if (!ptid || !fn) return ERROR_INVALID_PARAMETER;
    if (flags & CREATE_SUSPENDED) return ERROR_INVALID_PARAMETER;  // not offered by this host
    if (stack_size == 0 || stack_size > (256u << 20)) return ERROR_NOT_ENOUGH_MEMORY;
    auto *start = static_cast<StartArgs *>(malloc(sizeof(StartArgs)));
    if (!start) return ERROR_NOT_ENOUGH_MEMORY;
    uint32_t tid = zh::claim_thread_id();
    ThreadBlock *b = new_block(tid);
    b->started_by_host = true;
    *start = StartArgs{fn, arg, b};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t size = stack_size < 65536 ? 65536 : (stack_size + 4095) & ~4095u;
    pthread_attr_setstacksize(&attr, size);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t th;
    // Counted until it is attached, so that the end of the process waits for it.
    int rc = zh::thread_starting() ? pthread_create(&th, &attr, thread_trampoline, start) : EAGAIN;
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        zh::thread_started();
        free(start);
        free(b);
        zh::release_thread_id(tid);
        return rc == EAGAIN ? APIRET(ERROR_NOT_ENOUGH_MEMORY) : zh::from_errno(rc);
    }
    *ptid = tid;
    return NO_ERROR;
}

/* DosExit */
void DosExit(uint32_t action, uint32_t result) {
    // The thread's handlers see an exit unwind first.
    zh::exit_unwind();
    if (action == EXIT_THREAD) {
        ThreadBlock *b = t_block;
        if (b && b->started_by_host) longjmp(b->exit_jump, 1);
        if (b && b->sys.tid != 1) pthread_exit(nullptr);
        // Ending thread 1 ends the process, as on the host.
    }
    zh::end_other_threads();
    exit(int(result));
}

/* ZhWaitThread */
APIRET ZhWaitThread(uint32_t tid) {
    zh::lock(&g_id_lock);
    while (id_in_use(tid)) pthread_cond_wait(&g_id_freed, &g_id_lock);
    zh::unlock(&g_id_lock);
    return NO_ERROR;
}

/* DosSleep */
APIRET DosSleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return NO_ERROR;
    }
    struct timespec ts = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    uint32_t mark = zh::interrupt_mark();
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
        if (zh::interrupted_since(mark)) return ERROR_INTERRUPT;  // a handler took a signal
    return NO_ERROR;
}

// A critical section is one process-wide recursive lock: the threads that
// use it exclude each other.  Threads outside it are not suspended.
/* DosEnterCritSec */
APIRET DosEnterCritSec(void) {
    pthread_mutex_lock(&g_crit);
    return NO_ERROR;
}

/* DosExitCritSec */
APIRET DosExitCritSec(void) {
    if (pthread_mutex_unlock(&g_crit) != 0) return ERROR_NOT_OWNER;
    return NO_ERROR;
}

/* DosEnterMustComplete */
APIRET DosEnterMustComplete(uint32_t *nesting) {
    HostThreadInfo *tib = zh::current_tib();
    ++tib->sys->must_complete_count;
    if (nesting) *nesting = tib->sys->must_complete_count;
    return NO_ERROR;
}

/* DosExitMustComplete */
APIRET DosExitMustComplete(uint32_t *nesting) {
    HostThreadInfo *tib = zh::current_tib();
    if (tib->sys->must_complete_count == 0) return ERROR_NOT_OWNER;
    --tib->sys->must_complete_count;
    if (nesting) *nesting = tib->sys->must_complete_count;
    return NO_ERROR;
}

/* ZhSetLoaderFini */
void ZhSetLoaderFini(void (*fini)(void)) {
    if (fini) atexit(fini);
}

}  // extern "C"
