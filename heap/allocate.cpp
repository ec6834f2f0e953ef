// heap_allocate: pool, growth through the get-more function, first fit in
// the free tree, and the block headers; heap_clear_block for calloc.
#include "heap/thread_cache.h"

namespace {

char *pool_pop(UserHeap *h, uint32_t total) {
    HeapPool &pool = h->pool;
    if (total - pool.min_cell > pool.max_cell - pool.min_cell) return nullptr;   // also: no pool
    PoolClass &cls = pool.classes[(total - pool.min_cell) >> 4];
    auto *cell = static_cast<char *>(cls.first);
    if (!cell) return nullptr;
    cls.first = *reinterpret_cast<void **>(cell);
    pool.free_bytes -= total;
    pool.allocs++;
    return cell;
}

// Asks the get-more function for a segment that holds total bytes.  True
// when the request is a big tiled one that takes the new segment whole.
bool grow(UserHeap *h, uint32_t total, size_t n) {
    if (total > 0xFFFFFFFFu - 32) return false;
    size_t size = total + 32;
    int clean = 0;
    void *piece = h->get_more(h, &size, &clean);
    if (!piece) return false;
    if (!heap_add_segment(h, piece, size, clean)) {
        if (h->release) h->release(h, piece, size);   // unusable: give it straight back
        return false;
    }
    return h->tiled && size > kTiledBig && n > kTiledBig;
}

void *write_tracked(UserHeap *h, char *block, size_t n) {
    auto *t = reinterpret_cast<TrackedHeader *>(block);
    TrackedHeader *newest = h->allocated;
    t->prev = nullptr;
    t->next = newest;
    t->size = uint32_t(n);
    t->heap = h;
    if (newest) newest->prev = t;
    h->allocated = t;
    return block + sizeof(TrackedHeader);
}

}  // namespace

void *heap_allocate(UserHeap *h, size_t n) {
    if (h->signature != kHeapAlive) return nullptr;
    bool internal = h->internal_op;
    uint32_t total;
    if (!block_total(n, internal ? sizeof(InternalHeader) : sizeof(TrackedHeader), &total)) return nullptr;

    char *block = pool_pop(h, total);
    bool whole = false;
    if (!block && h->root.size < total) {
        if (h == g_cache_heap) heap_cache_reclaim(h);   // idle cached blocks first, when many
        if (h->get_more && h->root.size < total) whole = grow(h, total, n);
        if (h->root.size < total) return nullptr;
    }
    if (!internal) h->alloc_count++;
    uint32_t surplus = 0;
    if (!block) {
        HeapLink *link = tree_first_fit(h, total);
        // Only the new segment's own block is taken whole.
        whole = whole && reinterpret_cast<char *>(link->ptr) == segment_area(h->segments);
        if (whole) surplus = link->size - total;
        h->in_use += total + surplus;
        block = tree_take(link, total, whole);
        if (surplus && !internal) {
            auto *marker = reinterpret_cast<uint32_t *>(block + total);
            marker[0] = kWholeSegment;
            marker[1] = reinterpret_cast<uint32_t>(block);
        }
    }
    if (internal) {
        auto *ih = reinterpret_cast<InternalHeader *>(block);
        ih->size = uint32_t(n) + surplus;
        ih->heap = h;
        return block + sizeof(InternalHeader);
    }
    return write_tracked(h, block, n);
}

uint32_t heap_allocate_run(UserHeap *h, uint32_t total, uint32_t count, void **out) {
    if (h->signature != kHeapAlive || h->internal_op || count == 0 || total > 0xFFFFFFFFu / count ||
        h->root.size < total * count)
        return 0;
    HeapLink *link = tree_first_fit(h, total * count);
    h->in_use += total * count;
    char *block = tree_take(link, total * count, false);
    for (uint32_t i = 0; i < count; ++i, block += total) out[i] = write_tracked(h, block, total - sizeof(TrackedHeader));
    return count;
}

void *heap_allocate_with_room(UserHeap *h, size_t n, uint32_t room, char **room_block) {
    uint32_t total;
    if (h->signature != kHeapAlive || h->internal_op || !block_total(n, sizeof(TrackedHeader), &total) ||
        room < 16 || total > 0xFFFFFFFFu - room || h->root.size < total + room)
        return nullptr;
    HeapLink *link = tree_first_fit(h, total + room);
    h->in_use += total + room;
    h->alloc_count++;
    char *block = tree_take(link, total + room, false);
    write_internal_header(h, block + total, room);
    *room_block = block + total;
    return write_tracked(h, block, n);
}

void *heap_place_tracked(UserHeap *h, char *block, size_t n) {
    h->alloc_count++;
    return write_tracked(h, block, n);
}

void heap_clear_block(void *ptr, size_t n, bool internal_header) {
    auto *p = static_cast<uint8_t *>(ptr);
    if (n <= 16) {
        heap_zero(p, n);
        return;
    }
    // The content mark is the block's byte 16; behind it a clean block is zero.
    // Any mark but 'C' (a pooled cell that _uheapset filled over, say)
    // means the bytes are not known to be zero.
    uint8_t *mark = internal_header ? p + 8 : p;
    if (*mark == kMarkClean) heap_zero(p, size_t(mark - p) + 1);
    else heap_zero(p, n);
}
