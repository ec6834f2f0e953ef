// Per-thread records: _CrtGetLocalData and the exported accessors.
#include "runtime/crt.h"
#include "runtime/guard.h"
#include "heap/heap.h"

#include <stdlib.h>

namespace {

// Stands in a thread's slot while its record is being allocated, so that an
// error the allocation reports (a failed heap lock) has somewhere to go
// instead of asking for the record again.  The process then ends anyway.
CrtLocalData g_bootstrap_record;

CrtLocalData *new_record() {
    auto *d = static_cast<CrtLocalData *>(_ucalloc(_reg_heap, 1, sizeof(CrtLocalData)));
    if (!d) _internal_err("_CrtGetLocalData", 1);
    d->stamp = _crt_globals.stamp;
    d->reserved_word = 1;
    d->wide_fmt_size = 32768;
    d->default_heap = _reg_heap;
    d->conv_buf = nullptr;
    return d;
}

CrtLocalData *overflow_record(uint32_t tid) {
    LibSem *lock = &_crt_globals.thread_list_lock;
    if (_RequestSem(lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("_CrtGetLocalData", 2);
    for (ThreadNode *n = _crt_globals.overflow_list; n; n = n->next) {
        if (n->tid == tid) {
            CrtLocalData *d = n->data;
            if (_ReleaseSem(lock) != 0) _internal_err("_CrtGetLocalData", 3);
            return d;
        }
    }
    auto *node = static_cast<ThreadNode *>(_umalloc(_reg_heap, sizeof(ThreadNode)));
    if (!node) {
        _ReleaseSem(lock);
        _internal_err("_CrtGetLocalData", 4);
    }
    node->tid = tid;
    node->data = &g_bootstrap_record;
    ThreadNode *sentinel = _crt_globals.overflow_list;
    node->next = sentinel->next;
    sentinel->next = node;
    if (_ReleaseSem(lock) != 0) _internal_err("_CrtGetLocalData", 5);
    // Only this thread looks for its own identifier, so the record can be
    // filled in outside the lock.
    node->data = new_record();
    return node->data;
}

}  // namespace

/* _CrtGetLocalData */
extern "C" CrtLocalData *_CrtGetLocalData(void) {
    uint32_t tid = _crt_tib()->sys->tid;
    if (__builtin_expect(tid < kThreadSlots, 1)) {
        CrtLocalData **slot = &_crt_globals.thread_slots[tid];
        if (__builtin_expect(*slot != nullptr, 1)) return *slot;
        *slot = &g_bootstrap_record;
        *slot = new_record();
        return *slot;
    }
    return overflow_record(tid);
}

void _CrtDestroyLocalData(CrtLocalData *d) {
    void *buffers[] = {d->date_text, d->tm_buf, d->tmpnam_buf, d->errtext_buf, d->errmsg_buf,
                       d->fcvt_buf, d->reserved1, d->reserved2, d->signal_table, d->wide_fmt_buf};
    for (void *b : buffers)
        if (b) free(b);
    if (d->conv_buf) DosFreeMem(d->conv_buf);
    d->conv_buf = nullptr;
}

void _crt_set_errno(int err) { _crt_local_data()->err = err; }

void _crt_set_host_error(uint32_t rc) {
    CrtLocalData *d = _crt_local_data();
    d->err = 60;
    d->host_err = rc;
}

/* __conv_buf */
extern "C" void **__conv_buf(void) {
    CrtLocalData *d = _CrtGetLocalData();
    if (!d->conv_buf && DosAllocMem(&d->conv_buf, kConvBufSize, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0)
        _internal_err("__conv_buf", 1);
    return &d->conv_buf;
}

extern "C" {

/* _errno */
int *_errno(void) { return &_CrtGetLocalData()->err; }

/* __doserrno */
unsigned long *__doserrno(void) { return reinterpret_cast<unsigned long *>(&_CrtGetLocalData()->host_err); }

/* _threadstore */
void **_threadstore(void) { return &_CrtGetLocalData()->user_slot; }

/* __cppstore */
void **__cppstore(void) { return &_CrtGetLocalData()->cpp_slot; }

/* __threadid */
unsigned long *__threadid(void) { return reinterpret_cast<unsigned long *>(ZhThreadIdWord()); }

}  // extern "C"
