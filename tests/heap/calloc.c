/* calloc and _ucalloc: memory known to be zero is not cleared again (the
 * content mark), everything else is. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

/* Pieces handed out by get_more: filled with piece_fill and reported clean
 * or not as piece_clean says, whatever their real contents. */
static char pieces[4][16384] __attribute__((aligned(16)));
static int next_piece, piece_clean, piece_fill;

static void *get_more(Heap_t h, size_t *size, int *clean) {
    if (next_piece == 4 || *size > sizeof pieces[0]) return NULL;
    char *p = pieces[next_piece++];
    memset(p, piece_fill, sizeof pieces[0]);
    *size = sizeof pieces[0];
    *clean = piece_clean;
    return p;
}

static char record[256] __attribute__((aligned(16)));

/* A heap without memory of its own: every segment comes from get_more. */
static Heap_t heap_of(int clean, int fill) {
    next_piece = 0;
    piece_clean = clean;
    piece_fill = fill;
    return _ucreate(record, sizeof record, 0, _HEAP_REGULAR, get_more, NULL);
}

static unsigned count_byte(const unsigned char *p, unsigned n, unsigned char b) {
    unsigned k = 0;
    for (unsigned i = 0; i < n; ++i) k += p[i] == b;
    return k;
}

int main(void) {
    /* truly zero and reported clean */
    Heap_t h = heap_of(1, 0);
    unsigned char *p = _ucalloc(h, 10, 30);
    CHECK(p != NULL);
    CHECK_EQ(count_byte(p, 300, 0), 300);

    /* reported clean but not: only the mark byte is cleared, which shows
     * that the mark is trusted; the rest of the piece keeps its mark too */
    h = heap_of(1, 0x5A);
    p = _ucalloc(h, 1, 300);
    CHECK_EQ(p[0], 0);
    CHECK_EQ(count_byte(p + 1, 299, 0x5A), 299);
    unsigned char *q = _ucalloc(h, 3, 100);
    CHECK(q == p + hv_total(300));
    CHECK_EQ(q[0], 0);
    CHECK_EQ(count_byte(q + 1, 299, 0x5A), 299);
    CHECK(hv_check(h));

    /* reported dirty: everything is cleared */
    h = heap_of(0, 0x5A);
    p = _ucalloc(h, 300, 1);
    CHECK_EQ(count_byte(p, 300, 0), 300);

    /* used memory: a freed block is dirty */
    h = heap_of(1, 0);
    p = _umalloc(h, 500);
    memset(p, 0xFF, 500);
    free(p);
    q = _ucalloc(h, 500, 1);
    CHECK(q == p);
    CHECK_EQ(count_byte(q, 500, 0), 500);
    /* a freed block that merged with a clean neighbour is dirty as a whole */
    free(q);
    q = _ucalloc(h, 1, 2000);
    CHECK(q == p);
    CHECK_EQ(count_byte(q, 2000, 0), 2000);
    free(q);

    /* small blocks are cleared whole */
    q = _umalloc(h, 16);
    memset(q, 0xEE, 16);
    free(q);
    q = _ucalloc(h, 4, 4);
    CHECK_EQ(count_byte(q, 16, 0), 16);

    /* calloc on the default heap, on memory used before */
    p = malloc(777);
    memset(p, 0xAB, 777);
    free(p);
    p = calloc(777, 1);
    CHECK_EQ(count_byte(p, 777, 0), 777);
    free(p);

    /* arguments */
    errno = 4;
    CHECK(calloc(0x10000, 0x10000) == NULL);
    CHECK(_ucalloc(h, 0xFFFF, 0x10001) == NULL);
    CHECK(_ucalloc(h, 0, 1) == NULL);
    CHECK(_ucalloc(NULL, 1, 1) == NULL);
    CHECK_EQ(errno, 4);
    return TEST_DONE();
}
