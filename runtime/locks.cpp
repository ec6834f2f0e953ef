// The library lock: creation, opening, closing, _RequestSem, _ReleaseSem.
//
// The count is changed only by locked 16-bit increments and decrements, so
// an uncontended request or release never calls the host.
#include "runtime/crt.h"

uint32_t _CreateSem(LibSem *lock, bool shared) {
    lock->count = -1;
    lock->claim = 0;
    return DosCreateEventSem(nullptr, &lock->event, shared ? DC_SEM_SHARED : 0, 0);
}

uint32_t _OpenSem(LibSem *lock) { return DosOpenEventSem(nullptr, &lock->event); }

uint32_t _CloseSem(LibSem *lock) { return DosCloseEventSem(lock->event); }

// The contended half of a request: the count was raised and the lock was
// not free, so wait for a holder's post and win the claim.
uint32_t _crt_sem_wait(LibSem *lock, uint32_t timeout) {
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
            DosSleep(1);
        } else if (rc != ERROR_INTERRUPT) {
            return rc;
        }
    }
}

// The contended half of a release: waiters are counted, so wake one.
uint32_t _crt_sem_hand_over(LibSem *lock) {
    uint32_t rc = DosPostEventSem(lock->event);
    __atomic_store_n(&lock->claim, uint16_t(0), __ATOMIC_RELEASE);
    DosSleep(0);
    return rc;
}

/* _RequestSem */
extern "C" uint32_t _RequestSem(LibSem *lock, uint32_t timeout) { return _crt_lock(lock, timeout); }

/* _ReleaseSem */
extern "C" uint32_t _ReleaseSem(LibSem *lock) { return _crt_unlock(lock); }
