// Checking, filling and walking a heap (_uheapchk, _uheapset, _uheap_walk
// and their default-heap forms): one traversal of the debug records, the
// tracked blocks, the pool and the free tree.  Every word is known to be
// readable before it is read, so that a wild link in a damaged heap gives
// the damaged status instead of a fault.
#include "heap/debug.h"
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
    bool verify;    // a debugging verification: a fault is reported and ends the process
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

// What a fault is, for a debugging verification: its number, the two
// addresses its messages name, and the debug record of a debugging block.
struct FaultInfo {
    int code;
    const void *first;
    const void *second;
    const DebugRecord *record;
};

int fault(Walk &w, const void *object, size_t size, int use, FaultInfo info, int status = _HEAPBADNODE) {
    if (w.verify) debug_fault(info.code, info.first, info.second, info.record, true);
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
        auto bad_record = [&](int code, const void *field) { return fault(w, r, 24, _USEDENTRY, {code, field, nullptr, nullptr}); };
        if (!limit-- || !aligned(r, 8) || !inside(w, r, sizeof *r)) return bad_record(3, r);
        if (r->signature != kDebugRecordSig) return bad_record(6, &r->signature);
        if (r->status != 'Y' && r->status != 'N') return bad_record(7, &r->status);
        if (r->newer && (!aligned(r->newer, 8) || !inside(w, r->newer, sizeof *r))) return bad_record(4, &r->newer);
        if (r->older && (!aligned(r->older, 8) || !inside(w, r->older, sizeof *r))) return bad_record(3, &r->older);
        char *p = r->block;
        if (!aligned(p) || !inside(w, p - 16, 16)) return bad_record(5, &r->block);
        auto *words = reinterpret_cast<uint32_t *>(p);
        auto bad_block = [&](int code, const void *word) { return fault(w, p, 0, _USEDENTRY, {code, p, word, r}); };
        if (words[-1] != kDebugBlockWord) return bad_block(18, &words[-1]);
        if (words[-2] != reinterpret_cast<uint32_t>(r)) return bad_block(17, &words[-2]);
        if (words[-3] != reinterpret_cast<uint32_t>(h)) return bad_block(15, &words[-3]);
        uint32_t stored = words[-4];
        if (stored < 12 || stored > h->in_use || stored > uint32_t(h->highest - p)) return bad_block(16, &words[-4]);
        uint32_t size = stored - 12;
        if (!(h->tiled && size > kTiledBig)) {
            uint32_t guard = 0;
            if (heap_readable(p + size, 4)) __builtin_memcpy(&guard, p + size, 4);
            if (guard != kGuard) return bad_block(2, p + size);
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
        auto bad = [&](const void *word) { return fault(w, p, 0, _USEDENTRY, {23, p, word, nullptr}); };
        if (!limit-- || !aligned(t) || !inside(w, t, sizeof *t)) return bad(t);
        if (t->prev && (!aligned(t->prev) || !inside(w, t->prev, sizeof *t))) return bad(&t->prev);
        if (t->next && (!aligned(t->next) || !inside(w, t->next, sizeof *t))) return bad(&t->next);
        if (t->heap != h) return bad(&t->heap);
        if (t->size == kCachedSize) {   // in a thread's cache: allocated as far as the heap knows
            if (!report(w, p, 0, _USEDENTRY)) return _HEAPOK;
            continue;
        }
        if (t->size > h->in_use || t->size > uint32_t(h->highest - p)) return bad(&t->size);
        if (!report(w, p, t->size, _USEDENTRY)) return _HEAPOK;
    }
    return -1;
}

// The pool's cells; with a fill value, each cell's bytes from byte 4 on.
int check_pool(Walk &w) {
    UserHeap *h = w.h;
    HeapPool &pool = h->pool;
    if (!pool.classes) return -1;
    auto bad = [&](const void *field) { return fault(w, field, 0, _USEDENTRY, {24, field, nullptr, nullptr}); };
    if (!aligned(pool.classes) || !inside(w, pool.classes, 16)) return bad(&pool.classes);
    if ((pool.min_cell & 15) || (pool.max_cell & 15) || pool.max_cell < pool.min_cell) return bad(&pool.min_cell);
    uint32_t classes = (pool.max_cell - pool.min_cell) / 16 + 1;
    if (!heap_readable(pool.classes, classes * sizeof(PoolClass))) return bad(&pool.classes);
    uint32_t sum = 0, limit = h->total_size / 16 + 1;
    for (uint32_t i = 0; i < classes; ++i) {
        uint32_t size = pool.min_cell + i * 16;
        void **link = &pool.classes[i].first;
        for (char *cell = static_cast<char *>(*link); cell; link = reinterpret_cast<void **>(cell), cell = *reinterpret_cast<char **>(cell)) {
            if (!limit-- || !aligned(cell) || !inside(w, cell, size)) return bad(link);
            if (w.fill != kNoFill) __builtin_memset(cell + 4, int(w.fill & 0xFF), size - 4);
            sum += size;
            if (!report(w, cell, size, _FREEENTRY)) return _HEAPOK;
        }
    }
    if (sum != pool.free_bytes) return fault(w, nullptr, 0, _USEDENTRY, {25, nullptr, nullptr, nullptr});
    return -1;
}

// Segments, newest first (debugging verification only).
int check_segments(Walk &w) {
    UserHeap *h = w.h;
    uint32_t sum = 0, limit = h->total_size / 16 + 1;
    for (HeapSegment *s = h->segments; s; s = s->next) {
        auto *c = reinterpret_cast<char *>(s);
        if (!limit-- || !aligned(s) || !heap_readable(s, sizeof *s) || (s->usable & 15) || c + 24 < h->lowest ||
            s->usable > uint32_t(h->highest - c) || s->tag != kSegmentTag || s->trailer != kSegmentTrailer ||
            s->size_slack > 32 || s->start_slack > 16)
            return fault(w, s, 0, _USEDENTRY, {20, s, nullptr, nullptr});
        sum += s->usable;
    }
    if (sum != h->total_size) return fault(w, nullptr, 0, _USEDENTRY, {19, nullptr, nullptr, nullptr});
    return -1;
}

// A shared heap's file-name table (debugging verification only).
int check_file_names(Walk &w) {
    uint32_t limit = w.h->total_size / 16 + 1;
    for (FileNameEntry *e = w.h->shared ? w.h->file_names : nullptr; e; e = e->next) {
        bool sound = limit-- && aligned(e, 8) && inside(w, e, 8) && e->signature == kFileNameSig;
        uint32_t n = 0;
        while (sound && n <= 260 && heap_readable(e->name + n, 1) && e->name[n]) ++n;
        if (!sound || n < 1 || n > 260) return fault(w, e, 0, _USEDENTRY, {21, e, nullptr, nullptr});
    }
    return -1;
}

// The free tree in pre-order: node, left subtree, right subtree.
struct Pending {
    HeapLink *link;
    char *low, *high;   // the node must lie in [low, high)
    uint32_t bound;     // and be no larger than this
};

int check_free_tree(Walk &w, uint32_t *free_sum) {
    UserHeap *h = w.h;
    *free_sum = 0;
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
            // A node that is sound in itself but out of place is out of order.
            bool in_place = n >= at.low && link.size <= uint32_t(at.high - n) && link.size <= at.bound;
            FaultInfo info = {in_place ? 12 : 13, in_place ? static_cast<const void *>(at.link) : n, at.link, nullptr};
            result = fault(w, at.link, 16, _FREEENTRY, info);
            break;
        }
        *free_sum += link.size;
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
                result = fault(w, at.link, 16, _FREEENTRY, {12, at.link, nullptr, nullptr});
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

// The checks in order; -1 when all are good.
int run_checks(Walk &w) {
    int result = check_debug_records(w);
    if (result == -1) result = check_tracked(w);
    if (result == -1 && w.verify) result = check_segments(w);
    if (result == -1 && w.verify) result = check_file_names(w);
    if (result == -1) result = check_pool(w);
    uint32_t free_sum = 0;
    if (result == -1) result = check_free_tree(w, &free_sum);
    if (result == -1 && w.verify && w.h->root.size && free_sum != w.h->total_size - w.h->in_use)
        result = fault(w, nullptr, 0, 0, {9, nullptr, nullptr, nullptr});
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
    Walk w = {h, fill, callback, false, false};
    int result;
    if (h->total_size == 0 && h->in_use == 0) {
        result = fault(w, nullptr, 0, 0, {}, _HEAPEMPTY);
    } else {
        result = run_checks(w);
        if (result == -1) result = _HEAPOK;
    }
    if (_crt_unlock(&_heap_check_lock) != 0) _internal_err("traverse", __LINE__);
    if (_crt_unlock(&h->lock) != 0) _internal_err("traverse", __LINE__);
    return result;
}

}  // namespace

void heap_verify_checks(UserHeap *h) {
    Walk w = {h, kNoFill, nullptr, false, true};
    run_checks(w);
}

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
