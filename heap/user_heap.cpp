// Heaps over memory the program supplies: _ucreate, allocation from a
// given heap (_umalloc, _ucalloc), the thread's default heap (_udefault)
// and giving memory back (_uheapmin).
#include "heap/thread_cache.h"
#include "runtime/guard.h"

namespace {

constexpr uint32_t kRecordSize = sizeof(UserHeap);

// Memory type: regular or tiled, either optionally shared.
bool decode_memtype(int memtype, bool *shared, bool *tiled) {
    *shared = (memtype & _HEAP_SHARED) != 0;
    int kind = memtype & ~_HEAP_SHARED;
    *tiled = kind == _HEAP_TILED;
    return kind == _HEAP_TILED || kind == _HEAP_REGULAR;
}

}  // namespace

void *heap_locked_calloc(UserHeap *h, size_t count, size_t size) {
    uint64_t product = uint64_t(count) * size;
    if (product > 0xFFFFFFFFu || !heap_alive(h) || !heap_lock(h)) return nullptr;
    bool internal = h->internal_op;
    void *p = heap_allocate(h, size_t(product));
    heap_unlock(h, "malloc", __LINE__);
    if (p) heap_clear_block(p, size_t(product), internal);
    return p;
}

int heap_locked_minimize(UserHeap *h) {
    if (!heap_alive(h)) return -1;
    heap_cache_drain(h);
    // While the process ends, a stopped thread may hold the lock: no wait.
    if (_crt_flag(RG_TERMINATING) ? _crt_lock(&h->lock, 0) != 0 : !heap_lock(h)) return -1;
    int result = heap_minimize(h);
    heap_unlock(h, "_heapmin", __LINE__);
    return result;
}

UserHeap *heap_create(void *block, size_t size, int clean, int memtype, _heap_getmore_fn getmore,
                      _heap_release_fn release, bool fresh) {
    if (!block || size < kRecordSize) return nullptr;
    uint32_t start = (reinterpret_cast<uint32_t>(block) + 15) & ~15u;
    uint32_t skip = start - reinterpret_cast<uint32_t>(block);
    if (size - skip < kRecordSize) return nullptr;
    size -= skip;
    if (!fresh) heap_zero(reinterpret_cast<void *>(start), size);
    bool shared, tiled;
    if (!decode_memtype(memtype, &shared, &tiled)) return nullptr;

    auto *h = reinterpret_cast<UserHeap *>(start);
    if (_CreateSem(&h->lock, shared) != 0) return nullptr;
    h->shared = shared;
    h->tiled = tiled;
    h->lowest = reinterpret_cast<char *>(0xFFFFFFFFu);
    h->highest = reinterpret_cast<char *>(1);
    h->smallest_segment = 0xFFFFFFFFu;
    h->get_more = getmore;
    h->release = release;
    h->lock_in_free = 1;
    h->signature = kHeapAlive;
    h->signature2 = kHeapAlive;
    heap_pages_add(h, kRecordSize);
    // Behind the record: the initial segment, when the rest can hold one.
    if (size > kRecordSize && heap_add_segment(h, reinterpret_cast<char *>(h) + kRecordSize, size - kRecordSize, clean))
        h->initial_segment = h->segments;
    return h;
}

extern "C" {

/* _ucreate */
Heap_t _ucreate(void *block, size_t size, int clean, int memtype, _heap_getmore_fn getmore,
                _heap_release_fn release) {
    CrtGuard guard;
    return heap_create(block, size, clean, memtype, getmore, release, false);
}

/* _umalloc */
void *_umalloc(Heap_t heap, size_t size) {
    CrtGuard guard;
    return heap_locked_allocate(heap, size);
}

/* _ucalloc */
void *_ucalloc(Heap_t heap, size_t count, size_t size) {
    CrtGuard guard;
    return heap_locked_calloc(heap, count, size);
}

/* _udefault */
Heap_t _udefault(Heap_t heap) {
    CrtGuard guard;
    CrtLocalData *d = _crt_local_data();
    UserHeap *previous = d->default_heap;
    if (!heap) return previous;
    if (!heap_alive(heap)) return nullptr;
    d->default_heap = heap;
    tl_default_heap = heap;
    return previous;
}

/* _uheapmin */
int _uheapmin(Heap_t heap) {
    CrtGuard guard;
    return heap_locked_minimize(heap);
}

}  // extern "C"
