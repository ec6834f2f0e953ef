/* realloc_threads: the realloc_growth "append" work split over 4 threads,
 * each with buffers of its own. */
#include <stdlib.h>
#include <string.h>
#include "bench_threads.h"

/* Each thread runs 375,000 appends of 1 to 128 bytes to randomly chosen buffers, growing them by
   realloc to the exact new length. A buffer that reaches its random limit is sampled, freed and
   started afresh. */
#define THREADS 4
#define BUFFERS 32
#define ROUNDS (1500000u / THREADS)

static volatile unsigned checksum;

static unsigned next_random(unsigned *state) {
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static void worker(unsigned index) {
    struct { unsigned char *data; unsigned length, limit; } buf[BUFFERS];
    unsigned state = 88172645u + index * 104729u, sum = 0;
    memset(buf, 0, sizeof buf);
    for (unsigned r = 0; r < ROUNDS; ++r) {
        unsigned i = next_random(&state) % BUFFERS;
        /* A zero limit marks an empty slot: its null data pointer makes realloc allocate, and the
           new limit falls in 256 to 16639. */
        if (!buf[i].limit) buf[i].limit = 256 + next_random(&state) % 16384;
        unsigned n = 1 + next_random(&state) % 128, need = buf[i].length + n;
        unsigned char *p = realloc(buf[i].data, need);
        if (!p) exit(1);
        memset(p + buf[i].length, (int)(need & 0xFF), n);
        buf[i].data = p;
        buf[i].length = need;
        if (need >= buf[i].limit) {
            sum += p[0] + p[need - 1];
            free(p);
            memset(&buf[i], 0, sizeof buf[i]);
        }
    }
    for (unsigned i = 0; i < BUFFERS; ++i) free(buf[i].data);
    /* The workers share this total, so the add is atomic. */
    __atomic_add_fetch(&checksum, sum, __ATOMIC_RELAXED);
}

int main(void) {
    bench_run_threads(THREADS, worker);
    return 0;
}
