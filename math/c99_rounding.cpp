// Rounding to integral values: floor, ceil (float and long double forms),
// trunc, round, nearbyint, rint, lrint, llrint, lround, llround.  Each
// works on the extended value's bits, so no operation can raise; rint and
// the lrint family use the unit's rounding under the current mode.
#include <errno.h>
#include "math/c99_core.h"
#include "runtime/crt.h"

namespace c99 {
namespace {

// Infinities and NaNs pass through every rounding (a NaN quieted); the
// unit's ordered comparisons would raise an invalid operation on a NaN.
inline bool special(ext x) { return (ext_bits(x).se & 0x7FFF) == 0x7FFF; }
inline ext passed(ext x) { return nan_l(x) ? quiet_l(x) : x; }

// The value toward zero.
ext trunc_ext(ext x) {
    ExtBits b = ext_bits(x);
    int e = int(b.se & 0x7FFF) - 16383;
    if (e >= 63) return x;                         // integral, infinite or NaN
    if (e < 0) return make_ext(0, uint16_t(b.se & 0x8000));
    return make_ext(b.mant & ~((uint64_t(1) << (63 - e)) - 1), b.se);
}

ext floor_ext(ext x) {
    if (special(x)) return passed(x);
    ext t = trunc_ext(x);
    return t > x ? t - 1.0L : t;
}

ext ceil_ext(ext x) {
    if (special(x)) return passed(x);
    ext t = trunc_ext(x);
    if (t < x) {
        t += 1.0L;
        if (t == 0) t = -0.0L;
    } else if (t == 0 && sign_l(x)) {
        t = -0.0L;
    }
    return t;
}

// |x| < 1/4 (also a subnormal, whose difference with 0 would raise):
// the integer the rounding mode gives, 0 of x's sign or -1 / +1.
inline bool small(ext x) { return (ext_bits(x).se & 0x7FFF) < 16381; }
ext small_result(ext x, unsigned mode) {
    bool negative = sign_l(x), zero = x == 0;
    if (mode == 1 && negative && !zero) return -1.0L;
    if (mode == 2 && !negative && !zero) return 1.0L;
    return negative ? -0.0L : 0.0L;
}

// Half-way cases away from zero.
ext round_ext(ext x) {
    if (special(x)) return passed(x);
    if (small(x)) return small_result(x, 0);
    ext t = trunc_ext(x);
    ext f = x87::fabs(x - t);
    if (f >= 0.5L) t += sign_l(x) ? -1.0L : 1.0L;
    return t;
}

// Under the current rounding mode, without the inexact flag.
ext nearbyint_ext(ext x) {
    if (special(x)) return passed(x);
    unsigned mode = (_fp_raw_control() >> 10) & 3;
    if (small(x)) return small_result(x, mode);
    switch (mode) {
    case 1: return floor_ext(x);
    case 2: return ceil_ext(x);
    case 3: return trunc_ext(x);
    default: break;
    }
    ext t = trunc_ext(x);
    ext f = x87::fabs(x - t);
    if (f > 0.5L || (f == 0.5L && x87::fabs(t * 0.5L - trunc_ext(t * 0.5L)) == 0.5L))
        t += sign_l(x) ? -1.0L : 1.0L;
    if (t == 0 && sign_l(x)) t = -0.0L;
    return t;
}

ext rint_ext(ext x) {
    if (special(x)) return passed(x);
    return x87::round_int(x);
}

// An integral value converted when it fits, else LONG_MIN / LLONG_MIN with EDOM.
long to_long(ext v) {
    if (special(v) || !(v >= -2147483648.0L && v < 2147483648.0L)) {
        _crt_set_errno(EDOM);
        return -2147483647L - 1;
    }
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

long long to_llong(ext v) {
    if (special(v) || !(v >= -9223372036854775808.0L && v < 9223372036854775808.0L)) {
        _crt_set_errno(EDOM);
        return -9223372036854775807LL - 1;
    }
    long long i;
    __asm__("fistpll %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

// The argument widened; a signalling NaN quieted first (loading it would raise).
ext arg_d(double &x) {
    settle(x);
    return x;
}
ext arg_f(float &x) {
    settle(x);
    return x;
}
ext arg_l(ext x) { return nan_l(x) ? quiet_l(x) : x; }

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* floor */
double floor(double x) { return plain_d(floor_ext(arg_d(x))); }
/* floorf */
float floorf(float x) { return plain_f(floor_ext(arg_f(x))); }
/* floorl */
long double floorl(long double x) { return floor_ext(arg_l(x)); }

/* ceilf */
float ceilf(float x) { return plain_f(ceil_ext(arg_f(x))); }
/* ceill */
long double ceill(long double x) { return ceil_ext(arg_l(x)); }

/* trunc */
double trunc(double x) { return plain_d(trunc_ext(arg_d(x))); }
/* truncf */
float truncf(float x) { return plain_f(trunc_ext(arg_f(x))); }
/* truncl */
long double truncl(long double x) { return trunc_ext(arg_l(x)); }

/* round */
double round(double x) { return plain_d(round_ext(arg_d(x))); }
/* roundf */
float roundf(float x) { return plain_f(round_ext(arg_f(x))); }
/* roundl */
long double roundl(long double x) { return round_ext(arg_l(x)); }

/* nearbyint */
double nearbyint(double x) { return plain_d(nearbyint_ext(arg_d(x))); }
/* nearbyintf */
float nearbyintf(float x) { return plain_f(nearbyint_ext(arg_f(x))); }
/* nearbyintl */
long double nearbyintl(long double x) { return nearbyint_ext(arg_l(x)); }

/* rint */
double rint(double x) { return plain_d(rint_ext(arg_d(x))); }
/* rintf */
float rintf(float x) { return plain_f(rint_ext(arg_f(x))); }
/* rintl */
long double rintl(long double x) { return rint_ext(arg_l(x)); }

/* lrint */
long lrint(double x) { return to_long(rint_ext(arg_d(x))); }
/* lrintf */
long lrintf(float x) { return to_long(rint_ext(arg_f(x))); }
/* lrintl */
long lrintl(long double x) { return to_long(rint_ext(arg_l(x))); }

/* llrint */
long long llrint(double x) { return to_llong(rint_ext(arg_d(x))); }
/* llrintf */
long long llrintf(float x) { return to_llong(rint_ext(arg_f(x))); }
/* llrintl */
long long llrintl(long double x) { return to_llong(rint_ext(arg_l(x))); }

/* lround */
long lround(double x) { return to_long(round_ext(arg_d(x))); }
/* lroundf */
long lroundf(float x) { return to_long(round_ext(arg_f(x))); }
/* lroundl */
long lroundl(long double x) { return to_long(round_ext(arg_l(x))); }

/* llround */
long long llround(double x) { return to_llong(round_ext(arg_d(x))); }
/* llroundf */
long long llroundf(float x) { return to_llong(round_ext(arg_f(x))); }
/* llroundl */
long long llroundl(long double x) { return to_llong(round_ext(arg_l(x))); }

}  // extern "C"
