// The standard allocation functions over the calling thread's default
// heap, and the block queries _msize and _mheap.  Blocks of the runtime's
// heap go through the per-thread caches (heap/thread_cache.h); every other
// heap takes the exact path under its lock.
#include <stdlib.h>
#include "heap/thread_cache.h"
#include "runtime/guard.h"

extern "C" {

/* malloc */
void *malloc(size_t size) {
    CrtGuard guard;
    UserHeap *h = heap_thread_default();
    if (h == g_cache_heap) return cache_malloc(h, size);
    return heap_locked_allocate(h, size);
}

/* calloc */
void *calloc(size_t count, size_t size) {
    CrtGuard guard;
    UserHeap *h = heap_thread_default();
    uint64_t product = uint64_t(count) * size;
    if (h != g_cache_heap || product > 0xFFFFFFFFu) return heap_locked_calloc(h, count, size);
    void *p = cache_malloc(h, size_t(product));
    if (p) heap_zero(p, size_t(product));   // a cached block carries no content mark
    return p;
}

/* realloc */
void *realloc(void *ptr, size_t size) {
    CrtGuard guard;
    if (!ptr) {
        UserHeap *h = heap_thread_default();
        if (h == g_cache_heap) return cache_malloc(h, size);
        return heap_locked_allocate(h, size);
    }
    UserHeap *h = heap_of_pointer(ptr);
    if (!h) return nullptr;
    if (h == g_cache_heap && !is_debug_block(ptr)) return cache_realloc(h, ptr, size);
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
    if (h == g_cache_heap && (cache_free(h, ptr) || cache_free_reserved(h, ptr))) return;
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
    return heap_locked_minimize(heap_thread_default());
}

}  // extern "C"
