/* lcl_collate.c - the comparison and transformation methods of a generated
 * locale module, included by the module's source after its tables:
 *
 *   LCL_DBCS      1 if the code set has two-byte characters
 *   lcl_lead[256] non-zero for the lead bytes
 *   lcl_pool[]    the weights
 *   lcl_cw[]      per character: offset and count of its weights per level
 *                 (entry 0: a character the map does not know)
 *   lcl_page[256], lcl_block[][256]: wide value -> lcl_cw index
 *
 * Strings compare level by level (base letter, accent, case, the rest);
 * at each level the weights of the characters form one sequence, and a
 * character without weights at that level adds nothing to it. */

typedef struct { unsigned short off[LCL_LEVELS]; unsigned char len[LCL_LEVELS]; } LclCW;

static const LclCW *lcl_weights_of(unsigned wc) {
    return &lcl_cw[lcl_block[lcl_page[wc >> 8]][wc & 0xFF]];
}

/* The next character of a string (0 at its end). */
static inline unsigned lcl_next(const unsigned char **p) {
    unsigned b = *(*p)++;
    if (LCL_DBCS && lcl_lead[b] && **p) b = (b << 8) | *(*p)++;
    return b;
}

/* A cursor over the weights of one level of a string. */
typedef struct {
    const unsigned char *p;
    const unsigned short *w;
    unsigned n;
    int level;
} LclCursor;

/* The next weight, or 0 at the end of the string. */
static inline unsigned lcl_weight(LclCursor *c) {
    while (c->n == 0) {
        unsigned wc = lcl_next(&c->p);
        if (!wc) {
            --c->p;
            return 0;
        }
        const LclCW *cw = lcl_weights_of(wc);
        c->w = lcl_pool + cw->off[c->level];
        c->n = cw->len[c->level];
    }
    --c->n;
    return *c->w++;
}

static int lcl_strcoll(LclCollate *co, const char *s1, const char *s2, int *err) {
    (void)co; (void)err;
    if (s1 == s2) return 0;
    for (int level = 0; level < LCL_LEVELS; ++level) {
        LclCursor a = {(const unsigned char *)s1, 0, 0, level};
        LclCursor b = {(const unsigned char *)s2, 0, 0, level};
        for (;;) {
            unsigned wa = lcl_weight(&a), wb = lcl_weight(&b);
            if (wa != wb) return wa < wb ? -1 : 1;
            if (!wa) break;
        }
    }
    return 0;
}

/* The key: each level's weights in two bytes each (never 0 or 1), the
 * levels separated by a 1 byte. */
static size_t lcl_strxfrm(LclCollate *co, char *dst, const char *src, size_t n, int *err) {
    (void)co; (void)err;
    size_t len = 0;
    for (int level = 0; level < LCL_LEVELS; ++level) {
        if (level) {
            if (dst && len < n) dst[len] = 1;
            ++len;
        }
        LclCursor c = {(const unsigned char *)src, 0, 0, level};
        unsigned w;
        if (lcl_width[level] == 1) {
            while ((w = lcl_weight(&c)) != 0) {
                if (dst && len < n) dst[len] = (char)(w + 2);
                ++len;
            }
            continue;
        }
        while ((w = lcl_weight(&c)) != 0) {
            if (dst && len + 1 < n) {
                dst[len] = (char)(w / 254 + 2);
                dst[len + 1] = (char)(w % 254 + 2);
            } else if (dst && len < n) {
                dst[len] = (char)(w / 254 + 2);
            }
            len += 2;
        }
    }
    if (dst && n > 0) dst[len < n ? len : n - 1] = 0;
    return len;
}
