/* conv_runtime.c - the methods of a generated converter module, included
 * by its source after the tables:
 *
 *   CONV_DBCS            1 if the code set has two-byte characters
 *   conv_single[256]     code-set byte -> UCS-2 (0xFFFF: invalid, 0xFFFE: lead byte)
 *   conv_lead[256]       lead byte -> row of conv_double (0: none)
 *   conv_double[][256]   trail byte -> UCS-2 (0xFFFF: invalid)
 *   conv_page[256]       UCS-2 high byte -> row of conv_back (0: none)
 *   conv_back[][256]     UCS-2 low byte -> code-set bytes (a byte, or lead * 256 + trail;
 *                        0 means none, except for U+0000)
 *
 * One module converts both ways: open with from "" converts UCS-2 to the
 * code set, open with to "" converts the code set to UCS-2. */
#include <stdlib.h>
#include <string.h>

typedef struct {
    ConvCore core;
    int to_ucs;
} ConvDescriptor;

static ConvCore conv_core;

static ConvCore *conv_open(ConvCore *core, const char *to, const char *from) {
    int to_ucs;
    /* The library chose this module for the named side (by its own name or
     * through a list file); the other side is UCS-2 and comes as "". */
    if (!to[0] && from[0]) to_ucs = 1;
    else if (!from[0] && to[0]) to_ucs = 0;
    else {
        core->error = CONV_ERR_NAME;
        return (ConvCore *)-1;
    }
    ConvDescriptor *d = malloc(sizeof *d);
    if (!d) {
        core->error = CONV_ERR_NOMEM;
        return (ConvCore *)-1;
    }
    memcpy(&d->core, core, sizeof d->core);
    d->core.error = 0;
    d->to_ucs = to_ucs;
    return &d->core;
}

static int conv_close(ConvCore *cd) {
    free(cd);
    return 0;
}

static size_t conv_finish(ConvCore *cd, char **in, size_t *inleft, char **out, size_t *outleft,
                          const unsigned char *s, unsigned char *d, int err) {
    *inleft -= (size_t)((char *)s - *in);
    *outleft -= (size_t)((char *)d - *out);
    *in = (char *)s;
    *out = (char *)d;
    cd->error = err;
    return err ? (size_t)-1 : 0;
}

static size_t conv_to_ucs(ConvCore *cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    const unsigned char *s = (const unsigned char *)*in, *end = s + *inleft;
    unsigned char *d = (unsigned char *)*out, *dend = d + (*outleft & ~(size_t)1);
    /* One-byte characters while both sides have room; the general loop
     * below takes over at the first other case. */
    size_t run = (size_t)(end - s) < (size_t)(dend - d) / 2 ? (size_t)(end - s) : (size_t)(dend - d) / 2;
    size_t i = 0;
    for (; i < run; ++i) {
        unsigned u = conv_single[s[i]];
        if (u >= 0xFFFE) break;
        uint16_t w = (uint16_t)u;
        memcpy(d + 2 * i, &w, 2);
    }
    s += i;
    d += 2 * i;
    while (s < end) {
        unsigned u = conv_single[*s];
        size_t n = 1;
        if (CONV_DBCS && u == 0xFFFE) {
            if (s + 1 >= end) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_INCOMPLETE);
            unsigned row = conv_lead[*s];
            u = row ? conv_double[row][s[1]] : 0xFFFF;
            n = 2;
        }
        if (u == 0xFFFF) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_INVALID);
        if (d >= dend) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_FULL);
        uint16_t w = (uint16_t)u;
        memcpy(d, &w, 2);
        d += 2;
        s += n;
    }
    return conv_finish(cd, in, inleft, out, outleft, s, d, 0);
}

static size_t conv_from_ucs(ConvCore *cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    const unsigned char *s = (const unsigned char *)*in, *end = s + (*inleft & ~(size_t)1);
    unsigned char *d = (unsigned char *)*out, *dend = d + *outleft;
    size_t run = (size_t)(end - s) / 2 < (size_t)(dend - d) ? (size_t)(end - s) / 2 : (size_t)(dend - d);
    size_t i = 0;
    for (; i < run; ++i) {
        uint16_t w;
        memcpy(&w, s + 2 * i, 2);
        unsigned b = conv_back[conv_page[w >> 8]][w & 0xFF];
        if ((!b && w) || b > 0xFF) break;
        d[i] = (unsigned char)b;
    }
    s += 2 * i;
    d += i;
    while (s < end) {
        uint16_t w;
        memcpy(&w, s, 2);
        unsigned b = conv_back[conv_page[w >> 8]][w & 0xFF];
        if (!b && w) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_INVALID);
        if (b > 0xFF) {
            if (dend - d < 2) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_FULL);
            d[0] = (unsigned char)(b >> 8);
            d[1] = (unsigned char)b;
            d += 2;
        } else {
            if (d >= dend) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_FULL);
            *d++ = (unsigned char)b;
        }
        s += 2;
    }
    if (*inleft & 1) return conv_finish(cd, in, inleft, out, outleft, s, d, CONV_ERR_INCOMPLETE);
    return conv_finish(cd, in, inleft, out, outleft, s, d, 0);
}

static size_t conv_convert(ConvCore *cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    if (!cd || cd == (ConvCore *)-1) return (size_t)-1;
    if (!in || !*in) return 0;
    return ((ConvDescriptor *)cd)->to_ucs ? conv_to_ucs(cd, in, inleft, out, outleft)
                                          : conv_from_ucs(cd, in, inleft, out, outleft);
}

static ConvCore conv_core = {10, 0x4C43, 0x40000000, 28, conv_open, conv_convert, conv_close, 0};

CONV_EXPORT ConvCore *instantiate(void) { return &conv_core; }
