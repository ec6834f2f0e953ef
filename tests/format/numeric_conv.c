/* numeric_conv.c - strtod and friends, strtol and friends, _ecvt, _fcvt,
 * _gcvt: tables of (text, value bits, end offset, errno). */
#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* Comparing bits tells -0 from 0 and lets a NaN equal itself, neither of which == on doubles does. */
static unsigned long long bits_of(double d) {
    unsigned long long b;
    memcpy(&b, &d, 8);
    return b;
}

/* ieee selects _strtodieee over strtod. end is the offset of the first unread character, so 0
   means that nothing was converted. */
typedef struct {
    const char *text;
    int ieee;
    unsigned long long bits;
    int end;
    int err;
} DoubleCase;

/* An exponent without digits is given back, so "1e+" ends at 1. Text that is no number gives 0
   with end 0 and leaves errno alone. Results too small for a normal double, such as 4e-320, become
   0 with ERANGE, but a zero significand is no range error whatever its exponent. */
static const DoubleCase double_cases[] = {
    {"  -0", 0, 0x8000000000000000ull, 4, 0},
    {"abc", 0, 0, 0, 0},
    {".5", 0, 0x3FE0000000000000ull, 2, 0},
    {".e1", 0, 0, 0, 0},
    {"1e", 0, 0x3FF0000000000000ull, 1, 0},
    {"1e+", 0, 0x3FF0000000000000ull, 1, 0},
    {"1e400", 0, 0x7FF0000000000000ull, 5, ERANGE},
    {"-1e400", 0, 0xFFF0000000000000ull, 6, ERANGE},
    {"1e-400", 0, 0, 6, ERANGE},
    {"4e-320", 0, 0, 6, ERANGE},
    {"inf", 0, 0, 0, 0},
    {"-Infinity", 1, 0xFFF0000000000000ull, 9, 0},
    {"infx", 1, 0x7FF0000000000000ull, 3, 0},
    {"nan", 1, 0x7FF8000000000000ull, 3, 0},
    {"-NaN", 1, 0xFFF8000000000000ull, 4, 0},
    {"3.25", 0, 0x400A000000000000ull, 4, 0},
    {"+3.25xyz", 0, 0x400A000000000000ull, 5, 0},
    {"0.30000000000000004", 0, 0x3FD3333333333334ull, 19, 0},
    {"0.1", 0, 0x3FB999999999999Aull, 3, 0},
    {"1.7976931348623157e308", 0, 0x7FEFFFFFFFFFFFFFull, 22, 0},
    {"2.2250738585072014e-308", 0, 0x0010000000000000ull, 23, 0},
    {"1.8e308", 0, 0x7FF0000000000000ull, 7, ERANGE},
    /* 25 digits: only the first 20 count */
    {"1234567890123456789099999", 0, 0x44F056E0F36A6444ull, 25, 0},
    {"12345678901234567890", 0, 0x43E56A95319D63E1ull, 20, 0},
    {"000000000000000000000000000001.5", 0, 0x3FF8000000000000ull, 32, 0},
    {"0.000000000000000000000000000001", 0, 0x39B4484BFEEBC2A0ull, 32, 0},
    {"1e107374182", 0, 0x7FF0000000000000ull, 11, ERANGE},
    {"1e-99999999999999", 0, 0, 17, ERANGE},
    {"0e99999999999", 0, 0, 13, 0},
    {"5.", 0, 0x4014000000000000ull, 2, 0},
    {"\t\n 7", 0, 0x401C000000000000ull, 4, 0},
    {"-", 0, 0, 0, 0},
};

typedef struct {
    const char *text;
    int radix;
    long value;
    int end;
    int err;
} LongCase;

/* The limits are those of a 32-bit long, and the minimum is written as -2147483647L - 1 because
   2147483648 does not fit that type. On overflow the value is clamped but the digits are still
   consumed. A prefix without a hex digit counts as the single digit 0, so "0xg" ends at 1. */
static const LongCase long_cases[] = {
    {"0x", 0, 0, 1, 0},
    {"-2147483648", 10, -2147483647L - 1, 11, 0},
    {"2147483648", 10, 2147483647L, 10, ERANGE},
    {"-2147483649", 10, -2147483647L - 1, 11, ERANGE},
    {"99999999999999999999", 10, 2147483647L, 20, ERANGE},
    {"0x1f", 0, 31, 4, 0},
    {"0X1F", 16, 31, 4, 0},
    {"0xg", 16, 0, 1, 0},
    {"017", 0, 15, 3, 0},
    {"  +42z", 10, 42, 5, 0},
    {"zz", 36, 1295, 2, 0},
    {"ZZ", 36, 1295, 2, 0},
    {"102", 2, 2, 2, 0},
    {"12", 37, 0, 0, EDOM},
    {"12", 1, 0, 0, EDOM},
    {"12", -1, 0, 0, EDOM},
    {"", 10, 0, 0, 0},
    {"-", 10, 0, 0, 0},
};

int main(void) {
    for (unsigned i = 0; i < sizeof double_cases / sizeof double_cases[0]; ++i) {
        const DoubleCase *c = &double_cases[i];
        char *end;
        /* A successful conversion does not reset errno, so an ERANGE from an earlier row would
           otherwise leak into this one. */
        errno = 0;
        double v = c->ieee ? _strtodieee(c->text, &end) : strtod(c->text, &end);
        /* The checks below sit on the same lines for every row, so the text is printed first to
           show which row failed. */
        if (bits_of(v) != c->bits || end - c->text != c->end || errno != c->err) {
            th_write("case: ");
            th_write(c->text);
            th_write("\n");
        }
        CHECK_EQ(bits_of(v), c->bits);
        CHECK_EQ(end - c->text, c->end);
        CHECK_EQ(errno, c->err);
    }
    /* atof: no end pointer, no errno */
    errno = 0;
    CHECK_EQ(bits_of(atof("1e400")), 0x7FF0000000000000ull);
    CHECK_EQ(errno, 0);
    CHECK_EQ(bits_of(atof("inf")), 0);
    CHECK_EQ(bits_of(_atofieee("-INF")), 0xFFF0000000000000ull);
    CHECK_EQ(bits_of(strtod("0.5", 0)), 0x3FE0000000000000ull);

    /* a number with thousands of digits */
    static char longnum[5000];
    memset(longnum, '9', 4000);
    longnum[4000] = 0;
    char *end;
    errno = 0;
    double big = strtod(longnum, &end);
    CHECK_EQ(end - longnum, 4000);
    CHECK_EQ(bits_of(big), 0x7FF0000000000000ull);
    CHECK_EQ(errno, ERANGE);
    /* This turns the text into "0." and 3998 nines. The distance from 1 is far below half a unit
       in the last place, so 1.0 is the nearest double. */
    longnum[0] = '0';
    longnum[1] = '.';
    errno = 0;
    double one = strtod(longnum, &end); /* 0.999... rounds to 1 */
    CHECK_EQ(bits_of(one), 0x3FF0000000000000ull);
    CHECK_EQ(errno, 0);

    /* strtold */
    long double ld = strtold("1e4000", &end);
    /* The value must lie above the double range yet near 1e4000, so a result that had passed
       through a double would fail. */
    CHECK(ld > 1e308L && ld < 1.1e4000L && ld > 0.9e4000L);
    errno = 0;
    ld = strtold("1e5000", &end);
    CHECK(ld == _LHUGE_VAL);
    CHECK_EQ(errno, ERANGE);
    errno = 0;
    ld = strtold("1e-5000", &end);
    CHECK(ld == 0.0L);
    CHECK_EQ(errno, ERANGE);
    ld = strtold("-inf", &end);
    /* Halving leaves only zero and the infinities unchanged, so together with ld < 0 this accepts
       just negative infinity. */
    CHECK(ld < 0 && ld * 0.5L == ld);
    CHECK_EQ(end - (char *)0 != 0, 1);
    ld = strtold("0.1", &end);
    CHECK(ld == 0.1L);
    ld = strtold("123456789012345678901", &end);
    CHECK(ld == 123456789012345678901.0L);
    CHECK(_atold("2.5") == 2.5L);

    for (unsigned i = 0; i < sizeof long_cases / sizeof long_cases[0]; ++i) {
        const LongCase *c = &long_cases[i];
        errno = 0;
        long v = strtol(c->text, &end, c->radix);
        if (v != c->value || end - c->text != c->end || errno != c->err) {
            th_write("case: ");
            th_write(c->text);
            th_write("\n");
        }
        CHECK_EQ(v, c->value);
        CHECK_EQ(end - c->text, c->end);
        CHECK_EQ(errno, c->err);
    }
    errno = 0;
    /* The minus sign negates the converted value modulo 2^32, which is not an error. ERANGE first
       appears at 4294967296, one past the largest value. */
    CHECK_EQ(strtoul("-1", 0, 10), 0xFFFFFFFFul);
    CHECK_EQ(errno, 0);
    CHECK_EQ(strtoul("4294967295", 0, 10), 0xFFFFFFFFul);
    CHECK_EQ(errno, 0);
    CHECK_EQ(strtoul("4294967296", 0, 10), 0xFFFFFFFFul);
    CHECK_EQ(errno, ERANGE);
    CHECK_EQ(strtoul("ffffffff", 0, 16), 0xFFFFFFFFul);
    CHECK_EQ(atoi("  -123abc"), -123);
    CHECK_EQ(atol("+77"), 77);
    /* The text is 2^32 + 1, and its low 32 bits are 1. */
    CHECK_EQ(atoi("4294967297"), 1); /* no overflow check */

    char b[40];
    /* Only radix 10 writes a minus sign. In radix 16 the value is taken as unsigned, and 2^32 - 5
       is fffffffb. */
    CHECK_STR(_itoa(-5, b, 16), "fffffffb");
    CHECK_STR(_itoa(-5, b, 10), "-5");
    CHECK_STR(_ultoa(0xFFFFFFFFul, b, 2), "11111111111111111111111111111111");
    CHECK_STR(_ltoa(0, b, 36), "0");

    /* _ecvt and _fcvt: (value, count, digits, position, sign) */
    static const struct {
        double x;
        int n, fixed;
        const char *digits;
        int pos, sign;
    } cvt[] = {
        {0.1, 20, 0, "10000000000000000000", 0, 0},
        {9.99, 2, 0, "10", 2, 0},
        {0.6, 0, 1, "1", 1, 0},
        {0.4, 0, 1, "", 0, 0},
        {0.0, 3, 0, "000", 0, 0},
        {-0.0, 2, 0, "00", 0, 1},
        {-2.5, 3, 0, "250", 1, 1},
        {2.675, 2, 1, "267", 1, 0},
        {0.125, 2, 1, "13", 0, 0},
        {1234.5678, 2, 1, "123457", 4, 0},
        {0.006, 2, 1, "1", -1, 0},
        {999.96, 1, 1, "10000", 4, 0},
        {1e300, 3, 0, "100", 301, 0},
        {123.0, -1, 0, "", 3, 0},
        {5e-5, 3, 1, "", -4, 0},
    };
    for (unsigned i = 0; i < sizeof cvt / sizeof cvt[0]; ++i) {
        int pos, sign;
        const char *d = cvt[i].fixed ? _fcvt(cvt[i].x, cvt[i].n, &pos, &sign)
                                     : _ecvt(cvt[i].x, cvt[i].n, &pos, &sign);
        CHECK_STR(d, cvt[i].digits);
        CHECK_EQ(pos, cvt[i].pos);
        CHECK_EQ(sign, cvt[i].sign);
    }
    int pos, sign;
    CHECK_STR(_ecvt(-_infinity, 5, &pos, &sign), "INFINITY");
    CHECK_EQ(sign, 1);
    CHECK_STR(_ecvt(_dposqnan, 5, &pos, &sign), "NAN");
    /* The result stops at 342 digits however many are requested. The second call asks for over 300
       digits before the point and 100 after it, and meets the same limit. */
    CHECK_EQ(strlen(_ecvt(1.0, 1000, &pos, &sign)), 342);
    CHECK_EQ(strlen(_fcvt(9.99999999999999999e300, 100, &pos, &sign)), 342);

    /* Trailing zeros are dropped but the point stays, as in "100.". The exponent form is used when
       the number needs more than n digits before the point, or lies below 0.1 as 0.05 does. With
       one digit the exponent form has no point, hence "2e+00". */
    const struct {
        double x;
        int n;
        const char *text;
    } g[] = {
        {100.0, 5, "100."}, {1e20, 5, "1.e+20"}, {0.0, 3, "0."}, {0.05, 2, "5.e-02"},
        {-1.5, 3, "-1.5"}, {0.5, 3, "0.5"}, {123456.0, 3, "1.23e+05"}, {1e100, 2, "1.e+100"},
        {2.0, 1, "2e+00"}, {_infinity, 3, "INFINITY"}, {1.0, -1, ""}, {3.14159, 3, "3.14"},
    };
    for (unsigned i = 0; i < sizeof g / sizeof g[0]; ++i) CHECK_STR(_gcvt(g[i].x, g[i].n, b), g[i].text);
    return TEST_DONE();
}
