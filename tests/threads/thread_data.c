/* 130 threads alive at once: each has its own per-thread record (the slot
 * table below identifier 128, the overflow list from 128 on), and
 * _endthread releases it, so that a later thread with the same identifier
 * starts afresh. */
#include <errno.h>
#include <stdlib.h>
#include "harness.h"

/* Runs the same round of threads twice. Each worker notes the state it finds, stores values of its
   own and blocks on go until the main thread has counted all arrivals; then it reads addresses and
   values again. Each worker writes only its own element of seen, which the main thread reads after
   waiting for the threads, so no lock is needed. */
#define NTHREADS 130

struct seen {
    int fresh;                 /* errno 0 and empty slots on arrival */
    unsigned long tid;
    int *errno_first, *errno_again;
    void **store_first, **store_again;
    int errno_later;           /* errno after every thread had set its own */
    void *store_later;
};

static struct seen seen[NTHREADS];
static HEV go;
static volatile int alive;

static void worker(void *arg) {
    int i = (int)arg;
    struct seen *s = &seen[i];
    /* This has to come before the worker's own stores below, or it would see those instead of
       leftovers from an earlier thread. */
    s->fresh = errno == 0 && *_threadstore() == 0 && *__cppstore() == 0 && _doserrno == 0;
    s->tid = *_threadid;
    errno = 1000 + i;
    *_threadstore() = s;
    s->errno_first = _errno();
    s->store_first = _threadstore();
    /* Counted only after the stores, so once alive reaches the number started, every thread has
       set its values and the later reads can reveal interference. */
    __atomic_add_fetch(&alive, 1, __ATOMIC_SEQ_CST);
    DosWaitEventSem(go, SEM_INDEFINITE_WAIT);
    s->errno_again = _errno();
    s->store_again = _threadstore();
    s->errno_later = errno;
    s->store_later = *_threadstore();
}

/* Returns 1 if no two of the n pointers are equal and none equals other, the calling thread's own
   address. */
static int all_distinct(int *const *p, int n, int *other) {
    for (int i = 0; i < n; ++i) {
        if (p[i] == other) return 0;
        for (int j = i + 1; j < n; ++j)
            if (p[i] == p[j]) return 0;
    }
    return 1;
}

static void round_of_threads(const char *label) {
    int tids[NTHREADS];
    int *addrs[NTHREADS];
    uint32_t posts;
    alive = 0;
    /* The event stays posted after a round. Without the reset, second-round workers would pass
       straight through and not all be alive together. */
    DosResetEventSem(go, &posts);
    int started = 0;
    for (int i = 0; i < NTHREADS; ++i) {
        tids[i] = _beginthread(worker, 0, 65536, (void *)i);
        if (tids[i] > 0) ++started;
    }
    CHECK_EQ(started, NTHREADS);
    /* The wait is bounded, and go is posted even if some thread never arrives, so those already
       blocked can end. */
    for (int wait = 0; alive < started && wait < 10000; ++wait) DosSleep(1);
    CHECK_EQ(alive, started);
    DosPostEventSem(go);
    for (int i = 0; i < NTHREADS; ++i)
        if (tids[i] > 0) ZhWaitThread((uint32_t)tids[i]);

    int fresh = 0, same = 0, own = 0, has127 = 0, has128 = 0;
    for (int i = 0; i < NTHREADS; ++i) {
        struct seen *s = &seen[i];
        fresh += s->fresh;
        same += s->errno_first == s->errno_again && s->store_first == s->store_again;
        /* Worker 5, for example, must still find errno 1005 and a pointer to seen[5]. */
        own += s->errno_later == 1000 + i && s->store_later == s;
        has127 |= s->tid == 127;
        has128 |= s->tid == 128;
        addrs[i] = s->errno_first;
        CHECK_EQ(s->tid, tids[i]);
    }
    th_write(label);
    th_write("\n");
    CHECK_EQ(fresh, NTHREADS);
    CHECK_EQ(same, NTHREADS);
    CHECK_EQ(own, NTHREADS);
    CHECK(has127 && has128);
    CHECK(all_distinct(addrs, NTHREADS, _errno()));
    for (int i = 0; i < NTHREADS; ++i) addrs[i] = (int *)seen[i].store_first;
    CHECK(all_distinct(addrs, NTHREADS, (int *)_threadstore()));
}

int main(void) {
    CHECK_EQ(DosCreateEventSem(0, &go, 0, 0), 0);
    errno = 7;
    round_of_threads("first round");
    round_of_threads("second round: identifiers reused");
    CHECK_EQ(errno, 7);
    CHECK_EQ(*_threadid, 1);
    return TEST_DONE();
}
