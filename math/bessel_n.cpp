// Bessel functions of order n: _jn, _yn.
#include <errno.h>
#include <math.h>
#include "math/math_error.h"
#include "math/special.h"

namespace special {
namespace {

using x87::ext;

// log2 of an upper bound of |J_n(a)|: (a/2)^n / n!, with ln n! taken from
// the gamma function's core.
ext log2_bound(int n, double a) {
    constexpr ext kLog2e = 1.442695040888963407359925L;
    return ext(n) * x87::yl2x(1.0L, ext(a) * 0.5L) - lgamma_core(double(n) + 1.0) * kLog2e;
}

// J_n(a) / J_(n-1)(a) = 1 / g with the continued fraction
//     g = b0 - 1 / (b1 - 1 / (b2 - ...)),   b_k = 2(n + k)/a,
// evaluated forward (modified Lentz) until a step changes g by less than
// an ulp of extended precision: about max(a - n, 0) + 20 steps.
ext ratio(int n, double a) {
    constexpr ext kTiny = 1e-4000L;
    ext two_inv = 2.0L / a;
    ext g = ext(n) * two_inv, c = g, d = 0;
    if (c == 0) c = kTiny;
    long limit = 64 + 4 * long(a);
    for (long k = n + 1; limit-- > 0; ++k) {
        ext b = ext(k) * two_inv;
        d = b - d;
        if (d == 0) d = kTiny;
        c = b - 1.0L / c;
        if (c == 0) c = kTiny;
        d = 1.0L / d;
        ext step = c * d;
        g *= step;
        if (x87::fabs(step - 1.0L) < 2e-19L) break;
    }
    return 1.0L / g;
}

}  // namespace

ext jn_core(int n, double x) {
    double a = __builtin_fabs(x);
    ext v;
    if (a < n && log2_bound(n, a) < -1100.0L) {
        v = 0;                                  // far below the double range
    } else if (a > n) {
        // Forward recurrence, stable while the order stays below a.
        ext previous, current, two_inv = 2.0L / a;
        if (a > 4.0) asymptotic01(a, false, &previous, &current);
        else previous = j0_core(a), current = j1_core(a);
        for (int k = 1; k < n; ++k) {
            ext next = ext(k) * two_inv * current - previous;
            previous = current;
            current = next;
        }
        v = current;
    } else {
        // Downward recurrence J_(k-1) = (2k/a) J_k - J_(k+1) from J_n = r,
        // J_(n-1) = 1, then the scale from J0 or J1, whichever is larger.
        ext r = ratio(n, a), two_inv = 2.0L / a;
        ext above = r, current = 1.0L;
        for (int k = n - 1; k >= 1; --k) {
            ext below = ext(k) * two_inv * current - above;
            above = current;
            current = below;
        }
        ext j0, j1;
        if (a > 4.0) asymptotic01(a, false, &j0, &j1);
        else j0 = j0_core(a), j1 = j1_core(a);
        ext scale = x87::fabs(current) > x87::fabs(above) ? j0 / current : j1 / above;
        v = r * scale;
    }
    return (x < 0 && (n & 1)) ? -v : v;
}

ext yn_core(int n, double x) {
    ext previous, current, two_inv = 2.0L / x;
    if (x > 4.0) asymptotic01(x, true, &previous, &current);
    else previous = y0_core(x), current = y1_core(x);
    for (int k = 1; k < n && !overflows(current); ++k) {
        ext next = ext(k) * two_inv * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

}  // namespace special

namespace {

using x87::ext;

// The order as the report's second argument.
double report(int type, const char *name, double x, int n, int err, double result) {
    double order = n;
    return _crt_bessel_report(type, name, x, &order, err, result);
}

}  // namespace

extern "C" {

/* _jn */
double _jn(int n, double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (n == 0) return _j0(x);
    if (x == 0.0) return 0.0;
    if (n == 1 || n == -1) return _j1(n == 1 ? x : -x);
    if (__builtin_fabs(x) > special::kBesselLimit) return report(kMathTotalLoss, "_jn", x, n, ERANGE, 0.0);
    // J_(-n)(x) = J_n(-x); the order 2^31 is even.
    int order = n < 0 ? (n == -2147483647 - 1 ? 2147483646 : -n) : n;
    double arg = n < 0 && n != -2147483647 - 1 ? -x : x;
    {
        ext v = special::jn_core(order, arg);
        if (!special::tiny(v) && v != 0) return x87::round_result(v);
    }
    // Only a result below the double range underflows.
    return report(kMathUnderflow, "_jn", x, n, ERANGE, 0.0);
}

/* _yn */
double _yn(int n, double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x <= 0.0) return report(kMathDomain, "_yn", x, n, EDOM, -__builtin_inf());
    if (x > special::kBesselLimit) return report(kMathTotalLoss, "_yn", x, n, ERANGE, 0.0);
    if (n == 0) return _y0(x);
    unsigned order = n < 0 ? 0u - unsigned(n) : unsigned(n);
    bool negate = n < 0 && (order & 1);
    double r;
    {
        ext v = special::yn_core(int(order > 2147483647u ? 2147483646u : order), x);
        if (negate) v = -v;
        r = x87::round_result(v);
    }
    if (x87::is_inf(r)) return report(kMathOverflow, "_yn", x, n, ERANGE, r);
    return r;
}

}  // extern "C"
