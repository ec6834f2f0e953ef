// heap_reallocate: resizing in place when the rounded total stays or
// shrinks, moving otherwise.
#include "heap/thread_cache.h"

namespace {

void *move_block(UserHeap *h, void *ptr, uint32_t old_size, size_t size) {
    void *moved = heap_allocate(h, size);
    if (!moved) return nullptr;   // the old block stays as it is
    heap_copy(moved, ptr, old_size < size ? old_size : size);
    heap_release(ptr);
    return moved;
}

// Gives the tail [block + keep, block + total) back as an internal block.
void release_tail(UserHeap *h, char *block, uint32_t keep, uint32_t total) {
    write_internal_header(h, block + keep, total - keep);
    uint8_t internal = h->internal_op;
    h->internal_op = 1;
    heap_release(block + keep + sizeof(InternalHeader));
    h->internal_op = internal;
}

// The default heap's growth in place: the bytes come from the free block
// that starts where the block ends, when it is large enough.
// The link of the free block of at least extra bytes that starts at
// target, or null.
HeapLink *free_block_at(UserHeap *h, char *target, uint32_t extra) {
    // An allocated block follows when its header names the heap (word 1
    // of an internal header, word 3 of a tracked one); a free block's links
    // never point at a heap record.  Then no descent is needed.
    if (target >= h->highest || !heap_readable(target, 16)) return nullptr;
    auto *words = reinterpret_cast<const uint32_t *>(target);
    if (words[1] == reinterpret_cast<uint32_t>(h) || words[3] == reinterpret_cast<uint32_t>(h)) return nullptr;
    HeapLink *link = &h->root;
    while (link->size >= extra) {
        char *n = reinterpret_cast<char *>(link->ptr);
        if (n == target) return link;
        link = &link->ptr->child[target > n];
    }
    return nullptr;
}

bool grow_in_place(UserHeap *h, char *block, uint32_t old_total, uint32_t new_total) {
    HeapLink *link = free_block_at(h, block + old_total, new_total - old_total);
    if (!link) return false;
    tree_take(link, new_total - old_total, false);
    h->in_use += new_total - old_total;
    return true;
}

}  // namespace

void *heap_reallocate(UserHeap *h, void *ptr, size_t size) {
    auto *p = static_cast<char *>(ptr);
    if (h->signature != kHeapAlive || p < h->lowest || p > h->highest) return nullptr;
    if (is_debug_block(p)) {
        if (!debug_block_valid(h, p)) return nullptr;
        if (size == 0) {
            heap_release(p);
            return nullptr;
        }
        return move_block(h, p, reinterpret_cast<uint32_t *>(p)[-4] - 12, size);
    }
    if (!tracked_block_valid(h, p)) return nullptr;
    return heap_resize_tracked(h, p, size);
}

uint32_t heap_grow_with_room(UserHeap *h, void *ptr, size_t size, uint32_t room, char **room_block) {
    auto *t = reinterpret_cast<TrackedHeader *>(static_cast<char *>(ptr) - sizeof(TrackedHeader));
    uint32_t old_total = 0, new_total;
    block_total(t->size, sizeof(TrackedHeader), &old_total);   // validated by the caller
    if (!g_heap_relaxed || h != _reg_heap || !block_total(size, sizeof(TrackedHeader), &new_total) ||
        new_total <= old_total)
        return 0;
    char *target = reinterpret_cast<char *>(t) + old_total;
    uint32_t extra = new_total - old_total;
    HeapLink *link = free_block_at(h, target, extra);
    if (!link) return 0;
    // Totals are multiples of 16, so what is left of the room is a block.
    uint32_t take = link->size - extra < room ? link->size : extra + room;
    tree_take(link, take, false);
    h->in_use += take;
    t->size = uint32_t(size);
    uint32_t left = take - extra;
    *room_block = left ? target + extra : nullptr;
    if (left) write_internal_header(h, target + extra, left);
    return left ? left : 1;
}

void *heap_resize_tracked(UserHeap *h, void *ptr, size_t size) {
    auto *p = static_cast<char *>(ptr);
    auto *t = reinterpret_cast<TrackedHeader *>(p - sizeof(TrackedHeader));
    if (size == 0) {
        heap_release(p);
        return nullptr;
    }
    if (h->tiled && t->size > kTiledBig) return move_block(h, p, t->size, size);
    uint32_t old_total = 0, new_total;
    block_total(t->size, sizeof(TrackedHeader), &old_total);   // validated above
    if (!block_total(size, sizeof(TrackedHeader), &new_total)) return nullptr;
    if (new_total > old_total) {
        if (!(g_heap_relaxed && h == _reg_heap && grow_in_place(h, reinterpret_cast<char *>(t), old_total, new_total)))
            return move_block(h, p, t->size, size);
    }
    if (new_total < old_total) release_tail(h, reinterpret_cast<char *>(t), new_total, old_total);
    t->size = uint32_t(size);
    return p;
}
