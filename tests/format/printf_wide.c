// zeptest: name=dbcs exit=0 env=ZEPHOST_CODEPAGE=932 stdout=^[0-9]+.passed,.0.failed
/* printf_wide.c - the wide-character array targets: the format and the
 * text through the multibyte intermediate, the size bound, "%n" counted in
 * characters. */
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include "harness.h"

static int wide_equal(const wchar_t *a, const char *b) {
    for (; *b; ++a, ++b)
        if (*a != (unsigned char)*b) return 0;
    return *a == 0;
}

static int call_v(wchar_t *b, size_t n, int ieee, const wchar_t *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = ieee ? _vswprintfieee(b, n, fmt, ap) : vswprintf(b, n, fmt, ap);
    va_end(ap);
    return r;
}

int main(void) {
    wchar_t b[64];
    int n = -1;
    CHECK_EQ(_swprintf_ansi(b, 64, L"%d-%s-%ls%n|%5.2f", 42, "ab", L"cd", &n, 1.5), 14);
    CHECK(wide_equal(b, "42-ab-cd| 1.50"));
    CHECK_EQ(n, 8);
    CHECK_EQ(_swprintfieee(b, 64, L"%F %e", 2.0, -_infinity), 18);
    CHECK(wide_equal(b, "2.000000 -infinity"));
    /* at most n - 1 characters and the terminator */
    CHECK_EQ(_swprintf_ansi(b, 4, L"%s", "abcdefgh"), 3);
    CHECK(wide_equal(b, "abc"));
    CHECK_EQ(call_v(b, 64, 0, L"%c%c", 'x', 'y'), 2);
    CHECK(wide_equal(b, "xy"));
    CHECK_EQ(call_v(b, 64, 1, L"%G", _dposqnan), 3);
    CHECK(wide_equal(b, "NAN"));
    /* a double-byte character counts once for "%n" */
    {
        wchar_t big[40000];
        static wchar_t fmt[] = L"%s%n";
        CHECK_EQ(_swprintf_ansi(big, 40000, fmt, "\x81\x40z", &n), 2);
        CHECK_EQ(n, 2);
        CHECK_EQ(big[0], 0x8140);
        CHECK_EQ(big[1], 'z');
    }
    /* "%S" budgets: p wide characters and p bytes, p * MB_CUR_MAX with "#";
     * a character that would pass the budget is dropped */
    {
        static const wchar_t ws[] = {0x8140, 'a', 'b', 0};
        char out[32];
        CHECK_EQ(sprintf(out, "%.3S|", ws), 4);
        CHECK_STR(out, "\x81\x40" "a|");
        CHECK_EQ(sprintf(out, "%#.2S|", ws), 4);
        CHECK_STR(out, "\x81\x40" "a|");
        CHECK_EQ(sprintf(out, "%.1S|", ws), 1);
        CHECK_STR(out, "|");
        CHECK_EQ(sprintf(out, "%S|", ws), 5);
        CHECK_STR(out, "\x81\x40" "ab|");
        CHECK_EQ(sprintf(out, "%C|", (wchar_t)0x8140), 3);
        CHECK_STR(out, "\x81\x40|");
        /* a wide character without a multibyte form: the error marker,
         * nothing printed and nothing counted */
        CHECK_EQ(sprintf(out, "x%Cy", (wchar_t)0x8100), 2);
        CHECK_STR(out, "xy");
    }

    /* bad input */
    CHECK_EQ(_swprintf_ansi(b, 64, (const wchar_t *)0), -1);
    CHECK_EQ(_swprintf_ansi((wchar_t *)0, 64, L"x"), -1);
    CHECK_EQ(_swprintf_ansi(b, 0, L"x"), -1);
    return TEST_DONE();
}
