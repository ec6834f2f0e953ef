/* memcpy, memmove, memset and memcmp on 16-byte, 256-byte and 1 MiB blocks.
 * The functions are called through pointers, so that the compiler neither
 * expands them inline nor merges calls; the destination sits 1 KiB off the
 * source within a 4 KiB page. */
/* bench-cases: memcpy_16 memcpy_256 memcpy_1m memmove_16 memmove_256 memmove_1m memset_16 memset_256 memset_1m memcmp_16 memcmp_256 memcmp_1m */
#include <stdint.h>
#include <string.h>

#define MIB (1024 * 1024)
static unsigned char area_a[MIB + 4096];
static unsigned char area_b[MIB + 4096];
static volatile unsigned long checksum;

static void *(*volatile copy_fn)(void *, const void *, size_t) = memcpy;
static void *(*volatile move_fn)(void *, const void *, size_t) = memmove;
static void *(*volatile set_fn)(void *, int, size_t) = memset;
static int (*volatile compare_fn)(const void *, const void *, size_t) = memcmp;

static unsigned char *place(unsigned char *area, unsigned offset) {
    uintptr_t at = ((uintptr_t)area + 4095) & ~(uintptr_t)4095;
    return (unsigned char *)(at + offset);
}

struct bench_case {
    const char *name;
    int op;        /* 0 memcpy, 1 memmove, 2 memset, 3 memcmp */
    size_t size;
    long rounds;
};

static const struct bench_case cases[] = {
    {"memcpy_16", 0, 16, 200000000},  {"memcpy_256", 0, 256, 60000000},  {"memcpy_1m", 0, MIB, 12000},
    {"memmove_16", 1, 16, 200000000}, {"memmove_256", 1, 256, 60000000}, {"memmove_1m", 1, MIB, 12000},
    {"memset_16", 2, 16, 250000000},  {"memset_256", 2, 256, 80000000},  {"memset_1m", 2, MIB, 20000},
    {"memcmp_16", 3, 16, 200000000},  {"memcmp_256", 3, 256, 50000000},  {"memcmp_1m", 3, MIB, 12000},
};

static unsigned long run(const struct bench_case *c, unsigned char *a, unsigned char *b) {
    size_t n = c->size;
    unsigned long sum = 0;
    void *(*copy)(void *, const void *, size_t) = c->op == 0 ? copy_fn : move_fn;
    void *(*set)(void *, int, size_t) = set_fn;
    int (*compare)(const void *, const void *, size_t) = compare_fn;
    if (c->op <= 1)
        for (long i = 0; i < c->rounds; ++i) sum += *(unsigned char *)copy(b, a, n);
    else if (c->op == 2)
        for (long i = 0; i < c->rounds; ++i) sum += *(unsigned char *)set(a, (int)i, n);
    else
        for (long i = 0; i < c->rounds; ++i) sum += (unsigned long)compare(a, b, n);
    return sum;
}

int main(int argc, char **argv) {
    unsigned char *a = place(area_a, 0), *b = place(area_b, 1024);
    for (size_t i = 0; i < MIB; ++i) a[i] = b[i] = (unsigned char)(i * 13 + 1);
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k)
        if (argc > 1 && strcmp(argv[1], cases[k].name) == 0) {
            checksum = run(&cases[k], a, b);
            return 0;
        }
    return 1;
}
