// The library lock: creation, opening, closing, _RequestSem, _ReleaseSem.
//
// The count is changed only by locked 16-bit steps (an increment, a
// decrement, or the exchange of -1 for 0 that takes a free lock), so an
// uncontended request or release never calls the host.
//
// A request that finds the lock held waits in three stages:
//  1. it spins for a few tens of microseconds, uncounted, looking at the
//     count with plain loads between pauses that grow to a few
//     microseconds; it tries the exchange only when the count has stayed
//     -1 for a tenth of a microsecond of watching.  A holder at work frees
//     the lock only for the few instructions between two of its requests,
//     so it takes the lock back itself and keeps its cache lines (the
//     lock's and those of the data it guards) instead of handing them to
//     another core after every release;
//  2. still uncounted, it sleeps (1, 1, 2, 2, 4, 4, 8, 8 ms) and spins
//     again after each sleep: a lock in heavy use keeps running on its
//     holder's core, and a holder that was preempted gets the processor.
//     Before each sleep it looks at the event: posted, it goes on to 3;
//  3. then it makes the request as the lock defines it: counted, it blocks
//     on the event until a release posts it and it wins the claim.
// A release with nobody counted never calls the host, whoever spins or
// sleeps.  A request with a finite timeout skips stage 2, one with no time
// to wait (0) goes straight to stage 3.
#include "runtime/crt.h"

namespace {
// Stage 1 in time-stamp ticks (about 45 us at 2.6 GHz, tens of
// microseconds at any usual rate), and the gaps between two looks at the
// count (0.1 us growing to 6 us).
constexpr uint32_t kSpinTicks = 120000;
constexpr uint32_t kFirstGap = 256;
constexpr uint32_t kLongestGap = 16384;
// A count read free must stay free this long before the exchange is tried.
constexpr uint32_t kConfirmTicks = 300;
// Stage 2: rounds of a sleep (in milliseconds) and another spin.
constexpr int kSleepRounds = 8;
constexpr uint32_t kSleeps[kSleepRounds] = {1, 1, 2, 2, 4, 4, 8, 8};

inline uint32_t ticks() { return uint32_t(__builtin_ia32_rdtsc()); }

inline void pause_for(uint32_t span) {
    uint32_t from = ticks();
    while (ticks() - from < span) __builtin_ia32_pause();
}

inline bool looks_free(LibSem *lock) { return __atomic_load_n(&lock->count, __ATOMIC_RELAXED) == -1; }

// A free count must stay free while it is watched for kConfirmTicks: a
// holder at work frees the lock only between two of its requests, for a
// few instructions, and keeps it.
inline bool take_if_free(LibSem *lock) {
    if (!looks_free(lock)) return false;
    uint32_t from = ticks();
    do {
        __builtin_ia32_pause();
        if (!looks_free(lock)) return false;
    } while (ticks() - from < kConfirmTicks);
    int16_t free_count = -1;
    return __atomic_compare_exchange_n(&lock->count, &free_count, int16_t(0), false, __ATOMIC_ACQUIRE,
                                       __ATOMIC_RELAXED);
}

// Stage 1: true when the spin took the lock.
bool spin_for(LibSem *lock) {
    uint32_t start = ticks(), gap = kFirstGap;
    for (;;) {
        pause_for(gap);
        if (take_if_free(lock)) return true;
        if (ticks() - start >= kSpinTicks) return false;
        if (gap < kLongestGap) gap *= 2;
    }
}

// Stage 3: the counted request.  A waiter that loses the claim waits again
// at once: the event stays posted only until the winner resets it.
uint32_t counted_wait(LibSem *lock, uint32_t timeout) {
    if (__atomic_add_fetch(&lock->count, 1, __ATOMIC_ACQUIRE) == 0) return 0;
    for (;;) {
        uint32_t rc = DosWaitEventSem(lock->event, timeout);
        if (rc == 0) {
            if (__atomic_exchange_n(&lock->claim, uint16_t(1), __ATOMIC_ACQUIRE) == 0) {
                uint32_t posts;
                rc = DosResetEventSem(lock->event, &posts);
                // Already reset: the releaser cleared the claim after another
                // waiter had won this post.  That waiter holds the lock; wait
                // for the next post instead of failing.
                if (rc != ERROR_ALREADY_RESET) return rc;
            }
            __builtin_ia32_pause();
        } else if (rc != ERROR_INTERRUPT) {
            return rc;
        }
    }
}
}  // namespace

uint32_t _CreateSem(LibSem *lock, bool shared) {
    lock->count = -1;
    lock->claim = 0;
    return DosCreateEventSem(nullptr, &lock->event, shared ? DC_SEM_SHARED : 0, 0);
}

uint32_t _OpenSem(LibSem *lock) { return DosOpenEventSem(nullptr, &lock->event); }

uint32_t _CloseSem(LibSem *lock) { return DosCloseEventSem(lock->event); }

// The contended half of a request.  A finite timeout is given whole to the
// counted wait: the spin before it is far shorter than a millisecond.
uint32_t _crt_sem_wait(LibSem *lock, uint32_t timeout) {
    if (timeout != 0) {
        if (spin_for(lock)) return 0;
        for (int round = 0; timeout == SEM_INDEFINITE_WAIT && round < kSleepRounds; ++round) {
            // A posted event is a hand-over nobody has claimed yet (or the
            // post for a waiter that timed out and is still counted): join
            // the counted waiters now instead of sleeping.
            if (DosWaitEventSem(lock->event, 0) == 0) break;
            DosSleep(kSleeps[round]);
            if (spin_for(lock)) return 0;
        }
    }
    return counted_wait(lock, timeout);
}

// The contended half of a release: waiters are counted, so wake one.  The
// woken waiter runs on another processor; the releaser does not yield.
uint32_t _crt_sem_hand_over(LibSem *lock) {
    uint32_t rc = DosPostEventSem(lock->event);
    __atomic_store_n(&lock->claim, uint16_t(0), __ATOMIC_RELEASE);
    return rc;
}

/* _RequestSem */
extern "C" uint32_t _RequestSem(LibSem *lock, uint32_t timeout) { return _crt_lock(lock, timeout); }

/* _ReleaseSem */
extern "C" uint32_t _ReleaseSem(LibSem *lock) { return _crt_unlock(lock); }
