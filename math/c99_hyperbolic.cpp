// sinh, cosh, tanh and their inverses over the exponential and logarithm
// cores: sinh and tanh through expm1 (no cancellation near 0), the inverses
// through log1p.
#include "math/c99_core.h"

namespace c99 {
namespace {

// Replaces a factor of 2 where the multiplication itself could overflow: subtracted from an
// exponent it halves e^a, added to a logarithm it doubles the argument.
constexpr ext kLn2 = 0.6931471805599453094172321214581765680755L;

// sinh |x| for 2^-33 <= |x| < 11360.
ext sinh_core(ext a) {
    // Past 40, e^-a is under 2^-115 of e^a and drops out, leaving e^a / 2. Near the top e^a would
    // overflow although its half fits: at a = 11357 the exponent becomes about 11356.31, below the
    // limit of about 11356.52. Below 11000 halving afterwards is preferred because subtracting ln
    // 2 rounds the large argument, an error the exponential magnifies.
    if (a > 40.0L) return a < 11000.0L ? 0.5L * exp_core(a) : exp_core(a - kLn2);
    ext e = expm1_core(a);
    // With e = e^a - 1, e / (e + 1) equals 1 - e^-a, so two positive terms are added and nothing
    // cancels. For a = ln 2: e = 1, giving 0.5 * (1 + 0.5) = 0.75.
    return 0.5L * (e + e / (e + 1.0L));
}

ext cosh_core(ext a) {
    if (a > 40.0L) return a < 11000.0L ? 0.5L * exp_core(a) : exp_core(a - kLn2);
    ext e = exp_core(a);
    // Both terms are positive, so the plain exponential is enough here; a = 0 gives 0.5 * (1 + 1)
    // = 1.
    return 0.5L * (e + 1.0L / e);
}

ext tanh_core(ext a) {
    // 1 - tanh a is about 2 e^-2a, below 2^-114 here, so 1 is the rounded result and the
    // exponential of 2a cannot overflow.
    if (a > 40.0L) return 1.0L;
    ext e = expm1_core(a + a);
    // (e^2a - 1) / (e^2a + 1) written with e = e^2a - 1. For a = ln 2, e = 3 and the result is
    // 3/5.
    return e / (e + 2.0L);
}

// asinh |x| for |x| >= 2^-33.
ext asinh_core(ext a) {
    // Here sqrt(a^2 + 1) equals a to within rounding, so the result is ln(2a). Leaving early also
    // keeps a * a from overflowing for huge long doubles.
    if (a > 0x1p33L) return log_core(a) + kLn2;
    ext a2 = a * a;
    // a^2 / (1 + sqrt(1 + a^2)) is sqrt(1 + a^2) - 1 without its cancellation at small a. For a =
    // 0.75: 0.5625 / 2.25 = 0.25, so the result is log1p(1) = ln 2.
    return log1p_core(a + a2 / (1.0L + x87::sqrt(1.0L + a2)));
}

// acosh x for x >= 1.
ext acosh_core(ext x) {
    if (x > 0x1p33L) return log_core(x) + kLn2;
    // The subtraction is exact in this range, so closeness to 1 costs no digits; t * (x + 1) then
    // stands for x^2 - 1. For x = 1.25: t = 0.25, the root is 0.75, and log1p(1) = ln 2.
    ext t = x - 1.0L;
    return log1p_core(t + x87::sqrt(t * (x + 1.0L)));
}

// atanh |x| for 2^-33 <= |x| < 1.
ext atanh_core(ext a) { return 0.5L * log1p_core((a + a) / (1.0L - a)); }

inline ext with_sign(ext v, bool negative) { return negative ? -v : v; }

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* sinh */
double sinh(double x) {
    settle(x);
    // Below 2^-33 the cubic term x^3/6 is under 2^-68 of x, so x is the answer; this also keeps
    // the sign of a zero.
    if (nan_d(x) || inf_d(x) || __builtin_fabs(x) < 0x1p-33) return nan_d(x) ? quiet_d(x) : x;
    ext a = __builtin_fabs(x);
    // The clamp keeps sinh_core within its range. Double results overflow from about 711 on, so
    // 2000 still yields a value that is finite in extended but far too large for double, for
    // finish_d to deal with.
    return finish_d(with_sign(sinh_core(a > 2000.0 ? 2000.0L : a), sign_d(x)), "sinh", x);
}

/* sinhf */
float sinhf(float x) {
    settle(x);
    if (nan_f(x) || inf_f(x) || __builtin_fabsf(x) < 0x1p-33f) return nan_f(x) ? quiet_f(x) : x;
    ext a = __builtin_fabsf(x);
    return finish_f(with_sign(sinh_core(a > 2000.0f ? 2000.0L : a), sign_d(x)), "sinhf", x);
}

/* sinhl */
long double sinhl(long double x) {
    if (nan_l(x) || inf_l(x) || x87::fabs(x) < 0x1p-33L) return nan_l(x) ? quiet_l(x) : x;
    ext a = x87::fabs(x);
    ext v = a > 11357.0L ? __builtin_infl() : sinh_core(a);
    return finish_l(with_sign(v, sign_l(x)), "sinhl", x);
}

/* cosh */
double cosh(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    // Either infinity gives +infinity, since cosh is even; for the same reason no sign is put back
    // below.
    if (inf_d(x)) return kInf;
    ext a = __builtin_fabs(x);
    return finish_d(cosh_core(a > 2000.0 ? 2000.0L : a), "cosh", x);
}

/* coshf */
float coshf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return float(kInf);
    ext a = __builtin_fabsf(x);
    return finish_f(cosh_core(a > 2000.0f ? 2000.0L : a), "coshf", x);
}

/* coshl */
long double coshl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return __builtin_infl();
    ext a = x87::fabs(x);
    return finish_l(a > 11357.0L ? __builtin_infl() : cosh_core(a), "coshl", x);
}

/* tanh */
double tanh(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (__builtin_fabs(x) < 0x1p-33) return x;
    // An infinite argument goes straight to 1 before the sign is applied, giving -1 for -infinity.
    return plain_d(with_sign(inf_d(x) ? 1.0L : tanh_core(__builtin_fabs(x)), sign_d(x)));
}

/* tanhf */
float tanhf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (__builtin_fabsf(x) < 0x1p-33f) return x;
    return plain_f(with_sign(inf_f(x) ? 1.0L : tanh_core(__builtin_fabsf(x)), sign_d(x)));
}

/* tanhl */
long double tanhl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x87::fabs(x) < 0x1p-33L) return x;
    return with_sign(inf_l(x) ? 1.0L : tanh_core(x87::fabs(x)), sign_l(x));
}

/* asinh */
double asinh(double x) {
    settle(x);
    if (nan_d(x) || inf_d(x) || __builtin_fabs(x) < 0x1p-33) return nan_d(x) ? quiet_d(x) : x;
    return plain_d(with_sign(asinh_core(__builtin_fabs(x)), sign_d(x)));
}

/* asinhf */
float asinhf(float x) {
    settle(x);
    if (nan_f(x) || inf_f(x) || __builtin_fabsf(x) < 0x1p-33f) return nan_f(x) ? quiet_f(x) : x;
    return plain_f(with_sign(asinh_core(__builtin_fabsf(x)), sign_d(x)));
}

/* asinhl */
long double asinhl(long double x) {
    if (nan_l(x) || inf_l(x) || x87::fabs(x) < 0x1p-33L) return nan_l(x) ? quiet_l(x) : x;
    return with_sign(asinh_core(x87::fabs(x)), sign_l(x));
}

/* acosh */
double acosh(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    // The NaN test has to come first, as a NaN compares false here and would reach the core.
    // Negative infinity does end up in this branch.
    if (x < 1.0) return domain("acosh", x);
    return inf_d(x) ? x : plain_d(acosh_core(x));
}

/* acoshf */
float acoshf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (x < 1.0f) return float(domain("acoshf", x));
    return inf_f(x) ? x : plain_f(acosh_core(x));
}

/* acoshl */
long double acoshl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x < 1.0L) return domain("acoshl", record_arg(x));
    return inf_l(x) ? x : acosh_core(x);
}

/* atanh */
double atanh(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    double a = __builtin_fabs(x);
    if (a >= 1.0) return a == 1.0 ? pole("atanh", x, sign_d(x) ? -kInf : kInf) : domain("atanh", x);
    if (a < 0x1p-33) return x;
    return plain_d(with_sign(atanh_core(a), sign_d(x)));
}

/* atanhf */
float atanhf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    float a = __builtin_fabsf(x);
    if (a >= 1.0f) return float(a == 1.0f ? pole("atanhf", x, sign_d(x) ? -kInf : kInf) : domain("atanhf", x));
    if (a < 0x1p-33f) return x;
    return plain_f(with_sign(atanh_core(a), sign_d(x)));
}

/* atanhl */
long double atanhl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    ext a = x87::fabs(x);
    if (a >= 1.0L)
        return a == 1.0L ? pole("atanhl", record_arg(x), sign_l(x) ? -kInf : kInf) : domain("atanhl", record_arg(x));
    if (a < 0x1p-33L) return x;
    return with_sign(atanh_core(a), sign_l(x));
}

}  // extern "C"
