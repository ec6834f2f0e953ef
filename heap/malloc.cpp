// The standard allocation functions over the calling thread's default
// heap, and the block queries _msize and _mheap.
#include <stdlib.h>
#include "heap/heap.h"
#include "runtime/guard.h"

namespace {

UserHeap *default_heap() { return _crt_local_data()->default_heap; }

}  // namespace

extern "C" {

/* malloc */
void *malloc(size_t size) {
    CrtGuard guard;
    return heap_locked_allocate(default_heap(), size);
}

/* calloc */
void *calloc(size_t count, size_t size) {
    CrtGuard guard;
    return heap_locked_calloc(default_heap(), count, size);
}

/* realloc */
void *realloc(void *ptr, size_t size) {
    CrtGuard guard;
    if (!ptr) return heap_locked_allocate(default_heap(), size);
    UserHeap *h = heap_of_pointer(ptr);
    if (!h) return nullptr;
    prefetch_list_neighbours(ptr);
    if (!heap_lock(h)) return nullptr;
    void *p = heap_reallocate(h, ptr, size);
    heap_unlock(h, "realloc", __LINE__);
    return p;
}

/* free */
void free(void *ptr) {
    CrtGuard guard;
    UserHeap *h = heap_of_pointer(ptr);
    if (!h) return;
    prefetch_list_neighbours(ptr);
    bool lock = h->lock_in_free;
    if (lock && _crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("free", __LINE__);
    heap_release(ptr);
    if (lock) heap_unlock(h, "free", __LINE__);
}

/* _msize */
size_t _msize(void *ptr) {
    CrtGuard guard;
    UserHeap *h = heap_of_pointer(ptr);
    if (!h || !heap_lock(h)) return 0;
    size_t size = heap_block_size(h, ptr);
    heap_unlock(h, "_msize", __LINE__);
    return size;
}

/* _mheap */
Heap_t _mheap(void *ptr) {
    CrtGuard guard;
    return heap_of_pointer(ptr);
}

/* _heapmin */
int _heapmin(void) {
    CrtGuard guard;
    return heap_locked_minimize(default_heap());
}

}  // extern "C"
