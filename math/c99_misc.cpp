// sqrtf, sqrtl, cbrt, hypot, fdim, fmin and fmax in their
// double, float and long double forms.
#include "math/c99_core.h"

namespace c99 {
namespace {

// cbrt |x| for a finite x != 0: 2^q cbrt(v) with v in [1, 8), by three
// Halley steps from a chord.
ext cbrt_core(ext a) {
    // The caller must exclude zero: its mantissa has no set bit, and __builtin_clzll(0) is
    // undefined.
    ExtBits b = ext_bits(a);
    int e = int(b.se & 0x7FFF) - 16383;
    if ((b.se & 0x7FFF) == 0) {
        // A subnormal has exponent field 0 but weighs its mantissa as 2^-16382. Moving the top set
        // bit to bit 63 lowers the exponent by the shift: mantissa 1 shifts by 63, giving e =
        // -16445.
        int shift = __builtin_clzll(b.mant);
        b.mant <<= shift;
        e = -16382 - shift;
    }
    // Division rounding down, since C++ truncates toward zero and would leave a negative rest. For
    // e = -4: q = -(6 / 3) = -2 and rest = 2; for e = -3: q = -(5 / 3) = -1 and rest = 0.
    int q = e >= 0 ? e / 3 : -((2 - e) / 3);
    int rest = e - 3 * q;                 // 0, 1 or 2
    ext v = make_ext(b.mant, uint16_t(16383 + rest));
    // The quadratic starts within about 5% of the root over [1, 8): 1.046 at v = 1, and 1.978 as v
    // nears 8.
    ext y = 0.8202955230575136L + 0.23762069891760174L * v - 0.011608639712254534L * v * v;
    // Each step roughly cubes the relative error: 0.046 becomes about 7e-5, then 2e-13, then far
    // below an extended ulp. Two steps would not fill 64 bits.
    for (int i = 0; i < 3; ++i) {
        ext y3 = y * y * y;
        y = y * (y3 + 2.0L * v) / (2.0L * y3 + v);
    }
    // q lies between -5482 and 5461, so the result is a normal number even when the argument was
    // subnormal.
    return y * pow2(q);
}

inline ext with_sign(ext v, bool negative) { return negative ? -v : v; }

// hypot of two finite long doubles, scaled so that the squares stay in range.
ext hypot_ext(ext x, ext y) {
    ext a = x87::fabs(x), b = x87::fabs(y);
    // Ordering the operands makes a the larger, which the exponent gap and the choice of scale
    // below rely on.
    if (a < b) { ext t = a; a = b; b = t; }
    if (b == 0) return a;
    int ea = int(ext_bits(a).se & 0x7FFF), eb = int(ext_bits(b).se & 0x7FFF);
    if (ea - eb > 40) return a;           // b^2 is below half an ulp of a^2
    // Within these bounds the squares stay between about 2^-16000 and 2^16002, inside the normal
    // extended range. Outside them both operands are scaled by the exponent of a, so a normal a
    // lands in [1, 2); the gap test has already made sure that b is not vanishingly small beside
    // it.
    if (ea > 16383 + 8000 || eb < 16383 - 8000) {
        int k = ea - 16383;
        ext r = scale_ext(a, -k), s = scale_ext(b, -k);
        return scale_ext(x87::sqrt(r * r + s * s), k);
    }
    return x87::sqrt(a * a + b * b);
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {


/* sqrtf */
float sqrtf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    // Zero returns itself, so -0 stays -0; negative values, including -infinity, are domain
    // errors.
    if (x <= 0.0f) return x == 0.0f ? x : float(domain("sqrtf", x));
    return inf_f(x) ? x : plain_f(x87::sqrt(x));
}

/* sqrtl */
long double sqrtl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x <= 0.0L) return x == 0.0L ? x : domain("sqrtl", record_arg(x));
    return inf_l(x) ? x : x87::sqrt(x);
}

/* cbrt */
double cbrt(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    // Zero must leave here because cbrt_core cannot normalize it; returning x also keeps the sign
    // of a zero or infinity.
    if (x == 0.0 || inf_d(x)) return x;
    return plain_d(with_sign(cbrt_core(__builtin_fabs(x)), sign_d(x)));
}

/* cbrtf */
float cbrtf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (x == 0.0f || inf_f(x)) return x;
    return plain_f(with_sign(cbrt_core(__builtin_fabsf(x)), sign_d(x)));
}

/* cbrtl */
long double cbrtl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x == 0.0L || inf_l(x)) return x;
    return with_sign(cbrt_core(x87::fabs(x)), sign_l(x));
}

/* hypot */
double hypot(double x, double y) {
    settle(x); settle(y);
    // Infinity is tested before NaN on purpose: hypot(infinity, NaN) is +infinity.
    if (inf_d(x) || inf_d(y)) return kInf;
    if (nan_d(x) || nan_d(y)) return nan_d(x) ? quiet_d(x) : quiet_d(y);
    ext a = x, b = y;
    // No scaling is needed, unlike hypotl: squares of doubles lie between 2^-2148 and 2^2048, well
    // inside the extended range. Only the final result can exceed double, and that goes through
    // finish_d.
    return finish_d(x87::sqrt(a * a + b * b), "hypot", x, &y);
}

/* hypotf */
float hypotf(float x, float y) {
    settle(x); settle(y);
    if (inf_f(x) || inf_f(y)) return float(kInf);
    if (nan_f(x) || nan_f(y)) return nan_f(x) ? quiet_f(x) : quiet_f(y);
    ext a = x, b = y;
    double second = y;
    return finish_f(x87::sqrt(a * a + b * b), "hypotf", x, &second);
}

/* hypotl */
long double hypotl(long double x, long double y) {
    if (inf_l(x) || inf_l(y)) return __builtin_infl();
    if (nan_l(x) || nan_l(y)) return nan_l(x) ? quiet_l(x) : quiet_l(y);
    // hypot_ext takes finite operands only, which the two tests above guarantee.
    return finish_l(hypot_ext(x, y), "hypotl", x, &y);
}

/* fdim */
double fdim(double x, double y) {
    settle(x); settle(y);
    if (nan_d(x) || nan_d(y)) return nan_d(x) ? quiet_d(x) : quiet_d(y);
    // Also catches equal infinities, whose difference would be NaN.
    if (!(x > y)) return 0.0;
    // Given x > y, an infinity here means x is +infinity or y is -infinity, so the difference is
    // +infinity.
    if (inf_d(x) || inf_d(y)) return kInf;
    return finish_d(ext(x) - ext(y), "fdim", x, &y);
}

/* fdimf */
float fdimf(float x, float y) {
    settle(x); settle(y);
    if (nan_f(x) || nan_f(y)) return nan_f(x) ? quiet_f(x) : quiet_f(y);
    if (!(x > y)) return 0.0f;
    if (inf_f(x) || inf_f(y)) return float(kInf);
    double second = y;
    return finish_f(ext(x) - ext(y), "fdimf", x, &second);
}

/* fdiml */
long double fdiml(long double x, long double y) {
    if (nan_l(x) || nan_l(y)) return nan_l(x) ? quiet_l(x) : quiet_l(y);
    if (!(x > y)) return 0.0L;
    if (inf_l(x) || inf_l(y)) return __builtin_infl();
    // A difference beyond the extended range, or one among subnormals.
    int ex = ext_bits(x).se & 0x7FFF, ey = ext_bits(y).se & 0x7FFF;
    // 0x7FFE is the highest finite exponent field, where operands of opposite sign can add up past
    // the range.
    if (ex >= 0x7FFE || ey >= 0x7FFE || (ex < 64 && ey < 64)) return finish_l(quiet_add(x, -y), "fdiml", x, &y);
    return x - y;
}

/* fmax */
double fmax(double x, double y) {
    settle(x); settle(y);
    // A NaN counts as a missing operand: the other one is returned, and a NaN results only when
    // both are.
    if (nan_d(x)) return nan_d(y) ? quiet_d(x) : y;
    if (nan_d(y)) return x;
    // Matters for zeros, which compare equal whatever their sign: fmax(-0, +0) gives y and
    // fmax(+0, -0) gives x, +0 both times.
    if (x == y) return sign_d(x) ? y : x;
    return x > y ? x : y;
}

/* fmaxf */
float fmaxf(float x, float y) {
    settle(x); settle(y);
    if (nan_f(x)) return nan_f(y) ? quiet_f(x) : y;
    if (nan_f(y)) return x;
    if (x == y) return sign_d(x) ? y : x;
    return x > y ? x : y;
}

/* fmaxl */
long double fmaxl(long double x, long double y) {
    if (nan_l(x)) return nan_l(y) ? quiet_l(x) : y;
    if (nan_l(y)) return x;
    if (x == y) return sign_l(x) ? y : x;
    return x > y ? x : y;
}

/* fmin */
double fmin(double x, double y) {
    settle(x); settle(y);
    if (nan_d(x)) return nan_d(y) ? quiet_d(x) : y;
    if (nan_d(y)) return x;
    // The mirror of fmax: of two zeros with different signs the negative one is returned.
    if (x == y) return sign_d(x) ? x : y;
    return x < y ? x : y;
}

/* fminf */
float fminf(float x, float y) {
    settle(x); settle(y);
    if (nan_f(x)) return nan_f(y) ? quiet_f(x) : y;
    if (nan_f(y)) return x;
    if (x == y) return sign_d(x) ? x : y;
    return x < y ? x : y;
}

/* fminl */
long double fminl(long double x, long double y) {
    if (nan_l(x)) return nan_l(y) ? quiet_l(x) : y;
    if (nan_l(y)) return x;
    if (x == y) return sign_l(x) ? x : y;
    return x < y ? x : y;
}

}  // extern "C"
