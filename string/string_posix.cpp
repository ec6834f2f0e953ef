// The POSIX string functions beyond ISO C: strnlen, strtok_r, memmem,
// stpcpy, stpncpy.  Leaf functions: no critical-section guard.
#include <string.h>

extern "C" {

/* strnlen */
size_t strnlen(const char *s, size_t max) {
    const void *end = memchr(s, 0, max);
    return end ? size_t(static_cast<const char *>(end) - s) : max;
}

/* strtok_r */
char *strtok_r(char *s, const char *delim, char **save) {
    // A null s resumes at the position the caller's save pointer holds; a null there means the
    // previous call consumed the last token.
    if (!s) s = *save;
    if (!s) return nullptr;
    s += strspn(s, delim);
    if (!*s) {
        *save = nullptr;
        return nullptr;
    }
    char *end = s + strcspn(s, delim);
    // Overwriting the delimiter ends the token and leaves end just past it. A token that runs to
    // the terminator saves null, so the next call returns null at once.
    if (*end) *end++ = 0;
    else end = nullptr;
    *save = end;
    return s;
}

/* memmem */
void *memmem(const void *haystack, size_t n, const void *needle, size_t m) {
    auto *h = static_cast<const unsigned char *>(haystack);
    auto *k = static_cast<const unsigned char *>(needle);
    if (m == 0) return const_cast<unsigned char *>(h);
    // Must precede the subtraction below, which would wrap for a needle longer than the haystack.
    if (m > n) return nullptr;
    const unsigned char *last = h + (n - m);
    for (const unsigned char *p = h; p <= last;) {
        // The count includes last itself, so a hit always leaves m bytes for memcmp. With n = 5
        // and m = 2, last is h + 3 and the first search covers 4 bytes.
        p = static_cast<const unsigned char *>(memchr(p, k[0], size_t(last - p) + 1));
        if (!p) return nullptr;
        if (memcmp(p + 1, k + 1, m - 1) == 0) return const_cast<unsigned char *>(p);
        ++p;
    }
    return nullptr;
}

/* stpcpy */
char *stpcpy(char *dst, const char *src) {
    size_t n = strlen(src);
    memcpy(dst, src, n + 1);
    return dst + n;
}

/* stpncpy */
char *stpncpy(char *dst, const char *src, size_t n) {
    size_t len = strnlen(src, n);
    memcpy(dst, src, len);
    // For "abc" and n = 5 this writes two zeros and the result is dst + 3. When src fills all n
    // bytes, nothing is padded, dst gets no terminator and the result is dst + n.
    memset(dst + len, 0, n - len);
    return dst + len;
}

}  // extern "C"
