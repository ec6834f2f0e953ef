// The tiled heap: a second runtime heap over memory with the host's tile
// attribute, so that 16-bit code can address every 64 KiB of it through a
// 16:16 pointer; _tmalloc and its companions.
#include <stdlib.h>
#include "heap/thread_cache.h"
#include "runtime/guard.h"

UserHeap *_tiled_heap;

namespace {

constexpr uint32_t kTile = 65536;
void *g_initial_block;

// Whole tiles of committed memory below the tile limit.
void *tiled_get_more(UserHeap *, size_t *size, int *clean) {
    *clean = 1;
    uint32_t want = *size;
    uint32_t rounded = (want + kTile - 1) & ~(kTile - 1);
    if (rounded < want || rounded == 0) return nullptr;
    *size = rounded;
    void *piece;
    if (DosAllocMem(&piece, rounded, OBJ_TILE | PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return nullptr;
    return piece;
}

void tiled_release(UserHeap *, void *piece, size_t) { DosFreeMem(piece); }

}  // namespace

int _tiled_heap_startup(void) {
    size_t size = 256;
    int clean = 0;
    void *block = tiled_get_more(nullptr, &size, &clean);
    if (!block) return 1;
    UserHeap *h = heap_create(block, size, clean, _HEAP_TILED, tiled_get_more, tiled_release, true);
    if (!h) {
        DosFreeMem(block);
        return 1;
    }
    g_initial_block = block;
    _tiled_heap = h;
    return 0;
}

void _tiled_heap_shutdown(void) {
    UserHeap *h = _tiled_heap;
    if (!g_initial_block || !h) return;
    h->signature = kHeapDead;
    h->signature2 = kHeapDead;
    DosCloseEventSem(h->lock.event);
    _tiled_heap = nullptr;
    DosFreeMem(g_initial_block);
    g_initial_block = nullptr;
}

extern "C" {

/* _tmalloc */
void *_tmalloc(size_t size) {
    CrtGuard guard;
    return heap_locked_allocate(_tiled_heap, size);
}

/* _tcalloc */
void *_tcalloc(size_t count, size_t size) {
    CrtGuard guard;
    return heap_locked_calloc(_tiled_heap, count, size);
}

/* _trealloc */
void *_trealloc(void *ptr, size_t size) {
    CrtGuard guard;
    if (!ptr) return heap_locked_allocate(_tiled_heap, size);
    return realloc(ptr, size);
}

/* _tfree */
void _tfree(void *ptr) {
    CrtGuard guard;
    free(ptr);
}

/* _theapmin */
int _theapmin(void) {
    CrtGuard guard;
    return heap_locked_minimize(_tiled_heap);
}

}  // extern "C"
