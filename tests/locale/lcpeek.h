/* lcpeek.h - reach the library's internal locale objects from a test.
 *
 *   void *lp_symbol(name)   address of a symbol of libzepcrt.so (from its
 *                           symbol table), or 0
 *   LP(p, off, type)        the field of the given type at byte offset off
 *
 * The library exports none of its locale objects; a locale module sees them
 * only as records at fixed offsets.  The tests read the library's own ELF
 * symbol table (the file is found through /proc/self/maps, read with plain
 * system calls) and use the load address that _PGLOBAL_PTR implies.
 */
#ifndef LCPEEK_H
#define LCPEEK_H
#include <stdlib.h>
#include <string.h>

#define LP(p, off, type) (*(type *)((char *)(p) + (off)))

static long lp_sys(long nr, long a, long b, long c) {
    long r;
    __asm__ volatile("int $0x80" : "=a"(r) : "a"(nr), "b"(a), "c"(b), "d"(c) : "memory");
    return r;
}
enum { LP_READ = 3, LP_OPEN = 5, LP_CLOSE = 6 };

/* The whole file, in a block from malloc; *size its length. */
static char *lp_read_file(const char *path, unsigned *size) {
    long fd = lp_sys(LP_OPEN, (long)path, 0, 0);
    if (fd < 0) return 0;
    unsigned cap = 1 << 16, len = 0;
    char *buf = malloc(cap);
    for (;;) {
        if (len == cap) {
            cap *= 2;
            buf = realloc(buf, cap);
        }
        long n = lp_sys(LP_READ, fd, (long)(buf + len), cap - len);
        if (n <= 0) break;
        len += (unsigned)n;
    }
    lp_sys(LP_CLOSE, fd, 0, 0);
    *size = len;
    return buf;
}

static char *lp_image;
static unsigned long lp_base;

/* The library's file name from the process's mappings. */
static int lp_find_library(char *path, unsigned cb) {
    unsigned size;
    char *maps = lp_read_file("/proc/self/maps", &size);
    if (!maps) return 0;
    int found = 0;
    for (unsigned i = 0; i < size && !found;) {
        unsigned end = i;
        while (end < size && maps[end] != '\n') end++;
        maps[end] = 0;
        char *name = strstr(maps + i, "/libzepcrt.so");
        if (name) {
            char *start = name;
            while (start > maps + i && start[-1] != ' ') start--;
            if (strlen(start) < cb) {
                strcpy(path, start);
                found = 1;
            }
        }
        i = end + 1;
    }
    free(maps);
    return found;
}

static unsigned long lp_lookup(const char *name) {
    const char *e = lp_image;
    unsigned shoff = LP(e, 32, unsigned);
    unsigned short shentsize = LP(e, 46, unsigned short), shnum = LP(e, 48, unsigned short);
    for (unsigned i = 0; i < shnum; ++i) {
        const char *sh = e + shoff + i * shentsize;
        if (LP(sh, 4, unsigned) != 2) continue; /* the symbol table */
        const char *syms = e + LP(sh, 16, unsigned);
        unsigned count = LP(sh, 20, unsigned) / 16;
        const char *strsh = e + shoff + LP(sh, 24, unsigned) * shentsize;
        const char *strs = e + LP(strsh, 16, unsigned);
        for (unsigned k = 0; k < count; ++k)
            if (strcmp(strs + LP(syms + k * 16, 0, unsigned), name) == 0)
                return LP(syms + k * 16, 4, unsigned);
    }
    return 0;
}

static void *lp_symbol(const char *name) {
    if (!lp_image) {
        char path[512];
        unsigned size;
        if (!lp_find_library(path, sizeof path)) return 0;
        lp_image = lp_read_file(path, &size);
        if (!lp_image || memcmp(lp_image, "\177ELF", 4) != 0) return 0;
        unsigned long globals = lp_lookup("_crt_globals");
        if (!globals) return 0;
        lp_base = (unsigned long)_PGLOBAL_PTR - globals;
    }
    unsigned long value = lp_lookup(name);
    return value ? (void *)(lp_base + value) : 0;
}
#endif
