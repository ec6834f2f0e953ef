// Plain byte-at-a-time string and memory functions the runtime frame needs;
// the string subsystem replaces them with its tuned families.
#include <string.h>

extern "C" {

// Gives the runtime its basic memory and string operations as simple loops. Comparisons treat
// bytes as unsigned and return exactly -1, 0 or 1. A zero length touches no memory, and memcpy
// runs upwards only, so overlapping blocks belong to memmove.
void *memcpy(void *dst, const void *src, size_t n) {
    auto *d = static_cast<unsigned char *>(dst);
    auto *s = static_cast<const unsigned char *>(src);
    while (n--) *d++ = *s++;
    return dst;
}

void *memmove(void *dst, const void *src, size_t n) {
    auto *d = static_cast<unsigned char *>(dst);
    auto *s = static_cast<const unsigned char *>(src);
    // The direction keeps source bytes from being overwritten before they are read: moving abc up
    // by one copies c, then b, then a, where an upward copy would store a over b first.
    if (d < s) while (n--) *d++ = *s++;
    else { d += n; s += n; while (n--) *--d = *--s; }
    return dst;
}

void *memset(void *dst, int c, size_t n) {
    auto *d = static_cast<unsigned char *>(dst);
    while (n--) *d++ = static_cast<unsigned char>(c);
    return dst;
}

int memcmp(const void *a, const void *b, size_t n) {
    auto *x = static_cast<const unsigned char *>(a);
    auto *y = static_cast<const unsigned char *>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

size_t strlen(const char *s) {
    const char *p = s;
    while (*p) ++p;
    return size_t(p - s);
}

int strcmp(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    unsigned char x = *a, y = *b;
    return x == y ? 0 : x < y ? -1 : 1;
}

int strncmp(const char *a, const char *b, size_t n) {
    for (; n; --n, ++a, ++b) {
        unsigned char x = *a, y = *b;
        if (x != y) return x < y ? -1 : 1;
        if (!x) break;
    }
    return 0;
}

char *strchr(const char *s, int c) {
    for (;; ++s) {
        // Tested before the terminator, so that searching for 0 finds the end of the string.
        if (*s == char(c)) return const_cast<char *>(s);
        if (!*s) return nullptr;
    }
}

char *strcpy(char *dst, const char *src) {
    char *d = dst;
    while ((*d++ = *src++)) {}
    return dst;
}

}  // extern "C"
