/* realloc: keeping the block when the rounded total stays, shrinking in
 * place, moving with the contents, and failures that leave the block. */
#include <errno.h>
#include <stdlib.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[16384] __attribute__((aligned(16)));

static void fill(char *p, unsigned n, int seed) {
    for (unsigned i = 0; i < n; ++i) p[i] = (char)(seed + i * 7);
}

static int intact(const char *p, unsigned n, int seed) {
    for (unsigned i = 0; i < n; ++i)
        if (p[i] != (char)(seed + i * 7)) return 0;
    return 1;
}

static Heap_t fresh(void) { return _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL); }

/* Resizes that keep the pointer: {old size, new size, tail that is freed}. */
static void in_place(void) {
    static const struct { unsigned from, to, tail; } cases[] = {
        {20, 30, 0},    /* both round to 48 */
        {30, 17, 0},
        {100, 90, 16},  /* 128 -> 112: a 16-byte tail */
        {100, 1, 96},   /* 128 -> 32 */
        {1000, 500, 496},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Heap_t h = fresh();
        char *p = _umalloc(h, cases[i].from);
        char *next = _umalloc(h, 8);   /* the tail cannot merge with the space behind */
        fill(p, cases[i].from, (int)i);
        unsigned in_use = HV(h)->in_use, frees = HV(h)->frees;
        char *q = realloc(p, cases[i].to);
        CHECK(q == p);
        CHECK_EQ(_msize(q), cases[i].to);
        unsigned kept = cases[i].to < cases[i].from ? cases[i].to : cases[i].from;
        CHECK(intact(q, kept, (int)i));
        CHECK_EQ(HV(h)->in_use, in_use - cases[i].tail);
        CHECK_EQ(HV(h)->frees, frees);       /* the tail is the heap's own business */
        CHECK(hv_check(h));
        if (cases[i].tail) {
            int k = hv_find(p - 16 + hv_total(cases[i].to));
            CHECK(k >= 0);
            if (k >= 0) CHECK_EQ(hv_blocks[k].size, cases[i].tail);
            /* the tail merges with a freed neighbour */
            free(next);
            hv_check(h);
            k = hv_find(p - 16 + hv_total(cases[i].to));
            CHECK(k >= 0 && hv_blocks[k].size > cases[i].tail);
        }
        free(q);
        CHECK(hv_check(h));
        CHECK_EQ(hv_count, 1 + (cases[i].tail == 0));
    }
}

static void moving(void) {
    Heap_t h = fresh();
    char *p = _umalloc(h, 40);
    char *next = _umalloc(h, 8);
    fill(p, 40, 3);
    char *q = realloc(p, 49);   /* 64 -> 80: past the rounded total */
    CHECK(q != p);
    CHECK(_mheap(q) == h);
    CHECK_EQ(_msize(q), 49);
    CHECK(intact(q, 40, 3));
    CHECK(hv_check(h));
    CHECK(hv_find(p - 16) >= 0);          /* the old block is free */
    /* grows even when the space behind it is free: it still moves */
    free(next);
    char *r = realloc(q, 60);   /* still 80 */
    CHECK(r == q);
    char *s = realloc(r, 2000);
    CHECK(s != r);
    CHECK(intact(s, 40, 3));
    CHECK(hv_check(h));
    free(s);
    CHECK(hv_check(h));
    CHECK_EQ(HV(h)->in_use, 0);
}

static void failures(void) {
    Heap_t h = fresh();
    char *p = _umalloc(h, 100);
    fill(p, 100, 9);
    unsigned in_use = HV(h)->in_use;
    errno = 5;
    CHECK(realloc(p, 20000) == NULL);        /* the heap cannot hold it */
    CHECK(realloc(p, 0xFFFFFFF8u) == NULL);  /* the total wraps */
    CHECK_EQ(errno, 5);
    CHECK_EQ(_msize(p), 100);
    CHECK(intact(p, 100, 9));
    CHECK_EQ(HV(h)->in_use, in_use);
    CHECK(hv_check(h));
    /* size 0 frees */
    unsigned frees = HV(h)->frees;
    CHECK(realloc(p, 0) == NULL);
    CHECK_EQ(HV(h)->frees, frees + 1);
    CHECK_EQ(HV(h)->in_use, 0);
    /* a pointer freed before is refused */
    CHECK(realloc(p, 50) == NULL);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK(hv_check(h));
}

int main(void) {
    in_place();
    moving();
    failures();
    return TEST_DONE();
}
