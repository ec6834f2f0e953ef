/* malloc_threads: the malloc_mixed work split over 4 threads.
 *   own:   each thread frees only the blocks it allocated;
 *   cross: the threads share one window and each step swaps a new block
 *          into a random slot, so most blocks are freed by another thread
 *          than the one that allocated them. */
/* bench-cases: own cross */
#include <stdlib.h>
#include <string.h>
#include "bench_threads.h"

#define THREADS 4
#define WINDOW 2048
#define STEPS (12000000u / THREADS)

static unsigned char *shared_window[THREADS * WINDOW];
static volatile unsigned checksum;
static int cross;

static unsigned next_random(unsigned *state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static unsigned block_size(unsigned r) { return (r & 3) ? 16 + (r >> 4) % 241 : 16 + (r >> 4) % 4081; }

static void worker(unsigned index) {
    static unsigned char *own[THREADS][WINDOW];
    unsigned state = 2463534242u + index * 7919u, sum = 0;
    for (unsigned step = 0; step < STEPS; ++step) {
        unsigned r = next_random(&state);
        unsigned size = block_size(r);
        unsigned char *p = malloc(size);
        if (!p) exit(1);
        p[0] = (unsigned char)step;
        p[size - 1] = (unsigned char)size;
        unsigned char **slot = cross ? &shared_window[next_random(&state) % (THREADS * WINDOW)] : &own[index][step % WINDOW];
        unsigned char *old = __atomic_exchange_n(slot, p, __ATOMIC_ACQ_REL);
        if (old) {
            sum += old[0];
            free(old);
        }
    }
    if (!cross)
        for (unsigned i = 0; i < WINDOW; ++i) free(own[index][i]);
    __atomic_add_fetch(&checksum, sum, __ATOMIC_RELAXED);
}

int main(int argc, char **argv) {
    cross = argc > 1 && strcmp(argv[1], "cross") == 0;
    bench_run_threads(THREADS, worker);
    for (unsigned i = 0; i < THREADS * WINDOW; ++i) free(shared_window[i]);
    return 0;
}
