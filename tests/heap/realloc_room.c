/* Growth room on the default heap: a block that realloc moved keeps growing
 * (and shrinking) in place; the room goes back to the free tree when the
 * heap's services look at it, when the block moves again or is freed, and
 * when its thread ends; a failed resize changes nothing. */
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static void fill(unsigned char *p, unsigned n, unsigned seed) {
    for (unsigned i = 0; i < n; ++i) p[i] = (unsigned char)(i * 7 + seed);
}

static int intact(const unsigned char *p, unsigned n, unsigned seed) {
    for (unsigned i = 0; i < n; ++i)
        if (p[i] != (unsigned char)(i * 7 + seed)) return 0;
    return 1;
}

/* bytes in use with every cache and reserve given back */
static unsigned settled_in_use(void) {
    _heapmin();
    return HV(_reg_heap)->in_use;
}

static void test_grow_and_shrink(void) {
    unsigned base = settled_in_use();
    unsigned char *p = malloc(100);
    fill(p, 100, 1);
    unsigned char *q = realloc(p, 5000);   /* moves, with room behind */
    CHECK(q != NULL);
    CHECK(intact(q, 100, 1));
    fill(q, 5000, 2);
    /* appends up to as much again stay where they are */
    static const unsigned sizes[] = {5001, 5100, 6000, 7777, 9000, 9999};
    for (unsigned i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        unsigned char *r = realloc(q, sizes[i]);
        CHECK(r == q);
        CHECK_EQ(_msize(r), sizes[i]);
    }
    CHECK(intact(q, 5000, 2));
    /* shrinking gives the tail to the room; growing takes it again */
    CHECK(realloc(q, 3000) == q);
    CHECK_EQ(_msize(q), 3000);
    CHECK(realloc(q, 9999) == q);
    CHECK(intact(q, 3000, 2));
    /* a failed resize leaves block and heap as they were */
    CHECK(realloc(q, 0xFFFFFFF0u) == NULL);
    CHECK(realloc(q, 0xF0000000u) == NULL);   /* more than the address space holds */
    CHECK_EQ(_msize(q), 9999);
    CHECK(intact(q, 3000, 2));
    CHECK_EQ(_heapchk(), _HEAPOK);
    CHECK(hv_check(_reg_heap));
    /* past the room it moves again, taking its contents along */
    unsigned char *s = realloc(q, 40000);
    CHECK(s != NULL);
    CHECK(intact(s, 3000, 2));
    free(s);
    CHECK_EQ(settled_in_use(), base);
    CHECK(hv_check(_reg_heap));
}

/* freeing a block gives its room back at once, not only at the next drain */
static void test_free_gives_room_back(void) {
    settled_in_use();
    static const unsigned sizes[] = {10000, 3000};   /* past the cache's sizes, and inside them */
    for (unsigned i = 0; i < 2; ++i) {
        unsigned char *p = malloc(100);
        unsigned char *q = realloc(p, sizes[i]);   /* moves, with as much again behind it */
        CHECK(q != NULL);
        unsigned held = HV(_reg_heap)->in_use;
        free(q);
        /* the block and its room: twice its size at least */
        CHECK(held - HV(_reg_heap)->in_use >= 2 * sizes[i] || sizes[i] <= 4096);
        CHECK(hv_check(_reg_heap));
        /* a cached block stays counted, its room does not */
        if (sizes[i] <= 4096) CHECK(held - HV(_reg_heap)->in_use >= sizes[i]);
    }
    CHECK_EQ(_heapchk(), _HEAPOK);
}

/* more growing blocks than a thread keeps room for */
#define MANY 150
static void test_many_blocks(void) {
    unsigned base = settled_in_use();
    static unsigned char *blocks[MANY];
    for (unsigned i = 0; i < MANY; ++i) {
        blocks[i] = malloc(40);
        fill(blocks[i], 40, i);
    }
    for (unsigned round = 1; round <= 20; ++round)
        for (unsigned i = 0; i < MANY; ++i) {
            unsigned char *r = realloc(blocks[i], 40 + round * 150 + i);
            CHECK(r != NULL);
            if (r) blocks[i] = r;
        }
    int good = 1;
    for (unsigned i = 0; i < MANY; ++i) good &= intact(blocks[i], 40, i) && _msize(blocks[i]) == 40 + 3000 + i;
    CHECK(good);
    CHECK_EQ(_heapchk(), _HEAPOK);
    for (unsigned i = 0; i < MANY; ++i) free(blocks[i]);
    CHECK_EQ(settled_in_use(), base);
    CHECK(hv_check(_reg_heap));
}

/* a thread's room goes back when the thread ends */
static volatile int thread_done;
static unsigned char *kept;

static void grower(void *arg) {
    (void)arg;
    unsigned char *p = malloc(64);
    for (unsigned n = 200; n <= 20000; n += 200) {
        unsigned char *q = realloc(p, n);
        if (!q) break;
        p = q;
    }
    fill(p, 20000, 5);
    kept = p;   /* freed by the main thread */
    thread_done = 1;
}

static void test_thread_end(void) {
    unsigned base = settled_in_use();
    CHECK(_beginthread(grower, NULL, 65536, NULL) > 0);
    for (int wait = 0; !thread_done && wait < 10000; ++wait) DosSleep(1);
    CHECK(thread_done);
    DosSleep(50);   /* the thread ends and gives its cache back */
    CHECK(kept != NULL);
    CHECK(intact(kept, 20000, 5));
    CHECK_EQ(_msize(kept), 20000);
    free(kept);
    CHECK_EQ(settled_in_use(), base);
    CHECK_EQ(_heapchk(), _HEAPOK);
}

/* With ZEPCRT_HEAP_EXACT set the default heap keeps the exact rules: a
 * growth past the rounded total always moves, and nothing is held back. */
static void test_exact(void) {
    unsigned base = settled_in_use();
    unsigned char *p = malloc(100);
    fill(p, 100, 4);
    for (unsigned n = 200; n <= 6000; n += 200) {
        unsigned char *q = realloc(p, n);
        CHECK(q != NULL && q != p);
        if (!q) break;
        CHECK(intact(q, 100, 4));
        p = q;
    }
    free(p);
    CHECK_EQ(HV(_reg_heap)->in_use, base);
    CHECK_EQ(_heapchk(), _HEAPOK);
}

int main(void) {
    const char *exact = getenv("ZEPCRT_HEAP_EXACT");
    if (exact && *exact && strcmp(exact, "0") != 0) {
        test_exact();
        return TEST_DONE();
    }
    test_grow_and_shrink();
    test_free_gives_room_back();
    test_many_blocks();
    test_thread_end();
    return TEST_DONE();
}
