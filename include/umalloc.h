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
void *(_umalloc)(Heap_t heap, size_t size);
void *(_ucalloc)(Heap_t heap, size_t count, size_t size);
Heap_t _udefault(Heap_t heap);
int (_uheapmin)(Heap_t heap);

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

/* the tiled heap: memory that 16-bit code can address through 16:16
 * pointers, 64 KiB per tile */
void *(_tmalloc)(size_t size);
void *(_tcalloc)(size_t count, size_t size);
void *(_trealloc)(void *ptr, size_t size);
void (_tfree)(void *ptr);
int (_theapmin)(void);

/* ---- the debugging heap -------------------------------------------------
 * Blocks that record the file and line of their allocation, carry a guard
 * word behind their bytes and are filled with 0xAA (0 for calloc), 0xFB
 * when freed; every call checks the whole heap first, and a damaged heap
 * ends the process with messages that name the damage and its origin. */
void *_debug_umalloc(Heap_t heap, size_t size, const char *file, size_t line);
void *_debug_ucalloc(Heap_t heap, size_t count, size_t size, const char *file, size_t line);
int _debug_uheapmin(Heap_t heap, const char *file, size_t line);
void *_debug_malloc(size_t size, const char *file, size_t line);
void *_debug_calloc(size_t count, size_t size, const char *file, size_t line);
void *_debug_realloc(void *ptr, size_t size, const char *file, size_t line);
void _debug_free(void *ptr, const char *file, size_t line);
int _debug_heapmin(const char *file, size_t line);
void *_debug_tmalloc(size_t size, const char *file, size_t line);
void *_debug_tcalloc(size_t count, size_t size, const char *file, size_t line);
void *_debug_trealloc(void *ptr, size_t size, const char *file, size_t line);
void _debug_tfree(void *ptr, const char *file, size_t line);
int _debug_theapmin(const char *file, size_t line);

/* list the debugging blocks still allocated, with up to nbytes of each
 * (all of them when negative); the delta forms list only those not listed
 * before */
void __udump_allocated(Heap_t heap, long nbytes, const char *file, size_t line);
void _udump_allocated(Heap_t heap, long nbytes);
void __udump_allocated_delta(Heap_t heap, long nbytes, const char *file, size_t line);
void _udump_allocated_delta(Heap_t heap, long nbytes);
void __dump_allocated(long nbytes, const char *file, size_t line);
void (_dump_allocated)(long nbytes);
void __dump_allocated_delta(long nbytes, const char *file, size_t line);
void (_dump_allocated_delta)(long nbytes);
void __tdump_allocated(long nbytes, const char *file, size_t line);
void (_tdump_allocated)(long nbytes);
void __tdump_allocated_delta(long nbytes, const char *file, size_t line);
void (_tdump_allocated_delta)(long nbytes);

/* check a heap now (never skipped) */
void __uheap_check(Heap_t heap, const char *file, size_t line);
void (_uheap_check)(Heap_t heap);
void __heap_check(const char *file, size_t line);
void (_heap_check)(void);
void __theap_check(const char *file, size_t line);
void (_theap_check)(void);

/* the debugger's entry: checks the default heap, returns the report area */
void *_qdbg_heap_check(void);

/* malloc, calloc, realloc, free and _heapmin are declared in <stdlib.h>.
 * A program compiled with __DEBUG_ALLOC__ defined calls the debugging
 * forms instead, with its own file and line. */
#ifdef __DEBUG_ALLOC__
#define malloc(n) _debug_malloc((n), __FILE__, __LINE__)
#define calloc(c, n) _debug_calloc((c), (n), __FILE__, __LINE__)
#define realloc(p, n) _debug_realloc((p), (n), __FILE__, __LINE__)
#define free(p) _debug_free((p), __FILE__, __LINE__)
#define _heapmin() _debug_heapmin(__FILE__, __LINE__)
#define _umalloc(h, n) _debug_umalloc((h), (n), __FILE__, __LINE__)
#define _ucalloc(h, c, n) _debug_ucalloc((h), (c), (n), __FILE__, __LINE__)
#define _uheapmin(h) _debug_uheapmin((h), __FILE__, __LINE__)
#define _tmalloc(n) _debug_tmalloc((n), __FILE__, __LINE__)
#define _tcalloc(c, n) _debug_tcalloc((c), (n), __FILE__, __LINE__)
#define _trealloc(p, n) _debug_trealloc((p), (n), __FILE__, __LINE__)
#define _tfree(p) _debug_tfree((p), __FILE__, __LINE__)
#define _theapmin() _debug_theapmin(__FILE__, __LINE__)
#define _dump_allocated(n) __dump_allocated((n), __FILE__, __LINE__)
#define _dump_allocated_delta(n) __dump_allocated_delta((n), __FILE__, __LINE__)
#define _tdump_allocated(n) __tdump_allocated((n), __FILE__, __LINE__)
#define _tdump_allocated_delta(n) __tdump_allocated_delta((n), __FILE__, __LINE__)
#define _heap_check() __heap_check(__FILE__, __LINE__)
#define _uheap_check(h) __uheap_check((h), __FILE__, __LINE__)
#define _theap_check() __theap_check(__FILE__, __LINE__)
#endif
_ZEP_END
#endif
