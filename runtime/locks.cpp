// The library lock: creation, opening, closing, _RequestSem, _ReleaseSem.
//
// The count is changed only by locked 16-bit steps (an increment, a
// decrement, or the exchange of -1 for 0 that takes a free lock), so an
// uncontended request or release never calls the host.
#include "runtime/crt.h"

namespace {
// About a microsecond or two of spinning: longer than a heap operation.
constexpr int kLockSpins = 2000;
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
    for (int spin = 0; spin < kLockSpins; ++spin) {
        __builtin_ia32_pause();
        int16_t free_count = -1;
        if (lock->count == -1 && __atomic_compare_exchange_n(&lock->count, &free_count, int16_t(0), false,
                                                             __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return 0;
    }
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
