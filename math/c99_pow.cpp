// powf and powl: the special operands of C99 (Annex F), then
// 2^(y log2 |x|) over the logarithm and exponential cores, with the sign a
// negative base takes from an odd integral exponent.
#include "math/c99_core.h"

namespace c99 {
namespace {

// Tells the entry points how to finish. kExact covers final results, NaNs and infinities included,
// that need no error report; kValue still has to be rounded to the target type and may leave its
// range there.
enum PowCase { kValue, kExact, kDomainError, kPoleError, kUnderflowZero };

// v carries the signed infinity or zero for a pole or an underflow; for a domain error it is only
// a filler.
struct PowResult {
    PowCase kind;
    ext v;
};

bool is_integer(ext v) { return x87::round_int(v) == v; }
// From 2^64 on, extended values are multiples of 2, hence never odd; the bound also excludes
// infinities. Below it, 3 is odd because 1.5 is not an integer.
bool is_odd(ext v) { return x87::fabs(v) < 0x1p64L && is_integer(v) && !is_integer(v * 0.5L); }

// x^y for any operands.
PowResult pow_ext(ext x, ext y, bool x_nan, bool y_nan) {
    // This and the next test precede the NaN test because NaN^0 and 1^NaN are both 1.
    if (y == 0) return {kExact, 1.0L};
    if (x == 1.0L) return {kExact, 1.0L};
    if (x_nan || y_nan) return {kExact, x_nan ? quiet_l(x) : quiet_l(y)};
    bool x_inf = inf_l(x), y_inf = inf_l(y), odd = is_odd(y);
    bool negative_y = sign_l(y);
    if (x87::fabs(y) < 0x1p-100L && !x_inf && x != 0) return {kExact, 1.0L};   // 1 within half an ulp
    if (x == 0) {
        // Only an odd exponent lets the sign of a zero base through: (-0)^3 is -0, (-0)^2 is +0.
        ext zero = odd ? x : 0.0L;
        if (!negative_y) return {kExact, zero};
        return {kPoleError, odd && sign_l(x) ? -__builtin_infl() : __builtin_infl()};
    }
    if (y_inf) {
        ext a = x87::fabs(x);
        if (a == 1.0L) return {kExact, 1.0L};
        // Infinite when |x| < 1 meets -infinity or |x| > 1 meets +infinity, otherwise zero:
        // 0.5^-infinity is infinity, 2^-infinity is 0.
        return {kExact, (a < 1.0L) == negative_y ? __builtin_infl() : 0.0L};
    }
    if (x_inf) {
        ext v = negative_y ? 0.0L : __builtin_infl();
        // (-infinity)^3 is -infinity, (-infinity)^-3 is -0, and (-infinity)^2 is +infinity.
        return {kExact, sign_l(x) && odd ? -v : v};
    }
    bool negate = false;
    if (sign_l(x)) {
        if (!is_integer(y)) return {kDomainError, 0.0L};
        negate = odd;
        // The logarithm needs a positive base, so the sign is dropped here and put back from
        // negate at the end.
        x = -x;
    }
    ext l = log2_core(x), t;
    if (x87::fabs(y) > 0x1p32L) t = (l > 0) != negative_y ? 1e6L : -1e6L;
    else t = y * l;
    ext v;
    // From -16300 up the power is a normal number and is computed directly. Lower down it is
    // computed 2^1000 too large and scaled back, so t = -16400 uses 2^-15400. The clamp at -16600
    // lies below the smallest subnormal, 2^-16445.
    if (t >= 16384.0L) v = __builtin_infl();
    else if (t >= -16300.0L) v = exp2_core(t);
    else v = scale_ext(exp2_core((t < -16600.0L ? -16600.0L : t) + 1000.0L), -1000);
    if (v == 0) return {kUnderflowZero, negate ? -0.0L : 0.0L};
    return {kValue, negate ? -v : v};
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* powf */
float powf(float x, float y) {
    settle(x); settle(y);
    PowResult r = pow_ext(x, y, nan_f(x), nan_f(y));
    double second = y;
    switch (r.kind) {
    // These values are 0, 1, infinities or NaNs, so float holds them without a range error.
    case kExact: return plain_f(r.v);
    case kDomainError: return float(domain("powf", x, &second));
    case kPoleError: return float(report(kPole, "powf", x, &second, plain_d(r.v)));
    case kUnderflowZero: return float(report(kUnderflow, "powf", x, &second, plain_d(r.v)));
    default: return finish_f(r.v, "powf", x, &second);
    }
}

/* powl */
long double powl(long double x, long double y) {
    PowResult r = pow_ext(x, y, nan_l(x), nan_l(y));
    // Error reports take doubles, so both operands are converted for them; finish_l gets the
    // originals.
    double first = record_arg(x), second = record_arg(y);
    switch (r.kind) {
    case kExact: return r.v;
    case kDomainError: return domain("powl", first, &second);
    case kPoleError: return report(kPole, "powl", first, &second, plain_d(r.v));
    case kUnderflowZero: return report(kUnderflow, "powl", first, &second, plain_d(r.v));
    default: return finish_l(r.v, "powl", x, &y);
    }
}

}  // extern "C"
