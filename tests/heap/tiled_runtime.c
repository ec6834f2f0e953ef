/* The runtime's tiled heap: _tmalloc, _tcalloc, _trealloc, _tfree and
 * _theapmin over tiled memory; a block above 64 KiB gets a segment of its
 * own and gives it back when freed. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"
#include "zephost.h"

int main(void) {
    char *p = _tmalloc(100);
    CHECK(p != NULL && ((unsigned)p & 15) == 0);
    CHECK((unsigned)p < 512u << 20);
    Heap_t t = _mheap(p);
    CHECK(t != NULL && t != _reg_heap);
    CHECK_EQ(HV(t)->tiled, 1);
    unsigned sel;
    CHECK_EQ(DosFlatToSel((unsigned)p, &sel), 0);
    unsigned back;
    CHECK_EQ(DosSelToFlat(sel, &back), 0);
    CHECK(back == (unsigned)p);

    /* a big block: a new segment of 131,072 bytes that it fills */
    unsigned total = HV(t)->total;
    char *big = _tmalloc(100000);
    CHECK(big != NULL);
    HvSegment *s = HV(t)->segments;
    CHECK_EQ(s->usable + 16 + s->size_slack + s->start_slack, 131072);
    CHECK(big == (char *)s + 32);
    CHECK((unsigned)big + 100000 < 512u << 20);
    memset(big, 1, 100000);
    _tfree(big);
    CHECK_EQ(HV(t)->total, total);                    /* the segment went back */
    CHECK(HV(t)->segments != s);

    /* calloc, realloc in the tiled heap and in the default heap */
    char *z = _tcalloc(10, 10);
    CHECK(z != NULL && _mheap(z) == t);
    int zero = 1;
    for (int i = 0; z && i < 100; ++i) zero &= z[i] == 0;
    CHECK(zero);
    char *r = _trealloc(NULL, 10);
    CHECK(r != NULL && _mheap(r) == t);
    r = _trealloc(r, 5000);
    CHECK(r != NULL && _mheap(r) == t);
    char *d = malloc(10);
    d = _trealloc(d, 3000);
    CHECK(d != NULL && _mheap(d) == _reg_heap);
    free(d);
    _tfree(r);
    _tfree(z);
    _tfree(p);
    CHECK_EQ(_theapmin(), 0);
    CHECK_EQ(_uheapchk(t), _HEAPOK);
    return TEST_DONE();
}
