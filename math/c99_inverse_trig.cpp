// atan, atan2, asin and acos over one core: atan t for 0 <= t <= 1 as
// atan(k/16) + atan u, u = (t - k/16) / (1 + t k/16), |u| <= 1/32.
#include "math/c99_core.h"
#include "math/c99_tables.h"

namespace c99 {
namespace {

// atan u = u + u^3 (-1/3 + u^2/5 - ... - u^12/15)
constexpr ext kAtan[7] = {-1.0L / 3, 1.0L / 5, -1.0L / 7, 1.0L / 9, -1.0L / 11, 1.0L / 13, -1.0L / 15};

int to_int(ext v) {
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

ext atan_unit(ext t) {
    if (t < 0x1p-33L) return t;
    int k = to_int(x87::round_int(t * 16.0L));
    ext c = k * 0.0625L;
    ext u = (t - c) / (1.0L + t * c);
    ext z = u * u;
    return kAtanTable[k] + (u + u * z * poly(kAtan, z));
}

// pi/2 - v and pi - v with the constants' tails.
inline ext half_pi_minus(ext v) { return (kHalfPi - v) + kHalfPiLow; }
inline ext pi_minus(ext v) { return (kPi - v) + kPiLow; }

}  // namespace

ext atan_core(ext t) {
    if (t > 0x1p70L) return kHalfPi;   // 1/t is below half an ulp (and might not be normal)
    return t <= 1.0L ? atan_unit(t) : half_pi_minus(atan_unit(1.0L / t));
}

ext atan2_core(ext y, ext x) {
    ext a = x87::fabs(y), b = x87::fabs(x);
    ext v = a <= b ? atan_unit(a / b) : half_pi_minus(atan_unit(b / a));
    if (sign_l(x)) v = pi_minus(v);
    return sign_l(y) ? -v : v;
}

namespace {

// asin |x| for |x| <= 1: atan2(|x|, sqrt(1 - x^2)).
ext asin_core(ext x) {
    ext a = x87::fabs(x);
    ext b = x87::sqrt((1.0L - a) * (1.0L + a));
    ext v = a <= b ? atan_unit(a / b) : half_pi_minus(atan_unit(b / a));
    return sign_l(x) ? -v : v;
}

// acos x for -1 < x <= 1: 2 atan sqrt((1 - x) / (1 + x)).
ext acos_core(ext x) { return 2.0L * atan_core(x87::sqrt((1.0L - x) / (1.0L + x))); }

// atan2 for special operands (C99 Annex F); returns false for the general case.
template <class T> bool atan2_special(T y, T x, bool y_inf, bool x_inf, ext *out) {
    bool sy = sign_l(y), sx = sign_l(x);
    ext half = sy ? -kHalfPi : kHalfPi, pi = sy ? -kPi : kPi;
    if (y == 0) *out = sx ? pi : ext(y);
    else if (x_inf && y_inf) *out = sx ? (sy ? -2.356194490192344928847L : 2.356194490192344928847L)
                                       : (sy ? -0.785398163397448309616L : 0.785398163397448309616L);
    else if (x_inf) *out = sx ? pi : (sy ? -0.0L : 0.0L);
    else if (y_inf || x == 0) *out = half;
    else return false;
    return true;
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* atan */
double atan(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (__builtin_fabs(x) < 0x1p-33) return x;
    ext v = inf_d(x) ? kHalfPi : atan_core(__builtin_fabs(x));
    return plain_d(sign_d(x) ? -v : v);
}

/* atanf */
float atanf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (__builtin_fabsf(x) < 0x1p-33f) return x;
    ext v = inf_f(x) ? kHalfPi : atan_core(__builtin_fabsf(x));
    return plain_f(sign_d(x) ? -v : v);
}

/* atanl */
long double atanl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x87::fabs(x) < 0x1p-33L) return x;
    ext v = inf_l(x) ? kHalfPi : atan_core(x87::fabs(x));
    return sign_l(x) ? -v : v;
}


/* atan2f */
float atan2f(float y, float x) {
    settle(y); settle(x);
    if (nan_f(y)) return quiet_f(y);
    if (nan_f(x)) return quiet_f(x);
    ext v;
    if (atan2_special(ext(y), ext(x), inf_f(y), inf_f(x), &v)) return plain_f(v);
    double second = x;
    return finish_f(atan2_core(y, x), "atan2f", y, &second);
}

/* atan2l */
long double atan2l(long double y, long double x) {
    if (nan_l(y)) return quiet_l(y);
    if (nan_l(x)) return quiet_l(x);
    ext v;
    if (atan2_special(y, x, inf_l(y), inf_l(x), &v)) return v;
    if ((ext_bits(y).se & 0x7FFF) == 0 || (ext_bits(x).se & 0x7FFF) == 0) {
        y *= 0x1p64L;                      // exact: subnormal operands become normal
        x *= 0x1p64L;
    }
    int gap = int(ext_bits(y).se & 0x7FFF) - int(ext_bits(x).se & 0x7FFF);
    if (gap > 70) return sign_l(y) ? -kHalfPi : kHalfPi;
    if (gap < -70) {
        // The result is y/x (or pi with a negative x) below any rounding.
        if (sign_l(x)) return sign_l(y) ? -kPi : kPi;
        uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
        __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
        volatile ext r = y / x;
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
        return finish_l(r, "atan2l", y, &x);
    }
    return atan2_core(y, x);
}

/* asin */
double asin(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (__builtin_fabs(x) > 1.0) return domain("asin", x);
    if (__builtin_fabs(x) < 0x1p-33) return x;
    return plain_d(asin_core(x));
}

/* asinf */
float asinf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (__builtin_fabsf(x) > 1.0f) return float(domain("asinf", x));
    if (__builtin_fabsf(x) < 0x1p-33f) return x;
    return plain_f(asin_core(x));
}

/* asinl */
long double asinl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x87::fabs(x) > 1.0L) return domain("asinl", record_arg(x));
    if (x87::fabs(x) < 0x1p-33L) return x;
    return asin_core(x);
}

/* acos */
double acos(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (__builtin_fabs(x) > 1.0) return domain("acos", x);
    return plain_d(x == -1.0 ? kPi : acos_core(x));
}

/* acosf */
float acosf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (__builtin_fabsf(x) > 1.0f) return float(domain("acosf", x));
    return plain_f(x == -1.0f ? kPi : acos_core(x));
}

/* acosl */
long double acosl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x87::fabs(x) > 1.0L) return domain("acosl", record_arg(x));
    return x == -1.0L ? kPi : acos_core(x);
}

}  // extern "C"

// The general path of the double entry point (math/c99_fast.cpp).
double c99::atan2_general(double y, double x) {
    settle(y); settle(x);
    if (nan_d(y)) return quiet_d(y);
    if (nan_d(x)) return quiet_d(x);
    ext v;
    if (atan2_special(ext(y), ext(x), inf_d(y), inf_d(x), &v)) return plain_d(v);
    return finish_d(atan2_core(y, x), "atan2", y, &x);
}
