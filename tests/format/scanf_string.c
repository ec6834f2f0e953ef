/* scanf_string.c - the input engine through sscanf, _sscanfieee and the
 * wide forms: (input, format, expected values, expected return, "%n"). */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"


/* Feeds literal text to the scanf family and compares the return value, the stored values and the
   characters consumed. Integer cases run from a table in one loop; error numbers, sizes, strings,
   floating point, argument handling and wide sources follow as separate blocks in main. Within a
   block the calls share variables, so a value left by one call may still be there for the next,
   and some are reset for that reason. Failures do not stop the run: the harness counts them, and
   its total becomes the exit code. */
static unsigned long long bits_of(double d) {
    unsigned long long b;
    memcpy(&b, &d, 8);
    return b;
}

/* The mask drops the sign bit, so both infinities match and callers test the sign themselves. A
   NaN has fraction bits set and does not match. */
static int IS_INF(double d) { return (bits_of(d) & 0x7FFFFFFFFFFFFFFFull) == 0x7FF0000000000000ull; }

/* One integer conversion: (input, format, return, value, %n after it). */
static const struct {
    /* A width can cut a prefix short: "0x10" with "%2x" gives 0 and consumes only the "0", while
       "%3x" reads "0x1" and gives 1. A bare "0x" without a width fails instead. */
    const char *in, *fmt;
    /* A value or count of -7 means that the pointer was never written. A return of -1 means the
       input ended before anything could be converted, as with "   ", while 0 means a character was
       there but did not match, as with "x". */
    int ret, value, count;
} ints[] = {
    {"  42abc", "%d%n", 1, 42, 4},
    {"", "%d%n", -1, -7, -7},
    {"   ", "%d%n", -1, -7, -7},
    {"x", "%d%n", 0, -7, -7},
    {"-17", "%d%n", 1, -17, 3},
    {"+17", "%d%n", 1, 17, 3},
    {"-", "%d%n", 0, -7, -7},
    {"-5", "%1d%n", 0, -7, -7},
    {"12345", "%3d%n", 1, 123, 3},
    {"0x1f", "%i%n", 1, 31, 4},
    {"0X1F", "%i%n", 1, 31, 4},
    {"017", "%i%n", 1, 15, 3},
    {"-017", "%i%n", 1, -15, 4},
    {"19", "%i%n", 1, 19, 2},
    {"0", "%x%n", 1, 0, 1},
    {"0x", "%x%n", 0, -7, -7},
    {"0x10", "%x%n", 1, 16, 4},
    {"ff", "%X%n", 1, 255, 2},
    {"0x10", "%2x%n", 1, 0, 1},
    {"0x10", "%3x%n", 1, 1, 3},
    {"777", "%o%n", 1, 511, 3},
    {"8", "%o%n", 0, -7, -7},
    {"4294967295", "%u%n", 1, -1, 10},
    {"-1", "%u%n", 1, -1, 2},
    {"99999999999999", "%d%n", 1, 2147483647, 14},
    {"00000000000000000000042", "%d%n", 1, 42, 23},
    {"5", "%0d%n", 1, 0, 0},
    {"  12", "%*d%n", 0, 4, -7}, /* suppressed: "%n" takes the first pointer */
    {"a12", "a%d%n", 1, 12, 3},
    {"b12", "a%d%n", 0, -7, -7},
    {"1 2", "%*d %d%n", 1, 2, 3},
    {"1x", "%dx%n", 1, 1, 2},
    {"%5", "%%%d%n", 1, 5, 2},
    {"  %5", "%%%d%n", 1, 5, 4},
    {"7", "%2$d%1$n", 1, 7, 1},
    {"3", "%y%d%n", 0, -7, -7},
    {"y3", "%y%d%n", 1, 3, 2},
};

int main(void) {
    for (unsigned i = 0; i < sizeof ints / sizeof ints[0]; ++i) {
        int v = -7, n = -7;
        int r;
        /* The argument order depends on the format. "%2$d%1$n" takes n first and v second. "%y"
           matches a plain y but still uses up a pointer, hence the extra &v; without it "%d" would
           store into n's neighbour in the list and the count would land wrongly. */
        if (strstr(ints[i].fmt, "$")) r = sscanf(ints[i].in, ints[i].fmt, &n, &v);
        else if (strncmp(ints[i].fmt, "%y", 2) == 0) r = sscanf(ints[i].in, ints[i].fmt, &v, &v, &n);
        else r = sscanf(ints[i].in, ints[i].fmt, &v, &n);
        /* The harness reports only the expression text and the two numbers, which look alike for
           all rows, so the failing row is named here first. */
        if (r != ints[i].ret || v != ints[i].value || n != ints[i].count) {
            th_write("case ");
            th_write(ints[i].in);
            th_write(" / ");
            th_write(ints[i].fmt);
            th_write("\n");
        }
        CHECK_EQ(r, ints[i].ret);
        CHECK_EQ(v, ints[i].value);
        CHECK_EQ(n, ints[i].count);
    }
    /* errno 2 from the clamped conversion */
    {
        int v;
        /* Successful library calls do not clear errno, so it must be zero before the call for the
           ERANGE check to mean anything. */
        errno = 0;
        CHECK_EQ(sscanf("99999999999", "%d", &v), 1);
        CHECK_EQ(v, 2147483647);
        CHECK_EQ(errno, ERANGE);
    }

    /* sizes */
    {
        short h = 0;
        int i = 0;
        void *p = 0;
        CHECK_EQ(sscanf("70000 1A2B", "%hd %p", &h, &p), 2);
        /* 70000 does not fit 16 bits and is truncated, not clamped: 70000 - 65536 = 4464. */
        CHECK_EQ(h, 4464);
        CHECK(p == (void *)0x1A2B);
        /* Storing through this cast needs long to be as wide as int; a wider long would write past
           i. */
        CHECK_EQ(sscanf("12345678", "%ld", (long *)&i), 1);
        CHECK_EQ(i, 12345678);
    }

    /* strings, characters and scansets */
    {
        char s[64], t[64];
        char c[4] = "???";
        int i = 0, n = -1;
        CHECK_EQ(sscanf("  42abc", "%d%s", &i, s), 2);
        CHECK_EQ(i, 42);
        CHECK_STR(s, "abc");
        /* A bracket directly after the opening one is a member of the set, so the set is ], a, b
           and c, and matching stops at d. */
        CHECK_EQ(sscanf("abc]def", "%[]abc]", s), 1);
        CHECK_STR(s, "abc]");
        /* The hyphen is an ordinary member here, not a range: "a-c" matches whole, and "abc-d"
           below stops before b. */
        CHECK_EQ(sscanf("a-c", "%[a-c]", s), 1);
        CHECK_STR(s, "a-c");
        CHECK_EQ(sscanf("abc-d", "%[a-c]", s), 1);
        CHECK_STR(s, "a");
        CHECK_EQ(sscanf("hello world", "%[^ ]%n", s, &n), 1);
        CHECK_STR(s, "hello");
        CHECK_EQ(n, 5);
        /* After ^ a leading bracket is a member too, so both ] and x are excluded and the first
           character already fails. */
        CHECK_EQ(sscanf("]]x", "%[^]x]", s), 0);
        CHECK_EQ(sscanf("ab]x", "%[^]x]", s), 1);
        CHECK_STR(s, "ab");
        CHECK_EQ(sscanf("abcabc", "%[abc", s), 1); /* no closing bracket: runs to the end */
        CHECK_STR(s, "abcabc");
        CHECK_EQ(sscanf("xyz", "%[abc]", s), 0);
        CHECK_EQ(sscanf("", "%[abc]", s), -1);
        CHECK_EQ(sscanf("ab", "%c%n", c, &n), 1);
        CHECK_EQ(c[0], 'a');
        CHECK_EQ(n, 1);
        /* "%c" does not skip white space, so the blank is stored. No terminator is relied on,
           hence memcmp. */
        CHECK_EQ(sscanf(" xyz", "%3c", c), 1);
        CHECK(memcmp(c, " xy", 3) == 0);
        /* Input shorter than the width still counts as a conversion once at least one character
           was read. */
        CHECK_EQ(sscanf("ab", "%5c%n", t, &n), 1);
        CHECK(memcmp(t, "ab", 2) == 0);
        CHECK_EQ(n, 2);
        CHECK_EQ(sscanf("", "%c", c), -1);
        CHECK_EQ(sscanf("abcdef", "%3s%s", s, t), 2);
        CHECK_STR(s, "abc");
        CHECK_STR(t, "def");
        strcpy(s, "junk");
        /* Width zero succeeds without reading anything; the old "junk" shows that the terminator
           really was written. */
        CHECK_EQ(sscanf("abc", "%0s", s), 1);
        CHECK_STR(s, "");
        CHECK_EQ(sscanf("   ", "%s", s), -1);
        CHECK_EQ(sscanf("a b", "%s %s %s", s, t, t), 2);
        /* "%%" skips the blank before matching, so all four characters are consumed, yet the
           return is 0 because "%n" is not counted. */
        CHECK_EQ(sscanf("a %b", "a%%b%n", &n), 0);
        CHECK_EQ(n, 4);
        unsigned short w[8];
        CHECK_EQ(sscanf("abz", "%l[ab]", w), 1);
        CHECK_EQ(w[0], 'a');
        CHECK_EQ(w[1], 'b');
        CHECK_EQ(w[2], 0);
        wchar_t ws[8];
        CHECK_EQ(sscanf("  hi there", "%ls%n", ws, &n), 1);
        CHECK_EQ(ws[0], 'h');
        CHECK_EQ(ws[1], 'i');
        CHECK_EQ(ws[2], 0);
        CHECK_EQ(n, 4);
        CHECK_EQ(sscanf("xy", "%2C", ws), 1);
        CHECK_EQ(ws[0], 'x');
        CHECK_EQ(ws[1], 'y');
    }

    /* floating point */
    {
        float f = -1;
        double d = -1;
        long double ld = -1;
        int n = -1;
        CHECK_EQ(sscanf("3.25", "%f", &f), 1);
        CHECK(f == 3.25f);
        CHECK_EQ(sscanf("3.25e2x", "%lf%n", &d, &n), 1);
        CHECK(d == 325.0);
        CHECK_EQ(n, 6);
        CHECK_EQ(sscanf("-.5", "%lf", &d), 1);
        CHECK(d == -0.5);
        CHECK_EQ(sscanf("0.1", "%Lf", &ld), 1);
        CHECK(ld == 0.1L);
        CHECK_EQ(sscanf("000.000", "%lf", &d), 1);
        CHECK(d == 0.0);
        /* The bits are compared because this value is the double right after 0.3, whose pattern
           ends in 3; a rounding error of one unit would show. */
        CHECK_EQ(sscanf("0.30000000000000004", "%lg", &d), 1);
        CHECK_EQ(bits_of(d), 0x3FD3333333333334ull);
        CHECK_EQ(sscanf("1.5 2.5", "%lf%lf", &d, &d), 2);
        CHECK(d == 2.5);
        CHECK_EQ(sscanf("12345", "%3lf%n", &d, &n), 1);
        CHECK(d == 123.0);
        CHECK_EQ(n, 3);
        /* An exponent letter without digits fails the whole conversion; the leading 1 is not
           accepted on its own. */
        CHECK_EQ(sscanf("1e", "%lf", &d), 0);
        CHECK_EQ(sscanf("1e+x", "%lf", &d), 0);
        CHECK_EQ(sscanf(".", "%lf", &d), 0);
        CHECK_EQ(sscanf("", "%lf", &d), -1);
        CHECK_EQ(sscanf("1.5", "%F", &d), 0); /* "F" is matched as a character */
        CHECK_EQ(_sscanfieee("1.5", "%lF", &d), 1);
        CHECK(d == 1.5);
        CHECK_EQ(sscanf("inf", "%lf", &d), 0);
        d = 0;
        CHECK_EQ(_sscanfieee("inf", "%lf", &d), 1);
        CHECK(IS_INF(d) && d > 0);
        /* The "%n" in the source is plain text left unread, so the count is the 9 characters of
           "-Infinity". */
        CHECK_EQ(_sscanfieee("-Infinity%n", "%lf%n", &d, &n), 1);
        CHECK(IS_INF(d) && d < 0);
        CHECK_EQ(n, 9);
        CHECK_EQ(_sscanfieee("NaN", "%lf", &d), 1);
        CHECK(d != d);
        /* Once the text goes beyond "inf" towards "infinity" it must be complete. "infx" leaves
           that path at once and is accepted with 3 characters. */
        CHECK_EQ(_sscanfieee("infin", "%lf", &d), 0);
        CHECK_EQ(_sscanfieee("infx", "%lf%n", &d, &n), 1);
        CHECK_EQ(n, 3);
        CHECK_EQ(_sscanfieee("nax", "%lf", &d), 0);
        CHECK_EQ(sscanf("5", "%0lf", &d), 1);
        CHECK(d == 0.0);
        errno = 0;
        /* 1e300 fits a double but not a float, so the overflow arises from the target's size. */
        CHECK_EQ(sscanf("1e300", "%f", &f), 1);
        CHECK(IS_INF(f));
        CHECK_EQ(errno, ERANGE);
        CHECK_EQ(sscanf("1e-300", "%f", &f), 1);
        CHECK(f == 0.0f);
        errno = 0;
        CHECK_EQ(sscanf("1e999", "%lf", &d), 1);
        CHECK(IS_INF(d));
        CHECK_EQ(errno, ERANGE);
        /* a number with thousands of digits */
        static char big[6000];
        memset(big, '1', 5500);
        big[5500] = 0;
        CHECK_EQ(sscanf(big, "%lf%n", &d, &n), 1);
        /* The value, about 1.1e5499, overflows, but the digits are still consumed to the last one. */
        CHECK_EQ(n, 5500);
        CHECK(IS_INF(d));
    }

    /* bad input */
    {
        int i;
        /* The two null cases differ: a null format converts nothing and gives 0, a null source
           counts as end of input. */
        CHECK_EQ(sscanf("1", (const char *)0, &i), 0);
        CHECK_EQ(sscanf((const char *)0, "%d", &i), -1);
    }

    /* many conversions: the pointer table grows */
    {
        int v[20];
        memset(v, 0, sizeof v);
        int r = sscanf("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19",
                       "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                       &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16],
                       &v[17], &v[18], &v[19]);
        CHECK_EQ(r, 20);
        int ok = 1;
        for (int i = 0; i < 20; ++i) ok &= v[i] == i;
        CHECK(ok);
        /* Numbered arguments pick from the whole list, so 20 pointers must be passed though two
           are used; the result counts conversions, not the highest number. */
        r = sscanf("5 6", "%20$d %1$d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                   &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]);
        CHECK_EQ(r, 2);
        CHECK_EQ(v[19], 5);
        CHECK_EQ(v[0], 6);
    }

    /* wide sources */
    {
        int i = 0, n = 0;
        wchar_t ws[8];
        double d = 0;
        CHECK_EQ(_swscanf_ansi(L"  42 abc", L"%d %ls%n", &i, ws, &n), 2);
        CHECK_EQ(i, 42);
        CHECK_EQ(ws[0], 'a');
        CHECK_EQ(ws[2], 'c');
        CHECK_EQ(ws[3], 0);
        /* Counted in wide characters: two blanks, "42", one blank and "abc" make 8. */
        CHECK_EQ(n, 8);
        CHECK_EQ(_swscanfieee(L"-inf", L"%lf", &d), 1);
        CHECK(IS_INF(d) && d < 0);
        CHECK_EQ(_swscanf_ansi(L"", L"%d", &i), -1);
        CHECK_EQ(_swscanf_ansi((const wchar_t *)0, L"%d", &i), -1);
    }
    return TEST_DONE();
}
