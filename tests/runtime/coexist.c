/* The library lives in one process with glibc (the host layer's own C
 * library).  A program built with zepcc gets the library's malloc, while the
 * host's threads, which glibc allocates for, keep working beside it. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "zephost.h"

enum { kThreads = 8, kRounds = 2000 };
static volatile int g_ok[kThreads];

static void worker(uint32_t index) {
    int ok = 1;
    for (int i = 0; i < kRounds; ++i) {
        size_t n = 16 + (size_t)((i * 37 + index * 11) % 2000);
        unsigned char *p = malloc(n);
        if (!p || _mheap(p) != _reg_heap) { ok = 0; break; }
        memset(p, (int)index, n);
        if (p[n - 1] != (unsigned char)index) ok = 0;
        free(p);
    }
    g_ok[index] = ok;
}

int main(void) {
    void *p = malloc(100);
    CHECK(p != 0);
    CHECK(_mheap(p) == _reg_heap);        /* ours, not glibc's */
    CHECK_EQ(_msize(p) >= 100, 1);
    free(p);

    /* Host threads: each creation has glibc allocate its stack and thread
     * block, while the threads themselves allocate from our heap. */
    uint32_t tids[kThreads];
    for (uint32_t i = 0; i < kThreads; ++i) CHECK_EQ(DosCreateThread(&tids[i], worker, i, 0, 65536), 0);
    for (int i = 0; i < kThreads; ++i) ZhWaitThread(tids[i]);
    for (int i = 0; i < kThreads; ++i) CHECK_EQ(g_ok[i], 1);
    return TEST_DONE();
}
