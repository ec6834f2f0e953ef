// The per-thread caches of the default heap: refills and evictions in
// batches under one lock round trip, the drains that the heap services run
// first, thread end, and resizing with growth in place.
#include "heap/thread_cache.h"
#include "runtime/guard.h"

UserHeap *g_cache_heap;
bool g_heap_relaxed;
bool g_cache_fenced;
__thread UserHeap *tl_default_heap __attribute__((tls_model("initial-exec")));
__thread ThreadCache *tl_cache __attribute__((tls_model("initial-exec")));

namespace {

volatile uint32_t g_registry_busy;
ThreadCache *g_registry;

void registry_take() {
    while (__atomic_exchange_n(&g_registry_busy, 1u, __ATOMIC_ACQUIRE)) DosSleep(0);
}
bool registry_try_take() { return __atomic_exchange_n(&g_registry_busy, 1u, __ATOMIC_ACQUIRE) == 0; }
void registry_give() { __atomic_store_n(&g_registry_busy, 0u, __ATOMIC_RELEASE); }

void cache_take(ThreadCache *c) {
    while (!cache_try_take(c)) DosSleep(0);
}

// A drain's side of the protocol (registry held): claims every cache, then
// one fence on all threads makes each owner either see its claim or be
// seen inside.
void claim_all() {
    for (ThreadCache *c = g_registry; c; c = c->next) __atomic_store_n(&c->claim, 1u, __ATOMIC_RELAXED);
    if (g_cache_fenced) ZhProcessBarrier();
    else __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
// Whether the owner is inside; with wait set, waits until it has left.
bool owner_inside(ThreadCache *c, bool wait) {
    while (__atomic_load_n(&c->busy, __ATOMIC_ACQUIRE)) {
        if (!wait) return true;
        DosSleep(0);
    }
    return false;
}
void unclaim(ThreadCache *c) { __atomic_store_n(&c->claim, 0u, __ATOMIC_RELEASE); }

// Growth first empties the idle caches when they hold more than this share
// of the heap (1/n): only then, since each emptying sends the blocks
// through the tree again; the per-thread budget bounds them otherwise.
constexpr uint32_t kReclaimShare = 1;

constexpr uint32_t kMaxRefill = 16;
uint32_t refill_count(uint32_t total) { return total <= 256 ? kMaxRefill : total <= 1024 ? 8 : 4; }

// The cache's hit counts become the heap's (heap lock held).
void settle_counts(UserHeap *h, ThreadCache *c) {
    h->alloc_count += c->pending_allocs;
    h->free_count += c->pending_frees;
    c->pending_allocs = c->pending_frees = 0;
}

// Gives the oldest count blocks of a class back (heap lock held), in one
// batch, so that neighbours enter the tree together.
void evict(UserHeap *h, ThreadCache *c, CacheClass &k, uint32_t total, uint32_t count) {
    // The oldest blocks go first: the stack's bottom, then the rest moves down.
    if (count > k.count) count = k.count;
    heap_release_batch(h, k.slot, count, total);
    for (uint32_t i = count; i < k.count; ++i) k.slot[i - count] = k.slot[i];
    k.count -= count;
    c->bytes -= total * count;
}

// Everything in the cache into the tree (cache taken, heap lock held).
void empty_cache(UserHeap *h, ThreadCache *c) {
    for (uint32_t i = 2; i < kCacheClasses; ++i)
        if (c->cls[i].count) evict(h, c, c->cls[i], i << 4, c->cls[i].count);
    reserve_release_all(h, c);
    settle_counts(h, c);
}

ThreadCache *create_cache() {
    uint32_t slots = 0;
    for (uint32_t i = 2; i < kCacheClasses; ++i) slots += cache_limit(i << 4);
    void *page;
    if (DosAllocMem(&page, sizeof(ThreadCache) + slots * sizeof(void *), PAG_COMMIT | PAG_READ | PAG_WRITE) != 0)
        return nullptr;
    auto *c = static_cast<ThreadCache *>(page);
    void **stack = reinterpret_cast<void **>(c + 1);
    for (uint32_t i = 2; i < kCacheClasses; ++i) {
        c->cls[i].slot = stack;
        stack += cache_limit(i << 4);
    }
    registry_take();
    c->next = g_registry;
    if (g_registry) g_registry->prev = c;
    g_registry = c;
    registry_give();
    tl_cache = c;
    return c;
}

// Reads the exact-allocation setting from the process's environment block
// (start-up runs before the library's environment vector exists).
bool exact_requested() {
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    if (DosGetInfoBlocks(&tib, &pib) != 0 || !pib || !pib->environment) return false;
    static const char kName[] = "ZEPCRT_HEAP_EXACT=";
    for (const char *e = pib->environment; *e;) {
        const char *s = e;
        const char *n = kName;
        while (*n && *s == *n) ++s, ++n;
        if (!*n) return *s != 0 && *s != '0';
        while (*e) ++e;
        ++e;
    }
    return false;
}

}  // namespace

UserHeap *heap_thread_default_slow() {
    UserHeap *h = _crt_local_data()->default_heap;
    tl_default_heap = h;
    return h;
}

void *cache_refill(UserHeap *h, uint32_t total, size_t n) {
    ThreadCache *c = tl_cache;
    if (!c) c = create_cache();
    if (!c || !heap_alive(h)) return heap_locked_allocate(h, n);
    cache_take(c);
    if (!heap_lock(h)) {
        cache_give(c);
        return nullptr;
    }
    settle_counts(h, c);
    CacheClass &k = c->cls[total >> 4];
    // The batch: one block for the caller, the others into the class, cut
    // from one free block when one is large enough.
    uint32_t room = cache_limit(total) - k.count, budget = (kCacheBudget - c->bytes) / total;
    uint32_t extra = refill_count(total) - 1;
    if (extra > room) extra = room;
    if (extra > budget) extra = budget;
    void *run[kMaxRefill];
    void *result = nullptr;
    if (extra && heap_allocate_run(h, total, extra + 1, run)) {
        result = run[0];
        static_cast<uint32_t *>(result)[-2] = uint32_t(n);
        h->alloc_count++;
        // Pushed so that the lowest address is popped first.
        for (uint32_t i = extra; i >= 1; --i) {
            static_cast<uint32_t *>(run[i])[-2] = kCachedSize;
            k.slot[k.count++] = run[i];
        }
        c->bytes += total * extra;
    } else {
        result = heap_allocate(h, n);
    }
    if (!result) {   // memory may sit in this cache: give it all back and try again
        empty_cache(h, c);
        result = heap_allocate(h, n);
    }
    heap_unlock(h, "malloc", __LINE__);
    cache_give(c);
    return result;
}

void cache_free_slow(UserHeap *h, void *ptr, uint32_t total) {
    ThreadCache *c = tl_cache;
    if (!c) c = create_cache();
    if (c) cache_take(c);
    if (!heap_lock(h)) _internal_err("free", __LINE__);
    if (c) {
        settle_counts(h, c);
        if (CacheReserve *r = reserve_behind(c, static_cast<TrackedHeader *>(ptr) - 1, total)) reserve_release(h, c, r);
        CacheClass &k = c->cls[total >> 4];
        // A block that came here only for its reserve fits as it is.
        if (c->bytes + total > kCacheBudget) {
            // Over the budget: the biggest classes give back half of what
            // they hold until a quarter of the budget is free; the block
            // then stays in the cache.
            for (uint32_t i = kCacheClasses - 1; i >= 2 && c->bytes > kCacheBudget / 4 * 3; --i)
                if (c->cls[i].count) evict(h, c, c->cls[i], i << 4, (c->cls[i].count + 1) / 2);
        } else if (k.count >= cache_limit(total)) {
            evict(h, c, k, total, k.count / 2);
        }
        if (k.count < cache_limit(total) && c->bytes + total <= kCacheBudget) {
            static_cast<uint32_t *>(ptr)[-2] = kCachedSize;
            k.slot[k.count++] = ptr;
            c->bytes += total;
            c->pending_frees++;
            heap_unlock(h, "free", __LINE__);
            cache_give(c);
            return;
        }
    }
    heap_release(ptr);
    heap_unlock(h, "free", __LINE__);
    if (c) cache_give(c);
}

void heap_cache_drain(UserHeap *h) {
    if (!h || h != _reg_heap || !g_registry) return;
    // While the process ends, other threads may have stopped inside the
    // library holding a cache: only the caches that are free are emptied.
    bool ending = _crt_flag(RG_TERMINATING);
    if (ending) {
        if (!registry_try_take()) return;
    } else {
        registry_take();
    }
    claim_all();
    for (ThreadCache *c = g_registry; c; c = c->next) {
        if (!owner_inside(c, !ending) && heap_lock(h)) {
            empty_cache(h, c);
            heap_unlock(h, "_heapmin", __LINE__);
        }
        unclaim(c);
    }
    registry_give();
}

void heap_cache_reclaim(UserHeap *h) {
    if (h != g_cache_heap || !registry_try_take()) return;
    // Only when the caches hold a fair part of the heap: emptying them on
    // every growth would send their blocks through the tree again and again.
    uint32_t cached = 0;
    for (ThreadCache *c = g_registry; c; c = c->next) cached += c->bytes + c->reserve_bytes;
    if (cached > h->total_size / kReclaimShare) {
        claim_all();
        for (ThreadCache *c = g_registry; c; c = c->next) {
            if (!owner_inside(c, false)) empty_cache(h, c);
            unclaim(c);
        }
    }
    registry_give();
}

void heap_thread_end() {
    ThreadCache *c = tl_cache;
    if (!c) return;
    // The end of the process waits while this thread holds the heap's
    // locks: an asynchronous termination is delivered after the drain.
    CrtGuard guard;
    UserHeap *h = g_cache_heap;
    registry_take();
    cache_take(c);
    if (h && heap_lock(h)) {
        empty_cache(h, c);
        heap_unlock(h, "_endthread", __LINE__);
    }
    if (c->prev) c->prev->next = c->next;
    else g_registry = c->next;
    if (c->next) c->next->prev = c->prev;
    registry_give();
    tl_cache = nullptr;
    DosFreeMem(c);
}

void heap_cache_startup(UserHeap *h) {
    bool exact = exact_requested();
    g_heap_relaxed = !exact;
    g_cache_fenced = ZhProcessBarrierSetup() == 0;
    g_cache_heap = exact ? nullptr : h;
}

void heap_cache_disable(UserHeap *h) {
    if (h != g_cache_heap) return;
    heap_cache_drain(h);
    g_cache_heap = nullptr;
}

namespace {

// Resizing on the cache's own path: into or out of the reserve behind the
// block, or into a cached block of the new class.  The result, or null
// when the locked path must decide.
void *realloc_unlocked(UserHeap *h, ThreadCache *c, void *ptr, size_t size, uint32_t old_total, uint32_t new_total) {
    auto *t = reinterpret_cast<TrackedHeader *>(static_cast<char *>(ptr) - sizeof(TrackedHeader));
    if (c->reserve_bytes) {
        if (CacheReserve *r = reserve_behind(c, t, old_total)) {
            if (new_total < old_total) {
                reserve_shrink(h, c, r, t, old_total, new_total, size);
                return ptr;
            }
            if (reserve_grow(h, c, r, t, old_total, new_total, size)) return ptr;
        }
    }
    if (new_total <= old_total || new_total > kCacheMaxTotal) return nullptr;
    CacheClass &k = c->cls[new_total >> 4];
    if (!k.count) return nullptr;
    void *p = k.slot[--k.count];
    c->pending_allocs++;
    c->bytes -= new_total;
    static_cast<uint32_t *>(p)[-2] = uint32_t(size);
    heap_copy(p, ptr, t->size);
    return p;
}

TrackedHeader *header_of(void *ptr) {
    return reinterpret_cast<TrackedHeader *>(static_cast<char *>(ptr) - sizeof(TrackedHeader));
}

// A moved block's new place from the thread's spares, with growth room
// behind it (heap lock held); null when no spare is large enough.
void *move_target(UserHeap *h, ThreadCache *c, size_t size, uint32_t new_total, uint32_t room) {
    uint32_t total;
    char *start = spare_take(c, new_total + room, &total);
    if (!start) return nullptr;
    void *moved = heap_place_tracked(h, start, size);
    uint32_t rest = total - new_total;
    if (rest > 2 * room) {   // the part beyond the room stays a spare
        spare_keep(h, c, start + new_total + room, rest - room);
        rest = room;
    }
    write_internal_header(h, start + new_total, rest);
    reserve_put(h, c, header_of(moved), start + new_total, rest);
    return moved;
}

// The old place of a moved block, with its reserve, becomes a spare (heap
// lock held).
void keep_old_place(UserHeap *h, ThreadCache *c, void *ptr, uint32_t old_total) {
    CacheReserve *behind = reserve_behind(c, header_of(ptr), old_total);
    if (!heap_unlink_block(h, ptr)) {   // not a linked block after all: the ordinary release decides
        if (behind) reserve_release(h, c, behind);
        heap_release(ptr);
        return;
    }
    uint32_t room = behind ? reserve_forget(c, behind) : 0;
    spare_keep(h, c, reinterpret_cast<char *>(header_of(ptr)), old_total + room);
}

// The locked path (cache held): growth in place through the tree, or a
// move, each leaving growth room behind the block; the ordinary rules when
// neither can.  The copy of a move is made after the lock is given back.
void *realloc_locked(UserHeap *h, ThreadCache *c, void *ptr, size_t size, uint32_t old_total, uint32_t new_total) {
    if (!heap_lock(h)) return nullptr;
    void *p = nullptr, *moved = nullptr;
    if (heap_alive(h)) {
        if (c && new_total > old_total) {
            uint32_t room = reserve_room(new_total);
            if (reserve_budget(h, c, room)) {
                char *room_block = nullptr;
                uint32_t got = heap_grow_with_room(h, ptr, size, room, &room_block);
                if (got) {
                    p = ptr;
                    if (room_block) reserve_put(h, c, header_of(ptr), room_block, got);
                } else if ((moved = move_target(h, c, size, new_total, room)) != nullptr) {
                    // placed, with its room
                } else if ((moved = heap_allocate_with_room(h, size, room, &room_block)) != nullptr) {
                    reserve_put(h, c, header_of(moved), room_block, room);
                }
            }
        }
        if (!p && !moved) p = heap_resize_tracked(h, ptr, size);
    }
    heap_unlock(h, "realloc", __LINE__);
    if (!moved) return p;
    heap_copy(moved, ptr, static_cast<uint32_t *>(ptr)[-2]);
    // The old block and the reserve behind it become a spare, the old place
    // of the next block that moves (kept in the class caches, the sizes a
    // growing block passes through would fill them).
    if (heap_lock(h)) {
        keep_old_place(h, c, ptr, old_total);
        heap_unlock(h, "realloc", __LINE__);
    }
    return moved;
}

}  // namespace

void *cache_realloc(UserHeap *h, void *ptr, size_t size) {
    uint32_t *w = static_cast<uint32_t *>(ptr);
    uint32_t old_total, new_total = 0;
    if (w[-1] != reinterpret_cast<uint32_t>(h) || !block_total(w[-2], sizeof(TrackedHeader), &old_total))
        return nullptr;   // a cached block, or not a block at all
    if (!cache_linked(h, ptr)) {   // the locked path decides
        if (!heap_lock(h)) return nullptr;
        void *p = heap_reallocate(h, ptr, size);
        heap_unlock(h, "realloc", __LINE__);
        return p;
    }
    // Validated as the cache validates a block it takes (cache_linked).
    if (!size || !block_total(size, sizeof(TrackedHeader), &new_total)) {
        if (size || !cache_free_reserved(h, ptr)) return realloc_locked(h, nullptr, ptr, size, old_total, 0);
        return nullptr;
    }
    if (new_total == old_total) {
        w[-2] = uint32_t(size);
        return ptr;
    }
    ThreadCache *c = tl_cache;
    if (!c) c = create_cache();
    if (!c) return realloc_locked(h, nullptr, ptr, size, old_total, new_total);
    cache_take(c);
    void *p = realloc_unlocked(h, c, ptr, size, old_total, new_total);
    if (p) {
        cache_give(c);
        if (p != ptr && !cache_free(h, ptr)) {   // moved into a cached block: the old one goes
            if (heap_lock(h)) {
                heap_release(ptr);
                heap_unlock(h, "realloc", __LINE__);
            }
        }
        return p;
    }
    p = realloc_locked(h, c, ptr, size, old_total, new_total);
    cache_give(c);
    return p;
}

bool cache_free_reserved(UserHeap *h, void *ptr) {
    ThreadCache *c = tl_cache;
    uint32_t total;
    auto *t = static_cast<TrackedHeader *>(ptr) - 1;
    if (!c || !c->reserve_bytes || !block_total(t->size, sizeof(TrackedHeader), &total)) return false;
    cache_take(c);
    CacheReserve *r = reserve_behind(c, t, total);
    if (r) {
        if (!heap_lock(h)) _internal_err("free", __LINE__);
        reserve_release(h, c, r);
        heap_release(ptr);
        heap_unlock(h, "free", __LINE__);
    }
    cache_give(c);
    return r != nullptr;
}
