/* engines.c - __dofmto and __goscan called directly by target and source
 * kind, as the compiler's own code calls them. */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include "harness.h"

/* Packs its arguments into a va_list for __dofmto. The target is a char array for kind 0 and a
   FILE for kind 1, so the caller must keep the two in step. */
static int out(int kind, void *target, int ieee, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = __dofmto(kind, target, fmt, ap, ieee);
    va_end(ap);
    return r;
}

static int in(int kind, void *source, int ieee, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = __goscan(kind, source, fmt, ap, ieee);
    va_end(ap);
    return r;
}

int main(void) {
    char b[64];
    int n = -1;
    CHECK_EQ(out(0, b, 0, "%d|%s|%.1f", 5, "x", 2.25), 7);
    CHECK_STR(b, "5|x|2.3");
    /* With the ieee argument set, %F formats a number. */
    CHECK_EQ(out(0, b, 1, "%F", 0.5), 8);
    CHECK_STR(b, "0.500000");
    CHECK_EQ(out(0, b, 0, "%s", (char *)0), 0); /* arrays ignore the error marker */
    CHECK_EQ(out(4, b, 0, "ab%n", &n), 2);
    CHECK_EQ(n, 2);
    CHECK_EQ(out(0, (void *)0, 0, "x"), -1);
    CHECK_EQ(out(0, b, 0, (const char *)0), -1);
    CHECK_EQ(out(2, b, 0, "x"), -1); /* no such kind */
    errno = 0;
    CHECK_EQ(out(1, (void *)0, 0, "x"), -1);
    CHECK_EQ(errno, 12);

    FILE *f = fopen("engines.tmp", "w+");
    CHECK(f != 0);
    CHECK_EQ(out(1, f, 0, "%d %s\n", 77, "seven"), 9);
    CHECK_EQ(out(1, f, 0, "%s", (char *)0), -2); /* streams return it */
    /* A stream opened for update needs a repositioning call between writing and reading. */
    rewind(f);
    int v = 0;
    char w[16];
    CHECK_EQ(in(1, f, 0, "%d %15s", &v, w), 2);
    CHECK_EQ(v, 77);
    CHECK_STR(w, "seven");
    fclose(f);
    remove("engines.tmp");

    /* %n stores the offset 5 but is not counted among the two assignments. */
    CHECK_EQ(in(0, "12 ab", 0, "%d %2s%n", &v, w, &n), 2);
    CHECK_EQ(v, 12);
    CHECK_STR(w, "ab");
    CHECK_EQ(n, 5);
    double d = 0;
    CHECK_EQ(in(0, "inf", 1, "%lf", &d), 1);
    CHECK(d > 1e308);
    /* Without the ieee argument "inf" is a matching failure, which gives 0 and not -1. */
    CHECK_EQ(in(0, "inf", 0, "%lf", &d), 0);
    CHECK_EQ(in(4, "xy", 0, "%c%n", w, &n), 1);
    CHECK_EQ(n, 1);
    /* A null format gives 0, while a null source gives -1. */
    CHECK_EQ(in(0, "1", 0, (const char *)0), 0);
    CHECK_EQ(in(0, (void *)0, 0, "%d", &v), -1);
    CHECK_EQ(in(1, (void *)0, 0, "%d", &v), -1);
    return TEST_DONE();
}
