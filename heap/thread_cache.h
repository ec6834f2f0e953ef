// thread_cache.h - the default heap's fast path: a per-thread cache of
// freed blocks by block total, in front of the heap's free tree.
//
// A cached block is still an allocated block as far as the heap knows: it
// stays in the allocated list and counted in bytes in use, with its stored
// size replaced by kCachedSize, which no validation accepts, so that a
// second free or realloc of it is refused.  Alloc and free counts of cache
// hits collect in the cache and reach the heap at its next lock round
// trip.  Every service that reports or reshapes the heap first drains all
// caches into the tree (heap_cache_drain).
//
// Each cache has a busy word, set by its own thread around every use with
// plain stores, and a claim word, set by a drain that wants the cache.  The
// owner sets busy, then looks at the claim; the drain sets the claim, fences
// every thread of the process (ZhProcessBarrier) and then looks at busy, so
// that either the owner sees the claim and keeps out or the drain sees the
// owner inside and waits.  Without the process-wide fence both sides fence
// themselves.  The owner may be inside while it takes the heap lock, never
// the other way round, so a drain that holds the heap lock skips a cache
// whose owner is inside.
#pragma once
#include "heap/heap.h"

#pragma GCC visibility push(hidden)

constexpr uint32_t kCacheMaxTotal = 4096;
constexpr uint32_t kCachedSize = 0xFFFFFFF0u;   // stored size of a cached block
constexpr uint32_t kCacheBudget = 4 * 1024 * 1024;   // block bytes one thread's cache holds at most

// A class keeps its blocks' caller pointers in a stack of its own inside
// the cache, so that neither a hit nor a refill touches the blocks.
struct CacheClass {
    void **slot;      // stack of caller pointers, cache_limit(total) deep
    uint32_t count;
};

constexpr uint32_t kCacheClasses = kCacheMaxTotal / 16 + 1;   // by block total / 16

// Growth room behind a block that realloc moved or grew: an internal block of the
// heap (counted in bytes in use, on no list) that only the owning thread's
// cache knows, so that the block's next growths take bytes from it without
// the heap lock.  Its 8-byte header names the heap, so that no other block
// grows into it and no insertion merges with it.
struct CacheReserve {
    char *start;            // the reserve's header
    uint32_t total;         // its bytes, header included; 0: slot unused
    TrackedHeader *owner;   // the block it lies behind
};
constexpr uint32_t kReserveBits = 7;
constexpr uint32_t kCacheReserves = 1u << kReserveBits;
constexpr uint32_t kReserveMin = 256;              // growth room given with a moved block, at least
constexpr uint32_t kReserveMax = 256 * 1024;       // and at most
constexpr uint32_t kReserveBudget = 4 * 1024 * 1024;   // reserve bytes one thread holds at most

// The old place of a block that realloc moved, with the reserve that lay
// behind it: kept by the thread as an internal block like a reserve, for
// the next block it moves, so that moves neither search nor change the
// free tree.
struct CacheSpare {
    char *start;
    uint32_t total;   // 0: slot unused
};
constexpr uint32_t kCacheSpares = 16;
constexpr uint32_t kSpareBudget = 256 * 1024;

struct ThreadCache {
    volatile uint32_t busy;     // written by the owner only
    volatile uint32_t claim;    // written by a drain only
    ThreadCache *prev, *next;   // every thread's cache, for the drains
    uint32_t pending_allocs;    // cache hits not yet added to the heap's counts
    uint32_t pending_frees;
    uint32_t bytes;             // block totals held
    uint32_t reserve_bytes;     // totals of the reserves
    uint32_t reserve_next;      // the slot the next reserve replaces when all are used
    CacheReserve reserve[kCacheReserves];
    uint32_t spare_bytes;
    CacheSpare spare[kCacheSpares];
    CacheClass cls[kCacheClasses];
    // the class stacks follow
};

// Each block has one slot where its reserve can be, so that the lookup on
// every realloc (and every free while the thread has reserves) is a single
// compare.
inline CacheReserve *reserve_slot_of(ThreadCache *c, const TrackedHeader *t) {
    uint32_t key = reinterpret_cast<uint32_t>(t) >> 4;
    return &c->reserve[(key * 2654435761u) >> (32 - kReserveBits)];
}
// The reserve behind the tracked block t of total bytes, or null.
inline CacheReserve *reserve_behind(ThreadCache *c, const TrackedHeader *t, uint32_t total) {
    CacheReserve *r = reserve_slot_of(c, t);
    return r->total && r->owner == t && r->start == reinterpret_cast<const char *>(t) + total ? r : nullptr;
}

// The heap served through the caches (the runtime's heap), or null when
// the caches are off.
extern UserHeap *g_cache_heap;
// The calling thread's default heap, kept in step by _udefault; null until
// the thread's first allocation.
extern __thread UserHeap *tl_default_heap __attribute__((tls_model("initial-exec")));
extern __thread ThreadCache *tl_cache __attribute__((tls_model("initial-exec")));

// True when the growth-in-place rule of the default heap is on.
extern bool g_heap_relaxed;

UserHeap *heap_thread_default_slow();
inline UserHeap *heap_thread_default() {
    UserHeap *h = tl_default_heap;
    return __builtin_expect(h != nullptr, 1) ? h : heap_thread_default_slow();
}

// True when the drains fence the owners; otherwise each entry fences.
extern bool g_cache_fenced;

// The owner's entry into its cache: false while a drain claims it.
inline bool cache_try_take(ThreadCache *c) {
    __atomic_store_n(&c->busy, 1u, __ATOMIC_RELAXED);
    if (__builtin_expect(g_cache_fenced, 1)) __atomic_signal_fence(__ATOMIC_SEQ_CST);
    else __atomic_thread_fence(__ATOMIC_SEQ_CST);
    if (__builtin_expect(__atomic_load_n(&c->claim, __ATOMIC_ACQUIRE) == 0, 1)) return true;
    __atomic_store_n(&c->busy, 0u, __ATOMIC_RELEASE);
    return false;
}
inline void cache_give(ThreadCache *c) { __atomic_store_n(&c->busy, 0u, __ATOMIC_RELEASE); }

// The slow halves: refill a class (or allocate through the tree), make
// room in a full class, create the thread's cache.
void *cache_refill(UserHeap *h, uint32_t total, size_t n);
void cache_free_slow(UserHeap *h, void *ptr, uint32_t total);

// Allocation from the cache heap: a hit pops the class's newest block.
__attribute__((always_inline)) inline void *cache_malloc(UserHeap *h, size_t n) {
    if (n - 1 >= kCacheMaxTotal - 16) return heap_locked_allocate(h, n);   // 0 and big requests
    uint32_t total = (uint32_t(n) + 31) & ~15u;
    ThreadCache *c = tl_cache;
    if (__builtin_expect(c && cache_try_take(c), 1)) {
        CacheClass &k = c->cls[total >> 4];
        if (k.count) {
            void *p = k.slot[--k.count];
            c->pending_allocs++;
            c->bytes -= total;
            cache_give(c);
            static_cast<uint32_t *>(p)[-2] = uint32_t(n);
            return p;
        }
        cache_give(c);
    }
    return cache_refill(h, total, n);
}

// How many blocks of a class a cache keeps: few of the big ones, so that
// cached memory stays a small part of what a program holds.
inline uint32_t cache_limit(uint32_t total) { return total <= 256 ? 64u : total <= 1024 ? 32u : 16u; }

// The block total of a caller's tracked block of the cache heap that the
// cache may take, or 0.
inline uint32_t cache_total(UserHeap *h, const void *ptr) {
    const uint32_t *w = static_cast<const uint32_t *>(ptr);
    uint32_t n = w[-2];
    if (w[-1] != reinterpret_cast<uint32_t>(h) || n - 1 >= kCacheMaxTotal - 16) return 0;
    return (n + 31) & ~15u;
}

// The checks a block passes before the cache takes it without the heap
// lock, besides its heap word and size (cache_total): its links are
// aligned, and a block without a newer neighbour is the newest.  A block
// that the heap gave back to its tree has lost its heap word, and a cached
// one its size, so neither passes twice; the locked path checks the links
// in full.
inline bool cache_linked(UserHeap *h, const void *ptr) {
    auto *t = reinterpret_cast<const TrackedHeader *>(static_cast<const char *>(ptr) - sizeof(TrackedHeader));
    uintptr_t prev = reinterpret_cast<uintptr_t>(t->prev), next = reinterpret_cast<uintptr_t>(t->next);
    if ((prev | next) & 15) return false;
    return prev || h->allocated == t;
}

// Free into the cache; false when the block is not the cache's to take.
__attribute__((always_inline)) inline bool cache_free(UserHeap *h, void *ptr) {
    uint32_t total = cache_total(h, ptr);
    if (!total || !cache_linked(h, ptr)) return false;
    ThreadCache *c = tl_cache;
    if (__builtin_expect(c && cache_try_take(c), 1)) {
        CacheClass &k = c->cls[total >> 4];
        // A block with growth room behind it gives the room back too, under the lock.
        if (k.count < cache_limit(total) && c->bytes + total <= kCacheBudget &&
            !(c->reserve_bytes && reserve_behind(c, static_cast<TrackedHeader *>(ptr) - 1, total))) {
            static_cast<uint32_t *>(ptr)[-2] = kCachedSize;
            k.slot[k.count++] = ptr;
            c->bytes += total;
            c->pending_frees++;
            cache_give(c);
            return true;
        }
        cache_give(c);
    }
    cache_free_slow(h, ptr, total);
    return true;
}

// Resizing a block of the cache heap (ptr already validated as h's).
void *cache_realloc(UserHeap *h, void *ptr, size_t size);
// Free of a block the cache does not take (over 4 KiB): true when the
// block had growth room of this thread behind it and both went back.
bool cache_free_reserved(UserHeap *h, void *ptr);

// ---- reserves (heap/cache_reserve.cpp) ----
// The tracked block t (total old_total) grows to new_total from the
// reserve r behind it; its stored size becomes size.  False when r is too
// small.  Needs the cache, not the heap lock.
bool reserve_grow(UserHeap *h, ThreadCache *c, CacheReserve *r, TrackedHeader *t, uint32_t old_total,
                  uint32_t new_total, size_t size);
// The block t shrinks from old_total to new_total; the tail joins the reserve
// r behind it.
void reserve_shrink(UserHeap *h, ThreadCache *c, CacheReserve *r, TrackedHeader *t, uint32_t old_total, uint32_t new_total,
                    size_t size);
// The growth room to give a block of total bytes: as much again, within
// the bounds.
uint32_t reserve_room(uint32_t total);
// Makes room in the budget for a reserve of room bytes, giving older ones
// back (heap lock held); false when it cannot.
bool reserve_budget(UserHeap *h, ThreadCache *c, uint32_t room);
// Records the reserve [start, start + total) behind block owner, giving
// back the one that held its slot (heap lock held).
void reserve_put(UserHeap *h, ThreadCache *c, TrackedHeader *owner, char *start, uint32_t total);
// Keeps [start, start + total), an internal block's worth of bytes in use,
// as a spare, or gives it to the tree (heap lock held).
void spare_keep(UserHeap *h, ThreadCache *c, char *start, uint32_t total);
// The smallest spare of at least need bytes, taken out of the table; null
// when there is none.
char *spare_take(ThreadCache *c, uint32_t need, uint32_t *total);
// Empties slot r without giving its bytes back; their total.
uint32_t reserve_forget(ThreadCache *c, CacheReserve *r);
// Gives reserve r back to the free tree (heap lock held).
void reserve_release(UserHeap *h, ThreadCache *c, CacheReserve *r);
// All of them (heap lock held).
void reserve_release_all(UserHeap *h, ThreadCache *c);

// Empties every thread's cache into the tree, so that the heap's counts,
// free space and walk are exact.  Called without the heap lock held.
void heap_cache_drain(UserHeap *h);
// Called with the heap lock held before the heap grows: empties the caches
// that are not in use at the moment.
void heap_cache_reclaim(UserHeap *h);
// At thread end: the calling thread's cache goes back to the heap.
void heap_thread_end();
// Start-up: reads the exact-allocation setting and turns the caches on.
void heap_cache_startup(UserHeap *h);
// Turns the caches off for good (the heap gets a pool), after a drain.
void heap_cache_disable(UserHeap *h);

#pragma GCC visibility pop
