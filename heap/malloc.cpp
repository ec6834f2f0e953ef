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
    UserHeap *h = block_heap(ptr);
    if (!heap_alive(h)) return nullptr;
    prefetch_list_neighbours(ptr);
    if (!heap_lock(h)) return nullptr;
    void *p = heap_reallocate(h, ptr, size);
    heap_unlock(h, "realloc", __LINE__);
    return p;
}

/* free */
void free(void *ptr) {
    CrtGuard guard;
    if (!ptr) return;
    UserHeap *h = block_heap(ptr);
    if (!heap_alive(h)) return;
    prefetch_list_neighbours(ptr);
    bool lock = h->lock_in_free;
    if (lock && _crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("free", __LINE__);
    heap_release(ptr);
    if (lock) heap_unlock(h, "free", __LINE__);
}

/* _msize */
size_t _msize(void *ptr) {
    CrtGuard guard;
    if (!ptr) return 0;
    const uint32_t *w = static_cast<const uint32_t *>(ptr);
    return is_debug_block(ptr) ? w[-4] - 12 : w[-2];
}

/* _mheap */
Heap_t _mheap(void *ptr) {
    CrtGuard guard;
    if (!ptr) return nullptr;
    UserHeap *h = block_heap(ptr);
    return heap_alive(h) ? h : nullptr;
}

/* _heapmin */
int _heapmin(void) {
    CrtGuard guard;
    return heap_locked_minimize(default_heap());
}

}  // extern "C"
