// The logarithm of the gamma function: _gamma.
#include <math.h>
#include "math/math_error.h"
#include "math/special.h"
#include "math/special_tables.h"

namespace special {
namespace {

using x87::ext;

// Constant term of Stirling's series, half the natural logarithm of 2 pi.
constexpr ext kHalfLog2Pi = 0.9189385332046727417803297L;

// Gamma(x) = M(x - 3) * p after moving x into [3, 4).
ext shifted_gamma(ext x, ext p) {
    // Uses Gamma(x) = (x - 1) Gamma(x - 1): 5.5 steps to 4.5 and 3.5, so p gains 4.5 * 3.5 =
    // 15.75.
    while (x >= 4.0L) {
        x -= 1.0L;
        p *= x;
    }
    return x87::horner(kGammaM, x - 3.0L) * p;
}

// For x < 3 away from 1 and 2: x (x + 1) ... moves x to [3, 4).
ext small_gamma(ext x) {
    ext product = 1.0L;
    while (x < 3.0L) {
        product *= x;
        x += 1.0L;
    }
    // For x = 0.5 the product is 0.5 * 1.5 * 2.5 = 1.875 at x = 3.5; even the smallest subnormal's
    // reciprocal fits extended precision.
    return shifted_gamma(x, 1.0L / product);
}

bool near(double x, double centre) { return __builtin_fabs(x - centre) < 1.0 / 64; }

}  // namespace

ext lgamma_core(double x) {
    if (x < 3.0) {
        // ln Gamma vanishes at 1 and 2, so log1p takes the small difference from 1 directly,
        // avoiding cancellation.
        if (near(x, 1.0)) {
            ext t = ext(x) - 1.0L;
            return x87::log1p(t * x87::horner(kGammaG, t)) + 0.0L;   // +0 at x = 1
        }
        if (near(x, 2.0)) {
            ext t = ext(x) - 2.0L;
            // Gamma(2 + t) = (1 + t) Gamma(1 + t), with the leading 1 taken out.
            return x87::log1p(t * (1.0L + (1.0L + t) * x87::horner(kGammaG, t))) + 0.0L;
        }
        return x87::log(small_gamma(x));
    }
    if (x < 10.0) return x87::log(shifted_gamma(x, 1.0L));
    ext inv = 1.0L / x;
    return (ext(x) - 0.5L) * x87::log(x) - x + kHalfLog2Pi + x87::horner(kGammaR, inv * inv) * inv;
}

// Has no Stirling branch, hence the bound on x.
ext gamma_core(double x) {
    if (x < 3.0) {
        if (near(x, 1.0)) {
            ext t = ext(x) - 1.0L;
            return 1.0L + t * x87::horner(kGammaG, t);
        }
        if (near(x, 2.0)) {
            ext t = ext(x) - 2.0L;
            return 1.0L + t * (1.0L + (1.0L + t) * x87::horner(kGammaG, t));
        }
        return small_gamma(x);
    }
    return shifted_gamma(x, 1.0L);
}

}  // namespace special

extern "C" {

/* _gamma */
double _gamma(double x) {
    uint32_t kind;
    {
        // The NaN test works on bits and precedes the comparison, which could trap; negative
        // infinity counts as a domain error.
        if (x87::is_nan(x)) kind = kKindOtherFault;
        else if (x <= 0.0) kind = kKindGammaDomain;
        else if (x87::is_inf(x)) kind = kKindOverflow;
        else {
            x87::ext v = special::lgamma_core(x);
            // Checked in extended precision, before any rounding to double.
            if (!special::overflows(v)) return x87::round_result(v);
            kind = kKindOverflow;
        }
    }
    return _crt_math_error(kRoutineGamma, kind, x, nullptr);
}

}  // extern "C"
