/* The C99 numeric conversions beyond the library's own: 64-bit integers
 * from text in every radix with their range errors and end offsets,
 * strtof's range, and the wide forms' end pointers. */
#include <errno.h>
#include <inttypes.h>
#include <stdlib.h>
#include <wchar.h>
#include "harness.h"

int main(void)
{
    /* Each row holds the text, the radix, the expected value, the offset where parsing stops and
       the expected errno. "  123xyz" stops at 5, after two blanks and three digits; "zz" in radix
       36 is 35 * 36 + 35 = 1295. A number out of range is clamped, but its digits are still
       consumed to the end. */
    static const struct {
        const char *text;
        int radix;
        long long value;
        int end;
        int err;
    } signed_cases[] = {
        {"  123xyz", 10, 123, 5, 0},
        {"-9223372036854775808", 10, INT64_MIN, 20, 0},
        {"9223372036854775807", 10, INT64_MAX, 19, 0},
        {"9223372036854775808", 10, INT64_MAX, 19, ERANGE},
        {"-9223372036854775809", 10, INT64_MIN, 20, ERANGE},
        {"99999999999999999999999", 10, INT64_MAX, 23, ERANGE},
        {"0x7fffffffffffffff", 0, INT64_MAX, 18, 0},
        {"0777", 0, 511, 4, 0},
        {"zz", 36, 1295, 2, 0},
        {"+12", 10, 12, 3, 0},
        {"-", 10, 0, 0, 0},
        {"abc", 10, 0, 0, 0},
        {"0x", 16, 0, 1, 0},
        {"5", 1, 0, 0, EDOM},
        {"5", 37, 0, 0, EDOM},
        {"101", 2, 5, 3, 0},
    };
    for (unsigned i = 0; i < sizeof signed_cases / sizeof signed_cases[0]; ++i) {
        char *end;
        /* A successful conversion leaves errno alone, so an ERANGE from the row before would
           otherwise show up here. */
        errno = 0;
        long long v = strtoll(signed_cases[i].text, &end, signed_cases[i].radix);
        CHECK_EQ(v, signed_cases[i].value);
        CHECK_EQ(end - signed_cases[i].text, signed_cases[i].end);
        CHECK_EQ(errno, signed_cases[i].err);
        errno = 0;
        intmax_t m = strtoimax(signed_cases[i].text, NULL, signed_cases[i].radix);
        CHECK_EQ(m, signed_cases[i].value);
    }

    char *end;
    errno = 0;
    /* This is 2^64 - 1, the largest value that fits; the next line is one more and must be clamped
       with ERANGE. */
    CHECK(strtoull("18446744073709551615", &end, 10) == UINT64_MAX && errno == 0 && *end == 0);
    CHECK(strtoull("18446744073709551616", &end, 10) == UINT64_MAX && errno == ERANGE);
    errno = 0;
    CHECK(strtoull("-1", &end, 10) == UINT64_MAX && errno == 0);   /* negated, as strtoul does */
    CHECK(strtoumax("0xFF", NULL, 16) == 255);
    CHECK_EQ(atoll("  -42abc"), -42);
    CHECK_EQ(atoll("123456789012"), 123456789012LL);

    errno = 0;
    CHECK(strtof("2.5", &end) == 2.5f && *end == 0 && errno == 0);
    /* 1e39 lies above the largest float, about 3.4028e38, though it fits a double easily, so the
       range check must be the float's own. */
    CHECK(strtof("1e39", &end) > 3.4e38f && errno == ERANGE);      /* HUGE_VALF */
    errno = 0;
    CHECK(strtof("-1e39", NULL) < -3.4e38f && errno == ERANGE);
    errno = 0;
    CHECK(strtof("1e-39", NULL) == 0.0f && errno == ERANGE);        /* no subnormal results */
    errno = 0;
    float inf = strtof("inf", &end);
    CHECK(inf > 3.4e38f && *end == 0);
    float nan = strtof("nan", &end);
    /* Only a NaN differs from itself. */
    CHECK(nan != nan);

    const wchar_t *w = L"  -77 rest";
    wchar_t *wend;
    CHECK_EQ(wcstol(w, &wend, 10), -77);
    /* Two blanks, the sign and two digits make 5 wide characters, not bytes. */
    CHECK_EQ(wend - w, 5);
    CHECK(wcstoul(L"ff", &wend, 16) == 255 && *wend == 0);
    /* 9000000000 doesn't fit in 32 bits, so this and the next line fail if the value passes
       through a 32-bit type. */
    CHECK(wcstoll(L"-9000000000", NULL, 10) == -9000000000LL);
    CHECK(wcstoull(L"9000000000", NULL, 10) == 9000000000ULL);
    CHECK(wcstod(L"1.25e2x", &wend) == 125.0 && *wend == L'x');
    CHECK(wcstof(L"0.5", NULL) == 0.5f);
    CHECK(wcstold(L"3.0", NULL) == 3.0L);
    const wchar_t wide_digit[] = {'1', '2', 0x0663, 0};  /* a non-ASCII character ends the number */
    CHECK(wcstol(wide_digit, &wend, 10) == 12 && wend == wide_digit + 2);
    /* With no digits the result is 0 and the end pointer goes back to the start of the text. */
    CHECK(wcstol(L"none", &wend, 10) == 0 && *wend == L'n');
    return TEST_DONE();
}
