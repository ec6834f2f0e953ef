// The heap lock and the heap's one path from host failures to errno.
#include "heap/heap.h"

void heap_host_error(uint32_t rc) { _crt_set_host_error(rc); }

bool heap_lock(UserHeap *h) {
    uint32_t rc = _RequestSem(&h->lock, SEM_INDEFINITE_WAIT);
    if (rc == 0) return true;
    heap_host_error(rc);
    return false;
}

void heap_unlock(UserHeap *h, const char *operation, int line) {
    if (_ReleaseSem(&h->lock) != 0) _internal_err(operation, line);
}
