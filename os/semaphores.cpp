// Unnamed POSIX semaphores: a count taken by compare-and-swap; a waiter
// watches it with zep_pthread::wait_step.  Semaphores shared between
// processes are not offered (sem_init with shared set is ENOSYS).
#include <errno.h>
#include <semaphore.h>
#include <time.h>
#include "os/pthread_internal.h"

using zep_pthread::wait_step;

namespace {
// A failed exchange loads the current count into v, so the loop retries while it is positive and
// gives up, without waiting, once none is left. The acquire pairs with the release in sem_post:
// what a thread wrote before posting is visible to the one that takes that count.
bool take(sem_t *s) {
    int v = __atomic_load_n(&s->value, __ATOMIC_RELAXED);
    while (v > 0)
        if (__atomic_compare_exchange_n(&s->value, &v, v - 1, true, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return true;
    return false;
}

// The deadline is a point on the realtime clock, not a duration; an equal time counts as passed.
bool passed(const struct timespec *deadline) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec > deadline->tv_sec || (now.tv_sec == deadline->tv_sec && now.tv_nsec >= deadline->tv_nsec);
}

int fail(int err) {
    errno = err;
    return -1;
}
}  // namespace

extern "C" {

/* sem_init */
int sem_init(sem_t *s, int shared, unsigned value) {
    if (value > SEM_VALUE_MAX) return fail(EINVAL);
    if (shared) return fail(ENOSYS);
    s->value = int(value);
    return 0;
}

/* sem_destroy */
int sem_destroy(sem_t *s) {
    (void)s;
    return 0;
}

/* sem_wait */
int sem_wait(sem_t *s) {
    for (unsigned round = 0; !take(s);) wait_step(round);
    return 0;
}

/* sem_trywait */
int sem_trywait(sem_t *s) { return take(s) ? 0 : fail(EAGAIN); }

/* sem_timedwait */
int sem_timedwait(sem_t *s, const struct timespec *deadline) {
    // Tried before the deadline is checked, so a count at hand is taken even with a null,
    // malformed or past deadline.
    if (take(s)) return 0;
    if (!deadline || deadline->tv_nsec < 0 || deadline->tv_nsec >= 1000000000L) return fail(EINVAL);
    for (unsigned round = 0; !take(s);) {
        // The clock is read only when round is a multiple of 16, the first pass included.
        if (round % 16 == 0 && passed(deadline)) return fail(ETIMEDOUT);
        wait_step(round);
    }
    return 0;
}

/* sem_post */
int sem_post(sem_t *s) {
    int v = __atomic_load_n(&s->value, __ATOMIC_RELAXED);
    do {
        // A failed exchange reloads v, so each pass tests the limit against a fresh count.
        if (v == SEM_VALUE_MAX) return fail(EOVERFLOW);
    } while (!__atomic_compare_exchange_n(&s->value, &v, v + 1, true, __ATOMIC_RELEASE, __ATOMIC_RELAXED));
    return 0;
}

/* sem_getvalue */
int sem_getvalue(sem_t *s, int *value) {
    *value = __atomic_load_n(&s->value, __ATOMIC_RELAXED);
    return 0;
}

}  // extern "C"
