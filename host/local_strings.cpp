// The string functions the host layer calls, as plain loops of its own.
//
// The C library's versions are picked at load time among vector variants
// that lie together in pages no ordinary program touches; the kernel maps
// a library's pages 64 KiB at a time around each page used, so the host's
// start-up calls alone would make 128 KiB of the C library resident in
// every process.  These definitions are hidden: the host's own calls bind
// to them, nobody else sees them, and the C library keeps its own.  The
// host's strings are short (names, paths, environment entries).
#include <stddef.h>  // no <string.h>: its declarations would clash with these

// The loops below must stay loops, not calls to the functions they define.
#pragma GCC optimize("no-tree-loop-distribute-patterns")

// Hidden in the object file itself: the compiler's own (default-visibility)
// notion of these built-in names would otherwise export them.
__asm__(".hidden strlen\n.hidden strcmp\n.hidden strncmp\n.hidden strcasecmp\n.hidden strchr\n"
        ".hidden strrchr\n.hidden strpbrk\n.hidden strstr\n.hidden strcpy\n.hidden strncpy\n"
        ".hidden memchr\n.hidden memmove");

#define LOCAL extern "C"

namespace {
unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
}  // namespace

/* strlen */
LOCAL size_t strlen(const char *s) {
    const char *p = s;
    while (*p) ++p;
    return size_t(p - s);
}

/* strcmp */
LOCAL int strcmp(const char *a, const char *b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    while (*x && *x == *y) ++x, ++y;
    return int(*x) - int(*y);
}

/* strncmp */
LOCAL int strncmp(const char *a, const char *b, size_t n) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y || !*x) return int(*x) - int(*y);
    return 0;
}

/* strcasecmp (the host's names are ASCII; the C locale's folding) */
LOCAL int strcasecmp(const char *a, const char *b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    while (*x && lower(*x) == lower(*y)) ++x, ++y;
    return int(lower(*x)) - int(lower(*y));
}

/* strchr */
LOCAL char *strchr(const char *s, int c) {
    for (;; ++s) {
        if (*s == char(c)) return const_cast<char *>(s);
        if (!*s) return nullptr;
    }
}

/* strrchr */
LOCAL char *strrchr(const char *s, int c) {
    const char *last = nullptr;
    for (;; ++s) {
        if (*s == char(c)) last = s;
        if (!*s) return const_cast<char *>(last);
    }
}

/* strpbrk */
LOCAL char *strpbrk(const char *s, const char *set) {
    for (; *s; ++s)
        for (const char *t = set; *t; ++t)
            if (*s == *t) return const_cast<char *>(s);
    return nullptr;
}

/* strstr */
LOCAL char *strstr(const char *s, const char *word) {
    if (!*word) return const_cast<char *>(s);
    for (; *s; ++s) {
        size_t i = 0;
        while (word[i] && s[i] == word[i]) ++i;
        if (!word[i]) return const_cast<char *>(s);
    }
    return nullptr;
}

/* strcpy */
LOCAL char *strcpy(char *dst, const char *src) {
    char *d = dst;
    while ((*d++ = *src++)) {}
    return dst;
}

/* strncpy */
LOCAL char *strncpy(char *dst, const char *src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

/* memchr */
LOCAL void *memchr(const void *s, int c, size_t n) {
    const unsigned char *p = static_cast<const unsigned char *>(s);
    for (; n; --n, ++p)
        if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char *>(p);
    return nullptr;
}

/* memmove */
LOCAL void *memmove(void *dst, const void *src, size_t n) {
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    if (d < s) {
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    } else {
        while (n) --n, d[n] = s[n];
    }
    return dst;
}
