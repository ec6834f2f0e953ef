/* heapmix.c - an allocation pattern like an interpreter's: many small
 * objects of mixed sizes, strings grown with realloc, arrays freed in a
 * different order from their allocation, calloc'ed tables; every block is
 * filled with a pattern and checked before it is freed or resized. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long seed = 77;
static unsigned rnd(unsigned n) { seed = seed * 1103515245ul + 12345ul; return (unsigned)((seed >> 8) % n); }

struct slot { unsigned char *p; size_t n; unsigned char tag; };

static void fill(struct slot *s) { for (size_t i = 0; i < s->n; i++) s->p[i] = (unsigned char)(s->tag + i * 31); }
static int check(const struct slot *s, size_t n)
{
    for (size_t i = 0; i < n; i++) if (s->p[i] != (unsigned char)(s->tag + i * 31)) return 0;
    return 1;
}

int main(void)
{
    enum { NSLOTS = 4096, ROUNDS = 400000 };
    static struct slot slots[NSLOTS];
    long allocs = 0, frees = 0, reallocs = 0, bad = 0, nulls = 0;
    unsigned long live = 0, peak = 0;
    for (long r = 0; r < ROUNDS; r++) {
        struct slot *s = &slots[rnd(NSLOTS)];
        unsigned op = rnd(10);
        if (!s->p) {
            size_t n = rnd(8) == 0 ? 1 + rnd(20000) : 1 + rnd(96);
            s->p = op < 2 ? calloc(n, 1) : malloc(n);
            if (!s->p) { nulls++; continue; }
            if (op < 2) for (size_t i = 0; i < n; i++) if (s->p[i]) { bad++; break; }
            s->n = n; s->tag = (unsigned char)rnd(256); fill(s);
            allocs++; live += n;
        } else if (op < 6) {
            if (!check(s, s->n)) bad++;
            free(s->p); s->p = NULL; live -= s->n; s->n = 0; frees++;
        } else {
            size_t n = op < 8 ? s->n + 1 + rnd(s->n + 64) : 1 + rnd((unsigned)s->n);
            unsigned char *q = realloc(s->p, n);
            if (!q) { nulls++; continue; }
            s->p = q;
            if (!check(s, n < s->n ? n : s->n)) bad++;
            live = live - s->n + n; s->n = n; fill(s); reallocs++;
        }
        if (live > peak) peak = live;
    }
    for (int i = 0; i < NSLOTS; i++) if (slots[i].p) { if (!check(&slots[i], slots[i].n)) bad++; free(slots[i].p); }
    /* A string built one character at a time, as a tokenizer would. */
    char *str = NULL;
    size_t len = 0, cap = 0;
    for (int i = 0; i < 200000; i++) {
        if (len + 2 > cap) { cap = cap ? cap + cap / 2 : 8; char *q = realloc(str, cap); if (!q) { puts("realloc failed"); return 1; } str = q; }
        str[len++] = (char)('a' + i % 26);
        str[len] = 0;
    }
    unsigned long h = 0;
    for (size_t i = 0; i < len; i++) h = h * 131 + (unsigned char)str[i];
    free(str);
    printf("allocs %ld frees %ld reallocs %ld, null results %ld, damaged %ld, peak live %lu\n", allocs, frees, reallocs, nulls, bad,
           peak);
    printf("string %lu bytes hash %08lx\n", (unsigned long)len, h & 0xffffffffUL);
    return bad != 0;
}
