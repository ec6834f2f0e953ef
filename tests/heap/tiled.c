/* Tiled heaps: a block above 64 KiB that needed growth takes its new
 * segment whole and gives it back when freed; other big blocks come from
 * and go back to the free tree. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

static char record[256] __attribute__((aligned(16)));
static char *big_arena;

static int got, gave, bad;
static char *last_piece;
static unsigned last_len;

static void *get_more(Heap_t h, size_t *size, int *clean) {
    void *p;
    unsigned len = (*size + 65535) & ~65535u;   /* whole tiles */
    if (DosAllocMem(&p, len, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return NULL;
    got++;
    last_piece = p;
    last_len = len;
    *size = len;
    *clean = 1;
    return p;
}

static void release(Heap_t h, void *p, size_t size) {
    gave++;
    if (size % 65536) bad++;
    if (DosFreeMem(p) != 0) bad++;
}

static void whole_segments(void) {
    got = gave = bad = 0;
    Heap_t h = _ucreate(record, sizeof record, 0, _HEAP_TILED, get_more, release);
    CHECK(h != NULL && HV(h)->tiled == 1);
    char *small = _umalloc(h, 100);
    CHECK_EQ(got, 1);
    unsigned in_use = HV(h)->in_use;

    char *big = _umalloc(h, 70000);
    CHECK_EQ(got, 2);
    HvSegment *s = HV(h)->segments;
    CHECK(big == (char *)s + 32);
    CHECK_EQ(HV(h)->in_use, in_use + s->usable);   /* the whole segment is in use */
    memset(big, 7, 70000);
    char *other = _umalloc(h, 30000);              /* cannot use the big block's surplus */
    CHECK(other < (char *)s || other > (char *)s + 16 + s->usable);
    free(other);
    free(big);
    CHECK_EQ(gave, 1);                              /* given back at once */
    CHECK(HV(h)->segments != s);
    CHECK_EQ(HV(h)->in_use, in_use);
    CHECK(hv_check(h));

    /* realloc of a big block moves it, even to a smaller size */
    big = _umalloc(h, 100000);
    memset(big, 3, 100000);
    char *moved = realloc(big, 90000);
    CHECK(moved != NULL && moved != big);
    CHECK(moved[0] == 3 && moved[89999] == 3);
    CHECK_EQ(gave, 2);
    free(moved);
    CHECK_EQ(gave, 3);

    /* just below the limit: an ordinary block in a fresh segment */
    char *edge = _umalloc(h, 65530);
    CHECK(edge != NULL);
    free(edge);
    free(small);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK(hv_check(h));
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(got, gave);
    CHECK_EQ(bad, 0);
}

static void cut_from_free_space(void) {
    Heap_t h = _ucreate(big_arena, 400000, 1, _HEAP_TILED, NULL, NULL);
    char *a = _umalloc(h, 100000);
    char *b = _umalloc(h, 100000);
    CHECK(a != NULL && b != NULL);
    free(a);   /* shares its segment: back to the free tree */
    CHECK(_umalloc(h, 100000) == a);
    free(a);
    free(b);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK(hv_check(h));
    CHECK_EQ(hv_count, 1);

    /* growth without a release function: the whole block returns to the tree */
    got = gave = 0;
    h = _ucreate(record, sizeof record, 0, _HEAP_TILED, get_more, NULL);
    char *big = _umalloc(h, 80000);
    CHECK_EQ(got, 1);
    free(big);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK(hv_check(h));
    CHECK(_umalloc(h, 80000) == big);
    CHECK_EQ(got, 1);
}

int main(void) {
    void *p;
    DosAllocMem(&p, 400000, PAG_COMMIT | PAG_READ | PAG_WRITE);
    big_arena = p;
    whole_segments();
    cut_from_free_space();
    return TEST_DONE();
}
