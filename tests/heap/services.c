/* Heap services: _udestroy with and without force, _uaddmem, _upool,
 * _uflush, _ustats, _uopen/_uclose of private heaps, and the edge cases of
 * counters: a double free changes nothing, a pooled cell filled by
 * _uheapset still gives zeroed memory from _ucalloc. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

static char arena[8192] __attribute__((aligned(16)));
static char extra[4096] __attribute__((aligned(16)));

/* get-more pieces come from the host; the release function records them */
static void *pieces[16];
static size_t lengths[16];
static int got, given_back, mismatched;

static void *get_more(Heap_t h, size_t *size, int *clean) {
    (void)h;
    void *p;
    size_t len = (*size + 4095) & ~(size_t)4095;
    if (got == 16 || DosAllocMem(&p, len, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return NULL;
    pieces[got] = p;
    lengths[got++] = len;
    *size = len;
    *clean = 1;
    return p;
}

static void release(Heap_t h, void *p, size_t size) {
    (void)h;
    int found = 0;
    for (int i = 0; i < got; ++i)
        if (pieces[i] == p && lengths[i] == size) found = 1;
    if (!found) mismatched++;
    given_back++;
    DosFreeMem(p);
}

static void test_destroy(void) {
    got = given_back = mismatched = 0;
    Heap_t h = _ucreate(arena, sizeof arena, 0, _HEAP_REGULAR, get_more, release);
    void *small = _umalloc(h, 100);
    void *big1 = _umalloc(h, 9000);   /* both need new segments */
    void *big2 = _umalloc(h, 20000);
    CHECK(small && big1 && big2);
    CHECK_EQ(got, 2);
    CHECK_EQ(_udestroy(h, 0), 0);              /* blocks in use: the heap stays */
    CHECK(_umalloc(h, 10) != NULL);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
    CHECK_EQ(_udestroy(h, 1), 0);              /* forced: every piece but the initial one */
    CHECK_EQ(given_back, 2);
    CHECK_EQ(mismatched, 0);
    CHECK_EQ(HV(h)->signature, 0xDEADBEEFu);
    CHECK_EQ(HV(h)->signature2, 0xDEADBEEFu);
    CHECK(_umalloc(h, 10) == NULL);
    CHECK(_udefault(h) == NULL);               /* a destroyed heap is refused */
    CHECK_EQ(_udestroy(h, 1), -1);
    CHECK_EQ(_udestroy(_reg_heap, 1), -1);
    CHECK_EQ(_udestroy(NULL, 1), -1);
    CHECK_EQ(_uopen(h), -1);
    CHECK_EQ(_uclose(h), -1);

    /* an empty heap is destroyed without force */
    h = _ucreate(arena, sizeof arena, 0, _HEAP_REGULAR, NULL, NULL);
    void *p = _umalloc(h, 64);
    free(p);
    CHECK_EQ(_udestroy(h, 0), 0);
    CHECK_EQ(HV(h)->signature, 0xDEADBEEFu);
}

static void test_addmem_open(void) {
    Heap_t h = _ucreate(arena, 512, 0, _HEAP_REGULAR, NULL, NULL);
    CHECK(_umalloc(h, 1000) == NULL);
    CHECK(_uaddmem(h, extra, 32, 0) == NULL);          /* too small */
    CHECK(_uaddmem(h, NULL, 4096, 0) == NULL);
    CHECK(_uaddmem(NULL, extra, 4096, 0) == NULL);
    CHECK(_uaddmem(h, extra + 3, sizeof extra - 3, 0) == h);
    char *p = _umalloc(h, 1000);
    CHECK(p >= extra && p < extra + sizeof extra);
    free(p);
    CHECK_EQ(_uopen(h), 0);                            /* a private heap: nothing to open */
    CHECK_EQ(_uclose(h), 0);
    CHECK_EQ(_uopen(_reg_heap), -1);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
}

static void test_pool_stats(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 0, _HEAP_REGULAR, NULL, NULL);
    CHECK_EQ(_upool(h, 1, 64, 0, 0), 0);
    char *p = _umalloc(h, 40);
    free(p);
    char *q = _umalloc(h, 40);
    CHECK(q == p);                                     /* the pooled cell comes back */
    _HEAPSTATS s;
    CHECK_EQ(_ustats(h, &s), 0);
    CHECK_EQ(s.pool_frees, 1);
    CHECK_EQ(s.pool_allocs, 1);
    CHECK_EQ(s.pool_min, 1);
    CHECK_EQ(s.pool_max, 64);
    CHECK_EQ(s.total_size, HV(h)->total);
    CHECK_EQ(s.in_use, HV(h)->in_use);
    CHECK_EQ(s.largest_free, HV(h)->root.size);
    CHECK_EQ(s.shared, 0);
    CHECK_EQ(s.tiled, 0);

    /* double free: every counter stays */
    free(q);
    CHECK_EQ(_ustats(h, &s), 0);
    _HEAPSTATS before = s;
    free(q);
    CHECK_EQ(_ustats(h, &s), 0);
    CHECK(memcmp(&before, &s, sizeof s) == 0);

    /* _uheapset fills the pooled cell over its mark; _ucalloc still zeroes */
    CHECK_EQ(_uheapset(h, 0xEE), _HEAPOK);
    char *z = _ucalloc(h, 1, 40);
    CHECK(z == q);
    int zero = 1;
    for (int i = 0; z && i < 40; ++i) zero &= z[i] == 0;
    CHECK(zero);
    free(z);

    CHECK_EQ(_uflush(h, 1000), 1);                     /* not a pooled size */
    CHECK_EQ(_uflush(h, 0), 0);
    CHECK_EQ(_ustats(h, &s), 0);
    CHECK_EQ(s.pool_free_bytes, 0);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
    CHECK_EQ(_upool(h, 10, 5, 0, 0), 1);               /* max below min */
    CHECK_EQ(_upool(h, 0, 0, 0, 0), 0);                /* removed */
    CHECK_EQ(_ustats(h, &s), 0);
    CHECK_EQ(s.pool_max, 0);
    CHECK_EQ(_ustats(NULL, &s), -1);

    /* the default heap's statistics add up with blocks in the caches */
    void *m[50];
    for (int i = 0; i < 50; ++i) m[i] = malloc(20 + i * 3);
    for (int i = 0; i < 50; ++i) free(m[i]);
    CHECK_EQ(_ustats(_reg_heap, &s), 0);
    CHECK_EQ(s.allocs, HV(_reg_heap)->allocs);
    CHECK(hv_check(_reg_heap));
}

int main(void) {
    test_destroy();
    test_addmem_open();
    test_pool_stats();
    return TEST_DONE();
}
