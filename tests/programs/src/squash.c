/* squash.c - an LZ77 + canonical Huffman file compressor.  It writes a
 * deterministic input file, compresses it to a second file and expands that
 * to a third, all through binary streams (fopen, fread, fwrite, fseek,
 * ftell, fgetpos, fsetpos, tmpfile), and checks sizes and contents. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Packs generated data with back references and prefix codes, unpacks it and compares the result
   with the source. For one round trip, run has make_input write a file, which compress reads
   whole, turns into tokens with lz77 and counts to derive code lengths and codes; put_bits then
   writes the header and body. The header stores code lengths but not codes, so expand calls
   canonical again and both sides must number the codes alike. Files on disk carry the data between
   steps, and main copies the last compressed one before removing them. */
#define WINDOW 4096
#define MIN_MATCH 3
#define MAX_MATCH 258
#define NSYM 286            /* 256 literals, end, 29 length codes (used as lengths 3..31 + long) */

/* The state runs on across the calls of run, so changing their order in main changes the data made
   for kinds 0 and 1. */
static unsigned long seed = 12345;
/* Bits 16 to 30 depend only on the low 31 bits of the state, so the sequence is the same for a
   32-bit and a 64-bit unsigned long. */
static unsigned rnd(void) { seed = seed * 1103515245ul + 12345ul; return (unsigned)(seed >> 16) & 0x7fff; }

/* ---- bit output and input over a stream ---- */
struct bits { FILE *f; unsigned long acc; int n; long bytes; };

/* Sends the low n bits of v, highest first, the order in which expand extends a code. With v 6 and
   n 5 the bits are 0, 0, 1, 1, 0. */
static void put_bits(struct bits *b, unsigned v, int n)
{
    for (int i = n - 1; i >= 0; i--) {
        b->acc = (b->acc << 1) | ((v >> i) & 1u);
        if (++b->n == 8) { putc((int)(b->acc & 0xff), b->f); b->n = 0; b->acc = 0; b->bytes++; }
    }
}
/* Pads with zero bits until put_bits completes a byte and resets n to 0; at a byte boundary it
   writes nothing. */
static void flush_bits(struct bits *b) { while (b->n) put_bits(b, 0, 1); }

static int get_bit(struct bits *b)
{
    if (b->n == 0) { int c = getc(b->f); if (c == EOF) return -1; b->acc = (unsigned)c; b->n = 8; }
    b->n--;
    return (int)((b->acc >> b->n) & 1u);
}
static unsigned get_bits(struct bits *b, int n)
{
    unsigned v = 0;
    while (n--) { int c = get_bit(b); if (c < 0) { puts("truncated input"); exit(1); } v = (v << 1) | (unsigned)c; }
    return v;
}

/* ---- Huffman code lengths by repeatedly merging the two lightest trees ---- */
static void code_lengths(const unsigned long *freq, int n, unsigned char *len)
{
    /* Joining n leaves takes at most n - 1 merges, so 2 * NSYM nodes are enough. */
    int parent[2 * NSYM], alive[2 * NSYM];
    unsigned long w[2 * NSYM];
    int nodes = n;
    for (int i = 0; i < n; i++) { w[i] = freq[i]; alive[i] = freq[i] > 0; parent[i] = -1; len[i] = 0; }
    for (;;) {
        int a = -1, b = -1;
        for (int i = 0; i < nodes; i++) {
            if (!alive[i]) continue;
            /* A new lightest node pushes the old one down to second place. Weights 5, 3, 4 give a
               = 3 and b = 4, and the merged 7 then joins 5, for lengths 1, 2, 2. */
            if (a < 0 || w[i] < w[a]) { b = a; a = i; }
            else if (b < 0 || w[i] < w[b]) b = i;
        }
        /* One live node left means the tree is done. If no merge took place, the sole used symbol
           would have depth 0, so it gets a one-bit code; this happens for empty input, where the
           end symbol stands alone. */
        if (b < 0) { if (a >= 0 && a < n && len[a] == 0 && nodes == n) len[a] = 1; break; }
        w[nodes] = w[a] + w[b]; alive[nodes] = 1; parent[nodes] = -1;
        parent[a] = parent[b] = nodes; alive[a] = alive[b] = 0; nodes++;
    }
    for (int i = 0; i < n; i++) {
        if (!freq[i]) continue;
        int d = 0;
        /* The root has parent -1, so the number of hops up to it is the code length. */
        for (int p = parent[i]; p >= 0; p = parent[p]) d++;
        if (d) len[i] = (unsigned char)d;
    }
}

/* Numbers codes by length, then by symbol, and doubles next when moving to a longer length.
   Lengths 1, 2, 2 give 0, 10, 11 in binary. Entries of length 0 are left unset in code, so callers
   must test len first. */
static void canonical(const unsigned char *len, int n, unsigned *code)
{
    unsigned next = 0;
    for (int l = 1; l < 32; l++) {
        for (int i = 0; i < n; i++) if (len[i] == l) code[i] = next++;
        next <<= 1;
    }
}

/* ---- LZ77 tokens: literal byte, or (length, distance) ---- */
struct tokbuf { unsigned short *sym; unsigned short *dist; size_t n, cap; };

static void push(struct tokbuf *t, unsigned s, unsigned d)
{
    if (t->n == t->cap) {
        /* One capacity covers both arrays, so they must grow together; it counts elements, not
           bytes. */
        t->cap = t->cap ? t->cap * 2 : 1024;
        t->sym = realloc(t->sym, t->cap * sizeof *t->sym);
        t->dist = realloc(t->dist, t->cap * sizeof *t->dist);
        if (!t->sym || !t->dist) { puts("out of memory"); exit(1); }
    }
    t->sym[t->n] = (unsigned short)s; t->dist[t->n] = (unsigned short)d; t->n++;
}

static void lz77(const unsigned char *in, size_t n, struct tokbuf *t)
{
    /* head holds the latest position for a hash and prev links it to older ones. Being static,
       head must be reset on entry or it would point into the previous input. */
    static int head[1 << 12];
    int *prev = malloc(n * sizeof *prev);
    for (size_t i = 0; i < (1 << 12); i++) head[i] = -1;
    size_t i = 0;
    while (i < n) {
        size_t best = 0, bdist = 0;
        /* The hash reads three bytes, so the last two positions can only become literals or the
           tail of a match. */
        if (i + MIN_MATCH <= n) {
            unsigned h = ((in[i] << 4) ^ (in[i + 1] << 2) ^ in[i + 2]) & 0xfff;
            int chain = 0;
            /* Positions along a chain fall steadily, so the first one beyond the window ends the
               walk; the limit of 64 bounds the time on repetitive data. */
            for (int p = head[h]; p >= 0 && i - (size_t)p <= WINDOW && chain < 64; p = prev[p], chain++) {
                size_t l = 0;
                while (l < MAX_MATCH && i + l < n && in[p + l] == in[i + l]) l++;
                /* Different bytes can share a hash, so the length comes from real comparison. The
                   strict test keeps the nearest of equally long matches, and a match may run on
                   past i into the bytes it is itself producing. */
                if (l > best) { best = l; bdist = i - (size_t)p; }
            }
        }
        size_t step = best >= MIN_MATCH ? best : 1;
        if (best >= MIN_MATCH) push(t, 257 + (unsigned)(best - MIN_MATCH), (unsigned)bdist);
        else push(t, in[i], 0);
        /* Positions inside a match are entered too, so later matches can start there. */
        for (size_t k = 0; k < step; k++, i++) {
            if (i + MIN_MATCH > n) continue;
            unsigned h = ((in[i] << 4) ^ (in[i + 1] << 2) ^ in[i + 2]) & 0xfff;
            prev[i] = head[h]; head[h] = (int)i;
        }
    }
    free(prev);
}

/* Lengths 3..258 are symbols 257..512 in the token buffer; they are sent as
 * one Huffman symbol 257 + min(len-3, 28) and, for the last, 8 extra bits. */
static unsigned len_sym(unsigned s) { unsigned l = s - 257; return 257 + (l < 28 ? l : 28); }

static long compress(FILE *in, FILE *out)
{
    if (fseek(in, 0, SEEK_END) != 0) return -1;
    long size = ftell(in);
    rewind(in);
    unsigned char *data = malloc((size_t)size + 1);
    if (fread(data, 1, (size_t)size, in) != (size_t)size) { puts("short read"); exit(1); }
    struct tokbuf t = { 0, 0, 0, 0 };
    lz77(data, (size_t)size, &t);
    /* The end symbol must be pushed before counting, or it would have no code and expand could not
       stop. */
    push(&t, 256, 0);
    unsigned long freq[NSYM] = { 0 };
    for (size_t i = 0; i < t.n; i++) freq[t.sym[i] >= 257 ? len_sym(t.sym[i]) : t.sym[i]]++;
    unsigned char len[NSYM]; unsigned code[NSYM];
    code_lengths(freq, NSYM, len);
    canonical(len, NSYM, code);
    struct bits b = { out, 0, 0, 0 };
    fwrite("SQZ1", 1, 4, out);
    put_bits(&b, (unsigned)size >> 16, 16); put_bits(&b, (unsigned)size & 0xffff, 16);
    /* Five bits hold lengths up to 31, the same limit that canonical and the decoder use. */
    for (int i = 0; i < NSYM; i++) put_bits(&b, len[i], 5);
    for (size_t i = 0; i < t.n; i++) {
        unsigned s = t.sym[i];
        unsigned hs = s >= 257 ? len_sym(s) : s;
        put_bits(&b, code[hs], len[hs]);
        if (s >= 257) {
            /* Length 40 is token 294 and goes out as symbol 285 with extra value 9; expand
               computes 31 + 9. The longest match, 258, gives 227, which still fits 8 bits. */
            if (hs == 257 + 28) put_bits(&b, s - 257 - 28, 8);
            /* Distances run from 1 to 4096, so one is subtracted to fit 12 bits. */
            put_bits(&b, t.dist[i] - 1u, 12);
        }
    }
    flush_bits(&b);
    free(data); free(t.sym); free(t.dist);
    /* The four magic bytes bypass put_bits and are added here; the count is complete only after
       flush_bits. */
    return 4 + b.bytes;
}

static long expand(FILE *in, FILE *out)
{
    char magic[4];
    if (fread(magic, 1, 4, in) != 4 || memcmp(magic, "SQZ1", 4) != 0) { puts("bad magic"); return -1; }
    struct bits b = { in, 0, 0, 0 };
    unsigned long size = (unsigned long)get_bits(&b, 16) << 16; size |= get_bits(&b, 16);
    unsigned char len[NSYM]; unsigned code[NSYM];
    for (int i = 0; i < NSYM; i++) len[i] = (unsigned char)get_bits(&b, 5);
    canonical(len, NSYM, code);
    unsigned char *buf = malloc(size + 1);
    unsigned long pos = 0;
    for (;;) {
        unsigned v = 0; int l = 0, s = -1;
        while (s < 0) {
            v = (v << 1) | get_bits(&b, 1); l++;
            if (l > 31) { puts("bad code"); exit(1); }
            /* No code is a prefix of another, so the first entry matching in both length and value
               is the symbol. */
            for (int i = 0; i < NSYM; i++) if (len[i] == l && code[i] == v) { s = i; break; }
        }
        if (s == 256) break;
        if (s < 256) { buf[pos++] = (unsigned char)s; continue; }
        unsigned ml = (unsigned)s - 257 + MIN_MATCH;
        if (s == 257 + 28) ml += get_bits(&b, 8);
        unsigned d = get_bits(&b, 12) + 1;
        /* A match may not reach back before the start of the output or run beyond the size in the
           header. */
        if (d > pos || pos + ml > size) { puts("corrupt stream"); exit(1); }
        /* Copying forward one byte at a time matters when d is less than ml: with d 1, the
           previous byte is repeated ml times. A block copy would read bytes not yet written. */
        for (unsigned k = 0; k < ml; k++, pos++) buf[pos] = buf[pos - d];
    }
    if (pos != size) { printf("size mismatch %lu %lu\n", pos, size); exit(1); }
    fwrite(buf, 1, size, out);
    free(buf);
    return (long)size;
}

static const char *words[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
    "compress", "stream", "buffer", "window", "symbol", "\n", ", ", ". " };

static long make_input(const char *name, int kind, long n)
{
    FILE *f = fopen(name, "wb");
    if (!f) { perror(name); exit(1); }
    long written = 0;
    /* For kind 0, n is a minimum, since the last word can overshoot it; callers use the returned
       count. */
    while (written < n) {
        /* The modulus must equal the number of entries in words. */
        if (kind == 0) { const char *w = words[rnd() % 16]; written += (long)fwrite(w, 1, strlen(w), f); if (rnd() % 3) { putc(' ', f); written++; } }
        else if (kind == 1) { putc((int)(rnd() & 0xff), f); written++; }
        else { putc(written % 977 < 500 ? 'A' : (int)(written & 0xff), f); written++; }
    }
    fclose(f);
    return written;
}

/* Adler-32 over the whole stream, whatever its position on entry. Both sums stay below 65521, so
   each fits its 16-bit half; a single byte 65 gives 00420042. */
static unsigned long checksum(FILE *f)
{
    unsigned long a = 1, b = 0;
    int c;
    rewind(f);
    while ((c = getc(f)) != EOF) { a = (a + (unsigned)c) % 65521; b = (b + a) % 65521; }
    return (b << 16) | a;
}

static int run(int kind, long n)
{
    long made = make_input("sq_in.bin", kind, n);
    FILE *in = fopen("sq_in.bin", "rb"), *out = fopen("sq_out.sqz", "wb");
    long csize = compress(in, out);
    /* Closing writes out buffered data, so the size measured after reopening is the full one. */
    fclose(out);
    out = fopen("sq_out.sqz", "rb");
    fseek(out, 0, SEEK_END);
    long fsize = ftell(out);
    rewind(out);
    FILE *back = fopen("sq_back.bin", "w+b");
    long esize = expand(out, back);
    fflush(back);
    long bsize = ftell(back);
    unsigned long c1 = checksum(in), c2 = checksum(back);
    printf("kind %d: input %ld, compressed %ld (file %ld), expanded %ld (at %ld), adler %08lx %08lx %s\n",
           kind, made, csize, fsize, esize, bsize, c1, c2, c1 == c2 && esize == made && fsize == csize ? "ok" : "MISMATCH");
    int ok = c1 == c2 && esize == made && fsize == csize;
    /* Byte for byte, and random access with fseek and fgetpos/fsetpos. */
    rewind(in); rewind(back);
    for (long i = 0; i < made; i++) if (getc(in) != getc(back)) { printf("differs at %ld\n", i); ok = 0; break; }
    fpos_t mark;
    fseek(back, made / 2, SEEK_SET);
    fgetpos(back, &mark);
    int c_mid = getc(back);
    /* Seeking to one before the end needs a non-empty file, which holds because run is called with
       n of at least 1. */
    fseek(back, -1, SEEK_END);
    int c_last = getc(back);
    fsetpos(back, &mark);
    int c_again = getc(back);
    fseek(back, 0, SEEK_END);
    int c_end = getc(back);
    printf("  middle %d again %d, last %d, at end: getc %d feof %d\n", c_mid, c_again, c_last, c_end, feof(back) != 0);
    fclose(in); fclose(out); fclose(back);
    return ok;
}

int main(void)
{
    int ok = 1;
    ok &= run(0, 60000);
    ok &= run(1, 5000);
    ok &= run(2, 30000);
    /* The smallest input, a single word. Its compressed file is the one the tmpfile copy below
       reads. */
    ok &= run(0, 1);
    /* A stream through tmpfile: a compressed image copied in odd-sized pieces. */
    FILE *t = tmpfile(), *src = fopen("sq_out.sqz", "rb");
    char piece[37]; size_t n, total = 0;
    while ((n = fread(piece, 1, sizeof piece, src)) > 0) total += fwrite(piece, 1, n, t);
    printf("tmpfile copy %lu bytes, position %ld, ferror %d\n", (unsigned long)total, ftell(t), ferror(t));
    fclose(src); fclose(t);
    remove("sq_in.bin"); remove("sq_out.sqz"); remove("sq_back.bin");
    printf("%s\n", ok ? "all round trips ok" : "ROUND TRIP FAILED");
    return ok ? 0 : 1;
}
