// Editing strings and blocks in place: strrev, strset, strnset, _swab.
// Leaf functions: no critical-section guard (see string/vector_kernels.h).
#include <string.h>

extern "C" {

/* strrev */
char *strrev(char *s) {
    for (char *lo = s, *hi = s + strlen(s); lo + 1 < hi; ++lo) {
        char c = *--hi;
        *hi = *lo;
        *lo = c;
    }
    return s;
}

/* strset */
char *strset(char *s, int c) {
    memset(s, c, strlen(s));
    return s;
}

/* strnset */
char *strnset(char *s, int c, size_t n) {
    const void *end = memchr(s, 0, n);
    memset(s, c, end ? size_t(static_cast<const char *>(end) - s) : n);
    return s;
}

/* _swab */
void _swab(char *src, char *dst, int n) {
    if (n <= 0) return;
    int pairs = n / 2;
    for (int i = 0; i < pairs; ++i) {
        char a = src[2 * i], b = src[2 * i + 1];
        dst[2 * i] = b;
        dst[2 * i + 1] = a;
    }
    if (n & 1) dst[n - 1] = 0;
}

}  // extern "C"
