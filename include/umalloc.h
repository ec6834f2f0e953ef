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

/* the heap that owns a block; its requested size */
Heap_t _mheap(void *ptr);
size_t _msize(void *ptr);

/* malloc, calloc, realloc, free and _heapmin are declared in <stdlib.h> */
_ZEP_END
#endif
