// The library lock: creation, opening, closing, _RequestSem, _ReleaseSem.
//
// The count is changed only by locked 16-bit steps (an increment, a
// decrement, or the exchange of -1 for 0 that takes a free lock), so an
// uncontended request or release never calls the host.
#include "runtime/crt.h"

namespace {
// Pauses a request spends spinning before it counts itself as a waiter:
// a few milliseconds at most, far longer than the library holds a lock
// for its own work.
constexpr int kLockSpins = 300000;
constexpr int kLockBackoff = 8192;
// Then, counted as a waiter, this many polls of the event before a
// blocking wait.
constexpr int kLockPolls = 2000;
}  // namespace

uint32_t _CreateSem(LibSem *lock, bool shared) {
    lock->count = -1;
    lock->claim = 0;
    return DosCreateEventSem(nullptr, &lock->event, shared ? DC_SEM_SHARED : 0, 0);
}

uint32_t _OpenSem(LibSem *lock) { return DosOpenEventSem(nullptr, &lock->event); }

uint32_t _CloseSem(LibSem *lock) { return DosCloseEventSem(lock->event); }

// The contended half of a request.  First a short spin: a holder that
// releases meanwhile, with nobody counted as waiting, leaves the count at
// -1, and the spinner takes the lock as a free one.  Then the request as
// the lock defines it: count in, wait for a holder's post, win the claim.
// A waiter that loses the claim waits again at once (no sleep): the event
// stays posted only until the winner resets it.
uint32_t _crt_sem_wait(LibSem *lock, uint32_t timeout) {
    // Between looks at the count the spinner backs off, doubling its pause
    // up to kLockBackoff, so that it leaves the lock's cache line (and the
    // data the lock guards) to the holder.
    // A request that may not wait (timeout 0) does not spin either.
    int spins = timeout == 0 ? 0 : kLockSpins;
    for (int spin = 0, delay = 1; spin < spins; spin += delay, delay = delay < kLockBackoff ? delay * 2 : delay) {
        for (int i = 0; i < delay; ++i) __builtin_ia32_pause();
        int16_t free_count = -1;
        if (lock->count == -1 && __atomic_compare_exchange_n(&lock->count, &free_count, int16_t(0), false,
                                                             __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return 0;
    }
    if (__atomic_add_fetch(&lock->count, 1, __ATOMIC_ACQUIRE) == 0) return 0;
    // Counted: at first the event is only polled, so that a post finds
    // this waiter running rather than asleep; then the wait blocks.
    for (int poll = 0;; ++poll) {
        bool polling = poll < kLockPolls && timeout != 0;
        uint32_t rc = DosWaitEventSem(lock->event, polling ? 0 : timeout);
        if (polling && rc == ERROR_TIMEOUT) {
            for (int i = 0; i < 16; ++i) __builtin_ia32_pause();
            continue;
        }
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
