// The runtime's default heap _reg_heap: its get-more and release functions
// over the host's memory service, start-up and shutdown, and the
// library-wide heap-check lock.
#include "heap/thread_cache.h"

extern "C" {
/* _reg_heap */
UserHeap *_reg_heap;
}

LibSem _heap_check_lock = LIBSEM_STATIC;

namespace {

constexpr uint32_t kGrowthUnit = 65536;

// Whole multiples of 64 KiB of committed, zero-filled memory.
void *default_get_more(UserHeap *, size_t *size, int *clean) {
    uint32_t want = *size;
    uint32_t rounded = (want + kGrowthUnit - 1) & ~(kGrowthUnit - 1);
    *clean = 1;
    if (rounded < want || rounded == 0) return nullptr;
    void *piece;
    if (DosAllocMem(&piece, rounded, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return nullptr;
    *size = rounded;
    return piece;
}

void default_release(UserHeap *, void *piece, size_t) { DosFreeMem(piece); }

}  // namespace

int _heap_startup(void) {
    if (!heap_pages_startup()) return -1;
    size_t size = sizeof(UserHeap);
    int clean = 0;
    void *block = default_get_more(nullptr, &size, &clean);
    if (!block) return -1;
    UserHeap *h = heap_create(block, size, clean, _HEAP_REGULAR, default_get_more, default_release, true);
    if (!h) {
        DosFreeMem(block);
        return -1;
    }
    _reg_heap = h;
    g_runtime_range = {h, h->lowest, h->highest};
    heap_cache_startup(h);
    _CrtGetLocalData()->default_heap = h;
    if (_CreateSem(&_heap_check_lock, false) != 0) return -1;
    return _tiled_heap_startup() == 0 ? 0 : -1;
}

void _heap_shutdown(void) {
    _tiled_heap_shutdown();
    UserHeap *h = _reg_heap;
    if (!h) return;
    g_runtime_range.heap = nullptr;
    g_cache_heap = nullptr;
    h->signature = kHeapDead;
    h->signature2 = kHeapDead;
    _CloseSem(&h->lock);
    _CloseSem(&_heap_check_lock);
    _reg_heap = nullptr;
    DosFreeMem(h);   // the initial block, which holds the record
}
