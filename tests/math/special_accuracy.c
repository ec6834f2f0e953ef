/* Accuracy of _erf, _erfc, _gamma, _j0, _j1, _jn, _y0, _y1, _yn against a
 * reference table made at 40 digits (tests/math/gen_special_reference.py).
 * Prints the worst error in ulps per function and range (and, near the
 * zeros of the Bessel functions, the worst absolute error), and fails
 * when a range exceeds its bound. */
#include <errno.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include "harness.h"
#include "special_reference.h"

#define FUNCTIONS 9
#define MAX_RANGES 8

static double from_bits(unsigned long long b) {
    double v;
    memcpy(&v, &b, sizeof v);
    return v;
}

static double call(int fn, int n, double x) {
    switch (fn) {
    case 0: return _erf(x);
    case 1: return _erfc(x);
    case 2: return _gamma(x);
    case 3: return _j0(x);
    case 4: return _j1(x);
    case 5: return _jn(n, x);
    case 6: return _y0(x);
    case 7: return _y1(x);
    default: return _yn(n, x);
    }
}

/* One unit in the last place of a double of the reference's magnitude. */
static long double ulp_of(double v) {
    unsigned long long b;
    memcpy(&b, &v, sizeof b);
    int e = (int)((b >> 52) & 0x7FF);
    if (e == 0) e = 1;
    long double u = 1.0L;
    for (int k = e - 1075; k < 0; ++k) u *= 0.5L;
    for (int k = e - 1075; k > 0; --k) u *= 2.0L;
    return u;
}

static long double absl(long double v) { return v < 0 ? -v : v; }

/* Text of a non-negative value: fixed with two decimals below 1e6, else
 * d.dde+N; small values (absolute errors) as d.dde-N. */
static void put_value(long double v) {
    char buf[48];
    int p = 0;
    if (v != 0 && (v < 0.01L || v >= 1e6L)) {
        int e = 0;
        while (v >= 10.0L) v /= 10.0L, ++e;
        while (v < 1.0L) v *= 10.0L, --e;
        long long m = (long long)(v * 100.0L + 0.5L);
        if (m >= 1000) m /= 10, ++e;
        buf[p++] = (char)('0' + m / 100);
        buf[p++] = '.';
        buf[p++] = (char)('0' + m / 10 % 10);
        buf[p++] = (char)('0' + m % 10);
        buf[p++] = 'e';
        buf[p++] = e < 0 ? '-' : '+';
        th_num(e < 0 ? -e : e, buf + p);
        th_write(buf);
        return;
    }
    long long c = (long long)(v * 100.0L + 0.5L);
    th_num(c / 100, buf);
    p = (int)strlen(buf);
    buf[p++] = '.';
    buf[p++] = (char)('0' + c / 10 % 10);
    buf[p++] = (char)('0' + c % 10);
    buf[p] = 0;
    th_write(buf);
}

static void pad(const char *s, int width) {
    th_write(s);
    for (int k = (int)strlen(s); k < width; ++k) th_write(" ");
}

/* Bounds in ulps per function and range; for a zeros range, the bound is
 * on the absolute error instead (ulps are not meaningful there).
 *
 * erf, erfc, gamma: extended-precision coefficients and evaluation leave
 * only the final rounding to double, so a result is within 1 ulp (the
 * measured worst is 0.6).
 * Bessel functions: the Chebyshev coefficients are doubles, which puts an
 * absolute error of up to about 7e-17 into each sum (half an ulp of the
 * leading coefficients); where a value is small against that, the error
 * in ulps grows.  Away from the zeros (the value at least a tenth of the
 * function's envelope) that is at most about 3 ulps, and 5 where _j1
 * near x = 4 subtracts 0.25 + sum = J1(x)/x with J1(4)/4 = -0.017.  The
 * recurrences of _jn and _yn add a few ulps over their orders (bound 8).
 * Near the zeros the absolute error stays below 1e-16. */
static const double ulp_bound[FUNCTIONS][MAX_RANGES] = {
    /* erf */ {1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    /* erfc */ {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    /* gamma */ {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    /* j0 */ {3.0, 3.0, 3.0, 0, 3.0},
    /* j1 */ {5.0, 3.0, 3.0, 0, 5.0},
    /* jn */ {8.0, 8.0, 8.0, 0},
    /* y0 */ {3.0, 3.0, 3.0, 3.0, 0, 3.0},
    /* y1 */ {3.0, 3.0, 3.0, 3.0, 0, 3.0},
    /* yn */ {8.0, 8.0, 0},
};
static const double abs_bound[FUNCTIONS] = {0, 0, 0, 1e-16, 1e-16, 1e-16, 1e-16, 1e-16, 1e-16};

int main(void) {
    static long double worst_ulps[FUNCTIONS][MAX_RANGES], worst_abs[FUNCTIONS][MAX_RANGES];
    static unsigned long long worst_x[FUNCTIONS][MAX_RANGES];
    static int count[FUNCTIONS][MAX_RANGES];
    unsigned rows = sizeof ref_rows / sizeof ref_rows[0];
    /* The test's own arithmetic meets subnormal and tiny values. */
    _control87(MCW_EM, MCW_EM);
    for (unsigned i = 0; i < rows; ++i) {
        const struct ref_row *r = &ref_rows[i];
        double x = from_bits(r->x);
        errno = 0;
        double got = call(r->fn, r->n, x);
        count[r->fn][r->range]++;
        if (r->hi > -DBL_MIN && r->hi < DBL_MIN && (r->hi != 0 || r->fn == 5)) {
            /* Below the normal range: the underflow report, 0.0 and errno 2. */
            th_check(got == 0.0 && errno == ERANGE, __FILE__, __LINE__, "underflow below DBL_MIN");
            continue;
        }
        long double err = ((long double)got - r->hi) - r->lo;
        long double ulps = absl(err) / ulp_of(r->hi);
        if (ulps > worst_ulps[r->fn][r->range]) {
            worst_ulps[r->fn][r->range] = ulps;
            worst_x[r->fn][r->range] = r->x;
        }
        if (absl(err) > worst_abs[r->fn][r->range]) worst_abs[r->fn][r->range] = absl(err);
    }
    th_write("function range                 cases   worst ulps   worst abs error\n");
    for (int f = 0; f < FUNCTIONS; ++f) {
        for (int g = 0; g < ref_range_counts[f]; ++g) {
            char num[24];
            pad(ref_functions[f], 9);
            pad(ref_ranges[f][g], 22);
            th_num(count[f][g], num);
            pad(num, 8);
            put_value(worst_ulps[f][g]);
            th_write("   ");
            put_value(worst_abs[f][g]);
            th_write("\n");
            int zeros = g == ref_zero_range[f];
            int ok = zeros ? worst_abs[f][g] <= abs_bound[f] : worst_ulps[f][g] <= ulp_bound[f][g];
            if (!ok) {
                th_write("   worst at x bits ");
                th_write(th_num((long long)(worst_x[f][g] >> 32), num));
                th_write(" ");
                th_write(th_num((long long)(worst_x[f][g] & 0xFFFFFFFF), num));
                th_write("\n");
            }
            th_check(ok, __FILE__, __LINE__, ref_ranges[f][g]);
        }
    }
    return TEST_DONE();
}
