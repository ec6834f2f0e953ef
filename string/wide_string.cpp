// The wide-character string and memory functions: wcslen, wcscpy, wcsncpy,
// wcscat, wcsncat, wcscmp, wcsncmp, wcschr, wcsrchr, wcsstr, wcsspn,
// wcscspn, wcspbrk, wcstok, wcsdup, wmemchr, wmemcmp, wmemcpy, wmemmove,
// wmemset.  wchar_t is 16 bits and unsigned, so comparisons are of the
// code values.  Leaf functions: no critical-section guard.
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

extern "C" {

/* wcslen */
size_t wcslen(const wchar_t *s) {
    // The pointer difference counts wchar_t units, not bytes, and leaves out the terminator.
    const wchar_t *p = s;
    while (*p) ++p;
    return size_t(p - s);
}

/* wcsnlen */
size_t wcsnlen(const wchar_t *s, size_t max) {
    // The bound is tested before s[n] is read, so an array of max elements with no terminator is
    // not overrun; wcsncpy and wcsncat rely on this.
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

/* wcscpy */
wchar_t *wcscpy(wchar_t *dst, const wchar_t *src) {
    // The + 1 carries the terminator along: L"ab" copies 3 units, 6 bytes. As this is memcpy, the
    // two strings must not overlap.
    memcpy(dst, src, (wcslen(src) + 1) * sizeof(wchar_t));
    return dst;
}

/* wcsncpy */
wchar_t *wcsncpy(wchar_t *dst, const wchar_t *src, size_t n) {
    size_t len = wcsnlen(src, n);
    memcpy(dst, src, len * sizeof(wchar_t));
    // Zero the rest of the n units. If src has n or more characters, len equals n, nothing is
    // padded and dst gets no terminator.
    for (size_t i = len; i < n; ++i) dst[i] = 0;
    return dst;
}

/* wcscat */
wchar_t *wcscat(wchar_t *dst, const wchar_t *src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

/* wcsncat */
wchar_t *wcsncat(wchar_t *dst, const wchar_t *src, size_t n) {
    wchar_t *end = dst + wcslen(dst);
    size_t len = wcsnlen(src, n);
    memcpy(end, src, len * sizeof(wchar_t));
    // The terminator comes on top of the n characters, so dst needs room for its own length plus
    // len plus 1.
    end[len] = 0;
    return dst;
}

/* wcscmp */
int wcscmp(const wchar_t *a, const wchar_t *b) {
    while (*a && *a == *b) ++a, ++b;
    // Testing *a alone is enough in the loop: if b ends first, the units differ and it stops
    // there.
    return *a < *b ? -1 : *a > *b;
}

/* wcsncmp */
int wcsncmp(const wchar_t *a, const wchar_t *b, size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (!*a) return 0;
    }
    return 0;
}

/* wcschr */
wchar_t *wcschr(const wchar_t *s, wchar_t c) {
    for (;; ++s) {
        // The match is tested before the end, so searching for 0 finds the terminator instead of
        // returning null.
        if (*s == c) return const_cast<wchar_t *>(s);
        if (!*s) return nullptr;
    }
}

/* wcsrchr */
wchar_t *wcsrchr(const wchar_t *s, wchar_t c) {
    const wchar_t *found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (!*s) return const_cast<wchar_t *>(found);
    }
}

/* wcsspn */
size_t wcsspn(const wchar_t *s, const wchar_t *set) {
    // s[n] must be tested first, because wcschr would find a 0 in the set's own terminator and the
    // scan would run on past the end.
    size_t n = 0;
    while (s[n] && wcschr(set, s[n])) ++n;
    return n;
}

/* wcscspn */
size_t wcscspn(const wchar_t *s, const wchar_t *set) {
    size_t n = 0;
    while (s[n] && !wcschr(set, s[n])) ++n;
    return n;
}

/* wcspbrk */
wchar_t *wcspbrk(const wchar_t *s, const wchar_t *set) {
    s += wcscspn(s, set);
    return *s ? const_cast<wchar_t *>(s) : nullptr;
}

/* wcsstr */
wchar_t *wcsstr(const wchar_t *s, const wchar_t *find) {
    size_t m = wcslen(find);
    // Without this an empty find would match at the terminator of s, not at its start.
    if (m == 0) return const_cast<wchar_t *>(s);
    for (; (s = wcschr(s, find[0])) != nullptr; ++s)
        if (wcsncmp(s, find, m) == 0) return const_cast<wchar_t *>(s);
    return nullptr;
}

/* wcstok */
wchar_t *wcstok(wchar_t *s, const wchar_t *delim, wchar_t **save) {
    if (!s) s = *save;
    if (!s) return nullptr;
    s += wcsspn(s, delim);
    if (!*s) {
        *save = nullptr;
        return nullptr;
    }
    // The delimiter is overwritten in place and *save moves past it. With L"a,,b" and L",", the
    // calls return "a", then "b" with *save null, then null.
    wchar_t *end = s + wcscspn(s, delim);
    if (*end) *end++ = 0;
    else end = nullptr;
    *save = end;
    return s;
}

/* wcsdup */
wchar_t *wcsdup(const wchar_t *s) {
    size_t bytes = (wcslen(s) + 1) * sizeof(wchar_t);
    auto *d = static_cast<wchar_t *>(malloc(bytes));
    if (d) memcpy(d, s, bytes);
    return d;
}

/* wmemchr */
wchar_t *wmemchr(const wchar_t *s, wchar_t c, size_t n) {
    for (; n > 0; --n, ++s)
        if (*s == c) return const_cast<wchar_t *>(s);
    return nullptr;
}

/* wmemcmp */
int wmemcmp(const wchar_t *a, const wchar_t *b, size_t n) {
    // Units are compared by value, as memcmp would see the low byte first: 0x0100 would sort below
    // 0x00ff.
    for (; n > 0; --n, ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}

/* wmemcpy */
wchar_t *wmemcpy(wchar_t *dst, const wchar_t *src, size_t n) {
    memcpy(dst, src, n * sizeof(wchar_t));
    return dst;
}

/* wmemmove */
wchar_t *wmemmove(wchar_t *dst, const wchar_t *src, size_t n) {
    memmove(dst, src, n * sizeof(wchar_t));
    return dst;
}

/* wmemset */
wchar_t *wmemset(wchar_t *dst, wchar_t c, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = c;
    return dst;
}

}  // extern "C"
