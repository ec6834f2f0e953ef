/* The library lock between threads: hand-over, exclusion, time-out. */
#include <errno.h>
#include <stdlib.h>
#include "harness.h"

typedef struct {
    volatile short count;
    volatile unsigned short claim;
    unsigned long event;
} LibSem;
unsigned long _RequestSem(LibSem *lock, unsigned long timeout);
unsigned long _ReleaseSem(LibSem *lock);

static LibSem new_lock(void) {
    LibSem l = {-1, 0, 0};
    HEV hev;
    CHECK_EQ(DosCreateEventSem(0, &hev, 0, 0), 0);
    l.event = hev;
    return l;
}

static int wait_for(volatile short *count, short value) {
    for (int i = 0; i < 5000; ++i) {
        if (*count == value) return 1;
        DosSleep(1);
    }
    return 0;
}

/* ---- no contention: no host call (a bad event handle goes unnoticed) */
static void uncontended_cases(void) {
    LibSem l = {-1, 0, 0xDEADBEEF};
    CHECK_EQ(_RequestSem(&l, SEM_INDEFINITE_WAIT), 0);
    CHECK_EQ(l.count, 0);
    CHECK_EQ(_ReleaseSem(&l), 0);
    CHECK_EQ(l.count, -1);
    /* a wait that does reach the host reports its code */
    l.count = 0;
    CHECK_EQ(_RequestSem(&l, 10), ERROR_INVALID_HANDLE);
}

/* ---- two threads: the second blocks until the first releases */
static LibSem shared;
static volatile int second_holds;
static volatile unsigned long second_rc = 99;

static void second(void *arg) {
    (void)arg;
    second_rc = _RequestSem(&shared, SEM_INDEFINITE_WAIT);
    second_holds = 1;
    DosSleep(10);
    second_holds = 2;
    _ReleaseSem(&shared);
}

static void contention_cases(void) {
    shared = new_lock();
    CHECK_EQ(_RequestSem(&shared, SEM_INDEFINITE_WAIT), 0);
    int tid = _beginthread(second, 0, 65536, 0);
    CHECK(tid > 0);
    CHECK(wait_for(&shared.count, 1));           /* the second thread waits */
    DosSleep(30);
    CHECK_EQ(second_holds, 0);
    CHECK_EQ(_ReleaseSem(&shared), 0);
    ZhWaitThread((uint32_t)tid);
    CHECK_EQ(second_rc, 0);
    CHECK_EQ(second_holds, 2);
    CHECK_EQ(shared.count, -1);
    DosCloseEventSem(shared.event);
}

/* ---- several threads: the lock excludes, whether the holders are quick
 * (waiters spin), yield now and then, or hold for milliseconds (waiters go
 * on to sleep and then to the counted wait on the event) */
enum { HOLD_QUICK, HOLD_YIELD, HOLD_SLEEP };
static const struct { int workers, rounds, hold; } exclusion_table[] = {
    {8, 20000, HOLD_QUICK},
    {4, 300, HOLD_YIELD},
    {3, 12, HOLD_SLEEP},
};
static LibSem counter_lock;
static volatile int counter, inside, overlap, rounds_each, hold_kind;

static void increment(void *arg) {
    (void)arg;
    for (int i = 0; i < rounds_each; ++i) {
        if (_RequestSem(&counter_lock, SEM_INDEFINITE_WAIT) != 0) { overlap = 1; return; }
        if (__atomic_add_fetch(&inside, 1, __ATOMIC_SEQ_CST) != 1) overlap = 1;
        int v = counter;
        if (hold_kind == HOLD_YIELD && i % 16 == 0) DosSleep(0);
        if (hold_kind == HOLD_SLEEP) DosSleep(15);
        counter = v + 1;
        __atomic_sub_fetch(&inside, 1, __ATOMIC_SEQ_CST);
        if (_ReleaseSem(&counter_lock) != 0) overlap = 1;
    }
}

static void exclusion_cases(void) {
    for (unsigned c = 0; c < sizeof exclusion_table / sizeof exclusion_table[0]; ++c) {
        int workers = exclusion_table[c].workers;
        counter_lock = new_lock();
        counter = 0;
        overlap = 0;
        rounds_each = exclusion_table[c].rounds;
        hold_kind = exclusion_table[c].hold;
        int tids[8];
        for (int i = 0; i < workers; ++i) tids[i] = _beginthread(increment, 0, 65536, 0);
        for (int i = 0; i < workers; ++i)
            if (tids[i] > 0) ZhWaitThread((uint32_t)tids[i]);
        CHECK_EQ(counter, workers * rounds_each);
        CHECK(!overlap);
        CHECK_EQ(counter_lock.count, -1);
        DosCloseEventSem(counter_lock.event);
    }
}

/* ---- a waiter that takes the lock while it still spins is not counted,
 * so neither its request nor the holder's release calls the host (the
 * event handle is not a valid one) */
static LibSem spun = {-1, 0, 0xDEADBEEF};
static volatile int spinner_started;
static volatile unsigned long spinner_rc = 99;

static void spinner(void *arg) {
    (void)arg;
    spinner_started = 1;
    spinner_rc = _RequestSem(&spun, SEM_INDEFINITE_WAIT);
    if (spinner_rc == 0) spinner_rc = _ReleaseSem(&spun);
}

static void spinning_waiter_cases(void) {
    CHECK_EQ(_RequestSem(&spun, SEM_INDEFINITE_WAIT), 0);
    int tid = _beginthread(spinner, 0, 65536, 0);
    CHECK(tid > 0);
    while (!spinner_started) __builtin_ia32_pause();
    for (volatile int i = 0; i < 20000; ++i) {}    /* the spinner is spinning */
    CHECK_EQ(spun.count, 0);                       /* and not counted */
    CHECK_EQ(_ReleaseSem(&spun), 0);
    ZhWaitThread((uint32_t)tid);
    CHECK_EQ(spinner_rc, 0);
    CHECK_EQ(spun.count, -1);
}

/* ---- a finite wait that expires returns the host's time-out code */
static LibSem timed;
static volatile unsigned long timed_rc;

static void impatient(void *arg) {
    (void)arg;
    timed_rc = _RequestSem(&timed, 50);
}

static void timeout_cases(void) {
    timed = new_lock();
    CHECK_EQ(_RequestSem(&timed, SEM_INDEFINITE_WAIT), 0);
    int tid = _beginthread(impatient, 0, 65536, 0);
    if (tid > 0) ZhWaitThread((uint32_t)tid);
    CHECK_EQ(timed_rc, ERROR_TIMEOUT);
    CHECK_EQ(timed_rc, 640);
    CHECK_EQ(_ReleaseSem(&timed), 0);
    /* the lock still works afterwards */
    CHECK_EQ(_RequestSem(&timed, 1000), 0);
    CHECK_EQ(_ReleaseSem(&timed), 0);
    CHECK_EQ(_RequestSem(&timed, 1000), 0);
    CHECK_EQ(_ReleaseSem(&timed), 0);
    /* the waiter that gave up stays counted, so the count never reads free
     * again; an indefinite request takes the release's post instead of
     * sleeping through its waiting stages (tens of ms each) */
    uint32_t start = 0, end = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &start, sizeof start);
    int ok = 1;
    for (int i = 0; i < 100; ++i)
        if (_RequestSem(&timed, SEM_INDEFINITE_WAIT) != 0 || _ReleaseSem(&timed) != 0) ok = 0;
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &end, sizeof end);
    CHECK(ok);
    CHECK(end - start < 1000);
    CHECK_EQ(timed.count, 0);
    DosCloseEventSem(timed.event);
}

int main(void) {
    uncontended_cases();
    contention_cases();
    exclusion_cases();
    spinning_waiter_cases();
    timeout_cases();
    return TEST_DONE();
}
