/* Random sequences of allocations, frees, reallocations and calloc on a
 * growing heap, checked against a model: contents survive, blocks never
 * overlap each other or free space, the tree keeps its order, and every
 * segment goes back at the end. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

/* Drives one heap through 40000 random steps and keeps a separate record of what its blocks should
   hold. Each step picks a slot: an empty one is filled by _ucalloc or _umalloc, a filled one is
   resized, or checked and freed. slot_intact and disjoint compare that slot table with the heap.
   The ok_ flags gather failures inside the loop and are checked after it, while live_pieces
   balances get_more against release. */
static char arena[4096] __attribute__((aligned(16)));

static int live_pieces, faults;

static void *get_more(Heap_t h, size_t *size, int *clean) {
    void *p;
    /* Rounds up to a multiple of 8192, so a request of 9000 gets 16384; the heap learns the real
       length through *size. */
    unsigned len = (*size + 8191) & ~8191u;
    if (DosAllocMem(&p, len, PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return NULL;
    *size = len;
    *clean = 1;
    live_pieces++;
    return p;
}

static void release(Heap_t h, void *p, size_t size) {
    if (DosFreeMem(p) != 0) faults++;
    live_pieces--;
}

static unsigned seed = 12345;
static unsigned rnd(unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
}

#define SLOTS 300
static struct { unsigned char *p; unsigned size; unsigned char tag; } slot[SLOTS];

static unsigned pick_size(void) {
    switch (rnd(8)) {
    case 0: return 1 + rnd(16);
    /* Sizes from 9000 up cannot fit the 4096-byte arena, so they force the heap to grow. */
    case 1: return 9000 + rnd(30000);
    default: return 1 + rnd(700);
    }
}

static int slot_intact(int i) {
    for (unsigned k = 0; k < slot[i].size; ++k)
        if (slot[i].p[k] != (unsigned char)(slot[i].tag + k)) return 0;
    return 1;
}

/* Byte k holds tag + k modulo 256, so contents moved by a few bytes are noticed as well as
   contents overwritten. */
static void stamp(int i) {
    for (unsigned k = 0; k < slot[i].size; ++k) slot[i].p[k] = (unsigned char)(slot[i].tag + k);
}

/* Allocated blocks and free blocks, sorted by address, must not overlap. */
static HvBlock extents[SLOTS + HV_MAX_BLOCKS];
static int disjoint(Heap_t h) {
    /* More than HV_MAX_BLOCKS free blocks would overflow extents, which has room for those plus
       one block per slot. */
    if (!hv_check(h) || hv_count > HV_MAX_BLOCKS) return 0;
    int n = 0;
    for (int i = 0; i < hv_count; ++i) extents[n++] = hv_blocks[i];
    for (int i = 0; i < SLOTS; ++i)
        if (slot[i].p) {
            /* The extent starts 16 bytes before the user's pointer, so an overlap with a block's
               header counts too. */
            extents[n].addr = (char *)slot[i].p - 16;
            extents[n].size = hv_total(slot[i].size);
            n++;
        }
    for (int i = 1; i < n; ++i) {   /* insertion sort: nearly sorted already */
        HvBlock b = extents[i];
        int j = i - 1;
        while (j >= 0 && extents[j].addr > b.addr) {
            extents[j + 1] = extents[j];
            j--;
        }
        extents[j + 1] = b;
    }
    for (int i = 1; i < n; ++i)
        if (extents[i - 1].addr + extents[i - 1].size > extents[i].addr) return 0;
    return 1;
}

int main(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, get_more, release);
    int ok_contents = 1, ok_layout = 1, ok_zero = 1, ok_size = 1;
    for (int step = 0; step < 40000; ++step) {
        int i = (int)rnd(SLOTS);
        unsigned op = rnd(10);
        if (!slot[i].p) {
            unsigned n = pick_size();
            if (op < 3) {
                slot[i].p = _ucalloc(h, 1, n);
                for (unsigned k = 0; slot[i].p && k < n; ++k)
                    if (slot[i].p[k]) ok_zero = 0;
            } else {
                slot[i].p = _umalloc(h, n);
            }
            if (!slot[i].p) {
                faults++;
                continue;
            }
            slot[i].size = n;
            slot[i].tag = (unsigned char)step;
            stamp(i);
        } else if (op < 4) {
            unsigned n = pick_size();
            unsigned char *q = realloc(slot[i].p, n);
            if (!q) {
                faults++;
                continue;
            }
            /* Only the bytes that both sizes share can survive, so the slot's size is cut to them
               for the check: going from 700 to 500 or from 500 to 700 compares 500 bytes. The slot
               then gets its new size and a fresh stamp. */
            unsigned keep = n < slot[i].size ? n : slot[i].size;
            slot[i].p = q;
            slot[i].size = keep;
            if (!slot_intact(i)) ok_contents = 0;
            slot[i].size = n;
            stamp(i);
        } else {
            if (!slot_intact(i)) ok_contents = 0;
            if (_msize(slot[i].p) != slot[i].size) ok_size = 0;
            free(slot[i].p);
            slot[i].p = NULL;
        }
        if (step % 97 == 0 && !disjoint(h)) ok_layout = 0;
        if (step % 5000 == 0) CHECK_EQ(_uheapmin(h), 0);
    }
    CHECK(ok_contents);
    CHECK(ok_layout);
    CHECK(ok_zero);
    CHECK(ok_size);
    CHECK_EQ(faults, 0);
    CHECK(HV(h)->allocs >= HV(h)->frees);
    for (int i = 0; i < SLOTS; ++i)
        if (slot[i].p) {
            if (!slot_intact(i)) ok_contents = 0;
            free(slot[i].p);
            slot[i].p = NULL;
        }
    CHECK(ok_contents);
    CHECK_EQ(HV(h)->allocs, HV(h)->frees);
    CHECK_EQ(HV(h)->in_use, 0);
    CHECK(hv_check(h));
    CHECK_EQ(_uheapmin(h), 0);
    CHECK_EQ(live_pieces, 0);
    CHECK(HV(h)->segments == HV(h)->initial);
    CHECK(hv_check(h));
    /* With the blocks freed and the grown segments returned, the arena must have merged back into
       one free block. */
    CHECK_EQ(hv_count, 1);
    return TEST_DONE();
}
