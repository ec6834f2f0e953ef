/* Coalescing: adjacent free blocks merge whatever the order in which they
 * are freed, and the root always holds the largest free block. */
#include <stdlib.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

static char arena[65536] __attribute__((aligned(16)));

static const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

/* Three neighbours between two allocated guards merge into one block. */
static void three_neighbours(const unsigned sizes[3]) {
    for (int o = 0; o < 6; ++o) {
        Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
        char *low_guard = _umalloc(h, 8);
        char *b[3];
        unsigned sum = 0;
        for (int i = 0; i < 3; ++i) {
            b[i] = _umalloc(h, sizes[i]);
            sum += hv_total(sizes[i]);
        }
        char *high_guard = _umalloc(h, 8);
        int before;
        hv_check(h);
        before = hv_count;
        for (int i = 0; i < 3; ++i) {
            free(b[orders[o][i]]);
            CHECK(hv_check(h));
        }
        CHECK_EQ(hv_count, before + 1);
        int k = hv_find(b[0] - 16);
        CHECK(k >= 0);
        if (k >= 0) CHECK_EQ(hv_blocks[k].size, sum);
        /* the merged block serves a request of the combined size */
        char *all = _umalloc(h, sum - 16);
        CHECK(all == b[0]);
        free(all);
        free(low_guard);
        free(high_guard);
        CHECK(hv_check(h));
        CHECK_EQ(hv_count, 1);           /* everything is one block again */
        CHECK_EQ(HV(h)->in_use, 0);
        CHECK_EQ(HV(h)->root.size, HV(h)->total);
    }
}

/* Merging with the lower neighbour grows a block past its parent in the
 * tree; it must move up so that the root is still the largest. */
static void growth_past_parent(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    enum { N = 40 };
    char *b[N];
    for (int i = 0; i < N; ++i) b[i] = _umalloc(h, 16 + 32 * (i % 7));
    char *rest = _umalloc(h, 65536 - 256 - 16 - 16 * 1024 - 64);   /* leave a little space */
    (void)rest;
    /* free every other block, then their neighbours, from both ends */
    for (int i = 0; i < N; i += 2) free(b[i]);
    CHECK(hv_check(h));
    for (int i = 1, j = N - 1; i < j; i += 2, j -= 2) {
        free(b[i]);
        CHECK(hv_check(h));
        free(b[j]);
        CHECK(hv_check(h));
        CHECK_EQ(HV(h)->root.size, hv_max);
    }
}

static int tree_depth(HvLink l) {
    if (!l.size) return 0;
    int a = tree_depth(l.ptr->left), b = tree_depth(l.ptr->right);
    return 1 + (a > b ? a : b);
}

/* Free blocks whose sizes grow with their addresses form one long chain in
 * the tree.  Freeing the separators near its bottom merges blocks there
 * that must climb past many ancestors, from deeper than any fixed record
 * of the path reaches. */
static void merge_deep_in_chain(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    enum { N = 70 };
    char *b[N], *sep[N];
    for (int i = 0; i < N; ++i) {
        b[i] = _umalloc(h, 16 * (i + 1));
        sep[i] = _umalloc(h, 1);
    }
    for (int i = 0; i < N; ++i) free(b[i]);
    CHECK(hv_check(h));
    CHECK(tree_depth(HV(h)->root) > N);
    static const int order[] = {2, 0, 5, 1, 40, 3, 4};
    for (unsigned k = 0; k < sizeof order / sizeof order[0]; ++k) {
        free(sep[order[k]]);
        CHECK(hv_check(h));
        CHECK_EQ(HV(h)->root.size, hv_max);
    }
    /* b[0] .. b[6] with the separators between them are one block now */
    hv_check(h);
    int i = hv_find(b[0] - 16);
    unsigned want = 0;
    for (int k = 0; k <= 6; ++k) want += hv_total(16 * (k + 1)) + 32;
    CHECK(i >= 0 && hv_blocks[i].size + 32 == want);
}

int main(void) {
    static const unsigned size_sets[][3] = {{16, 16, 16}, {100, 20, 300}, {300, 20, 100}, {1, 1000, 1}};
    for (unsigned i = 0; i < sizeof size_sets / sizeof size_sets[0]; ++i) three_neighbours(size_sets[i]);
    growth_past_parent();
    merge_deep_in_chain();
    return TEST_DONE();
}
