/* io_util.h - small file fixtures for the stream tests. */
#ifndef IO_UTIL_H
#define IO_UTIL_H
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <string.h>
#include "zephost.h"

/* Replace file name by exactly these bytes (binary). */
static inline void put_file(const char *name, const char *bytes, size_t n) {
    FILE *f = fopen(name, "wb");
    if (!f) return;
    if (n) fwrite(bytes, 1, n, f);
    fclose(f);
}

/* Read up to cap bytes of file name (binary, sharing with any writer);
 * the count, or -1. */
static inline long get_file(const char *name, char *buf, size_t cap) {
    int h = _sopen(name, O_RDONLY | O_BINARY, SH_DENYNO, 0);
    if (h < 0) return -1;
    long n = 0;
    for (;;) {
        int k = _read(h, buf + n, (unsigned)(cap - (size_t)n));
        if (k <= 0) break;
        n += k;
    }
    _close(h);
    return n;
}

/* Delete a scratch file (through the host: the file-system functions
 * belong to another subsystem). */
static inline void drop_file(const char *name) { DosForceDelete(name); }

/* Whether the first n bytes of a and b agree and both have n bytes. */
static inline int same_bytes(const char *a, long na, const char *b, long nb) {
    return na == nb && memcmp(a, b, (size_t)na) == 0;
}
#endif
