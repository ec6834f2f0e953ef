/* Eight threads allocate, resize and free for ten seconds on the default
 * heap and on one user heap that they share, most blocks freed by another
 * thread than the one that allocated them, while one of them checks both
 * heaps now and then.  Afterwards both heaps check clean and their
 * statistics add up. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "zephost.h"

enum { THREADS = 8, RING = 1024, SECONDS = 10 };

static char arena[8 << 20] __attribute__((aligned(16)));
static Heap_t user;
static unsigned char *volatile ring[RING];
static volatile int stop, finished, bad, check_faults;
static volatile unsigned long rounds;

static void worker(void *arg) {
    unsigned index = (unsigned)arg, state = 99991u * (index + 1);
    unsigned long n = 0;
    while (!stop) {
        state = state * 1664525u + 1013904223u;
        unsigned size = 1 + (state >> 9) % ((state & 7) ? 300 : 6000);
        unsigned char *p;
        switch ((state >> 4) & 3) {
        case 0: p = _umalloc(user, size); break;
        case 1: p = calloc(1, size); break;
        default: p = malloc(size); break;
        }
        if (!p) { bad++; continue; }
        memset(p, (int)(size & 0xFF), size);
        /* grow a few times (in place, into the room behind, or moving), or
           shrink, keeping the contents */
        for (unsigned k = 0; (state >> 6) % 5 == 0 && k < 3; ++k) {
            unsigned next = k == 2 && (state & 0x100) ? size / 2 + 1 : size + 40;
            unsigned keep = next < size ? next : size;
            unsigned char *q = realloc(p, next);
            if (!q || q[0] != (unsigned char)(size & 0xFF) || q[keep - 1] != (unsigned char)(size & 0xFF)) bad++;
            if (!q) break;
            p = q;
            size = next;
            memset(p, (int)(size & 0xFF), size);
        }
        unsigned char *old = __atomic_exchange_n(&ring[(state >> 12) % RING], p, __ATOMIC_ACQ_REL);
        if (old) {
            size_t m = _msize(old);
            if (m == 0 || old[0] != (unsigned char)(m & 0xFF) || old[m - 1] != (unsigned char)(m & 0xFF)) bad++;
            free(old);
        }
        if (index == 0 && ++n % 20000 == 0) {
            if (_heapchk() != _HEAPOK) check_faults++;
            if (_uheapchk(user) != _HEAPOK) check_faults++;
        }
        __atomic_add_fetch(&rounds, 1, __ATOMIC_RELAXED);
    }
    __atomic_add_fetch(&finished, 1, __ATOMIC_SEQ_CST);
}

int main(void) {
    user = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(user != NULL);
    _HEAPSTATS before;
    CHECK_EQ(_ustats(_reg_heap, &before), 0);
    for (unsigned t = 0; t < THREADS; ++t) CHECK(_beginthread(worker, NULL, 65536, (void *)t) > 0);
    DosSleep(SECONDS * 1000);
    stop = 1;
    for (int wait = 0; finished < THREADS && wait < 30000; ++wait) DosSleep(1);
    CHECK_EQ(finished, THREADS);
    DosSleep(50);   /* let the threads end and give their caches back */
    CHECK_EQ(bad, 0);
    CHECK_EQ(check_faults, 0);
    CHECK(rounds > 10000);
    for (int i = 0; i < RING; ++i) free(ring[i]);
    CHECK_EQ(_heapchk(), _HEAPOK);
    CHECK_EQ(_uheapchk(user), _HEAPOK);
    _HEAPSTATS s;
    CHECK_EQ(_ustats(user, &s), 0);
    CHECK_EQ(s.in_use, 0);
    CHECK_EQ(s.allocs, s.frees);
    CHECK_EQ(s.largest_free, s.total_size);
    CHECK_EQ(_ustats(_reg_heap, &s), 0);
    CHECK_EQ(s.allocs - before.allocs, s.frees - before.frees);
    return TEST_DONE();
}
