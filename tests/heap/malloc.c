/* The default heap: malloc, calloc, realloc, free, _msize, _mheap,
 * _heapmin, argument edge cases and pointers that fail validation. */
// zeptest: name=cached stdout=" 0 failed"
// zeptest: name=exact env=ZEPCRT_HEAP_EXACT=1 stdout=" 0 failed"
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

typedef struct {
    unsigned in_use, total, root, allocs, frees;
    int free_blocks;
} Snapshot;

static Snapshot snap(Heap_t h) {
    Snapshot s;
    if (h == _reg_heap) _heapmin();   /* empties the threads' caches into the tree */
    hv_check(h);
    s.in_use = HV(h)->in_use;
    s.total = HV(h)->total;
    s.root = HV(h)->root.size;
    s.allocs = HV(h)->allocs;
    s.frees = HV(h)->frees;
    s.free_blocks = hv_count;
    return s;
}

static int same(Snapshot a, Snapshot b) {
    return a.in_use == b.in_use && a.total == b.total && a.root == b.root && a.allocs == b.allocs &&
           a.frees == b.frees && a.free_blocks == b.free_blocks;
}

static void test_arguments(void) {
    errno = 77;
    CHECK(malloc(0) == NULL);
    CHECK(calloc(0, 8) == NULL);
    CHECK(calloc(8, 0) == NULL);
    CHECK(calloc(0x10000, 0x10001) == NULL);     /* product overflows */
    CHECK(malloc(0xFFFFFFF8u) == NULL);          /* rounding wraps */
    CHECK(malloc(0xF0000000u) == NULL);          /* the host cannot give that much */
    CHECK_EQ(errno, 77);                         /* exhaustion leaves errno alone */
    CHECK_EQ(_msize(NULL), 0);
    CHECK(_mheap(NULL) == NULL);
    free(NULL);
    CHECK(_udefault(NULL) == _reg_heap);
    CHECK_EQ(HV(_reg_heap)->signature, 0xBEEFAAAAu);
    CHECK_EQ(HV(_reg_heap)->signature2, 0xBEEFAAAAu);
}

static void test_blocks(void) {
    char *p = malloc(13);
    CHECK(p != NULL);
    CHECK_EQ((unsigned)p & 15, 0);
    CHECK_EQ(_msize(p), 13);
    CHECK(_mheap(p) == _reg_heap);
    memset(p, 0x11, 13);
    char *q = malloc(100);
    CHECK_EQ((unsigned)q & 15, 0);
    CHECK(q >= p + 13 || q + 100 <= p);
    free(p);
    free(q);

    /* realloc(NULL, n) allocates from the default heap, realloc(p, 0) frees */
    Snapshot before = snap(_reg_heap);
    p = realloc(NULL, 40);
    CHECK(p != NULL && _mheap(p) == _reg_heap);
    CHECK_EQ(_msize(p), 40);
    CHECK(realloc(p, 0) == NULL);
    Snapshot after = snap(_reg_heap);
    CHECK_EQ(after.in_use, before.in_use);
    CHECK_EQ(after.frees, before.frees + 1);
    CHECK(hv_check(_reg_heap));
}

/* Pointers that are not blocks of the heap change nothing. */
static void test_invalid_free(void) {
    char *p = malloc(64);
    char *guard = malloc(64);
    static unsigned fake[8] __attribute__((aligned(16)));
    unsigned stack[8] __attribute__((aligned(16)));
    memset(stack, 0, sizeof stack);
    fake[0] = 0xBEEFAAAAu;                      /* a signature outside any heap */
    unsigned record[8] __attribute__((aligned(16)));
    memset(record, 0, sizeof record);
    record[3] = (unsigned)fake;                 /* heap word of record + 16 */
    memset(p, 0, 64);
    /* inside p: a header that names the heap and a size but is not linked */
    char *crafted = p + 32;
    ((unsigned *)crafted)[-1] = (unsigned)_reg_heap;
    ((unsigned *)crafted)[-2] = 10;
    struct { const char *name; void *ptr; } cases[] = {
        {"middle of a block", p + 16},
        {"crafted header in a block", crafted},
        {"stack", stack + 4},
        {"fake heap word", record + 4},
        {"heap record itself", (char *)_reg_heap + 16},
    };
    Snapshot before = snap(_reg_heap);
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        free(cases[i].ptr);
        CHECK(realloc(cases[i].ptr, 10) == NULL);
        if (!same(before, snap(_reg_heap))) th_fail(__FILE__, __LINE__, "heap changed: ", cases[i].name);
    }
    CHECK(_mheap(stack + 4) == NULL);

    free(p);
    Snapshot freed = snap(_reg_heap);
    CHECK_EQ(freed.frees, before.frees + 1);
    free(p);                                    /* second free of the same block */
    CHECK(same(freed, snap(_reg_heap)));
    CHECK(realloc(p, 200) == NULL);
    CHECK(same(freed, snap(_reg_heap)));
    free(guard);
    CHECK(hv_check(_reg_heap));
}

/* Growth requests whole multiples of 64 KiB; _heapmin gives them back. */
static void test_growth(void) {
    HvSegment *first = HV(_reg_heap)->segments;
    CHECK(first != NULL && first == HV(_reg_heap)->initial);
    CHECK_EQ(first->usable + first->size_slack + 16 + 256, 65536);
    unsigned total = HV(_reg_heap)->total;
    char *big = malloc(200000);
    CHECK(big != NULL);
    HvSegment *s = HV(_reg_heap)->segments;
    CHECK(s != first);
    CHECK_EQ((s->usable + s->size_slack + 16) % 65536, 0);
    CHECK(s->usable + 16 + s->size_slack >= 200000 + 32);
    CHECK_EQ(HV(_reg_heap)->total, total + s->usable);
    CHECK(big > (char *)s && big < (char *)s + 16 + s->usable);
    memset(big, 0x33, 200000);
    CHECK(hv_check(_reg_heap));
    CHECK_EQ(_heapmin(), 0);
    CHECK(HV(_reg_heap)->segments == s);        /* still in use */
    free(big);
    CHECK_EQ(_heapmin(), 0);
    CHECK(HV(_reg_heap)->segments == first);
    CHECK_EQ(HV(_reg_heap)->total, total);
    CHECK(hv_check(_reg_heap));
}

int main(void) {
    test_arguments();
    test_blocks();
    test_invalid_free();
    test_growth();
    return TEST_DONE();
}
