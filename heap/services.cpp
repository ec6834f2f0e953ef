// Heap services: opening and closing a shared heap in a process
// (_uopen, _uclose), destruction (_udestroy), adding memory (_uaddmem),
// the pool (_upool, _uflush) and statistics (_ustats).
#include "heap/thread_cache.h"
#include "runtime/guard.h"

namespace {

// A handle that can be read and names a live heap.
bool live(UserHeap *h) { return h && !(reinterpret_cast<uintptr_t>(h) & 15) && heap_readable(h, sizeof *h) && heap_alive(h); }

// The record and the segments of a heap enter or leave this process's
// page register.
void register_heap(UserHeap *h, bool add) {
    auto step = add ? heap_pages_add : heap_pages_remove;
    step(h, sizeof *h);
    for (HeapSegment *s = h->segments; s; s = s->next) step(s, s->usable + sizeof(HeapSegment));
}

bool segment_sound(const HeapSegment *s) { return s->tag == kSegmentTag && s->trailer == kSegmentTrailer; }

void free_pool(UserHeap *h) {
    HeapPool &pool = h->pool;
    if (!pool.classes) return;
    pool_flush(h, 0);
    void *classes = pool.classes;
    pool = HeapPool{};
    heap_release(classes);
    h->free_count--;   // the heap's own block: no caller's free
}

int setup_pool(UserHeap *h, size_t min, size_t max, size_t threshold, int flags) {
    if (h->signature != kHeapAlive || max < min) return 1;
    free_pool(h);
    if (min == 0) return 0;
    uint32_t min_cell, max_cell;
    if (!block_total(min, sizeof(TrackedHeader), &min_cell) || !block_total(max, sizeof(TrackedHeader), &max_cell))
        return 1;
    uint32_t bytes = max_cell - min_cell + 16;
    // The array is a 16-aligned block of the heap itself, not a caller's.
    void *classes = heap_allocate(h, bytes);
    if (!classes) return 1;
    h->alloc_count--;
    heap_zero(classes, bytes);
    HeapPool &pool = h->pool;
    pool.min_cell = min_cell;
    pool.max_cell = max_cell;
    pool.min_request = uint32_t(min);
    pool.max_request = uint32_t(max);
    pool.classes = static_cast<PoolClass *>(classes);
    pool.threshold = uint32_t(threshold);
    pool.flags = uint32_t(flags);
    return 0;
}

}  // namespace

extern "C" {

/* _uopen */
int _uopen(Heap_t heap) {
    CrtGuard guard;
    if (!live(heap) || heap == _reg_heap) return -1;
    if (!heap->shared || !heap->lock_in_free) return 0;
    uint32_t rc = _OpenSem(&heap->lock);
    if (rc == 0) register_heap(heap, true);
    return int(rc);
}

/* _uclose */
int _uclose(Heap_t heap) {
    CrtGuard guard;
    if (!live(heap) || heap == _reg_heap) return -1;
    if (!heap->shared || !heap->lock_in_free) return 0;
    register_heap(heap, false);
    return int(_CloseSem(&heap->lock));
}

/* _udestroy */
int _udestroy(Heap_t heap, int force) {
    CrtGuard guard;
    if (!live(heap) || heap == _reg_heap) return -1;
    if (!heap_lock(heap)) return -1;
    if (!force && heap->in_use != 0) {
        heap_unlock(heap, "_udestroy", __LINE__);
        return 0;
    }
    if (heap->release) {
        for (HeapSegment **link = &heap->segments; *link;) {
            HeapSegment *s = *link;
            if (!segment_sound(s)) {
                heap_unlock(heap, "udestroy", __LINE__);
                return -1;
            }
            if (s == heap->initial_segment) {
                link = &s->next;
                continue;
            }
            segment_give_back(heap, link);
        }
    }
    register_heap(heap, false);
    LibSem lock = heap->lock;   // the record is cleared under the lock
    heap_zero(heap, sizeof *heap);
    heap->signature = kHeapDead;
    heap->signature2 = kHeapDead;
    if (_crt_unlock(&lock) != 0) _internal_err("_udestroy", __LINE__);
    return int(_CloseSem(&lock));
}

/* _uaddmem */
Heap_t _uaddmem(Heap_t heap, void *block, size_t size, int clean) {
    CrtGuard guard;
    if (!live(heap) || !block || !heap_lock(heap)) return nullptr;
    UserHeap *h = heap_add_segment(heap, block, size, clean);
    heap_unlock(heap, "_uaddmem", __LINE__);
    return h;
}

/* _upool */
int _upool(Heap_t heap, size_t min, size_t max, size_t threshold, int flags) {
    CrtGuard guard;
    if (!live(heap)) return 1;
    heap_cache_disable(heap);   // a pooled heap keeps the exact path
    if (!heap_lock(heap)) return -1;
    int result = setup_pool(heap, min, max, threshold, flags);
    heap_unlock(heap, "_upool", __LINE__);
    return result;
}

/* _uflush */
int _uflush(Heap_t heap, size_t size) {
    CrtGuard guard;
    if (!live(heap) || !heap_lock(heap)) return -1;
    int result = pool_flush(heap, size);
    heap_unlock(heap, "_uflush", __LINE__);
    return result;
}

/* _ustats */
int _ustats(Heap_t heap, _HEAPSTATS *stats) {
    CrtGuard guard;
    if (!live(heap) || !stats) return -1;
    heap_cache_drain(heap);
    if (!heap_lock(heap)) return -1;
    heap_zero(stats, sizeof *stats);
    stats->total_size = heap->total_size;
    stats->in_use = heap->in_use;
    stats->tiled = heap->tiled;
    stats->shared = heap->shared;
    stats->largest_free = heap->root.size;
    stats->allocs = heap->alloc_count;
    stats->frees = heap->free_count;
    if (heap->pool.classes) {
        stats->pool_min = heap->pool.min_request;
        stats->pool_max = heap->pool.max_request;
        stats->pool_free_bytes = heap->pool.free_bytes;
        stats->pool_allocs = heap->pool.allocs;
        stats->pool_frees = heap->pool.frees;
    }
    heap_unlock(heap, "_ustats", __LINE__);
    return 0;
}

}  // extern "C"
