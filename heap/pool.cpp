// pool_flush: returns pooled cells to the free tree, where they merge with
// their free neighbours.
#include "heap/heap.h"

namespace {

void flush_class(UserHeap *h, PoolClass &cls, uint32_t cell_size) {
    while (void *cell = cls.first) {
        cls.first = *static_cast<void **>(cell);
        auto *ih = static_cast<InternalHeader *>(cell);
        ih->size = cell_size - sizeof(InternalHeader);
        ih->heap = h;
        h->pool.free_bytes -= cell_size;
        heap_release(static_cast<char *>(cell) + sizeof(InternalHeader));
    }
}

}  // namespace

int pool_flush(UserHeap *h, size_t size) {
    HeapPool &pool = h->pool;
    if (!pool.classes) return 0;
    uint32_t first = pool.min_cell, last = pool.max_cell;
    if (size) {
        uint32_t cell;
        if (!block_total(size, sizeof(TrackedHeader), &cell) || cell < first || cell > last) return 1;
        first = last = cell;
    }
    uint8_t adding = h->adding_segment;
    h->adding_segment = 1;   // into the tree, not back onto the pool
    for (uint32_t cell = first; cell <= last; cell += 16)
        flush_class(h, pool.classes[(cell - pool.min_cell) >> 4], cell);
    h->adding_segment = adding;
    return 0;
}
