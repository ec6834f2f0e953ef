/* qsort against a reference sort for many counts and element sizes, the
 * comparison counts that show the insertion-sort threshold and the n log n
 * bound, and the buffer of large elements when memory runs out. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"

#define MAXN 5000
#define MAXSIZE 300
static unsigned char data[MAXN * MAXSIZE];
static unsigned keys[MAXN], want[MAXN];
static unsigned char seen[MAXN];
static size_t elem_size;
static unsigned long compares;
static unsigned rng = 99;

static unsigned next_random(void) {
    rng = rng * 1103515245u + 12345u;
    return rng >> 8;
}

/* An element: its key, then its index and filler bytes that follow from
 * the index, as far as the size allows; 1- and 2-byte elements are keys. */
static unsigned key_of(const unsigned char *e) {
    if (elem_size == 1) return e[0];
    if (elem_size == 2) return (unsigned)e[0] << 8 | e[1];
    return (unsigned)e[0] << 24 | (unsigned)e[1] << 16 | (unsigned)e[2] << 8 | e[3];
}

static void make_element(unsigned char *e, unsigned key, unsigned index) {
    if (elem_size == 1) { e[0] = (unsigned char)key; return; }
    if (elem_size == 2) { e[0] = (unsigned char)(key >> 8), e[1] = (unsigned char)key; return; }
    e[0] = (unsigned char)(key >> 24), e[1] = (unsigned char)(key >> 16);
    e[2] = (unsigned char)(key >> 8), e[3] = (unsigned char)key;
    for (size_t i = 4; i < elem_size; ++i)
        e[i] = i < 8 ? (unsigned char)(index >> (8 * (i - 4))) : (unsigned char)(index * 7 + i);
}

static unsigned index_of(const unsigned char *e) {
    return e[4] | e[5] << 8 | e[6] << 16 | (unsigned)e[7] << 24;
}

static int by_key(const void *a, const void *b) {
    ++compares;
    unsigned x = key_of(a), y = key_of(b);
    return (x > y) - (x < y);
}

static void sort_reference(unsigned *v, size_t n) { /* insertion sort of the keys */
    for (size_t i = 1; i < n; ++i) {
        unsigned k = v[i];
        size_t j = i;
        for (; j && v[j - 1] > k; --j) v[j] = v[j - 1];
        v[j] = k;
    }
}

enum { RANDOM, FEW_KEYS, SORTED, REVERSED, EQUAL };

static void fill(size_t n, int order) {
    unsigned range = elem_size == 1 ? 256 : elem_size == 2 ? 65536 : 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        unsigned k = next_random() % range;
        if (order == FEW_KEYS) k %= 5;
        if (order == SORTED) k = (unsigned)i % range;
        if (order == REVERSED) k = (unsigned)(n - i) % range;
        if (order == EQUAL) k = 42;
        keys[i] = want[i] = k;
        make_element(data + i * elem_size, k, (unsigned)i);
    }
}

/* Keys in order, each element whole, every element present once. */
static int sorted_ok(size_t n) {
    if (n > 1000 && elem_size >= 8) {
        /* large cases: order and integrity only */
    } else {
        sort_reference(want, n);
    }
    memset(seen, 0, n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char *e = data + i * elem_size;
        unsigned k = key_of(e);
        if (i && key_of(e - elem_size) > k) return 0;
        if (!(n > 1000 && elem_size >= 8) && k != want[i]) return 0;
        if (elem_size >= 8) {
            unsigned ix = index_of(e);
            if (ix >= n || seen[ix] || keys[ix] != k) return 0;
            seen[ix] = 1;
            for (size_t b = 8; b < elem_size; ++b)
                if (e[b] != (unsigned char)(ix * 7 + b)) return 0;
        }
    }
    return 1;
}

static void against_reference(void) {
    static const size_t sizes[] = {1, 2, 4, 8, 12, 16, 300};
    static const size_t counts[] = {0, 1, 2, 3, 7, 8, 9, 10, 16, 17, 33, 100, 1000, 5000};
    for (size_t si = 0; si < sizeof sizes / sizeof sizes[0]; ++si)
        for (size_t ci = 0; ci < sizeof counts / sizeof counts[0]; ++ci)
            for (int order = RANDOM; order <= EQUAL; ++order) {
                elem_size = sizes[si];
                size_t n = counts[ci];
                if (elem_size == 300 && n > 1000) n = 1000;
                fill(n, order);
                qsort(data, n, elem_size, by_key);
                if (!sorted_ok(n)) {
                    CHECK_EQ((long long)elem_size * 100000 + (long long)n * 10 + order, -1);
                    return;
                }
            }
    CHECK(1);
}

static unsigned long count_compares(size_t n, int order) {
    elem_size = 4;
    fill(n, order);
    compares = 0;
    qsort(data, n, 4, by_key);
    CHECK(sorted_ok(n));
    return compares;
}

static void comparison_counts(void) {
    /* up to 8 elements only insertion sort runs: n - 1 comparisons when sorted */
    for (size_t n = 2; n <= 8; ++n) CHECK_EQ(count_compares(n, SORTED), n - 1);
    /* from 9 on a partition comes first */
    CHECK(count_compares(9, SORTED) > 8);
    CHECK(count_compares(100, SORTED) > 99);
    /* n log n on sorted, reversed and equal input: 100000 * log2(100000) is 1.66e6 */
    static unsigned char big[400000];
    for (int order = SORTED; order <= EQUAL; ++order) {
        elem_size = 4;
        for (unsigned i = 0; i < 100000; ++i)
            make_element(big + 4 * i, order == SORTED ? i : order == REVERSED ? 100000 - i : 7, i);
        compares = 0;
        qsort(big, 100000, 4, by_key);
        CHECK(compares < 5000000);
        int ok = 1;
        for (unsigned i = 1; i < 100000; ++i) ok &= key_of(big + 4 * (i - 1)) <= key_of(big + 4 * i);
        CHECK(ok);
    }
    /* nothing to do: no comparison at all */
    compares = 0;
    qsort(data, 1, 4, by_key);
    qsort(data, 0, 4, by_key);
    qsort(data, 100, 0, by_key);
    CHECK_EQ(compares, 0);
}

/* With the default heap exhausted, 300-byte elements cannot be buffered:
 * errno 13 and the array untouched; 256-byte ones sort on the stack. */
static void out_of_memory(void) {
    static unsigned char tiny[1024] __attribute__((aligned(16)));
    Heap_t h = _ucreate(tiny, sizeof tiny, !_BLOCK_CLEAN, _HEAP_REGULAR, 0, 0);
    CHECK(h != 0);
    if (!h) return;
    Heap_t old = _udefault(h);
    while (malloc(16)) {}
    elem_size = 300;
    fill(50, RANDOM);
    static unsigned char copy[50 * 300];
    memcpy(copy, data, sizeof copy);
    errno = 0;
    compares = 0;
    qsort(data, 50, 300, by_key);
    CHECK_EQ(errno, 13);
    CHECK_EQ(compares, 0);
    CHECK(memcmp(copy, data, sizeof copy) == 0);

    errno = 0;
    CHECK(strdup("no room") == 0);
    CHECK_EQ(errno, 13);

    elem_size = 256;
    fill(50, RANDOM);
    errno = 0;
    qsort(data, 50, 256, by_key);
    CHECK(sorted_ok(50));
    CHECK_EQ(errno, 0);
    _udefault(old);
}

int main(void) {
    against_reference();
    comparison_counts();
    out_of_memory();
    return TEST_DONE();
}
