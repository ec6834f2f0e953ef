// heap_release: validation of a caller's pointer, the allocated list, the
// tiled whole-segment release, the pool, and insertion into the free tree.
#include "heap/heap.h"

namespace {

// A header address that can belong to a block of the heap.
bool header_in_heap(const UserHeap *h, const TrackedHeader *t) {
    const char *p = reinterpret_cast<const char *>(t) + sizeof(TrackedHeader);
    return (reinterpret_cast<uintptr_t>(t) & 15) == 0 && p >= h->lowest && p < h->highest && heap_readable(t, sizeof *t);
}

bool tracked_linked(const UserHeap *h, const TrackedHeader *t) {
    const TrackedHeader *prev = t->prev, *next = t->next;
    if (prev) {
        if (!header_in_heap(h, prev) || prev->next != t) return false;
    } else if (h->allocated != t) {
        return false;
    }
    return !next || (header_in_heap(h, next) && next->prev == t);
}

// The block's own links are cleared, so that no stale link of another
// freed block can make it look allocated again.
void unlink_tracked(UserHeap *h, TrackedHeader *t) {
    if (t->prev) t->prev->next = t->next;
    else h->allocated = t->next;
    if (t->next) t->next->prev = t->prev;
    t->prev = nullptr;
    t->next = nullptr;
    t->heap = nullptr;   // a stale header inside free space names no heap
}

// A big tiled block that fills a segment of its own gives the segment back.
bool release_whole_segment(UserHeap *h, char *block, uint32_t total, bool tracked) {
    HeapSegment **link = &h->segments;
    while (*link && segment_area(*link) != block) link = &(*link)->next;
    HeapSegment *s = *link;
    if (!s || s == h->initial_segment) return false;
    uint32_t extent = total;
    if (tracked && total < s->usable) {
        auto *marker = reinterpret_cast<uint32_t *>(block + total);
        if (marker[0] == kWholeSegment && marker[1] == reinterpret_cast<uint32_t>(block)) extent = s->usable;
    }
    if (extent != s->usable) return false;   // cut from shared free space
    h->in_use -= s->usable;
    if (!h->release) {
        if (!tree_insert(h, block, s->usable)) h->in_use += s->usable;
        return true;
    }
    segment_give_back(h, link);
    heap_recompute_bounds(h);
    return true;
}

bool pool_push(UserHeap *h, char *block, uint32_t total) {
    HeapPool &pool = h->pool;
    if (total - pool.min_cell > pool.max_cell - pool.min_cell) return false;   // also: no pool
    PoolClass &cls = pool.classes[(total - pool.min_cell) >> 4];
    *reinterpret_cast<void **>(block) = cls.first;
    cls.first = block;
    pool.free_bytes += total;
    pool.frees++;
    if (total > 16) *block_mark(block) = kMarkDirty;
    return true;
}

// Header start, stored size and block total of a caller's pointer; false
// when the block cannot be one of h's.  Tracked and debugging blocks have
// 16 header bytes before the pointer, internal blocks 8; the stored size is
// the word 8 bytes before the pointer, for a debugging block 16.
bool locate(const UserHeap *h, char *p, bool tracked, char **block, uint32_t *stored, uint32_t *total) {
    bool debug = is_debug_block(p);
    char *b = p - (tracked || debug ? 16 : 8);
    if (reinterpret_cast<uintptr_t>(b) & 15) return false;
    uint32_t size = *reinterpret_cast<uint32_t *>(debug ? b : p - 8);
    if (!block_total(size, tracked ? sizeof(TrackedHeader) : sizeof(InternalHeader), total)) return false;
    *block = b;
    *stored = size;
    return *total <= uint32_t(h->highest - b);
}

}  // namespace

bool tracked_block_valid(UserHeap *h, const void *ptr) {
    char *p = const_cast<char *>(static_cast<const char *>(ptr));
    char *block;
    uint32_t stored, total;
    if (p < h->lowest || p > h->highest || is_debug_block(p)) return false;
    return locate(h, p, true, &block, &stored, &total) &&
           tracked_linked(h, reinterpret_cast<TrackedHeader *>(block));
}

bool debug_block_valid(UserHeap *h, const void *ptr) {
    auto *w = static_cast<const uint32_t *>(ptr);
    if (w[-1] != kDebugBlockWord || w[-3] != reinterpret_cast<uint32_t>(h)) return false;
    auto *record = reinterpret_cast<const uint32_t *>(w[-2]);
    if ((reinterpret_cast<uintptr_t>(record) & 7) || !heap_readable(record, 24)) return false;
    return record[0] == kDebugRecordSig && record[3] == reinterpret_cast<uint32_t>(ptr) && w[-4] >= 12;
}

size_t heap_block_size(UserHeap *h, const void *ptr) {
    if (is_debug_block(ptr)) return debug_block_valid(h, ptr) ? static_cast<const uint32_t *>(ptr)[-4] - 12 : 0;
    return tracked_block_valid(h, ptr) ? static_cast<const uint32_t *>(ptr)[-2] : 0;
}

void heap_release(void *ptr) {
    char *p = static_cast<char *>(ptr);
    UserHeap *h = block_heap(p);
    if (!heap_alive(h) || p < h->lowest || p > h->highest) return;
    bool own = h->internal_op || h->adding_segment;
    bool debug = is_debug_block(p);
    bool tracked = !debug && !own;
    char *block;
    uint32_t stored, total;
    if (!locate(h, p, tracked, &block, &stored, &total)) return;
    auto *t = reinterpret_cast<TrackedHeader *>(block);
    if (tracked && !tracked_linked(h, t)) return;   // not allocated: a second free, a wild pointer
    if (debug) {
        if (!debug_block_valid(h, p)) return;
        heap_debug_detach(h, p);
    }
    if (tracked) unlink_tracked(h, t);
    if (!own) h->free_count++;
    if (h->tiled && stored > kTiledBig && !h->adding_segment && release_whole_segment(h, block, total, tracked))
        return;
    if (!h->adding_segment && pool_push(h, block, total)) return;
    heap_release_region(h, block, total);
}

void heap_release_batch(UserHeap *h, void **ptrs, uint32_t n, uint32_t total) {
    // Address order first (insertion sort: a batch is a few dozen blocks).
    for (uint32_t i = 1; i < n; ++i) {
        void *p = ptrs[i];
        uint32_t j = i;
        for (; j && ptrs[j - 1] > p; --j) ptrs[j] = ptrs[j - 1];
        ptrs[j] = p;
    }
    char *run = nullptr;
    uint32_t length = 0;
    for (uint32_t i = 0; i <= n; ++i) {
        char *block = i < n ? static_cast<char *>(ptrs[i]) - sizeof(TrackedHeader) : nullptr;
        if (block && block == run + length) {
            // joins the run
        } else {
            if (run) heap_release_region(h, run, length);
            run = block;
            length = 0;
        }
        if (!block) break;
        auto *t = reinterpret_cast<TrackedHeader *>(block);
        if (!tracked_linked(h, t)) {   // damaged: the block stays where it is
            run = nullptr;
            length = 0;
            continue;
        }
        unlink_tracked(h, t);
        length += total;
    }
}

void heap_release_region(UserHeap *h, char *block, uint32_t total) {
    h->in_use -= total;
    if (!tree_insert(h, block, total)) h->in_use += total;
}

bool heap_unlink_block(UserHeap *h, void *ptr) {
    auto *t = static_cast<TrackedHeader *>(ptr) - 1;
    if (!tracked_linked(h, t)) return false;
    unlink_tracked(h, t);
    h->free_count++;
    return true;
}
