/* memcpy, memmove, memset, memcmp and memchr against byte-by-byte
 * references: every source and destination offset 0..15 with lengths 0..64
 * and lengths around the block-size thresholds, overlapping moves in both
 * directions, and operands that end at the last byte of a page. */
#include <string.h>
#include "harness.h"

/* Checks the block functions by predicting every destination byte with simple loops. A sweep
   returns -1 when its cases pass, or else the id of the first failing one, so the CHECK_EQ in main
   shows which offsets and length to look at. The sweeps share src and dst and refill what they
   use, so they can be reordered but not run in parallel. The functions under test also prepare and
   compare buffers here, so a fault in memset, for example, can surface as a failure of check_copy. */
#define AREA 12288
/* The largest need among the sweeps is n + 700 in check_overlap, 8700 bytes for the longest length
   of 8000. */
static unsigned char src[AREA], dst[AREA], ref[AREA];
static unsigned rng = 12345;

/* The fixed seed makes runs repeatable, but the state carries over from one sweep to the next, so
   an added call changes the data that later sweeps see. Bits 16 to 23 are returned because the low
   bits of such a generator repeat after short periods. */
static unsigned char next_byte(void) {
    rng = rng * 1103515245u + 12345u;
    return (unsigned char)(rng >> 16);
}

static void scramble(unsigned char *p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = next_byte();
}

/* lengths 0..64, then around every size class and loop boundary */
static const size_t lengths[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 95, 96, 97, 127, 128, 129,
    160, 191, 192, 193, 255, 256, 257, 300, 383, 384, 385, 511, 512, 513, 1000, 1023, 1024, 1025,
    2047, 2048, 2049, 3000, 4095, 4096, 4097, 8000};
#define NLENGTHS (sizeof lengths / sizeof lengths[0])

/* Packs a case into decimal fields: a = 3, b = 7, n = 200 gives 3070200. It can be read back only
   while n stays below 10000 and b below 100. */
static int case_id(size_t a, size_t b, size_t n) { return (int)(a * 1000000 + b * 10000 + n); }

/* The copy of n bytes from src+so to dst+d0 leaves dst outside it alone. */
static int check_copy(void *(*copy)(void *, const void *, size_t)) {
    int first_bad = -1;
    for (size_t so = 0; so < 16; ++so)
        for (size_t d0 = 0; d0 < 16; ++d0)
            for (size_t li = 0; li < NLENGTHS; ++li) {
                size_t n = lengths[li];
                scramble(src, n + 32);
                /* The copy starts at 16 + d0, which leaves at least 16 guard bytes before it and
                   48 - d0, at least 33, after it. A stray write there no longer reads 0xEE. */
                memset(dst, 0xEE, n + 64);
                unsigned char *r = copy(dst + 16 + d0, src + so, n);
                int bad = r != dst + 16 + d0;
                for (size_t i = 0; i < n + 64 && !bad; ++i) {
                    unsigned char want = (i >= 16 + d0 && i < 16 + d0 + n) ? src[so + i - 16 - d0] : 0xEE;
                    bad = dst[i] != want;
                }
                if (bad && first_bad < 0) first_bad = case_id(so, d0, n);
            }
    return first_bad;
}

/* memmove inside one area, the destination dist bytes above or below. */
static int check_overlap(void) {
    static const int dists[] = {-300, -129, -64, -33, -32, -31, -17, -16, -15, -8, -4, -3, -1,
                                1, 3, 4, 8, 15, 16, 17, 31, 32, 33, 64, 129, 300};
    int first_bad = -1;
    for (size_t di = 0; di < sizeof dists / sizeof dists[0]; ++di)
        for (size_t off = 0; off < 16; ++off)
            for (size_t li = 0; li < NLENGTHS; ++li) {
                size_t n = lengths[li];
                if (n + 700 > AREA) continue;
                /* The start at 350 + off leaves room for both extremes: a distance of -300 still
                   begins at offset 50 or above, and +300 ends at n + 665 at most, inside the n +
                   700 bytes compared. */
                unsigned char *s = src + 350 + off, *d = s + dists[di];
                scramble(src, n + 700);
                memcpy(ref, src, n + 700);
                /* Reads from src and writes to ref, so this copy never overlaps and yields what
                   memmove must produce. It has to run before memmove changes src. */
                for (size_t i = 0; i < n; ++i) ref[(d - src) + i] = src[(s - src) + i];
                memmove(d, s, n);
                if (memcmp(ref, src, n + 700) != 0 && first_bad < 0)
                    first_bad = case_id(di, off, n);
            }
    return first_bad;
}

static int check_set(void) {
    /* 0x17F checks that only the low byte, 0x7F, is stored. None of the stored bytes equals the
       guard value 0xEE, so an overrun stays visible. */
    static const int values[] = {0, 0x41, 0x80, 0xFF, 0x17F};
    int first_bad = -1;
    for (size_t vi = 0; vi < 5; ++vi)
        for (size_t d0 = 0; d0 < 16; ++d0)
            for (size_t li = 0; li < NLENGTHS; ++li) {
                size_t n = lengths[li];
                memset(dst, 0xEE, n + 64);
                unsigned char *r = memset(dst + 16 + d0, values[vi], n);
                int bad = r != dst + 16 + d0;
                for (size_t i = 0; i < n + 64 && !bad; ++i) {
                    int inside = i >= 16 + d0 && i < 16 + d0 + n;
                    bad = dst[i] != (inside ? (unsigned char)values[vi] : 0xEE);
                }
                if (bad && first_bad < 0) first_bad = case_id(vi, d0, n);
            }
    return first_bad;
}

/* Positions where a difference or a match is planted. */
static size_t spot(size_t n, size_t k) {
    if (n <= 64) return k;
    static const size_t fixed[] = {0, 1, 15, 16, 31, 32, 33, 63, 64, 127, 128, 200};
    if (k < 12) return fixed[k] < n ? fixed[k] : n - 1;
    return n - 1 - (k - 12);
}
/* The 16 is the 12 fixed positions plus the 4 at the end, so it must change together with spot.
   For n = 0 it is 0, and spot is not called. */
static size_t spots(size_t n) { return n <= 64 ? n : 16; }

static int check_compare(void) {
    int first_bad = -1;
    for (size_t ao = 0; ao < 16; ++ao)
        for (size_t bo = 0; bo < 16; ++bo)
            for (size_t li = 0; li < NLENGTHS; ++li) {
                size_t n = lengths[li];
                unsigned char *a = src + ao, *b = dst + bo;
                scramble(a, n + 16);
                memcpy(b, a, n);
                b[n] = (unsigned char)(a[n] + 1); /* a difference just past the end */
                int bad = memcmp(a, b, n) != 0;
                for (size_t k = 0; k < spots(n) && !bad; ++k) {
                    size_t at = spot(n, k);
                    unsigned char keep = b[at];
                    a[at] = 0x7F, b[at] = 0x80; /* unsigned: a is below b */
                    /* Exactly -1 and 1 are required here, which is stricter than ISO C, where only
                       the sign counts. */
                    bad |= memcmp(a, b, n) != -1 || memcmp(b, a, n) != 1;
                    /* One saved byte restores both operands, because they were equal at this
                       position. */
                    a[at] = keep, b[at] = keep;
                }
                if (bad && first_bad < 0) first_bad = case_id(ao, bo, n);
            }
    return first_bad;
}

static int check_find(void) {
    int first_bad = -1;
    for (size_t so = 0; so < 16; ++so)
        for (size_t li = 0; li < NLENGTHS; ++li) {
            size_t n = lengths[li];
            unsigned char *s = src + so;
            memset(src, 0x11, n + 48);
            s[n] = 0xC4; /* just past the end: never found */
            int bad = memchr(s, 0xC4, n) != 0;
            for (size_t k = 0; k < spots(n) && !bad; ++k) {
                size_t at = spot(n, k);
                s[at] = 0xC4;
                /* The second call passes 0x1C4, which must be reduced to the byte 0xC4 before the
                   search. */
                bad = memchr(s, 0xC4, n) != s + at || memchr(s, 0x1C4, n) != s + at;
                s[at] = 0x11;
            }
            if (bad && first_bad < 0) first_bad = case_id(so, 0, n);
        }
    return first_bad;
}

/* Blocks long enough for the copy loops of data beyond the first-level cache. */
static unsigned char big_src[140000], big_dst[140000];

static int check_big_copy(void *(*copy)(void *, const void *, size_t)) {
    static const size_t sizes[] = {65535, 65536, 65537, 65536 + 127, 131071};
    static const size_t offs[] = {0, 1, 7, 15};
    int first_bad = -1;
    /* i * 131 alone repeats every 256 bytes; the i >> 9 term adds one per 512 bytes, so data taken
       from 512 bytes too far differs by one. */
    for (size_t i = 0; i < sizeof big_src; ++i) big_src[i] = (unsigned char)(i * 131 + (i >> 9));
    for (size_t si = 0; si < 5; ++si)
        for (size_t a = 0; a < 4; ++a)
            for (size_t b = 0; b < 4; ++b) {
                size_t n = sizes[si], so = offs[a], d0 = offs[b];
                for (size_t i = 0; i < n + 64; ++i) big_dst[i] = 0xEE;
                copy(big_dst + 16 + d0, big_src + so, n);
                int bad = 0;
                for (size_t i = 0; i < n + 64 && !bad; ++i) {
                    int inside = i >= 16 + d0 && i < 16 + d0 + n;
                    bad = big_dst[i] != (inside ? big_src[so + i - 16 - d0] : 0xEE);
                }
                /* The length is cut to its last four digits to fit the id: 65536 appears as 5536
                   and 131071 as 1071, so the five sizes remain distinct. */
                if (bad && first_bad < 0) first_bad = case_id(so, d0, n % 10000);
            }
    return first_bad;
}

/* Operands whose last byte is the last one before an inaccessible page. */
static void check_page_end(void) {
    void *area_a, *area_b;
    CHECK_EQ(DosAllocMem(&area_a, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosAllocMem(&area_b, 2 * ZH_PAGE_SIZE, PAG_READ | PAG_WRITE), 0);
    /* Only the first of the two pages is committed. Touching the second one faults, so an access
       past the end stops the program instead of setting bad. */
    CHECK_EQ(DosSetMem(area_a, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    CHECK_EQ(DosSetMem(area_b, ZH_PAGE_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0);
    unsigned char *end_a = (unsigned char *)area_a + ZH_PAGE_SIZE;
    unsigned char *end_b = (unsigned char *)area_b + ZH_PAGE_SIZE;
    int bad = 0;
    /* For n = 0 both pointers address the inaccessible page itself, so the functions must not
       touch a single byte. */
    for (size_t n = 0; n <= 300; ++n) {
        unsigned char *a = end_a - n, *b = end_b - n;
        memset(a, 'x', n);
        memset(b, 'x', n);
        bad |= memcmp(a, b, n) != 0;
        bad |= memchr(a, 'y', n) != 0;
        memcpy(b, a, n);
        memmove(a, b, n);
        memset(a, 'x', n);
        if (n) {
            b[n - 1] = 'y';
            bad |= memcmp(a, b, n) != -1;
            bad |= memchr(b, 'y', n) != b + n - 1;
        }
    }
    CHECK_EQ(bad, 0);
    DosFreeMem(area_a);
    DosFreeMem(area_b);
}

int main(void) {
    CHECK_EQ(check_copy(memcpy), -1);
    CHECK_EQ(check_copy(memmove), -1);
    CHECK_EQ(check_big_copy(memcpy), -1);
    CHECK_EQ(check_big_copy(memmove), -1);
    CHECK_EQ(check_overlap(), -1);
    CHECK_EQ(check_set(), -1);
    CHECK_EQ(check_compare(), -1);
    CHECK_EQ(check_find(), -1);
    check_page_end();

    /* memmove of a large block by one byte either way */
    for (size_t i = 0; i < AREA; ++i) src[i] = (unsigned char)(i * 7);
    /* Moving up by one has to copy from the high end; going upward would spread src[0] over the
       whole block. Afterwards src[i] holds (i - 1) * 7. */
    memmove(src + 1, src, AREA - 1);
    CHECK(src[0] == 0 && src[1] == 0 && src[2] == 7 && src[AREA - 1] == (unsigned char)((AREA - 2) * 7));
    /* The opposite direction has to start at the low end, and it brings back the first AREA - 1
       bytes. */
    memmove(src, src + 1, AREA - 1);
    CHECK(src[0] == 0 && src[1] == 7 && src[AREA - 2] == (unsigned char)((AREA - 2) * 7));
    return TEST_DONE();
}
