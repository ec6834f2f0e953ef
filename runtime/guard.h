// guard.h - the critical-section guard every exported function opens with.
//
//     CrtGuard guard;
//
// as the first statement of an exported function registers the library's
// critical-section handler (_critlib_except) for the function's duration;
// asynchronous signals that arrive meanwhile (interrupt, break, kill,
// asynchronous termination) are deferred and delivered when the guard goes
// out of scope, after the function's result has been computed.
//
// The registration record lives in the guard object on the stack.  Entry
// is a few stores: the record, then the thread block's chain head (reached
// through the host's per-thread pointer, no call).  Exit restores the head
// and tests the record's deferred word; only when a signal arrived does it
// call out to raise the deferred signals again, now outside the function.
#pragma once

#include <stdint.h>
#include "zephost.h"

extern "C" uint32_t _critlib_except(HostExceptionReport *report, HostRegistration *registration,
                                    HostContext *context, void *dispatcher);

// The record a guard keeps on the chain; _critlib_except recognises it.
struct CrtGuardRecord {
    HostRegistration reg;
    uint32_t deferred;   // deferred signals: 16 async termination, 4 interrupt, 2 break, 8 kill
    void *caller;        // the guarded function's return address
};
static_assert(sizeof(CrtGuardRecord) == 16);

enum : uint32_t {
    CRT_DEFER_BREAK = 2,
    CRT_DEFER_INTERRUPT = 4,
    CRT_DEFER_KILL = 8,
    CRT_DEFER_TERMINATION = 16
};

// Raise the deferred signals, in the order 16, 4, 2, 8.
void _crt_deliver_deferred(uint32_t signals);

// The calling thread's block: the host's per-thread pointer, or (on a
// thread's first contact with the host) the host call that creates it.
inline HostThreadInfo *_crt_tib() {
    HostThreadInfo *t = ZhCurrentThreadInfo;
    return __builtin_expect(t != nullptr, 1) ? t : ZhThreadInfo();
}

struct CrtGuard {
    __attribute__((always_inline)) CrtGuard() : tib(_crt_tib()) {
        record.reg.prev = static_cast<HostRegistration *>(tib->exception_chain);
        record.reg.handler = _critlib_except;
        record.deferred = 0;
        // Inlined into the guarded function: that function's return address.
        record.caller = __builtin_return_address(0);
        // The record is complete before the chain points to it.
        __atomic_store_n(&tib->exception_chain, static_cast<void *>(&record.reg), __ATOMIC_RELEASE);
    }
    __attribute__((always_inline)) ~CrtGuard() {
        __atomic_store_n(&tib->exception_chain, static_cast<void *>(record.reg.prev), __ATOMIC_RELEASE);
        // A signal taken before the store above was deferred into the record.
        __atomic_signal_fence(__ATOMIC_SEQ_CST);
        if (__builtin_expect(__atomic_load_n(&record.deferred, __ATOMIC_RELAXED) != 0, 0))
            _crt_deliver_deferred(__atomic_exchange_n(&record.deferred, 0u, __ATOMIC_RELAXED));
    }
    CrtGuard(const CrtGuard &) = delete;
    CrtGuard &operator=(const CrtGuard &) = delete;

    HostThreadInfo *tib;
    CrtGuardRecord record;
};
