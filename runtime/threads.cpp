// Threads: _beginthread, the thread start routine, _endthread.
#include <float.h>
#include <stdlib.h>
#include "runtime/crt.h"
#include "runtime/exceptions.h"
#include "runtime/guard.h"
#include "heap/thread_cache.h"

namespace {

// Starts and ends threads. A small heap record carries the start routine and its argument through
// the single 32-bit parameter of the thread routine; _beginthread allocates it and the new thread
// frees it. A start routine that returns falls into _endthread, which releases the thread's C
// library data and heap cache before it exits the thread.
struct StartBlock {
    void (*start)(void *);
    void *arg;
};

void thread_start(uint32_t param) {
    // The thread never returns from here (_endthread ends it), so the record
    // stays valid for the thread's life.
    HostRegistration outermost = {nullptr, _Exception};
    DosSetExceptionHandler(&outermost);
    _fpreset();
    auto *block = reinterpret_cast<StartBlock *>(param);
    // Copied out first, so the record can be freed before start, which may end the thread without
    // returning.
    void (*start)(void *) = block->start;
    void *arg = block->arg;
    free(block);
    start(arg);
    _endthread();
}

}  // namespace

extern "C" {

/* _beginthread */
int _beginthread(void (*start)(void *), void *stack, unsigned stack_size, void *arg) {
    CrtGuard guard;
    auto *block = static_cast<StartBlock *>(_umalloc(_reg_heap, sizeof(StartBlock)));
    if (!block) _internal_err("_beginthread", 1);
    block->start = start;
    block->arg = arg;
    uint32_t tid;
    uint32_t rc = DosCreateThread(&tid, thread_start, reinterpret_cast<uint32_t>(block), 0, stack_size);
    if (rc != 0) {
        // No thread took the record over, so it is freed here.
        free(block);
        _crt_set_host_error(rc);
        return -1;
    }
    return int(tid);
}

/* _endthread */
void _endthread(void) {
    uint32_t tid = *ZhThreadIdWord();
    RuntimeGlobals &g = _crt_globals;
    // Low ids index a slot of their own without the lock; the others share a linked list.
    if (tid < kThreadSlots) {
        CrtLocalData *d = g.thread_slots[tid];
        if (d) {
            _CrtDestroyLocalData(d);
            free(d);
            g.thread_slots[tid] = nullptr;
        }
    } else {
        if (_RequestSem(&g.thread_list_lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("_endthread", 1);
        // The walk begins at the node after the head, so the head is never removed and unlinking
        // always has a predecessor.
        for (ThreadNode *prev = g.overflow_list, *n = prev->next; n; prev = n, n = n->next) {
            if (n->tid != tid) continue;
            prev->next = n->next;
            if (n->data) {
                _CrtDestroyLocalData(n->data);
                free(n->data);
            }
            free(n);
            break;
        }
        if (_ReleaseSem(&g.thread_list_lock) != 0) _internal_err("_endthread", 2);
    }
    heap_thread_end();   // the thread's cached blocks go back to the heap
    DosExit(EXIT_THREAD, 0);
}

}  // extern "C"
