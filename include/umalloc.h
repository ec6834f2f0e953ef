/* umalloc.h - heaps: heaps created over memory the program supplies,
 * allocation from a given heap, the per-thread default heap. */
#ifndef _UMALLOC_H
#define _UMALLOC_H
#include <_zepdefs.h>

_ZEP_BEGIN
/* A heap is the address of its 256-byte record, the 16-aligned start of
 * the memory given to _ucreate. */
typedef struct UserHeap *Heap_t;

/* memory types of _ucreate: regular or tiled, either optionally shared */
#define _HEAP_TILED 1
#define _HEAP_SHARED 2
#define _HEAP_REGULAR 4

/* clean flag of _ucreate and of the get-more function: memory is zero-filled */
#define _BLOCK_CLEAN 1

/* Called with the heap lock held to obtain a new piece of at least *size
 * bytes; may raise *size to the piece's real length and sets *clean to 1
 * when the piece is zero-filled.  Returns the piece or NULL. */
typedef void *(*_heap_getmore_fn)(Heap_t heap, size_t *size, int *clean);
/* Called to give back a piece exactly as the heap received it. */
typedef void (*_heap_release_fn)(Heap_t heap, void *block, size_t size);

/* the runtime's heap, every thread's default heap until _udefault */
extern Heap_t _reg_heap;

Heap_t _ucreate(void *block, size_t size, int clean, int memtype,
                _heap_getmore_fn getmore, _heap_release_fn release);
void *_umalloc(Heap_t heap, size_t size);
void *_ucalloc(Heap_t heap, size_t count, size_t size);
Heap_t _udefault(Heap_t heap);
int _uheapmin(Heap_t heap);

int _uopen(Heap_t heap);
int _uclose(Heap_t heap);
int _udestroy(Heap_t heap, int force);
Heap_t _uaddmem(Heap_t heap, void *block, size_t size, int clean);

/* the pool of small cells: requests of min to max bytes; bit 0 of flags
 * keeps pooled cells when memory is given back */
int _upool(Heap_t heap, size_t min, size_t max, size_t threshold, int flags);
int _uflush(Heap_t heap, size_t size);

/* statistics of _ustats */
typedef struct HeapStatistics {
    size_t total_size;      /* usable bytes of all segments */
    size_t in_use;          /* bytes of blocks outside the free tree */
    size_t tiled;           /* 1 for a tiled heap */
    size_t shared;          /* 1 for a shared heap */
    size_t largest_free;
    size_t allocs, frees;   /* blocks allocated and freed for callers */
    size_t pool_min, pool_max;   /* the requested sizes the pool serves */
    size_t pool_free_bytes;
    size_t pool_allocs, pool_frees;
} _HEAPSTATS;
int _ustats(Heap_t heap, _HEAPSTATS *stats);

/* results of the check, fill and walk functions */
#define _HEAPOK 0
#define _HEAPEMPTY 1
#define _HEAPBADNODE 2
#define _HEAPBADBEGIN 3
/* the use argument of a walk callback */
#define _FREEENTRY 4
#define _USEDENTRY 5

/* called for every object of a walked heap: its address, size, use,
 * status, and for a debugging block its file and line; non-zero stops */
typedef int (*_heap_walk_fn)(const void *object, size_t size, int use, int status, const char *file,
                             size_t line);
int _uheapchk(Heap_t heap);
int _uheapset(Heap_t heap, unsigned int fill);
int _uheap_walk(Heap_t heap, _heap_walk_fn callback);
int _heapchk(void);
int _heapset(unsigned int fill);
int _heap_walk(_heap_walk_fn callback);

/* the heap that owns a block; its requested size */
Heap_t _mheap(void *ptr);
size_t _msize(void *ptr);

/* malloc, calloc, realloc, free and _heapmin are declared in <stdlib.h> */
_ZEP_END
#endif
