/* The pool of small cells inside the allocator: freed blocks of a pooled
 * total go onto their class list and are handed out first; flushing (as
 * _uheapmin does unless told to keep them) returns them to the free tree.
 * The pool is set up here through the record's pool fields. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[16384] __attribute__((aligned(16)));

enum { MIN_CELL, MAX_CELL, MIN_REQ, MAX_REQ, CLASSES, FREE_BYTES, ALLOCS, FREES, THRESHOLD, FLAGS };

static void release(Heap_t h, void *p, size_t n) {}

/* cells for requests of 1 to 64 bytes: totals 32 to 80, four classes */
static unsigned classes[4][4];

static Heap_t pooled_heap(unsigned flags) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, release);
    unsigned *pool = HV(h)->pool;
    memset(classes, 0, sizeof classes);
    pool[MIN_CELL] = 32;
    pool[MAX_CELL] = 80;
    pool[MIN_REQ] = 1;
    pool[MAX_REQ] = 64;
    pool[CLASSES] = (unsigned)classes;
    pool[FLAGS] = flags;
    return h;
}

int main(void) {
    Heap_t h = pooled_heap(0);
    unsigned *pool = HV(h)->pool;
    char *a = _umalloc(h, 40);
    char *guard = _umalloc(h, 40);
    unsigned in_use = HV(h)->in_use;
    free(a);
    CHECK_EQ(pool[FREES], 1);
    CHECK_EQ(pool[FREE_BYTES], 64);
    CHECK_EQ(HV(h)->in_use, in_use);   /* pooled cells stay counted */
    CHECK_EQ(a[0], 'D');
    char *b = _umalloc(h, 40);
    CHECK(b == a);
    CHECK_EQ(pool[ALLOCS], 1);
    CHECK_EQ(pool[FREE_BYTES], 0);
    CHECK_EQ(_msize(b), 40);

    /* a cell of another class, and a size outside the pool */
    char *c = _umalloc(h, 10);   /* total 32 */
    char *d = _umalloc(h, 100);  /* total 128: not pooled */
    free(c);
    free(d);
    CHECK_EQ(pool[FREES], 2);
    CHECK_EQ(pool[FREE_BYTES], 32);
    CHECK(_umalloc(h, 12) == c); /* same class, same cell */
    char *e = _umalloc(h, 64);
    memset(e, 0x5A, 64);
    free(e);
    /* calloc from a pooled cell clears it */
    char *z = _ucalloc(h, 1, 64);
    CHECK(z == e);
    int zero = 1;
    for (int i = 0; i < 64; ++i) zero &= z[i] == 0;
    CHECK(zero);

    /* _uheapmin flushes the cells into the tree, where they merge */
    free(z);
    free(b);
    free(guard);
    CHECK_EQ(pool[FREE_BYTES], 80 + 64 + 64);
    CHECK(hv_check(h));
    int before = hv_count;
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(pool[FREE_BYTES], 0);
    CHECK(hv_check(h));
    CHECK(hv_count < before + 3);
    CHECK_EQ(HV(h)->in_use + hv_sum, HV(h)->total);

    /* a second free of a pooled block is refused: the cell is handed out once */
    h = pooled_heap(0);
    pool = HV(h)->pool;
    char *x = _umalloc(h, 30);
    char *y = _umalloc(h, 30);
    free(y);
    free(x);
    free(x);   /* its list neighbour y is a cell whose header still names it */
    free(y);
    CHECK_EQ(pool[FREES], 2);
    char *p1 = _umalloc(h, 30), *p2 = _umalloc(h, 30), *p3 = _umalloc(h, 30);
    CHECK(p1 != p2 && p2 != p3 && p1 != p3);
    CHECK_EQ(pool[ALLOCS], 2);

    /* with flag bit 0 the cells are kept */
    h = pooled_heap(1);
    pool = HV(h)->pool;
    a = _umalloc(h, 20);
    free(a);
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(pool[FREE_BYTES], 48);
    CHECK(_umalloc(h, 20) == a);
    return TEST_DONE();
}
