/* heap_view.h - the heap record and free tree as the tests see them, and a
 * checker of the free tree's invariants.
 *
 *   HV(h)            the record of heap h
 *   hv_check(h)      1 when the tree is in address and size order, free
 *                    blocks are aligned, marked, apart and inside the heap,
 *                    the root is the largest block and free + in use = total;
 *                    fills hv_blocks[0..hv_count) with the free blocks in
 *                    address order
 *   hv_find(a)       index of the free block starting at a, or -1
 */
#ifndef HEAP_VIEW_H
#define HEAP_VIEW_H
#include <umalloc.h>

typedef struct HvFree HvFree;
typedef struct { unsigned size; HvFree *ptr; } HvLink;
struct HvFree { HvLink left, right; };
typedef struct HvSegment {
    unsigned short tag;
    unsigned char size_slack, start_slack;
    unsigned usable;
    struct HvSegment *next;
    unsigned trailer;
} HvSegment;

typedef struct {
    unsigned signature, total, in_use;
    char *lowest, *highest;
    unsigned smallest;
    HvLink root;
    unsigned work[4];
    struct { short count; unsigned short claim; unsigned event; } lock;
    unsigned split[4];
    HvSegment *segments, *initial;
    void *debug_records, *file_names, *get_more, *release;
    unsigned char shared, tiled, internal_op, adding_segment;
    void *allocated;
    const char *check_file;
    unsigned check_line;
    unsigned char lock_in_free, pad[3];
    unsigned pool[10];
    unsigned allocs, frees, signature2;
    unsigned char reserved[88];
} HvHeap;

typedef char hv_size_check[sizeof(HvHeap) == 256 ? 1 : -1];

#define HV(h) ((HvHeap *)(h))

typedef struct { char *addr; unsigned size; } HvBlock;

#define HV_MAX_BLOCKS 8192
static HvBlock hv_blocks[HV_MAX_BLOCKS];
static int hv_count, hv_faults;
static unsigned hv_sum, hv_max;

static void hv_walk(HvLink link, unsigned bound, char *low, char *high, int depth) {
    if (link.size == 0) return;
    char *n = (char *)link.ptr;
    if (link.size > bound || (link.size & 15) || ((unsigned)n & 15) || n < low || n + link.size > high ||
        depth > 100000) {
        hv_faults++;
        return;
    }
    if (link.size > 16 && n[16] != 'C' && n[16] != 'D') hv_faults++;
    hv_walk(link.ptr->left, link.size, low, n, depth + 1);
    if (hv_count < HV_MAX_BLOCKS) {
        hv_blocks[hv_count].addr = n;
        hv_blocks[hv_count].size = link.size;
    }
    hv_count++;
    hv_sum += link.size;
    if (link.size > hv_max) hv_max = link.size;
    hv_walk(link.ptr->right, link.size, n + link.size, high, depth + 1);
}

__attribute__((unused)) static int hv_check(Heap_t h) {
    HvHeap *v = HV(h);
    hv_count = hv_faults = 0;
    hv_sum = hv_max = 0;
    hv_walk(v->root, 0xFFFFFFF0u, v->lowest - 8, v->highest, 0);
    if (v->root.size != hv_max) hv_faults++;
    if (hv_sum + v->in_use != v->total) hv_faults++;
    for (int i = 1; i < hv_count && i < HV_MAX_BLOCKS; ++i)
        if (hv_blocks[i - 1].addr + hv_blocks[i - 1].size >= hv_blocks[i].addr) hv_faults++;
    return hv_faults == 0;
}

__attribute__((unused)) static int hv_find(const void *addr) {
    for (int i = 0; i < hv_count && i < HV_MAX_BLOCKS; ++i)
        if (hv_blocks[i].addr == (const char *)addr) return i;
    return -1;
}

/* block total of a tracked request */
__attribute__((unused)) static unsigned hv_total(unsigned n) { return (n + 16 + 15) & ~15u; }
#endif
