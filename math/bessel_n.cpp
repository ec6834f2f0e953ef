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

// J_n(a) / J_(n-1)(a) from the continued fraction
//     1 / (2n/a - 1 / (2(n+1)/a - ...)),
// evaluated from its tail, doubling the depth until two evaluations agree.
ext ratio(int n, double a) {
    long depth = 2 + long(1.5 * a) + 16;
    ext previous = 0, f = 0;
    for (int round = 0; round < 12; ++round, depth *= 2) {
        f = 0;
        for (long k = n + depth; k >= n; --k) f = 1.0L / (ext(2 * k) / a - f);
        if (x87::fabs(f - previous) <= 1e-18L * x87::fabs(f)) break;
        previous = f;
    }
    return f;
}

}  // namespace

ext jn_core(int n, double x) {
    double a = __builtin_fabs(x);
    ext v;
    if (a < n && log2_bound(n, a) < -1100.0L) {
        v = 0;                                  // far below the double range
    } else if (a > n) {
        // Forward recurrence, stable while the order stays below a.
        ext previous, current;
        if (a > 4.0) asymptotic01(a, false, &previous, &current);
        else previous = j0_core(a), current = j1_core(a);
        for (int k = 1; k < n; ++k) {
            ext next = ext(2 * k) / a * current - previous;
            previous = current;
            current = next;
        }
        v = current;
    } else {
        // Downward recurrence J_(k-1) = (2k/a) J_k - J_(k+1) from J_n = r,
        // J_(n-1) = 1, then the scale from J0 or J1, whichever is larger.
        ext r = ratio(n, a);
        ext above = r, current = 1.0L;
        for (int k = n - 1; k >= 1; --k) {
            ext below = ext(2 * k) / a * current - above;
            above = current;
            current = below;
        }
        ext scale = x87::fabs(current) > x87::fabs(above) ? j0_core(a) / current : j1_core(a) / above;
        v = r * scale;
    }
    return (x < 0 && (n & 1)) ? -v : v;
}

ext yn_core(int n, double x) {
    ext previous, current;
    if (x > 4.0) asymptotic01(x, true, &previous, &current);
    else previous = y0_core(x), current = y1_core(x);
    for (int k = 1; k < n && !overflows(current); ++k) {
        ext next = ext(2 * k) / x * current - previous;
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
