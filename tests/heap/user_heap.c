/* User heaps: _ucreate's checks, growth through get-more, giving segments
 * back with _uheapmin, exhaustion, _udefault, lock failures. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

/* Builds one heap after another over the same arena and compares return values, the HV view of the
   heap's fields and a ledger of host memory with what is expected. host_get_more enters each piece
   in the ledger and host_release looks it up there, so a wrong address or size is counted in
   bad_release. Each _ucreate on the arena replaces the heap before it, and the counters are
   shared, so the tests reset those they rely on. */
static char arena[8192] __attribute__((aligned(16)));

/* ---- get-more and release over host memory, with a ledger -------------- */
#define MAX_PIECES 64
static struct { char *addr; unsigned len; int live; } ledger[MAX_PIECES];
static int pieces, get_more_calls, released, bad_release, extra_bytes;
static unsigned last_request;

static void *host_get_more(Heap_t h, size_t *size, int *clean) {
    get_more_calls++;
    last_request = *size;
    void *p;
    if (pieces == MAX_PIECES) return NULL;
    unsigned len = *size + extra_bytes;
    /* The 16 spare bytes leave room for moving the address by 4 while all len bytes stay inside
       the allocation. */
    if (DosAllocMem(&p, len + 16, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return NULL;
    p = (char *)p + 4;   /* not aligned: the segment starts at the next 16 */
    ledger[pieces].addr = p;
    ledger[pieces].len = len;
    ledger[pieces].live = 1;
    pieces++;
    *size = len;
    *clean = 1;
    return p;
}

static void host_release(Heap_t h, void *block, size_t size) {
    /* An entry must still be live to match, because the host may hand out an address again after
       it was freed. An unknown address is counted and not freed. */
    for (int i = 0; i < pieces; ++i)
        if (ledger[i].addr == block && ledger[i].live) {
            if (ledger[i].len != size) bad_release++;
            ledger[i].live = 0;
            released++;
            DosFreeMem((char *)block - 4);
            return;
        }
    bad_release++;
}

static void *failing_get_more(Heap_t h, size_t *size, int *clean) {
    get_more_calls++;
    return NULL;
}

static void test_create(void) {
    CHECK(_ucreate(NULL, 4096, 1, _HEAP_REGULAR, NULL, NULL) == NULL);
    CHECK(_ucreate(arena, 255, 1, _HEAP_REGULAR, NULL, NULL) == NULL);
    CHECK(_ucreate(arena + 1, 256, 1, _HEAP_REGULAR, NULL, NULL) == NULL);   /* 241 after aligning */

    /* exactly 256 aligned bytes: a heap without a segment */
    Heap_t h = _ucreate(arena, 256, 1, _HEAP_REGULAR, host_get_more, host_release);
    CHECK(h == (Heap_t)arena);
    CHECK(HV(h)->segments == NULL && HV(h)->initial == NULL);
    CHECK_EQ(HV(h)->total, 0);
    CHECK_EQ(HV(h)->smallest, 0xFFFFFFFFu);
    CHECK_EQ(HV(h)->lock_in_free, 1);
    get_more_calls = 0;
    char *p = _umalloc(h, 10);
    CHECK(p != NULL && _mheap(p) == h);
    CHECK_EQ(get_more_calls, 1);
    CHECK_EQ(last_request, 32 + 32);
    /* The piece from get-more does not become the initial segment, which is why _uheapmin can
       bring the heap back to having none. */
    CHECK(HV(h)->initial == NULL);
    free(p);
    CHECK_EQ(_uheapmin(h), 0);
    CHECK(HV(h)->segments == NULL);
    CHECK_EQ(HV(h)->total, 0);
    /* The range of an empty heap is inverted, lowest above highest, so no address can lie in it. */
    CHECK(HV(h)->lowest == (char *)0xFFFFFFFFu && HV(h)->highest == (char *)1);

    /* an unaligned block: the heap starts at the next multiple of 16 */
    h = _ucreate(arena + 5, 4000, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(h == (Heap_t)(arena + 16));
    CHECK(HV(h)->initial == HV(h)->segments && HV(h)->segments == (HvSegment *)(arena + 16 + 256));
    /* Aligning costs 11 bytes and the heap record 256: 4000 leaves 3733, rounded down to 3728, and
       less 16 the total is 3712. */
    CHECK_EQ(HV(h)->total, ((4000 - 11 - 256) & ~15u) - 16);

    /* memory types */
    static const struct { int type, ok, shared, tiled; } types[] = {
        {4, 1, 0, 0}, {6, 1, 1, 0}, {1, 1, 0, 1}, {3, 1, 1, 1},
        {0, 0, 0, 0}, {2, 0, 0, 0}, {5, 0, 0, 0}, {7, 0, 0, 0}, {8, 0, 0, 0},
    };
    for (unsigned i = 0; i < sizeof types / sizeof types[0]; ++i) {
        /* The fill gives the zero check below something to detect. In the table a type is accepted
           when it has exactly one of the bits 1 and 4; bit 1 makes the heap tiled and bit 2 makes
           it shared. */
        memset(arena, 0x77, sizeof arena);
        h = _ucreate(arena, sizeof arena, 0, types[i].type, NULL, NULL);
        CHECK_EQ(h != NULL, types[i].ok);
        if (h) {
            CHECK_EQ(HV(h)->shared, types[i].shared);
            CHECK_EQ(HV(h)->tiled, types[i].tiled);
            CHECK_EQ(HV(h)->signature, 0xBEEFAAAAu);
            CHECK_EQ(HV(h)->signature2, 0xBEEFAAAAu);
        } else {
            CHECK(arena[100] == 0 && arena[sizeof arena - 1] == 0);   /* zero-filled all the same */
        }
    }
}

/* A heap that grows by segments and gives them back exactly. */
static void test_growth(void) {
    pieces = released = bad_release = 0;
    Heap_t h = _ucreate(arena, 1024, 1, _HEAP_REGULAR, host_get_more, host_release);
    CHECK(h != NULL);
    unsigned initial_total = HV(h)->total;
    char *small = _umalloc(h, 100);
    CHECK(small > arena && small < arena + 1024);   /* from the initial segment */
    CHECK_EQ(pieces, 0);

    enum { N = 6 };
    char *big[N];
    /* No size here fits the 1024-byte arena, and get-more adds nothing extra yet, so each block
       brings its own piece and big[i] belongs to ledger[i]. */
    for (int i = 0; i < N; ++i) {
        big[i] = _umalloc(h, 3000 + 1000 * i);
        memset(big[i], i, 3000 + 1000 * i);
    }
    CHECK_EQ(pieces, N);
    CHECK(hv_check(h));
    unsigned total = initial_total;
    for (HvSegment *s = HV(h)->segments; s != HV(h)->initial; s = s->next) {
        CHECK_EQ(s->tag, 0xBEEF);
        CHECK_EQ(s->trailer, 0xBEEFBBBBu);
        /* A page address plus 4 is 12 bytes short of the next multiple of 16. */
        CHECK_EQ(s->start_slack, 12);
        total += s->usable;
    }
    CHECK_EQ(HV(h)->total, total);

    /* free some: only wholly free segments go back, with their exact pieces */
    free(big[1]);
    free(big[4]);
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(released, 2);
    CHECK_EQ(bad_release, 0);
    CHECK(!ledger[1].live && !ledger[4].live && ledger[0].live);
    CHECK(hv_check(h));
    for (int i = 0; i < N; ++i)
        if (i != 1 && i != 4) {
            CHECK_EQ(((unsigned char *)big[i])[2999], i);
            free(big[i]);
        }
    free(small);
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(released, N);
    CHECK_EQ(bad_release, 0);
    CHECK(HV(h)->segments == HV(h)->initial && HV(h)->segments != NULL);   /* never given back */
    CHECK_EQ(HV(h)->total, initial_total);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK(hv_check(h));

    /* a get-more that gives more than asked: the heap uses all of it */
    extra_bytes = 50000;
    pieces = 0;
    char *p = _umalloc(h, 2000);
    CHECK_EQ(pieces, 1);
    CHECK(HV(h)->segments->usable >= 50000);
    char *q = _umalloc(h, 40000);   /* fits in the same segment */
    CHECK_EQ(pieces, 1);
    extra_bytes = 0;
    free(p);
    free(q);
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(HV(h)->total, initial_total);
}

static void test_exhaustion(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    char *blocks[1000];
    int n = 0;
    /* A marker value shows that running out of memory leaves errno alone, unlike a lock failure,
       which sets it to 60. */
    errno = 21;
    while (n < 1000 && (blocks[n] = _umalloc(h, 24)) != NULL) n++;
    /* 24 bytes and a 16-byte header round up to 48, and the arena's total of 7920 holds 165 such
       blocks. */
    CHECK(n > 100 && n < 1000);
    CHECK_EQ(errno, 21);
    CHECK(hv_check(h));
    CHECK_EQ(HV(h)->root.size < 48, 1);
    /* Freeing the even blocks first leaves gaps that do not touch; each odd block then has to
       merge with the free space on both sides. */
    for (int i = 0; i < n; i += 2) free(blocks[i]);
    for (int i = 1; i < n; i += 2) free(blocks[i]);
    CHECK(hv_check(h));
    CHECK_EQ(hv_count, 1);
    CHECK_EQ(HV(h)->root.size, HV(h)->total);

    /* a get-more that fails */
    h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, failing_get_more, NULL);
    get_more_calls = 0;
    /* 10000 exceeds the arena, so growth is needed; the 100 bytes below fit and must not call
       get-more again. */
    CHECK(_umalloc(h, 10000) == NULL);
    CHECK_EQ(get_more_calls, 1);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK_EQ(errno, 21);
    CHECK(_umalloc(h, 100) != NULL);
    CHECK_EQ(get_more_calls, 1);
    CHECK(_umalloc(NULL, 10) == NULL);
    CHECK_EQ(_uheapmin(NULL), -1);
}

static void test_default(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(_udefault(h) == _reg_heap);
    CHECK(_udefault(NULL) == h);
    char *p = malloc(50);
    char *q = calloc(5, 5);
    CHECK(_mheap(p) == h && _mheap(q) == h);
    CHECK(_mheap(realloc(NULL, 9)) == h);
    CHECK_EQ(_heapmin(), 0);
    free(p);
    free(q);
    /* a dead heap is refused and changes nothing */
    static unsigned dead[64] __attribute__((aligned(16)));
    dead[0] = 0xDEADBEEFu;
    CHECK(_udefault((Heap_t)dead) == NULL);
    CHECK(_udefault(NULL) == h);
    /* _reg_heap must be the default again before test_lock_failure builds a new heap over the
       arena. */
    CHECK(_udefault(_reg_heap) == h);
    CHECK(_udefault(NULL) == _reg_heap);
    CHECK(_mheap(malloc(1)) == _reg_heap);
}

/* A lock that cannot be taken: errno 60 and the host's code. */
static void break_lock(Heap_t h) {
    HV(h)->lock.count = 0;            /* looks held */
    HV(h)->lock.event = 0x7FFFFFF0u;  /* and its semaphore does not exist */
    errno = 0;
    _doserrno = 0;
}

static void test_lock_failure(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    char *p = _umalloc(h, 10);
    HvHeap saved = *HV(h);
    break_lock(h);
    CHECK(_umalloc(h, 10) == NULL);
    CHECK_EQ(errno, 60);
    CHECK(_doserrno != 0);
    /* The host's code is taken from the first failure, and the later calls must report the same
       one. */
    unsigned long code = _doserrno;
    break_lock(h);
    CHECK(_ucalloc(h, 1, 10) == NULL);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, code);
    break_lock(h);
    CHECK(realloc(p, 100) == NULL);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, code);
    break_lock(h);
    CHECK_EQ(_uheapmin(h), -1);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, code);
    HV(h)->lock = saved.lock;
    CHECK(_umalloc(h, 10) != NULL);   /* usable again */
}

int main(void) {
    test_create();
    test_growth();
    test_exhaustion();
    test_default();
    test_lock_failure();
    return TEST_DONE();
}
