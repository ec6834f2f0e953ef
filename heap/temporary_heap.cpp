// Temporary bump allocator so that the runtime frame links; replaced by the
// real allocator.
#include "heap/heap.h"
// Start-up commits one 16 MiB block and allocations cut successive pieces from its front; nothing
// is given back, so free and shutdown do nothing.
extern "C" void *memset(void *, int, size_t);
struct UserHeap { char *next, *end; };
static UserHeap g_heap;
UserHeap *_reg_heap;
int _heap_startup(void) {
    void *p;
    if (DosAllocMem(&p, 16 << 20, PAG_COMMIT | PAG_READ | PAG_WRITE)) return -1;
    g_heap.next = (char *)p; g_heap.end = g_heap.next + (16 << 20);
    // malloc allocates through this pointer, so start-up must succeed before its first call.
    _reg_heap = &g_heap;
    return 0;
}
void _heap_shutdown(void) {}
extern "C" {
// Sizes round up to 16, so 20 takes 32 and next stays 16-byte aligned.
void *_umalloc(UserHeap *h, size_t n) { n = (n + 15) & ~15u; if ((size_t)(h->end - h->next) < n) return nullptr; void *p = h->next; h->next += n; return p; }
void *_ucalloc(UserHeap *h, size_t c, size_t n) { void *p = _umalloc(h, c * n); if (p) memset(p, 0, c * n); return p; }
int _uheapmin(UserHeap *) { return 0; }
void *malloc(size_t n) { return _umalloc(_reg_heap, n); }
void free(void *) {}
}
extern "C" void *memcpy(void *, const void *, size_t);
extern "C" void *realloc(void *p, size_t n) { void *q = malloc(n); if (q && p) memcpy(q, p, n); return q; }
