/* The debugging heap's ordinary paths: fill patterns, guard, records,
 * _debug_realloc, free and realloc of debugging blocks, dump status
 * marks. */
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"
#include "heap_view.h"

/* Builds heaps inside static arrays and reads the debugging heap's own bookkeeping through raw
   words and overlaid structures. The first test follows blocks through allocation, reallocation,
   release and dumping, checking the words before each tested block, the guard behind it and the
   record they lead to. The second does the same for the file name list of a shared heap and walks
   its blocks with a callback. Both must release what they allocate before their closing checks. */
static char arena[16384] __attribute__((aligned(16)));

/* Overlays the library's record, so the order and size of the fields must match it exactly. */
typedef struct {
    unsigned signature, line_status;
    const char *file;
    char *block;
    void *newer, *older;
} Record;

static int all(const unsigned char *p, unsigned n, unsigned char v) {
    for (unsigned i = 0; i < n; ++i)
        if (p[i] != v) return 0;
    return 1;
}

static void test_blocks(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(_debug_umalloc(h, 0, "f.c", 1) == NULL);
    unsigned char *p = _debug_umalloc(h, 5, "blocks.c", 10);
    CHECK(p != NULL && ((unsigned)p & 15) == 0);
    CHECK(all(p, 5, 0xAA));
    CHECK_EQ(_msize(p), 5);
    CHECK(_mheap(p) == h);
    unsigned *w = (unsigned *)p;
    /* An ordinary block keeps its heap in this word, as the realloc check below shows. A debugging
       block has all ones here and its heap two words lower. */
    CHECK_EQ(w[-1], 0xFFFFFFFFu);
    CHECK_EQ(w[-3], (unsigned)h);
    CHECK_EQ(w[-4], 17);
    unsigned guard;
    /* The guard starts right after the 5 requested bytes, not at a rounded size, so it is
       unaligned and is copied out. */
    memcpy(&guard, p + 5, 4);
    CHECK_EQ(guard, 0xBADDBEEFu);
    Record *r = (Record *)w[-2];
    CHECK(((unsigned)r & 15) == 8);
    CHECK_EQ(r->signature, 0xBEEFCCCCu);
    CHECK_EQ(r->line_status & 0xFFFFFF, 10);
    CHECK_EQ(r->line_status >> 24, 'N');
    CHECK(r->block == (char *)p && r->newer == NULL);
    /* The newest record heads the list, which is why its newer link is null. */
    CHECK(HV(h)->debug_records == r);

    /* calloc fills with zeros; an overflowing product gives null */
    unsigned char *z = _debug_ucalloc(h, 3, 7, "blocks.c", 20);
    CHECK(z != NULL && all(z, 21, 0));
    /* The product is 4295032832, which wraps to 65536 in 32 bits. */
    CHECK(_debug_ucalloc(h, 0x10000, 0x10001, "blocks.c", 21) == NULL);

    /* _debug_realloc of 10 bytes to 20: a new block, the tail 0xAA */
    unsigned char *a = _debug_umalloc(h, 10, "blocks.c", 30);
    memset(a, 7, 10);
    unsigned char *b = _udefault(h) ? _debug_realloc(a, 20, "blocks.c", 31) : NULL;
    /* The regular heap must be the default again before _debug_malloc is checked against it below. */
    _udefault(_reg_heap);
    CHECK(b != NULL && b != a);
    CHECK(b && all(b, 10, 7) && all(b + 10, 10, 0xAA));
    CHECK(_mheap(b) == h);

    /* free of a debugging block removes its record; realloc moves it into
     * an ordinary block */
    unsigned allocs = HV(h)->allocs;
    free(z);
    CHECK(HV(h)->frees >= 1);
    unsigned char *o = realloc(b, 40);
    CHECK(o != NULL && ((unsigned *)o)[-1] == (unsigned)h);
    CHECK(all(o, 10, 7));
    /* Only the new ordinary block raises the counter; the releases do not lower it. */
    CHECK(HV(h)->allocs == allocs + 1);
    free(o);
    _debug_free(NULL, "blocks.c", 40);
    _debug_free(p, "blocks.c", 41);
    /* The list is empty because each block left it another way: z by free, a by _debug_realloc, b
       by realloc and p by _debug_free. */
    CHECK(HV(h)->debug_records == NULL);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
    CHECK_EQ(HV(h)->in_use, 0);

    /* the dumps mark what they listed; the delta form lists it once */
    unsigned char *d1 = _debug_umalloc(h, 20, "dump.c", 1);
    unsigned char *d2 = _debug_umalloc(h, 20, "dump.c", 2);
    _udump_allocated_delta(h, 0);
    Record *r1 = (Record *)((unsigned *)d1)[-2], *r2 = (Record *)((unsigned *)d2)[-2];
    CHECK_EQ(r1->line_status >> 24, 'Y');
    CHECK_EQ(r2->line_status >> 24, 'Y');
    unsigned char *d3 = _debug_umalloc(h, 20, "dump.c", 3);
    Record *r3 = (Record *)((unsigned *)d3)[-2];
    CHECK_EQ(r3->line_status >> 24, 'N');
    _udump_allocated_delta(h, 0);
    CHECK_EQ(r3->line_status >> 24, 'Y');
    _debug_free(d1, "dump.c", 4);
    _debug_free(d2, "dump.c", 5);
    _debug_free(d3, "dump.c", 6);
    _uheap_check(h);
    CHECK_EQ(_debug_uheapmin(h, "dump.c", 7), 0);

    /* the default and tiled heaps */
    char *m = _debug_malloc(8, "default.c", 1);
    CHECK(m != NULL && _mheap(m) == _reg_heap);
    /* A null pointer makes this a plain allocation, here from a tiled heap. */
    char *t = _debug_trealloc(NULL, 10, "tiled.c", 1);
    CHECK(t != NULL && _mheap(t) != _reg_heap && HV(_mheap(t))->tiled == 1);
    _debug_tfree(t, "tiled.c", 2);
    free(m);
    _heap_check();
    _theap_check();
    CHECK_EQ(_heapchk(), _HEAPOK);
}

/* A shared heap keeps each file name once, in its own memory, sorted. */
typedef struct Entry { unsigned signature; struct Entry *next; char name[1]; } Entry;

static const char *seen_file;
static size_t seen_line;
static int remember_debug_block(const void *o, size_t size, int use, int status, const char *file, size_t line) {
    (void)o; (void)size; (void)use; (void)status;
    /* Each named block overwrites the last, so after the walk these hold the final one visited.
       Returning 0 lets the walk go on. */
    if (file) { seen_file = file; seen_line = line; }
    return 0;
}

static void test_file_names(void) {
    static char shared_arena[8192] __attribute__((aligned(16)));
    Heap_t h = _ucreate(shared_arena, sizeof shared_arena, 1, _HEAP_REGULAR | _HEAP_SHARED, NULL, NULL);
    CHECK(h != NULL);
    char name[] = "zeta.c";
    void *a = _debug_umalloc(h, 8, name, 1);
    void *b = _debug_umalloc(h, 8, "alpha.c", 2);
    /* The same text at another address must not add an entry; the list below ends after two names. */
    void *c = _debug_umalloc(h, 8, "zeta.c", 3);
    CHECK(a && b && c);
    strcpy(name, "XXXX.c");                 /* the heap holds its own copy */
    Entry *e = (Entry *)HV(h)->file_names;
    CHECK(e != NULL && ((unsigned)e & 15) == 8);
    CHECK(e && e->signature == 0xBEEFDDDDu && strcmp(e->name, "alpha.c") == 0);
    CHECK(e && e->next && strcmp(e->next->name, "zeta.c") == 0 && e->next->next == NULL);
    seen_file = NULL;
    CHECK_EQ(_uheap_walk(h, remember_debug_block), _HEAPOK);
    CHECK(seen_file && strcmp(seen_file, "zeta.c") == 0 && seen_line == 1);   /* the oldest block comes last */
    __uheap_check(h, "names.c", 4);
    _debug_free(a, "names.c", 5);
    _debug_free(b, "names.c", 6);
    _debug_free(c, "names.c", 7);
    CHECK_EQ(_uheapchk(h), _HEAPOK);
    CHECK_EQ(_udestroy(h, 1), 0);
}

int main(void) {
    test_blocks();
    test_file_names();
    return TEST_DONE();
}
