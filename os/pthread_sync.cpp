// The POSIX thread synchronisation objects: mutexes (normal, recursive,
// error-checking), condition variables, pthread_once and read-write locks.
// A mutex is one atomic word taken by exchange; a waiter spins briefly and
// then gives up the processor (zep_pthread::wait_step).  A condition
// variable is a sequence number: a waiter notes it, releases the mutex and
// waits until a signal has changed it, so no wake-up is lost; every signal
// wakes all waiters, which POSIX allows.
#include <errno.h>
#include <pthread.h>
#include <time.h>
#include "os/pthread_internal.h"

using zep_pthread::self_id;
using zep_pthread::wait_step;

namespace {
bool try_take(pthread_mutex_t *m) { return __atomic_exchange_n(&m->lock, 1, __ATOMIC_ACQUIRE) == 0; }

void release(pthread_mutex_t *m) { __atomic_store_n(&m->lock, 0, __ATOMIC_RELEASE); }

// The owner's part of a lock already taken or a request that needs none:
// 0 when the caller may go on without taking the word, -1 to take it.
int owner_check(pthread_mutex_t *m, unsigned long me) {
    if (m->kind == PTHREAD_MUTEX_NORMAL || m->owner != me) return -1;
    if (m->kind == PTHREAD_MUTEX_ERRORCHECK) return EDEADLK;
    ++m->count;  // recursive
    return 0;
}

void became_owner(pthread_mutex_t *m, unsigned long me) {
    m->owner = me;
    m->count = 1;
}

bool before(const struct timespec &now, const struct timespec *deadline) {
    return now.tv_sec < deadline->tv_sec || (now.tv_sec == deadline->tv_sec && now.tv_nsec < deadline->tv_nsec);
}

// The unlocked core of both waits; deadline null waits without end.
int wait_for_signal(pthread_cond_t *c, pthread_mutex_t *m, const struct timespec *deadline) {
    if (deadline && (deadline->tv_nsec < 0 || deadline->tv_nsec >= 1000000000L)) return EINVAL;
    unsigned seen = __atomic_load_n(&c->sequence, __ATOMIC_ACQUIRE);
    int count = m->count;  // a recursive mutex is given up and taken back whole
    m->count = 1;
    int rc = pthread_mutex_unlock(m);
    if (rc != 0) {
        m->count = count;
        return rc;
    }
    int result = 0;
    unsigned round = 0;
    while (__atomic_load_n(&c->sequence, __ATOMIC_ACQUIRE) == seen) {
        if (deadline && round % 16 == 0) {
            struct timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            if (!before(now, deadline)) {
                result = ETIMEDOUT;
                break;
            }
        }
        wait_step(round);
    }
    pthread_mutex_lock(m);
    m->count = count;
    return result;
}
}  // namespace

extern "C" {

/* pthread_mutexattr_init */
int pthread_mutexattr_init(pthread_mutexattr_t *attr) {
    attr->kind = PTHREAD_MUTEX_DEFAULT;
    return 0;
}

/* pthread_mutexattr_destroy */
int pthread_mutexattr_destroy(pthread_mutexattr_t *attr) {
    (void)attr;
    return 0;
}

/* pthread_mutexattr_settype */
int pthread_mutexattr_settype(pthread_mutexattr_t *attr, int kind) {
    if (kind < PTHREAD_MUTEX_NORMAL || kind > PTHREAD_MUTEX_ERRORCHECK) return EINVAL;
    attr->kind = kind;
    return 0;
}

/* pthread_mutexattr_gettype */
int pthread_mutexattr_gettype(const pthread_mutexattr_t *attr, int *kind) {
    *kind = attr->kind;
    return 0;
}

/* pthread_mutex_init */
int pthread_mutex_init(pthread_mutex_t *m, const pthread_mutexattr_t *attr) {
    m->lock = 0;
    m->kind = attr ? attr->kind : PTHREAD_MUTEX_DEFAULT;
    m->owner = 0;
    m->count = 0;
    return 0;
}

/* pthread_mutex_destroy */
int pthread_mutex_destroy(pthread_mutex_t *m) { return m->lock ? EBUSY : 0; }

/* pthread_mutex_lock */
int pthread_mutex_lock(pthread_mutex_t *m) {
    unsigned long me = self_id();
    int rc = owner_check(m, me);
    if (rc >= 0) return rc;
    for (unsigned round = 0; !try_take(m);) wait_step(round);
    became_owner(m, me);
    return 0;
}

/* pthread_mutex_trylock */
int pthread_mutex_trylock(pthread_mutex_t *m) {
    unsigned long me = self_id();
    int rc = owner_check(m, me);
    if (rc == EDEADLK) return EBUSY;
    if (rc >= 0) return rc;
    if (!try_take(m)) return EBUSY;
    became_owner(m, me);
    return 0;
}

/* pthread_mutex_unlock */
int pthread_mutex_unlock(pthread_mutex_t *m) {
    if (m->kind != PTHREAD_MUTEX_NORMAL) {
        if (m->owner != self_id() || !m->lock) return EPERM;
        if (--m->count > 0) return 0;
    }
    m->owner = 0;
    m->count = 0;
    release(m);
    return 0;
}

/* pthread_condattr_init */
int pthread_condattr_init(pthread_condattr_t *attr) {
    attr->unused = 0;
    return 0;
}

/* pthread_condattr_destroy */
int pthread_condattr_destroy(pthread_condattr_t *attr) {
    (void)attr;
    return 0;
}

/* pthread_cond_init */
int pthread_cond_init(pthread_cond_t *c, const pthread_condattr_t *attr) {
    (void)attr;
    c->sequence = 0;
    return 0;
}

/* pthread_cond_destroy */
int pthread_cond_destroy(pthread_cond_t *c) {
    (void)c;
    return 0;
}

/* pthread_cond_wait */
int pthread_cond_wait(pthread_cond_t *c, pthread_mutex_t *m) { return wait_for_signal(c, m, nullptr); }

/* pthread_cond_timedwait */
int pthread_cond_timedwait(pthread_cond_t *c, pthread_mutex_t *m, const struct timespec *deadline) {
    if (!deadline) return EINVAL;
    return wait_for_signal(c, m, deadline);
}

/* pthread_cond_signal */
int pthread_cond_signal(pthread_cond_t *c) {
    __atomic_add_fetch(&c->sequence, 1, __ATOMIC_RELEASE);
    return 0;
}

/* pthread_cond_broadcast */
int pthread_cond_broadcast(pthread_cond_t *c) { return pthread_cond_signal(c); }

/* pthread_once */
int pthread_once(pthread_once_t *once, void (*init)(void)) {
    int state = 0;
    if (__atomic_compare_exchange_n(once, &state, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_ACQUIRE)) {
        init();
        __atomic_store_n(once, 2, __ATOMIC_RELEASE);
        return 0;
    }
    for (unsigned round = 0; __atomic_load_n(once, __ATOMIC_ACQUIRE) != 2;) wait_step(round);
    return 0;
}

/* pthread_rwlock_init */
int pthread_rwlock_init(pthread_rwlock_t *lock, const pthread_rwlockattr_t *attr) {
    (void)attr;
    return pthread_mutex_init(&lock->mutex, nullptr);
}

/* pthread_rwlock_destroy */
int pthread_rwlock_destroy(pthread_rwlock_t *lock) { return pthread_mutex_destroy(&lock->mutex); }

/* pthread_rwlock_rdlock */
int pthread_rwlock_rdlock(pthread_rwlock_t *lock) { return pthread_mutex_lock(&lock->mutex); }

/* pthread_rwlock_wrlock */
int pthread_rwlock_wrlock(pthread_rwlock_t *lock) { return pthread_mutex_lock(&lock->mutex); }

/* pthread_rwlock_tryrdlock */
int pthread_rwlock_tryrdlock(pthread_rwlock_t *lock) { return pthread_mutex_trylock(&lock->mutex); }

/* pthread_rwlock_trywrlock */
int pthread_rwlock_trywrlock(pthread_rwlock_t *lock) { return pthread_mutex_trylock(&lock->mutex); }

/* pthread_rwlock_unlock */
int pthread_rwlock_unlock(pthread_rwlock_t *lock) { return pthread_mutex_unlock(&lock->mutex); }

}  // extern "C"
