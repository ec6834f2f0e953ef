/* Several threads allocating, reallocating and freeing at once, on the
 * default heap and on one shared user heap; the default heap is per thread. */
// zeptest: name=cached stdout=" 0 failed"
// zeptest: name=exact env=ZEPCRT_HEAP_EXACT=1 stdout=" 0 failed"
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

// Runs THREADS workers that each fill, verify, resize and free their own SLOTS blocks, while main
// waits and then compares the heaps' counters. Slots are private to a worker, so the threads meet
// only inside the heaps and in the result flags. Main reads those flags after waiting for finished
// to reach THREADS, and it must take its baseline of the default heap before the first thread
// starts.
enum { THREADS = 4, ROUNDS = 30000, SLOTS = 64 };

static char arena[1 << 20] __attribute__((aligned(16)));
static Heap_t shared_heap;
static volatile int finished;
static volatile int damaged, wrong_heap, failed;

static void worker(void *arg) {
    unsigned id = (unsigned)arg;
    unsigned seed = 7 + id;
    unsigned char *p[SLOTS] = {0};
    unsigned size[SLOTS] = {0};
    if (id == 0) _udefault(shared_heap);   /* only this thread's malloc moves */
    for (int r = 0; r < ROUNDS; ++r) {
        seed = seed * 1103515245u + 12345u;
        unsigned i = (seed >> 10) % SLOTS;
        unsigned n = 1 + (seed >> 20) % 500;
        // Each pair of thread and slot has its own tag: id 2 and slot 5 give 133, and the largest,
        // id 3 and slot 63, gives 255, so bytes from another owner's block show up.
        unsigned char tag = (unsigned char)(id * 64 + i);
        if (p[i]) {
            for (unsigned k = 0; k < size[i]; ++k)
                if (p[i][k] != tag) damaged = 1;
            if ((seed & 3) == 0) {
                unsigned char *q = realloc(p[i], n);
                if (!q) {
                    failed = 1;
                    continue;
                }
                p[i] = q;
                memset(q, tag, n);
                size[i] = n;
            } else {
                free(p[i]);
                p[i] = NULL;
            }
            continue;
        }
        Heap_t from = (seed & 8) ? shared_heap : NULL;
        p[i] = from ? _umalloc(from, n) : malloc(n);
        if (!p[i]) {
            failed = 1;
            continue;
        }
        // Thread 0 made shared_heap its default, so its plain malloc must land there too; the
        // other threads' malloc must land in _reg_heap.
        Heap_t expect = from ? shared_heap : id == 0 ? shared_heap : _reg_heap;
        if (_mheap(p[i]) != expect) wrong_heap = 1;
        memset(p[i], tag, n);
        size[i] = n;
    }
    for (int i = 0; i < SLOTS; ++i) free(p[i]);
    // Counted last, after the frees, so main finds no worker blocks in use once all have finished.
    __atomic_add_fetch(&finished, 1, __ATOMIC_SEQ_CST);
}

int main(void) {
    shared_heap = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(shared_heap != NULL);
    _heapmin();   /* empties the threads' caches into the tree */
    unsigned reg_in_use = HV(_reg_heap)->in_use;
    for (unsigned t = 0; t < THREADS; ++t) CHECK(_beginthread(worker, NULL, 65536, (void *)t) > 0);
    for (int wait = 0; finished < THREADS && wait < 60000; ++wait) DosSleep(1);
    CHECK_EQ(finished, THREADS);
    DosSleep(50);   /* let the threads end and give back their records */
    CHECK(!damaged);
    CHECK(!wrong_heap);
    CHECK(!failed);
    CHECK(_udefault(NULL) == _reg_heap);
    CHECK(hv_check(shared_heap));
    CHECK_EQ(HV(shared_heap)->in_use, 0);
    CHECK_EQ(HV(shared_heap)->allocs, HV(shared_heap)->frees);
    CHECK_EQ(hv_count, 1);
    _heapmin();
    CHECK(hv_check(_reg_heap));
    // The _heapmin just above empties the caches as the one before the baseline did, so the two
    // figures compare.
    CHECK_EQ(HV(_reg_heap)->in_use, reg_in_use);
    CHECK_EQ(HV(_reg_heap)->lock.count, -1);
    CHECK_EQ(HV(shared_heap)->lock.count, -1);
    return TEST_DONE();
}
