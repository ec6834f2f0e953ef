/* Checking, filling and walking: the objects a walk reports for a fixed
 * fixture heap, the stop rule, and the status of good, empty, damaged and
 * invalid heaps (including a zeroed and a destroyed record, which are
 * refused before any lock is taken). */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[4096] __attribute__((aligned(16)));
static char empty_record[256] __attribute__((aligned(16)));

typedef struct { const void *object; size_t size; int use, status; } Seen;
static Seen seen[64];
static int nseen, stop_after;

static int collect(const void *object, size_t size, int use, int status, const char *file, size_t line) {
    (void)file; (void)line;
    if (nseen < 64) seen[nseen] = (Seen){object, size, use, status};
    nseen++;
    return stop_after && nseen >= stop_after;
}

static Heap_t fixture(char **a, char **b, char **c) {
    memset(arena, 0, sizeof arena);
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    *a = _umalloc(h, 10);    /* block total 32 */
    *b = _umalloc(h, 40);    /* 64 */
    *c = _umalloc(h, 100);   /* 128 */
    free(*b);                /* a free block between a and c */
    return h;
}

static void test_fixture_walk(void) {
    char *a, *b, *c;
    Heap_t h = fixture(&a, &b, &c);
    nseen = stop_after = 0;
    CHECK_EQ(_uheap_walk(h, collect), _HEAPOK);
    /* tracked blocks newest first, then the free tree in pre-order: the
     * rest of the segment is the root, the freed block its left child */
    char *rest = c + 112;
    Seen want[] = {
        {c, 100, _USEDENTRY, 0},
        {a, 10, _USEDENTRY, 0},
        {rest, HV(h)->root.size, _FREEENTRY, 0},
        {b - 16, 64, _FREEENTRY, 0},
    };
    int n = (int)(sizeof want / sizeof want[0]);
    CHECK_EQ(nseen, n);
    for (int i = 0; i < n && i < nseen; ++i) {
        CHECK(seen[i].object == want[i].object);
        CHECK_EQ(seen[i].size, want[i].size);
        CHECK_EQ(seen[i].use, want[i].use);
        CHECK_EQ(seen[i].status, want[i].status);
    }
    /* a callback that returns 1 on the first object stops the walk: 0 */
    nseen = 0;
    stop_after = 1;
    CHECK_EQ(_uheap_walk(h, collect), _HEAPOK);
    CHECK_EQ(nseen, 1);
    stop_after = 0;
    CHECK_EQ(_uheapchk(h), _HEAPOK);

    /* fill: free bytes from 16 on take the fill, the mark stays 'D' */
    CHECK_EQ(_uheapset(h, 0x1CC), _HEAPOK);
    char *freed = b - 16;
    CHECK_EQ(freed[16], 'D');
    CHECK_EQ((unsigned char)freed[17], 0xCC);
    CHECK_EQ((unsigned char)freed[63], 0xCC);
    CHECK_EQ((unsigned char)rest[40], 0xCC);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
    /* calloc from filled memory still gives zeros */
    char *z = _ucalloc(h, 1, 40);
    CHECK(z != NULL);
    int zero = 1;
    for (int i = 0; z && i < 40; ++i) zero &= z[i] == 0;
    CHECK(zero);
}

typedef struct { const char *name; int offset_kind; unsigned value; int status; } Damage;

static void test_damage(void) {
    /* each damage kind on a fresh fixture: the status, and that the walk
     * reports the faulty object with status 2 last */
    enum { FREE_LINK_SIZE, FREE_LINK_PTR, TRACKED_HEAP, TRACKED_NEXT, FREE_MARK, ROOT_PTR };
    Damage cases[] = {
        {"free block's left link size", FREE_LINK_SIZE, 0x7777770, 2},
        {"free block's link pointer", FREE_LINK_PTR, 0x13, 2},
        {"tracked block's heap word", TRACKED_HEAP, 0x12345670, 2},
        {"tracked block's next link", TRACKED_NEXT, 0xFFFFFF00u, 2},
        {"free block's content mark", FREE_MARK, 'Q', 2},
        {"root pointing outside the heap", ROOT_PTR, 0x10, 2},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char *a, *b, *c;
        Heap_t h = fixture(&a, &b, &c);
        unsigned *freed = (unsigned *)(b - 16);
        switch (cases[i].offset_kind) {
        case FREE_LINK_SIZE: freed[0] = cases[i].value; freed[1] = (unsigned)arena; break;
        case FREE_LINK_PTR: HV(h)->root.ptr->left.size = 64; HV(h)->root.ptr->left.ptr = (HvFree *)cases[i].value; break;
        case TRACKED_HEAP: ((unsigned *)a)[-1] = cases[i].value; break;
        case TRACKED_NEXT: ((unsigned *)c)[-3] = cases[i].value; break;
        case FREE_MARK: ((char *)freed)[16] = (char)cases[i].value; break;
        case ROOT_PTR: HV(h)->root.ptr = (HvFree *)cases[i].value; break;
        }
        int status = _uheapchk(h);
        if (status != cases[i].status) {
            th_write("wrong status for: ");
            th_write(cases[i].name);
            th_write("\n");
        }
        CHECK_EQ(status, cases[i].status);
        nseen = stop_after = 0;
        CHECK_EQ(_uheap_walk(h, collect), cases[i].status);
        CHECK(nseen > 0 && seen[nseen - 1].status == 2);
    }
}

static void test_not_heaps(void) {
    /* empty: a heap without segments and nothing allocated */
    Heap_t e = _ucreate(empty_record, sizeof empty_record, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(e != NULL);
    CHECK_EQ(_uheapchk(e), _HEAPEMPTY);
    nseen = 0;
    CHECK_EQ(_uheap_walk(e, collect), _HEAPEMPTY);
    CHECK(nseen == 1 && seen[0].object == NULL && seen[0].status == _HEAPEMPTY);

    /* not a heap: null, a zeroed record, a destroyed heap, wrong signature */
    static char zeroed[256] __attribute__((aligned(16)));
    char *a, *b, *c;
    Heap_t destroyed = fixture(&a, &b, &c);
    CHECK_EQ(_udestroy(destroyed, 1), 0);
    Heap_t bad[] = {NULL, (Heap_t)zeroed, destroyed, (Heap_t)(arena + 1)};
    for (unsigned i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        CHECK_EQ(_uheapchk(bad[i]), _HEAPBADBEGIN);
        CHECK_EQ(_uheapset(bad[i], 0), _HEAPBADBEGIN);
        nseen = 0;
        CHECK_EQ(_uheap_walk(bad[i], collect), _HEAPBADBEGIN);
        CHECK(nseen == 1 && seen[0].status == _HEAPBADBEGIN && seen[0].object == NULL);
    }
}

static void test_default_heap(void) {
    /* the default heap checks clean with blocks in the threads' caches */
    void *p[100];
    for (int i = 0; i < 100; ++i) p[i] = malloc(16 + i * 37);
    for (int i = 0; i < 100; i += 2) free(p[i]);
    CHECK_EQ(_heapchk(), _HEAPOK);
    CHECK_EQ(_heapset(0x55), _HEAPOK);
    nseen = 0;
    stop_after = 0;
    CHECK_EQ(_heap_walk(collect), _HEAPOK);
    CHECK(nseen >= 50);
    for (int i = 1; i < 100; i += 2) free(p[i]);
    CHECK_EQ(_heapchk(), _HEAPOK);
}

int main(void) {
    test_fixture_walk();
    test_damage();
    test_not_heaps();
    test_default_heap();
    return TEST_DONE();
}
