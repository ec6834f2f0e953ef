/* free, realloc, _msize and _mheap given pointers that no heap returned:
 * each is ignored by free, gives null from realloc and 0 from _msize, and
 * leaves the heap's counters, free space and the original block intact. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

static char static_data[64] __attribute__((aligned(16)));

typedef struct {
    const char *name;
    char *ptr;
    int mheap_null;   /* _mheap must give null (a freed block may still name its heap) */
} BadCase;

static int block_intact(const unsigned char *p, unsigned n, unsigned char fill) {
    for (unsigned i = 0; i < n; ++i)
        if (p[i] != fill) return 0;
    return 1;
}

int main(void) {
    Heap_t h = _reg_heap;
    unsigned char *p = malloc(256);
    memset(p, 0x5A, 256);
    char *freed = malloc(100);
    free(freed);
    char local[64] __attribute__((aligned(16)));
    memset(local, 0, sizeof local);

    /* an object whose first page cannot be read: pointers into it, and the
     * first pointer behind it, whose header lies in the unreadable page */
    char *object;
    CHECK_EQ(DosAllocMem((void **)&object, 3 * 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosSetMem(object, 4096, PAG_DECOMMIT), 0);

    BadCase cases[] = {
        {"p + 1", (char *)p + 1, 1},
        {"p + 8", (char *)p + 8, 1},
        {"inside the block", (char *)p + 64, 1},
        {"stack", local + 32, 1},
        {"static data", static_data + 16, 1},
        {"freed block", freed, 0},
        {"unreadable page", object + 16, 1},
        {"behind an unreadable page", object + 4096, 1},
        {"unaligned near the top", (char *)0xFFFFFFF1u, 1},
        {"page zero", (char *)16, 1},
    };
    int n = (int)(sizeof cases / sizeof cases[0]);
    for (int i = 0; i < n; ++i) {
        BadCase *c = &cases[i];
        unsigned allocs = HV(h)->allocs, frees = HV(h)->frees, in_use = HV(h)->in_use;
        free(c->ptr);
        CHECK(realloc(c->ptr, 512) == NULL);
        CHECK(realloc(c->ptr, 8) == NULL);
        CHECK_EQ(_msize(c->ptr), 0);
        if (c->mheap_null) CHECK(_mheap(c->ptr) == NULL);
        if (HV(h)->allocs != allocs || HV(h)->frees != frees || HV(h)->in_use != in_use) {
            th_write("counters changed by: ");
            th_write(c->name);
            th_write("\n");
            th_failed++;
        }
        CHECK(hv_check(h));
    }
    /* the original block is untouched and still usable */
    CHECK(block_intact(p, 256, 0x5A));
    CHECK_EQ(_msize(p), 256);
    CHECK(_mheap(p) == h);
    p = realloc(p, 600);
    CHECK(p != NULL && block_intact(p, 256, 0x5A));
    free(p);
    CHECK(hv_check(h));
    DosFreeMem(object);
    return TEST_DONE();
}
