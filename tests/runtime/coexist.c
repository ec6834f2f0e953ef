/* The library lives in one process with glibc (the host layer's own C
 * library).  A program built with zepcc gets the library's malloc, while the
 * host's threads, which glibc allocates for, keep working beside it. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "zephost.h"

/* Names the host's C library also has: they stay the program's own. */
long write(int fd, const void *buf, unsigned long n) { (void)fd; (void)buf; (void)n; return -1; }
int nanosleep(const void *req, void *rem) { (void)req; (void)rem; return -1; }
int pthread_create(void *t, const void *a, void *(*f)(void *), void *arg) { (void)t; (void)a; (void)f; (void)arg; return 1; }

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
    uint32_t n = 0, t0, t1;
    CHECK_EQ(DosWrite(1, "", 0, &n), 0);
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &t0, 4);
    CHECK_EQ(DosSleep(20), 0);            /* the host's nanosleep, not ours */
    DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &t1, 4);
    CHECK(t1 - t0 >= 15);
    return TEST_DONE();
}
