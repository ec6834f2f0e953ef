/* First fit: among the free blocks large enough, the one with the lowest
 * address is taken, whatever the order in which they were freed. */
#include <stdlib.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[65536] __attribute__((aligned(16)));

#define MAX_HOLES 6

typedef struct {
    const char *name;
    unsigned holes[MAX_HOLES];   /* requested sizes of the holes, in address order, 0 ends */
    int free_order[MAX_HOLES];   /* order in which the holes are freed */
    unsigned requests[4];        /* successive requests, 0 ends */
    int expect[4];               /* hole index that serves each request, -1: the space behind */
} Case;

static const Case cases[] = {
    {"lowest of two fits", {64, 32, 64, 128, 32}, {0, 1, 2, 3, 4}, {32}, {0}},
    {"larger and lower beats exact", {100, 20}, {1, 0}, {20}, {0}},
    {"skips small holes", {16, 32, 48, 100}, {3, 2, 1, 0}, {90}, {3}},
    {"nothing fits", {16, 32}, {0, 1}, {200}, {-1}},
    {"equal sizes freed upwards", {48, 48, 48, 48}, {0, 1, 2, 3}, {48, 48, 48, 48}, {0, 1, 2, 3}},
    {"equal sizes freed downwards", {48, 48, 48, 48}, {3, 2, 1, 0}, {48, 48, 48, 48}, {0, 1, 2, 3}},
    {"equal sizes freed mixed", {48, 48, 48, 48, 48}, {2, 4, 0, 3, 1}, {40, 48, 33, 48}, {0, 1, 2, 3}},
    {"split keeps the rest in place", {200, 64}, {1, 0}, {40, 40, 64, 64}, {0, 0, 0, 1}},
};

static void run(const Case *c) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    char *hole[MAX_HOLES];
    int n = 0;
    while (n < MAX_HOLES && c->holes[n]) {
        hole[n] = _umalloc(h, c->holes[n]);
        _umalloc(h, 1);   /* a separator keeps the holes apart */
        n++;
    }
    char *behind = _umalloc(h, 1);
    free(behind);
    for (int i = 0; i < n; ++i) free(hole[c->free_order[i]]);
    if (!hv_check(h)) th_fail(__FILE__, __LINE__, "tree damaged: ", c->name);
    int offset[MAX_HOLES] = {0};   /* a split hole serves from its rest */
    for (int r = 0; r < 4 && c->requests[r]; ++r) {
        char *p = _umalloc(h, c->requests[r]);
        int k = c->expect[r];
        char *want = k < 0 ? behind : hole[k] + offset[k];
        if (p != want) th_fail(__FILE__, __LINE__, "wrong block: ", c->name);
        else th_passed++;
        if (k >= 0) offset[k] += hv_total(c->requests[r]);
        if (!hv_check(h)) th_fail(__FILE__, __LINE__, "tree damaged: ", c->name);
    }
}

/* Random churn over a fixed heap: before every allocation the expected
 * block is worked out from the free blocks in address order (the lowest
 * one that is large enough; none: null), and after every step the tree
 * must still be sound.  Frees hit random live blocks, so that merges on
 * both sides, splits and exact fits all occur. */
static char churn_arena[262144] __attribute__((aligned(16)));
#define CHURN_SLOTS 160
#define CHURN_STEPS 6000

static unsigned churn_seed = 99991;
static unsigned churn_rnd(unsigned n) {
    churn_seed = churn_seed * 1664525u + 1013904223u;
    return (churn_seed >> 8) % n;
}

static void churn(void) {
    Heap_t h = _ucreate(churn_arena, sizeof churn_arena, 1, _HEAP_REGULAR, NULL, NULL);
    char *live[CHURN_SLOTS] = {0};
    int wrong = 0, damaged = 0, allocations = 0;
    for (int step = 0; step < CHURN_STEPS && !wrong && !damaged; ++step) {
        int i = (int)churn_rnd(CHURN_SLOTS);
        if (live[i]) {
            free(live[i]);
            live[i] = NULL;
        } else {
            unsigned n = churn_rnd(4) ? 1 + churn_rnd(300) : 1 + churn_rnd(6000);
            if (!hv_check(h)) damaged++;
            char *want = NULL;
            for (int k = 0; k < hv_count; ++k)
                if (hv_blocks[k].size >= hv_total(n)) {
                    want = hv_blocks[k].addr + 16;
                    break;
                }
            live[i] = _umalloc(h, n);
            if (live[i] != want) wrong++;
            allocations++;
        }
        if (!hv_check(h)) damaged++;
    }
    CHECK_EQ(wrong, 0);
    CHECK_EQ(damaged, 0);
    CHECK(allocations > CHURN_STEPS / 3);
}

int main(void) {
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) run(&cases[i]);
    churn();
    return TEST_DONE();
}
