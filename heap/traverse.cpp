// Checking, filling and walking a heap (_uheapchk, _uheapset, _uheap_walk
// and their default-heap forms): one traversal of the debug records, the
// tracked blocks, the pool and the free tree.  Every word is known to be
// readable before it is read, so that a wild link in a damaged heap gives
// the damaged status instead of a fault.
#include "heap/thread_cache.h"
#include "runtime/guard.h"

namespace {

constexpr uint32_t kNoFill = 0x7FFFFFFFu;
constexpr uint32_t kGuard = 0xBADDBEEFu;

struct Walk {
    UserHeap *h;
    uint32_t fill;
    _heap_walk_fn callback;
    bool stopped;   // the callback asked to stop
};

bool aligned(const void *p, uint32_t mod = 0) { return (reinterpret_cast<uintptr_t>(p) & 15) == mod; }

// An address inside the heap whose n bytes can be read.
bool inside(const Walk &w, const void *p, size_t n) {
    auto *c = static_cast<const char *>(p);
    return c >= w.h->lowest - 8 && c < w.h->highest && heap_readable(c, n);
}

// A good object: tells the callback; false once it asked to stop.
bool report(Walk &w, const void *object, size_t size, int use, const char *file = nullptr, size_t line = 0) {
    if (w.callback && w.callback(object, size, use, _HEAPOK, file, line)) w.stopped = true;
    return !w.stopped;
}

int fault(Walk &w, const void *object, size_t size, int use, int status = _HEAPBADNODE) {
    if (w.callback) w.callback(object, size, use, status, nullptr, 0);
    return status;
}

const char *record_file(const UserHeap *h, const DebugRecord *r) {
    if (!h->shared || !r->file) return r->file;
    auto *entry = reinterpret_cast<const FileNameEntry *>(r->file);
    return heap_readable(entry, sizeof *entry) ? entry->name : nullptr;
}

// Debugging blocks and their records, newest first.  -1: all good.
int check_debug_records(Walk &w) {
    UserHeap *h = w.h;
    uint32_t limit = h->total_size / 16 + 1;
    for (DebugRecord *r = h->debug_records; r; r = r->older) {
        if (!limit--) return fault(w, r, 24, _USEDENTRY);
        if (!aligned(r, 8) || !inside(w, r, sizeof *r) || r->signature != kDebugRecordSig ||
            (r->status != 'Y' && r->status != 'N'))
            return fault(w, r, 24, _USEDENTRY);
        DebugRecord *links[] = {r->newer, r->older};
        for (DebugRecord *link : links)
            if (link && (!aligned(link, 8) || !inside(w, link, sizeof *link))) return fault(w, r, 24, _USEDENTRY);
        char *p = r->block;
        if (!aligned(p) || !inside(w, p - 16, 16)) return fault(w, r, 24, _USEDENTRY);
        auto *words = reinterpret_cast<uint32_t *>(p);
        uint32_t stored = words[-4];
        if (words[-1] != kDebugBlockWord || words[-2] != reinterpret_cast<uint32_t>(r) ||
            words[-3] != reinterpret_cast<uint32_t>(h) || stored < 12 || stored > h->in_use ||
            stored > uint32_t(h->highest - p))
            return fault(w, p, 0, _USEDENTRY);
        uint32_t size = stored - 12;
        bool guarded = !(h->tiled && size > kTiledBig);
        uint32_t guard;
        if (guarded) {
            if (!heap_readable(p + size, 4)) return fault(w, p, 0, _USEDENTRY);
            __builtin_memcpy(&guard, p + size, 4);
            if (guard != kGuard) return fault(w, p, 0, _USEDENTRY);
        }
        uint32_t line = r->line_low | uint32_t(r->line_high) << 16;
        if (!report(w, r, 24, _USEDENTRY) || !report(w, p, size, _USEDENTRY, record_file(h, r), line)) return _HEAPOK;
    }
    return -1;
}

// Tracked blocks, newest first.
int check_tracked(Walk &w) {
    UserHeap *h = w.h;
    uint32_t limit = h->total_size / 16 + 1;
    for (TrackedHeader *t = h->allocated; t; t = t->next) {
        char *p = reinterpret_cast<char *>(t + 1);
        if (!limit-- || !aligned(t) || !inside(w, t, sizeof *t)) return fault(w, p, 0, _USEDENTRY);
        TrackedHeader *links[] = {t->prev, t->next};
        for (TrackedHeader *link : links)
            if (link && (!aligned(link) || !inside(w, link, sizeof *link))) return fault(w, p, 0, _USEDENTRY);
        if (t->heap != h) return fault(w, p, 0, _USEDENTRY);
        if (t->size == kCachedSize) {   // in a thread's cache: allocated as far as the heap knows
            if (!report(w, p, 0, _USEDENTRY)) return _HEAPOK;
            continue;
        }
        if (t->size > h->in_use || t->size > uint32_t(h->highest - p)) return fault(w, p, 0, _USEDENTRY);
        if (!report(w, p, t->size, _USEDENTRY)) return _HEAPOK;
    }
    return -1;
}

// The pool's cells; with a fill value, each cell's bytes from byte 4 on.
int check_pool(Walk &w) {
    UserHeap *h = w.h;
    HeapPool &pool = h->pool;
    if (!pool.classes) return -1;
    if (!aligned(pool.classes) || !inside(w, pool.classes, 16)) return fault(w, &pool.classes, 0, _USEDENTRY);
    if ((pool.min_cell & 15) || (pool.max_cell & 15) || pool.max_cell < pool.min_cell)
        return fault(w, &pool.min_cell, 0, _USEDENTRY);
    uint32_t classes = (pool.max_cell - pool.min_cell) / 16 + 1;
    if (!heap_readable(pool.classes, classes * sizeof(PoolClass))) return fault(w, pool.classes, 0, _USEDENTRY);
    uint32_t sum = 0, limit = h->total_size / 16 + 1;
    for (uint32_t i = 0; i < classes; ++i) {
        uint32_t size = pool.min_cell + i * 16;
        for (char *cell = static_cast<char *>(pool.classes[i].first); cell; cell = *reinterpret_cast<char **>(cell)) {
            if (!limit-- || !aligned(cell) || !inside(w, cell, size)) return fault(w, cell, 0, _USEDENTRY);
            if (w.fill != kNoFill) __builtin_memset(cell + 4, int(w.fill & 0xFF), size - 4);
            sum += size;
            if (!report(w, cell, size, _FREEENTRY)) return _HEAPOK;
        }
    }
    if (sum != pool.free_bytes) return fault(w, nullptr, 0, _USEDENTRY);
    return -1;
}

// The free tree in pre-order: node, left subtree, right subtree.
struct Pending {
    HeapLink *link;
    char *low, *high;   // the node must lie in [low, high)
    uint32_t bound;     // and be no larger than this
};

int check_free_tree(Walk &w) {
    UserHeap *h = w.h;
    uint32_t free_limit = h->total_size - h->in_use;
    Pending local[256];
    Pending *stack = local;
    uint32_t capacity = 256, depth = 0;
    int result = -1;
    stack[depth++] = {&h->root, h->lowest - 8, h->highest, kSentinelSize};
    while (depth && result == -1) {
        Pending at = stack[--depth];
        HeapLink link = *at.link;
        if (!link.size) continue;
        char *n = reinterpret_cast<char *>(link.ptr);
        bool sound = aligned(n) && !(link.size & 15) && link.size <= free_limit && link.size <= at.bound &&
                     n >= at.low && link.size <= uint32_t(at.high - n) && heap_readable(n, link.size > 16 ? 17 : 16);
        if (sound && link.size > 16 && n[16] != kMarkClean && n[16] != kMarkDirty) sound = false;
        if (!sound) {
            result = fault(w, at.link, 16, _FREEENTRY);
            break;
        }
        if (w.fill != kNoFill && link.size > 16) {
            __builtin_memset(n + 16, int(w.fill & 0xFF), link.size - 16);
            n[16] = kMarkDirty;
        }
        if (!report(w, n, link.size, _FREEENTRY)) {
            result = _HEAPOK;
            break;
        }
        if (depth + 2 > capacity) {   // a deep tree: a bigger stack from the host
            void *bigger;
            if (DosAllocMem(&bigger, capacity * 2 * sizeof(Pending), PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) {
                result = fault(w, at.link, 16, _FREEENTRY);
                break;
            }
            heap_copy(bigger, stack, depth * sizeof(Pending));
            if (stack != local) DosFreeMem(stack);
            stack = static_cast<Pending *>(bigger);
            capacity *= 2;
        }
        FreeBlock *node = link.ptr;
        stack[depth++] = {&node->child[kRight], n + link.size + 1, at.high, link.size};
        stack[depth++] = {&node->child[kLeft], at.low, n, link.size};
    }
    if (stack != local) DosFreeMem(stack);
    return result;
}

int traverse(UserHeap *h, uint32_t fill, _heap_walk_fn callback) {
    // The signature first: a handle that is no live heap has no lock to take.
    if (!h || (reinterpret_cast<uintptr_t>(h) & 15) || !heap_readable(h, sizeof *h) || h->signature != kHeapAlive) {
        if (callback) callback(nullptr, 0, 0, _HEAPBADBEGIN, nullptr, 0);
        return _HEAPBADBEGIN;
    }
    heap_cache_drain(h);
    if (_crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("traverse", __LINE__);
    if (_crt_lock(&_heap_check_lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("traverse", __LINE__);
    Walk w = {h, fill, callback, false};
    int result;
    if (h->total_size == 0 && h->in_use == 0) {
        result = fault(w, nullptr, 0, 0, _HEAPEMPTY);
    } else {
        result = check_debug_records(w);
        if (result == -1) result = check_tracked(w);
        if (result == -1) result = check_pool(w);
        if (result == -1) result = check_free_tree(w);
        if (result == -1) result = _HEAPOK;
    }
    if (_crt_unlock(&_heap_check_lock) != 0) _internal_err("traverse", __LINE__);
    if (_crt_unlock(&h->lock) != 0) _internal_err("traverse", __LINE__);
    return result;
}

}  // namespace

extern "C" {

/* _uheapchk */
int _uheapchk(Heap_t heap) {
    CrtGuard guard;
    return traverse(heap, kNoFill, nullptr);
}

/* _uheapset */
int _uheapset(Heap_t heap, unsigned int fill) {
    CrtGuard guard;
    return traverse(heap, fill & 0xFF, nullptr);
}

/* _uheap_walk */
int _uheap_walk(Heap_t heap, _heap_walk_fn callback) {
    CrtGuard guard;
    return traverse(heap, kNoFill, callback);
}

/* _heapchk */
int _heapchk(void) {
    CrtGuard guard;
    return traverse(heap_thread_default(), kNoFill, nullptr);
}

/* _heapset */
int _heapset(unsigned int fill) {
    CrtGuard guard;
    return traverse(heap_thread_default(), fill & 0xFF, nullptr);
}

/* _heap_walk */
int _heap_walk(_heap_walk_fn callback) {
    CrtGuard guard;
    return traverse(heap_thread_default(), kNoFill, callback);
}

}  // extern "C"
