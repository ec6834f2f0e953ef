/* strlen, strchr and strcmp on strings of 16, 256 and 1 Mi bytes.  strchr
 * looks for the last byte; strcmp compares two equal strings.  The
 * functions are called through pointers, so that the compiler cannot take
 * repeated calls for one. */
/* bench-cases: strlen_16 strlen_256 strlen_1m strchr_16 strchr_256 strchr_1m strcmp_16 strcmp_256 strcmp_1m */
#include <stdint.h>
#include <string.h>

#define MIB (1024 * 1024)
static char area_a[MIB + 8192];
static char area_b[MIB + 8192];
static volatile unsigned long checksum;

static size_t (*volatile length_fn)(const char *) = strlen;
static char *(*volatile find_fn)(const char *, int) = strchr;
static int (*volatile compare_fn)(const char *, const char *) = strcmp;

static char *place(char *area, unsigned offset) {
    uintptr_t at = ((uintptr_t)area + 4095) & ~(uintptr_t)4095;
    return (char *)(at + offset);
}

struct bench_case {
    const char *name;
    int op;        /* 0 strlen, 1 strchr, 2 strcmp */
    size_t size;
    long rounds;
};

static const struct bench_case cases[] = {
    {"strlen_16", 0, 16, 250000000}, {"strlen_256", 0, 256, 80000000}, {"strlen_1m", 0, MIB, 20000},
    {"strchr_16", 1, 16, 200000000}, {"strchr_256", 1, 256, 60000000}, {"strchr_1m", 1, MIB, 15000},
    {"strcmp_16", 2, 16, 200000000}, {"strcmp_256", 2, 256, 40000000}, {"strcmp_1m", 2, MIB, 10000},
};

int main(int argc, char **argv) {
    const struct bench_case *c = 0;
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k)
        if (argc > 1 && strcmp(argv[1], cases[k].name) == 0) c = &cases[k];
    if (!c) return 1;
    size_t n = c->size;
    char *a = place(area_a, 0), *b = place(area_b, 1024);
    for (size_t i = 0; i < n; ++i) a[i] = b[i] = (char)('a' + i % 23);
    a[n - 1] = b[n - 1] = 'z';
    unsigned long sum = 0;
    size_t (*length)(const char *) = length_fn;
    char *(*find)(const char *, int) = find_fn;
    int (*compare)(const char *, const char *) = compare_fn;
    if (c->op == 0)
        for (long i = 0; i < c->rounds; ++i) sum += length(a);
    else if (c->op == 1)
        for (long i = 0; i < c->rounds; ++i) sum += (unsigned long)find(a, 'z');
    else
        for (long i = 0; i < c->rounds; ++i) sum += (unsigned long)compare(a, b);
    checksum = sum;
    return 0;
}
