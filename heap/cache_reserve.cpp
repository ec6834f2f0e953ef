// Growth room behind blocks that realloc moved or grew: a table of reserves
// per thread cache, one slot per block, grown into and shrunk back without
// the heap lock.
#include "heap/thread_cache.h"

uint32_t reserve_room(uint32_t total) {
    uint32_t room = total < kReserveMin ? kReserveMin : total > kReserveMax ? kReserveMax : total;
    return (room + 15) & ~15u;
}

bool reserve_grow(UserHeap *h, ThreadCache *c, CacheReserve *r, TrackedHeader *t, uint32_t old_total,
                  uint32_t new_total, size_t size) {
    uint32_t need = new_total - old_total;
    // What stays must still be a block: 16 bytes at least, or nothing.
    if (r->total < need || (r->total != need && r->total - need < 16)) return false;
    r->start += need;
    r->total -= need;
    c->reserve_bytes -= need;
    if (r->total) write_internal_header(h, r->start, r->total);
    t->size = uint32_t(size);
    return true;
}

void reserve_shrink(UserHeap *h, ThreadCache *c, CacheReserve *r, TrackedHeader *t, uint32_t old_total, uint32_t new_total,
                    size_t size) {
    uint32_t tail = old_total - new_total;
    t->size = uint32_t(size);
    r->start -= tail;
    r->total += tail;
    c->reserve_bytes += tail;
    write_internal_header(h, r->start, r->total);
}

uint32_t reserve_forget(ThreadCache *c, CacheReserve *r) {
    uint32_t total = r->total;
    c->reserve_bytes -= total;
    r->total = 0;
    r->start = nullptr;
    return total;
}

void reserve_release(UserHeap *h, ThreadCache *c, CacheReserve *r) {
    char *start = r->start;
    if (uint32_t total = reserve_forget(c, r)) heap_release_region(h, start, total);
}

void spare_keep(UserHeap *h, ThreadCache *c, char *start, uint32_t total) {
    write_internal_header(h, start, total);   // names the heap: nothing grows into it
    // A free slot, or else the smallest spare makes way for a larger one.
    CacheSpare *slot = nullptr;
    for (CacheSpare &s : c->spare) {
        if (!s.total) {
            slot = &s;
            break;
        }
        if (!slot || s.total < slot->total) slot = &s;
    }
    if (slot->total >= total || c->spare_bytes - slot->total + total > kSpareBudget) {
        heap_release_region(h, start, total);
        return;
    }
    if (slot->total) {
        c->spare_bytes -= slot->total;
        heap_release_region(h, slot->start, slot->total);
    }
    slot->start = start;
    slot->total = total;
    c->spare_bytes += total;
}

char *spare_take(ThreadCache *c, uint32_t need, uint32_t *total) {
    CacheSpare *best = nullptr;
    for (CacheSpare &s : c->spare)
        if (s.total >= need && (!best || s.total < best->total)) best = &s;
    if (!best) return nullptr;
    char *start = best->start;
    *total = best->total;
    c->spare_bytes -= best->total;
    best->total = 0;
    best->start = nullptr;
    return start;
}

void reserve_release_all(UserHeap *h, ThreadCache *c) {
    for (CacheReserve &r : c->reserve) reserve_release(h, c, &r);
    for (CacheSpare &s : c->spare) {
        if (s.total) heap_release_region(h, s.start, s.total);
        s.total = 0;
    }
    c->spare_bytes = 0;
    c->reserve_bytes = 0;
    c->reserve_next = 0;
}

bool reserve_budget(UserHeap *h, ThreadCache *c, uint32_t room) {
    // Over the budget, the slots give theirs back in turn.
    for (uint32_t i = 0; i < kCacheReserves && c->reserve_bytes + room > kReserveBudget; ++i) {
        reserve_release(h, c, &c->reserve[c->reserve_next]);
        c->reserve_next = (c->reserve_next + 1) % kCacheReserves;
    }
    return c->reserve_bytes + room <= kReserveBudget;
}

void reserve_put(UserHeap *h, ThreadCache *c, TrackedHeader *owner, char *start, uint32_t total) {
    CacheReserve *r = reserve_slot_of(c, owner);
    reserve_release(h, c, r);   // another block's, in the same slot
    r->owner = owner;
    r->start = start;
    r->total = total;
    c->reserve_bytes += total;
}
