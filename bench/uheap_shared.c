/* uheap_shared: mixed allocation on one user heap (this library's exact
 * path; malloc under glibc).
 *   one:  one thread does all the work;
 *   four: 4 threads share the heap and each does a quarter of it.
 * Ours "four" over ours "one" is the cost of contention on a heap lock. */
/* bench-cases: one four */
#include <stdlib.h>
#include <string.h>
#include "bench_threads.h"

#define THREADS 4
#define WINDOW 512
#define STEPS 4000000u

static volatile unsigned checksum;
static unsigned steps_each;

static unsigned next_random(unsigned *state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static void worker(unsigned index) {
    static unsigned char *window[THREADS][WINDOW];
    unsigned state = 12345u + index * 7919u, sum = 0;
    for (unsigned step = 0; step < steps_each; ++step) {
        unsigned slot = step % WINDOW;
        if (window[index][slot]) {
            sum += window[index][slot][0];
            free(window[index][slot]);
        }
        unsigned r = next_random(&state);
        unsigned size = 16 + (r >> 4) % 241;
        unsigned char *p = bench_heap_malloc(size);
        if (!p) exit(1);
        p[0] = (unsigned char)step;
        window[index][slot] = p;
    }
    for (unsigned i = 0; i < WINDOW; ++i) free(window[index][i]);
    __atomic_add_fetch(&checksum, sum, __ATOMIC_RELAXED);
}

int main(int argc, char **argv) {
    int four = argc > 1 && strcmp(argv[1], "four") == 0;
    bench_heap_create();
    steps_each = four ? STEPS / THREADS : STEPS;
    if (four) bench_run_threads(THREADS, worker);
    else worker(0);
    return 0;
}
