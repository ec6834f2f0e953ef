// POSIX threads over the library's threads: pthread_create, join, detach,
// self, equal, exit, the attributes, and thread-specific values.  A
// pthread_t is the address of the thread's record, kept in one list of the
// process (so a host identifier used again by a later thread can never
// name an old one); a thread not started here gets its record the first
// time it asks for one.  Records of joinable threads live until joined,
// those of detached threads until they end.
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include "os/pthread_internal.h"

using zep_pthread::self_id;
using zep_pthread::wait_step;

namespace {
constexpr size_t kDefaultStack = 1024 * 1024;
constexpr int kDestructorRounds = 4;

struct Thread {
    Thread *next;
    unsigned long tid;
    void *(*start)(void *);
    void *arg;
    void *result;
    bool detached;
    bool claimed;               // a joiner is waiting for it
    bool started_here;
    volatile int done;          // the start routine has returned or pthread_exit ran
    void *values[PTHREAD_KEYS_MAX];
};

struct Key {
    bool used;
    void (*destructor)(void *);
};

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;  // the list and the key table
Thread *g_threads;
Key g_keys[PTHREAD_KEYS_MAX];

// The caller holds g_lock.
void unlink_record(Thread *t) {
    for (Thread **at = &g_threads; *at; at = &(*at)->next)
        if (*at == t) {
            *at = t->next;
            return;
        }
}

bool listed(Thread *t) {
    for (Thread *p = g_threads; p; p = p->next)
        if (p == t) return true;
    return false;
}

// The calling thread's record; made for a thread not started here.  Null
// only when there is no memory for it.
Thread *current() {
    unsigned long me = self_id();
    pthread_mutex_lock(&g_lock);
    Thread *t = g_threads;
    while (t && (t->tid != me || t->done)) t = t->next;
    if (!t) {
        t = static_cast<Thread *>(calloc(1, sizeof(Thread)));
        if (t) {
            t->tid = me;
            t->detached = true;
            t->next = g_threads;
            g_threads = t;
        }
    }
    pthread_mutex_unlock(&g_lock);
    return t;
}

// The destructors of the thread's non-null values, repeated while they
// leave values behind (at most kDestructorRounds times).
void run_destructors(Thread *t) {
    for (int round = 0; round < kDestructorRounds; ++round) {
        bool any = false;
        for (int k = 0; k < PTHREAD_KEYS_MAX; ++k) {
            void *value = t->values[k];
            void (*destructor)(void *) = g_keys[k].used ? g_keys[k].destructor : nullptr;
            if (!value || !destructor) continue;
            t->values[k] = nullptr;
            destructor(value);
            any = true;
        }
        if (!any) return;
    }
}

// The end of a thread started here: its result kept for the joiner, or
// its record freed when nobody will join it.
void finish(Thread *t, void *result) {
    t->result = result;
    run_destructors(t);
    pthread_mutex_lock(&g_lock);
    bool free_now = t->detached;
    if (free_now) unlink_record(t);
    __atomic_store_n(&t->done, 1, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&g_lock);
    if (free_now) free(t);
}

void thread_start(void *arg) {
    auto *t = static_cast<Thread *>(arg);
    t->tid = self_id();
    finish(t, t->start(t->arg));
}
}  // namespace

extern "C" {

/* pthread_attr_init */
int pthread_attr_init(pthread_attr_t *attr) {
    attr->detached = PTHREAD_CREATE_JOINABLE;
    attr->stack_size = kDefaultStack;
    return 0;
}

/* pthread_attr_destroy */
int pthread_attr_destroy(pthread_attr_t *attr) {
    (void)attr;
    return 0;
}

/* pthread_attr_setdetachstate */
int pthread_attr_setdetachstate(pthread_attr_t *attr, int state) {
    if (state != PTHREAD_CREATE_JOINABLE && state != PTHREAD_CREATE_DETACHED) return EINVAL;
    attr->detached = state;
    return 0;
}

/* pthread_attr_getdetachstate */
int pthread_attr_getdetachstate(const pthread_attr_t *attr, int *state) {
    *state = attr->detached;
    return 0;
}

/* pthread_attr_setstacksize */
int pthread_attr_setstacksize(pthread_attr_t *attr, size_t size) {
    if (size < 16384 || size > 0x7FFFFFFF) return EINVAL;
    attr->stack_size = size;
    return 0;
}

/* pthread_attr_getstacksize */
int pthread_attr_getstacksize(const pthread_attr_t *attr, size_t *size) {
    *size = attr->stack_size;
    return 0;
}

/* pthread_create */
int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg) {
    auto *t = static_cast<Thread *>(calloc(1, sizeof(Thread)));
    if (!t) return EAGAIN;
    t->start = start;
    t->arg = arg;
    t->detached = attr && attr->detached == PTHREAD_CREATE_DETACHED;
    t->started_here = true;
    size_t stack = attr ? attr->stack_size : kDefaultStack;
    pthread_mutex_lock(&g_lock);
    t->next = g_threads;
    g_threads = t;
    pthread_mutex_unlock(&g_lock);
    *thread = reinterpret_cast<pthread_t>(t);  // before it runs: the thread may look itself up
    int saved = errno;
    if (_beginthread(thread_start, nullptr, unsigned(stack), t) == -1) {
        errno = saved;
        pthread_mutex_lock(&g_lock);
        unlink_record(t);
        pthread_mutex_unlock(&g_lock);
        free(t);
        return EAGAIN;
    }
    return 0;
}

/* pthread_join */
int pthread_join(pthread_t thread, void **result) {
    auto *t = reinterpret_cast<Thread *>(thread);
    pthread_mutex_lock(&g_lock);
    bool known = listed(t);
    int rc = !known                                      ? ESRCH
             : t->detached || t->claimed || !t->started_here ? EINVAL
             : t->tid == self_id() && !t->done               ? EDEADLK
                                                             : 0;
    if (rc == 0) t->claimed = true;  // nobody else may join or detach it now
    pthread_mutex_unlock(&g_lock);
    if (rc != 0) return rc;
    for (unsigned round = 0; !__atomic_load_n(&t->done, __ATOMIC_ACQUIRE);) wait_step(round);
    if (result) *result = t->result;
    pthread_mutex_lock(&g_lock);
    unlink_record(t);
    pthread_mutex_unlock(&g_lock);
    free(t);
    return 0;
}

/* pthread_detach */
int pthread_detach(pthread_t thread) {
    auto *t = reinterpret_cast<Thread *>(thread);
    pthread_mutex_lock(&g_lock);
    int rc = !listed(t) ? ESRCH : t->detached || t->claimed ? EINVAL : 0;
    bool free_now = false;
    if (rc == 0) {
        t->detached = true;
        free_now = t->done;  // it ended already: nobody else will free it
        if (free_now) unlink_record(t);
    }
    pthread_mutex_unlock(&g_lock);
    if (free_now) free(t);
    return rc;
}

/* pthread_self */
pthread_t pthread_self(void) { return reinterpret_cast<pthread_t>(current()); }

/* pthread_equal */
int pthread_equal(pthread_t a, pthread_t b) { return a == b; }

/* pthread_exit */
void pthread_exit(void *result) {
    Thread *t = current();
    if (t && t->started_here) finish(t, result);
    else if (t) run_destructors(t);
    _endthread();
    for (;;) DosExit(EXIT_THREAD, 0);
}

/* pthread_key_create */
int pthread_key_create(pthread_key_t *key, void (*destructor)(void *)) {
    pthread_mutex_lock(&g_lock);
    int k = 0;
    while (k < PTHREAD_KEYS_MAX && g_keys[k].used) ++k;
    if (k < PTHREAD_KEYS_MAX) {
        g_keys[k].used = true;
        g_keys[k].destructor = destructor;
        for (Thread *t = g_threads; t; t = t->next) t->values[k] = nullptr;
    }
    pthread_mutex_unlock(&g_lock);
    if (k == PTHREAD_KEYS_MAX) return EAGAIN;
    *key = pthread_key_t(k);
    return 0;
}

/* pthread_key_delete */
int pthread_key_delete(pthread_key_t key) {
    if (key >= PTHREAD_KEYS_MAX) return EINVAL;
    pthread_mutex_lock(&g_lock);
    int rc = g_keys[key].used ? 0 : EINVAL;
    g_keys[key].used = false;
    g_keys[key].destructor = nullptr;
    pthread_mutex_unlock(&g_lock);
    return rc;
}

/* pthread_getspecific */
void *pthread_getspecific(pthread_key_t key) {
    if (key >= PTHREAD_KEYS_MAX) return nullptr;
    Thread *t = current();
    return t ? t->values[key] : nullptr;
}

/* pthread_setspecific */
int pthread_setspecific(pthread_key_t key, const void *value) {
    if (key >= PTHREAD_KEYS_MAX || !g_keys[key].used) return EINVAL;
    Thread *t = current();
    if (!t) return ENOMEM;
    t->values[key] = const_cast<void *>(value);
    return 0;
}

}  // extern "C"
