// Bessel functions of order 0 and 1: _j0, _j1, _y0, _y1.
#include <errno.h>
#include <math.h>
#include "math/math_error.h"
#include "math/special.h"
#include "math/special_tables.h"

namespace special {
namespace {

using x87::ext;

// Computes Bessel functions of the first and second kind in extended precision and rounds once at
// the end. Up to an argument of 4 the cores sum Chebyshev series in the squared argument; beyond
// it they use an amplitude and a phase-shifted sine or cosine. The cores check nothing, so the
// exported functions first sort out NaN, domain errors and arguments over the limit. The order n
// recurrences start from the same cores and from asymptotic01.
constexpr double kTinyArgument = 2.1073424255447014e-08;
constexpr ext kTwoOverPi = 0.6366197723675813430755351L;
constexpr ext kQuarterPi = 0.7853981633974483096156608L;
constexpr ext kThreeQuarterPi = 2.356194490192344928846983L;

// The large-argument form: amplitude (3/4 + C1(t)) / sqrt(a) and phase
// a - shift + C2(t) / a at t = 32/a^2 - 1, a > 4.
template <int A, int P>
ext asymptotic(double a, const double (&amplitude)[A], const double (&phase)[P], ext shift, bool sine) {
    // As a runs from 4 to infinity, t runs from 1 down to -1, the interval a Chebyshev series
    // needs; a = 8 gives -0.5.
    ext inv = 1.0L / a;
    ext t = 32.0L * inv * inv - 1.0L;
    ext c1, c2;
    x87::chebyshev2(phase, amplitude, t, &c2, &c1);
    // The amplitude tends to sqrt(2/pi), about 0.798, so the series only supplies the small
    // difference from 0.75.
    ext m = (0.75L + c1) / x87::sqrt(a);
    // Kept apart from a, because adding it to a large a would round away its low bits.
    ext d = c2 * inv - shift;
    return m * (sine ? x87::sin_shifted(a, d) : x87::cos_shifted(a, d));
}

// Maps 0..4 onto -1..1: x = 2 gives -0.5. The cast comes first so that the square is formed in
// extended precision.
ext small_t(double x) { return ext(x) * x * 0.125L - 1.0L; }

}  // namespace

// Orders 0 and 1 together for a > 4 (the recurrences of jn and yn start
// from both): one reciprocal, square root and argument reduction.
void asymptotic01(double a, bool sine, ext *order0, ext *order1) {
    ext inv = 1.0L / a;
    ext t = 32.0L * inv * inv - 1.0L;
    ext a0, p0, a1, p1;
    x87::chebyshev2(kP0Phase, kP0Amplitude, t, &p0, &a0);
    x87::chebyshev2(kP1Phase, kP1Amplitude, t, &p1, &a1);
    ext root = x87::sqrt(a);
    ext v0, v1;
    // sine selects the second kind (Y); false gives the first kind (J). Each order has its own
    // phase shift.
    x87::shifted2(a, p0 * inv - kQuarterPi, p1 * inv - kThreeQuarterPi, sine, &v0, &v1);
    *order0 = (0.75L + a0) / root * v0;
    *order1 = (0.75L + a1) / root * v1;
}

ext j0_core(double x) {
    double a = __builtin_fabs(x);
    // At the tiny limit the first neglected term, x^2/4, is only about 1.1e-16.
    if (a <= 4.0) return a <= kTinyArgument ? 1.0L : x87::chebyshev(kJ0Small, small_t(a));
    return asymptotic(a, kP0Amplitude, kP0Phase, kQuarterPi, false);
}

ext j1_core(double x) {
    double a = __builtin_fabs(x);
    if (a <= 4.0) {
        if (a <= kTinyArgument) return ext(x) * 0.5L;
        // The factor x carries the sign, as J1 is odd; the large branch works on a and must
        // restore it.
        return ext(x) * (0.25L + x87::chebyshev(kJ1Small, small_t(a)));
    }
    ext v = asymptotic(a, kP1Amplitude, kP1Phase, kThreeQuarterPi, false);
    return x < 0 ? -v : v;
}

// Needs x > 0 for the logarithm. At exactly 4 the asymptotic form applies, with t = 1.
ext y0_core(double x) {
    if (x < 4.0) {
        ext t = x < kTinyArgument ? -1.0L : small_t(x);
        return kTwoOverPi * x87::log(ext(x) * 0.5L) * j0_core(x) + 0.375L + x87::chebyshev(kY0Small, t);
    }
    return asymptotic(x, kP0Amplitude, kP0Phase, kQuarterPi, true);
}

ext y1_core(double x) {
    if (x < 4.0) {
        ext t = x <= kTinyArgument ? -1.0L : small_t(x);
        // Near zero the division by x dominates and the value approaches -2/(pi x), which is what
        // can overflow a double.
        return kTwoOverPi * x87::log(ext(x) * 0.5L) * j1_core(x) + (0.5L + x87::chebyshev(kY1Small, t)) / x;
    }
    return asymptotic(x, kP1Amplitude, kP1Phase, kThreeQuarterPi, true);
}

}  // namespace special

namespace {

using x87::ext;
constexpr double kNegInf = -__builtin_inf();

double total_loss(const char *name, double x, const double *order) {
    return _crt_bessel_report(kMathTotalLoss, name, x, order, ERANGE, 0.0);
}

double domain(const char *name, double x, const double *order) {
    return _crt_bessel_report(kMathDomain, name, x, order, EDOM, kNegInf);
}

// The rounded result of a core, computed without traps.
double rounded(ext (*core)(double), double x) {
    return x87::round_result(core(x));
}

}  // namespace

extern "C" {

/* _j0 */
double _j0(double x) {
    // NaN must go first: every later comparison with it is false, so it would reach the core.
    if (x87::is_nan(x)) return x87::quieted(x);
    if (__builtin_fabs(x) > special::kBesselLimit) return total_loss("_j0", x, nullptr);
    return rounded(special::j0_core, x);
}

/* _j1 */
double _j1(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (__builtin_fabs(x) > special::kBesselLimit) return total_loss("_j1", x, nullptr);
    return rounded(special::j1_core, x);
}

/* _y0 */
double _y0(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x <= 0.0) return domain("_y0", x, nullptr);
    if (x > special::kBesselLimit) return total_loss("_y0", x, nullptr);
    return rounded(special::y0_core, x);
}

/* _y1 */
double _y1(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    // Catches zero of either sign and returns without a report.
    if (x == 0.0) return kNegInf;
    if (x < 0.0) return domain("_y1", x, nullptr);
    if (x > special::kBesselLimit) return total_loss("_y1", x, nullptr);
    double r = rounded(special::y1_core, x);
    // Only below about 3.5e-309 does the value leave the double range.
    if (x87::is_inf(r)) return _crt_bessel_report(kMathOverflow, "_y1", x, nullptr, ERANGE, kNegInf);
    return r;
}

}  // extern "C"
