/* printf_array.c - the output engine through sprintf and _sprintfieee:
 * (format, arguments, expected text, expected return) for every
 * conversion, flag, width, precision and size letter, and bad formats. */
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "locale/lcpeek.h"

/* The line comes from the calling macro, as the checks in here would report their own line for
   every case. The details are printed only on a mismatch, before the checks record it. */
static void check(int line, const char *got, int got_ret, const char *want, int want_ret) {
    char num[24];
    if (strcmp(got, want) != 0 || got_ret != want_ret) {
        th_write("  line ");
        th_write(th_num(line, num));
        th_write(": ret ");
        th_write(th_num(got_ret, num));
        th_write("\n");
    }
    CHECK_STR(got, want);
    CHECK_EQ(got_ret, want_ret);
}

/* plain, _ansi and ieee forms */
#define T(want, ret, ...)                                \
    do {                                                 \
        char b_[600];                                    \
        memset(b_, 'Z', sizeof b_);                      \
        int r_ = sprintf(b_, __VA_ARGS__);               \
        check(__LINE__, b_, r_, want, ret);              \
        memset(b_, 'Z', sizeof b_);                      \
        r_ = _sprintf_ansi(b_, __VA_ARGS__);             \
        check(__LINE__, b_, r_, want, ret);              \
    } while (0)
/* The buffer is filled with 'Z' so that a missing terminator shows up as extra text. The arguments
   are evaluated once here but twice in T, which makes two calls. */
#define TI(want, ret, ...)                               \
    do {                                                 \
        char b_[600];                                    \
        memset(b_, 'Z', sizeof b_);                      \
        int r_ = _sprintfieee(b_, __VA_ARGS__);          \
        check(__LINE__, b_, r_, want, ret);              \
    } while (0)

static int call_v(char *b, int ieee, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = ieee ? _vsprintfieee(b, fmt, ap) : vsprintf(b, fmt, ap);
    va_end(ap);
    return r;
}

int main(void) {
    /* edge cases of the engine's own rules */
    T("%", 1, "%5%");
    /* An unknown letter is written as plain text, and the lone percent sign at the end of the next
       format is dropped. */
    T("y", 1, "%y");
    T("abc", 3, "abc%");
    /* Without the ieee form, %F is one of those unknown letters, so just the letter comes out. */
    T("F", 1, "%F", 1.5);
    TI("1.500000", 8, "%F", 1.5);
    /* The six characters of the "(null)" marker are written but left out of the count. That gives
       0 here and 4 in the next case. */
    T("(null)", 0, "%s", (char *)0);
    T("ab(null)cd", 4, "ab%scd", (char *)0);
    T("b a", 3, "%2$s %1$s", "a", "b");
    /* A negative width taken from an argument means left alignment with its absolute value. */
    T("1    ", 5, "%*d", -5, 1);
    /* Zero with precision 0 has no digits at all. In the next two cases the # flag adds no second
       0 and no 0x to a zero value. */
    T("", 0, "%.0d", 0);
    T("0", 1, "%#o", 0);
    T("0", 1, "%#x", 0);
    T("0xff", 4, "%#x", 255);
    T("0XFF", 4, "%#X", 255);
    T("017", 3, "%#o", 15);
    /* The argument is cut to 16 bits: 70000 - 65536 = 4464. */
    T("4464", 4, "%hd", 70000);
    T("-32768", 6, "%hd", 32768);
    T("65535", 5, "%hu", -1);
    T("-2147483648", 11, "%d", INT_MIN);
    T("1A2B", 4, "%p", (void *)0x1A2B);
    T("1234567", 7, "%'d", 1234567);
    T("0.100000000000000000000000000000", 32, "%.30f", 0.1);
    T("0.000000e+00", 12, "%e", 0.0);
    T("100000", 6, "%g", 100000.0);
    T("1e+06", 5, "%g", 1000000.0);
    T("1.00000", 7, "%#g", 1.0);
    T("1.0000000000000000000000000e+00", 31, "%.25e", 1.0);
    /* Seventeen digits have to read back as the same double, not match its exact expansion, which
       would round to 0.10000000000000001. The generated digits are zeros after the 1, and %g
       strips them. */
    T("0.1", 3, "%.17g", 0.1);
    T("0.10000000000000000000", 22, "%.20f", 0.1);
    T("9.000000000000002", 17, "%.17g", 9.000000000000002);
    T("0.30000000000000004", 19, "%.17g", 0.30000000000000004);
    /* The double nearest 2.675 lies slightly below it and so rounds down. 0.125 is stored exactly,
       a true tie, and goes up. */
    T("2.67", 4, "%.2f", 2.675);
    T("0.13", 4, "%.2f", 0.125);

    /* integers: flags, width, precision */
    T("42", 2, "%d", 42);
    T("+42", 3, "%+d", 42);
    T(" 42", 3, "% d", 42);
    /* The plus flag overrides the space flag. */
    T("+42", 3, "%+ d", 42);
    T("   42", 5, "%5d", 42);
    T("42   ", 5, "%-5d", 42);
    T("00042", 5, "%05d", 42);
    T("-0042", 5, "%05d", -42);
    /* A precision switches zero fill off: three digits come from the precision and blanks fill the
       rest of the width. In the line before, the sign counts towards the width, so only two zeros
       are added. */
    T("  042", 5, "%05.3d", 42);
    T("-042 ", 5, "%-5.3d", -42);
    T("  -42", 5, "%5i", -42);
    T("0000002a", 8, "%08x", 42);
    /* The zeros go between the prefix and the digits, while blank fill goes in front of the
       prefix. */
    T("0x002a", 6, "%#06x", 42);
    T("    0x2a", 8, "%#8x", 42);
    T("4294967295", 10, "%u", -1);
    T("37777777777", 11, "%o", -1);
    T("ffffffff", 8, "%lx", -1L);
    T("12", 2, "%ld", 12L);
    T("     ", 5, "%5.0d", 0);
    T("00000", 5, "%.5u", 0);
    T("7", 1, "%hi", 7);
    T("00000000", 8, "%08p", (void *)0);
    T("0", 1, "%p", (void *)0);
    T("-1", 2, "%1d", -1);

    /* characters and strings */
    T("x", 1, "%c", 'x');
    T("    x", 5, "%5c", 'x');
    T("x    ", 5, "%-5c", 'x');
    /* Only the low byte is written, and 0x41 is 'A'. */
    T("A", 1, "%c", 0x141);
    T("hello", 5, "%s", "hello");
    T("  hello", 7, "%7s", "hello");
    T("hel", 3, "%.3s", "hello");
    T("hel  ", 5, "%-5.3s", "hello");
    /* A negative precision counts as none, whether it is written in the format or passed as an
       argument. */
    T("hello", 5, "%.-3s", "hello");
    T("   he", 5, "%*.*s", 5, 2, "hello");
    T("hello", 5, "%.*s", -1, "hello");
    T("", 0, "%.0s", "hello");
    T("ab", 2, "%ls", L"ab");
    T("  ab", 4, "%4S", L"ab");
    T("a", 1, "%.1S", L"ab");
    T("Q", 1, "%C", (wchar_t)'Q');
    T("Q", 1, "%lc", (wchar_t)'Q');

    /* %n */
    {
        int n = -1;
        short h = -1;
        char b[64];
        /* %n and %hn store the characters written so far without adding to the return value. Both
           see 3, as the first of them writes nothing. */
        CHECK_EQ(sprintf(b, "abc%n%hnxy", &n, &h), 5);
        CHECK_EQ(n, 3);
        CHECK_EQ(h, 3);
        CHECK_STR(b, "abcxy");
        CHECK_EQ(sprintf(b, "ab%ncd", (int *)0), 4); /* null pointer: marker only */
        CHECK_STR(b, "abcd");
    }

    /* floating point */
    T("3.141593", 8, "%f", 3.14159265);
    T("3.14", 4, "%.2f", 3.14159265);
    T("3", 1, "%.0f", 3.14159265);
    T("3.", 2, "%#.0f", 3.14159265);
    /* Ties go away from zero. Rounding half to even would print 0 here and 2 in the next case. */
    T("1", 1, "%.0f", 0.5);
    T("3", 1, "%.0f", 2.5);
    T("-0.000000", 9, "%f", -0.0);
    T("    -1.50", 9, "%9.2f", -1.5);
    T("-00001.50", 9, "%09.2f", -1.5);
    T("-1.50    ", 9, "%-9.2f", -1.5);
    T("+1.50", 5, "%+.2f", 1.5);
    T(" 1.50", 5, "% .2f", 1.5);
    T("1000000000000000000000.000000", 29, "%f", 1e21);
    T("100000000000000000000000000000000000000000000000000.00", 54, "%.2f", 1e50);
    T("0.00", 4, "%.2f", 0.004);
    T("0.01", 4, "%.2f", 0.006);
    T("1.00", 4, "%.2f", 0.999);
    /* The carry runs through both nines and adds a digit before the point. */
    T("10.0", 4, "%.1f", 9.96);
    T("123456789.000", 13, "%.3f", 123456789.0);
    T("1.234568e+02", 12, "%e", 123.456789);
    T("1.234568E+02", 12, "%E", 123.456789);
    T("1e+02", 5, "%.0e", 123.0);
    T("1.e+02", 6, "%#.0e", 123.0);
    T("1.000000e-300", 13, "%e", 1e-300);
    T("1.797693e+308", 13, "%e", 1.7976931348623157e308);
    T("9.9e+99", 7, "%.1e", 9.9e99);
    /* 9.99 rounds to 10.0, so the mantissa becomes 1.0 and the exponent rises from 99 to 100,
       which takes a third digit. */
    T("1.0e+100", 8, "%.1e", 9.99e99);
    T("2.225074e-308", 13, "%e", 2.2250738585072014e-308);
    T("3.14159", 7, "%g", 3.14159265);
    T("0.0001", 6, "%g", 0.0001);
    /* %g changes to the exponent form when the decimal exponent is below -4 or not less than the
       precision. 0.0001 above is the last value on the fixed side, and 1000000.0 has exponent 6
       against the default precision 6. */
    T("1e-05", 5, "%g", 0.00001);
    T("1.5e-05", 7, "%g", 0.000015);
    T("123457", 6, "%g", 123456.7);
    T("1.23457e+06", 11, "%g", 1234567.0);
    T("1.23457E+06", 11, "%G", 1234567.0);
    T("0", 1, "%g", 0.0);
    T("-0", 2, "%g", -0.0);
    /* %g treats precision 0 as 1, so this case and the next agree. */
    T("1e+02", 5, "%.0g", 123.0);
    T("1e+02", 5, "%.1g", 123.0);
    T("1.2e+02", 7, "%.2g", 123.0);
    T("123", 3, "%.3g", 123.0);
    /* The form is chosen after rounding: 99.99 becomes 100 with exponent 2, below the precision 3,
       and stays fixed. */
    T("100", 3, "%.3g", 99.99);
    T("0.1", 3, "%.1g", 0.099);
    T("   3.14", 7, "%7.3g", 3.14159);
    T("0003.14", 7, "%07.3g", 3.14159);
    T("1.000", 5, "%#.4g", 1.0);
    T("1.", 2, "%#.1g", 1.0);
    T("0.00000", 7, "%#g", 0.0);
    T("1.5", 3, "%Lg", 1.5L);
    T("0.1", 3, "%.20Lg", 0.1L);
    T("1.000000000000000000000000000000", 32, "%.30Lf", 1.0L);
    T("1.234567890123456789e+18", 24, "%.18Le", 1234567890123456789.0L);
    T("123456789012345678", 18, "%.0Lf", 123456789012345678.0L);
    /* This is 2^64 - 1, the largest integer that fills a 64-bit significand, and all twenty digits
       must be right. */
    T("18446744073709551615", 20, "%.0Lf", 18446744073709551615.0L);

    /* infinities and NaNs */
    TI("infinity", 8, "%e", _infinity);
    TI("-INFINITY", 9, "%E", -_infinity);
    TI("NAN", 3, "%G", _dposqnan);
    TI("nan", 3, "%f", _dposqnan);
    TI("infinity", 8, "%08f", _infinity);
    /* Zero fill does not apply to an infinity, so the width is made up with blanks. */
    TI("  infinity", 10, "%010f", _infinity);
    TI("infinity  ", 10, "%-10.3f", _infinity);
    TI("+infinity", 9, "%+g", _infinity);
    T("infinity", 8, "%f", _infinity);
    TI("1.500000 2.5", 12, "%F %G", 1.5, 2.5);

    /* positional arguments and "*" */
    T("3 1 2", 5, "%3$d %1$d %2$d", 1, 2, 3);
    /* The value is argument 2 and the width is argument 1. The next case takes its precision the
       same way. */
    T("   ab", 5, "%2$*1$s", 5, "ab");
    T("1.50", 4, "%2$.*1$f", 2, 1.5);
    T("x-x", 3, "%1$c-%1$c", 'x');
    T("0", 1, "%3$d", 1, 2, 3); /* 1 and 2 unused: fetching stops there */
    /* No conversion mentions argument 2, so its type is unknown and argument 3 cannot be found. It
       is read as 0. */
    T("a0", 2, "%1$s%3$d", "a", 2, 3);
    /* The unnumbered conversion starts from the first argument, whatever the numbered one used. */
    T("b 1", 3, "%2$s %d", 1, "b"); /* numbered and unnumbered side by side */
    T("ab", 2, "%s%s", "a", "b", "c");
    T("%d", 2, "%%d");
    T("5% ", 3, "%d%% ", 5);
    T("q1", 2, "%*q%d", 1); /* an unknown letter gives its "*" back */

    /* the "ieee" and "_ansi" forms of the v functions */
    {
        char b[64];
        CHECK_EQ(call_v(b, 0, "%d-%s", 7, "x"), 3);
        CHECK_STR(b, "7-x");
        CHECK_EQ(call_v(b, 1, "%F", _infinity), 8);
        CHECK_STR(b, "INFINITY");
    }

    /* bad input */
    {
        char b[64];
        CHECK_EQ(sprintf(b, (const char *)0), -1);
        CHECK_EQ(sprintf((char *)0, "x"), -1);
        b[0] = 'Q';
        /* The number is one more than INT_MAX, and the call fails as a whole. */
        CHECK_EQ(sprintf(b, "%2147483648d", 1), -1); /* a width past any int */
        CHECK_EQ(sprintf(b, "%.2147483648f", 1.0), -1);
        /* The position itself fits an int, but nothing mentions the arguments before it, so the
           value is 0. */
        CHECK_EQ(sprintf(b, "%2147483647$d", 5), 1);
        CHECK_STR(b, "0");
        CHECK_EQ(sprintf(b, "%.2147483647s", "abc"), 3);
        CHECK_STR(b, "abc");
    }

    /* more than twelve conversions and arguments: tables from the host */
    {
        char b[256];
        int r = sprintf(b, "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3,
                        4, 5, 6, 7, 8, 9);
        CHECK_EQ(r, 20);
        CHECK_STR(b, "01234567890123456789");
        /* Reversed positions show that the arguments are collected in list order before any
           output: the first conversion prints argument 20, which is 9. */
        r = sprintf(b, "%20$d%19$d%18$d%17$d%16$d%15$d%14$d%13$d%12$d%11$d%10$d%9$d%8$d%7$d%6$d%5$d%4$d%3$d%2$d%1$d",
                    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9);
        CHECK_STR(b, "98765432109876543210");
        static char fmt[64 * 4 + 1], want[65];
        for (int i = 0; i < 64; ++i) {
            /* Copies the four characters without their terminator so that the pieces join up. The
               single terminator is set after the loop. */
            memcpy(fmt + 4 * i, "%.1s", 4);
            want[i] = (char)('a' + i % 26);
        }
        fmt[64 * 4] = 0;
        want[64] = 0;
        const char *s[64];
        /* Each pointer starts at letter i and runs to the end of want, so the precision in "%.1s"
           has to cut it to one letter. The pieces then add up to want again. */
        for (int i = 0; i < 64; ++i) s[i] = want + i;
        static char out[200];
        /* 64 conversions: passed as a long argument list */
        r = sprintf(out, fmt, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12],
                    s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21], s[22], s[23], s[24], s[25],
                    s[26], s[27], s[28], s[29], s[30], s[31], s[32], s[33], s[34], s[35], s[36], s[37], s[38],
                    s[39], s[40], s[41], s[42], s[43], s[44], s[45], s[46], s[47], s[48], s[49], s[50], s[51],
                    s[52], s[53], s[54], s[55], s[56], s[57], s[58], s[59], s[60], s[61], s[62], s[63]);
        CHECK_EQ(r, 64);
        CHECK_STR(out, want);
    }

    /* thousands grouping from localeconv */
    {
        struct lconv *lc = localeconv();
        /* The engine reads the structure returned by localeconv, so editing it in place changes
           the output. The old pointers must go back at the end of the block, or later cases would
           run with these settings. */
        char *sep = lc->thousands_sep, *grouping = lc->grouping;
        lc->thousands_sep = ",";
        lc->grouping = "\3";
        T("1,234,567", 9, "%'d", 1234567);
        T("-1,234", 6, "%'d", -1234);
        T("123", 3, "%'d", 123);
        T("4,294,967,295", 13, "%'u", 4294967295u);
        /* The separator counts towards the width: five characters and three blanks. */
        T("   1,000", 8, "%'8d", 1000);
        T("1000", 4, "%'x", 0x1000);
        /* The group sizes run from the right and the last one repeats, giving 678, then 45, 23 and
           1. */
        lc->grouping = "\3\2";
        T("1,23,45,678", 11, "%'d", 12345678);
        /* A zero size means that the one before it repeats. */
        lc->grouping = "\2\0";
        T("12,34,56", 8, "%'d", 123456);
        lc->thousands_sep = "";
        T("123456", 6, "%'d", 123456);
        lc->thousands_sep = sep;
        lc->grouping = grouping;
    }

    /* the decimal point of the current numeric category, both ways */
    {
        void **numeric = lp_symbol("CurrentNumeric");
        CHECK(numeric != 0);
        if (numeric) {
            /* The pointer to the decimal point text is swapped in place, so output and input
               change together. It has to be restored before the round trip below. */
            const char **point = &LP(*numeric, 20, const char *);
            const char *saved = *point;
            *point = ",";
            T("1,50", 4, "%.2f", 1.5);
            T("2,500000e+00", 12, "%e", 2.5);
            T("1,", 2, "%#.0f", 1.0);
            CHECK(strtod("2,5", 0) == 2.5);
            double d = 0;
            CHECK_EQ(sscanf("3,25", "%lf", &d), 1);
            CHECK(d == 3.25);
            /* A full stop no longer belongs to the number, so reading ends after the 2. */
            CHECK(strtod("2.5", 0) == 2.0);
            *point = saved;
        }
    }

    /* the "%.17g" and "%.16e" round trip over many doubles */
    {
        unsigned long long x = 0x0123456789ABCDEFull;
        int bad = 0;
        for (int i = 0; i < 200000; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            /* Clears the sign bit. Zeros, subnormals, infinities and NaNs are then skipped, so
               slightly fewer than 200000 values are tried. */
            unsigned long long bits = x & 0x7FFFFFFFFFFFFFFFull;
            unsigned e = (unsigned)(bits >> 52);
            if (e == 0 || e == 0x7FF) continue;
            double d, back;
            memcpy(&d, &bits, 8);
            char b[64];
            /* Both formats ask for 17 significant digits, as "%.16e" writes one before the point
               and 16 after. That many identify a double uniquely. */
            sprintf(b, i & 1 ? "%.17g" : "%.16e", d);
            back = strtod(b, 0);
            if (memcmp(&back, &d, 8) != 0) ++bad;
        }
        CHECK_EQ(bad, 0);
    }
    return TEST_DONE();
}
