// The functions of the representation: fabs, copysign, nextafter,
// nexttoward, frexp and modf (float and long double forms), ldexp, scalbn,
// scalbln, logb, ilogb and nan.  They work on the bits, exactly.
#include <errno.h>
#include "math/c99_core.h"
#include "runtime/crt.h"

namespace c99 {
namespace {

// Inspects, steps and rescales floating-point values through their bit patterns in three widths.
// The public functions generally deal with NaN, infinity and zero first, because helpers such as
// exponent_of only make sense for finite nonzero input. In the nextafter family a step helper
// picks the adjacent value and a stepped helper then reports range trouble. The scalbn and scalbln
// forms all end in the matching ldexp form, so their range errors are handled there.
constexpr int kIlogbZero = -2147483647 - 1;   // FP_ILOGB0, FP_ILOGBNAN
constexpr int kIlogbInf = 2147483647;

// The unbiased exponent of a finite nonzero extended value (subnormals
// counted from their leading bit).
int exponent_of(ext x) {
    ExtBits b = ext_bits(x);
    int e = b.se & 0x7FFF;
    // The leading bit lies clz places below the top, so a mantissa of 1 gives -16382 - 63 =
    // -16445. Zero must not get here, since the builtin is undefined for it. Subnormal floats and
    // doubles are normal in extended form and take the other path.
    if (e == 0) return -16382 - __builtin_clzll(b.mant);
    return e - 16383;
}

// The neighbour of a finite double toward the direction (+1 up, -1 down),
// as bits: a subnormal neighbour must not pass through the unit here.
uint64_t step_d(const double &x, int direction) {
    // For one sign, the bit patterns order like integers by magnitude, so adding or subtracting 1
    // also crosses exponent boundaries. Below 1.0, 0x3FF0000000000000, comes 0x3FEFFFFFFFFFFFFF;
    // above the largest finite value comes infinity.
    uint64_t b = dbits(x);
    // The shift drops the sign, so both zeros step to the smallest subnormal with the direction's
    // sign.
    if ((b << 1) == 0) return direction > 0 ? 1 : 0x8000000000000001ull;
    // Up from a positive value or down from a negative one increases the magnitude.
    bool away = (direction > 0) != bool(b >> 63);
    return away ? b + 1 : b - 1;
}

uint32_t step_f(const float &x, int direction) {
    uint32_t b = fbits(x);
    // Same scheme as step_d in 32 bits: up from 1.0f, 0x3F800000, is 0x3F800001.
    if ((b << 1) == 0) return direction > 0 ? 1u : 0x80000001u;
    bool away = (direction > 0) != bool(b >> 31);
    return away ? b + 1 : b - 1;
}

// The extended format stores its leading mantissa bit explicitly, so a carry or borrow does not
// run into the exponent by itself and is handled case by case.
ext step_l(ext x, int direction) {
    ExtBits b = ext_bits(x);
    if (b.mant == 0) return make_ext(1, direction > 0 ? 0 : 0x8000);
    bool away = (direction > 0) != bool(b.se >> 15);
    uint16_t e = b.se & 0x7FFF, sign = b.se & 0x8000;
    uint64_t m = b.mant;
    if (away) {
        // The carry restarts the mantissa at its leading bit and raises the exponent; from the
        // largest finite value this produces infinity.
        if (m == 0xFFFFFFFFFFFFFFFFull) return make_ext(0x8000000000000000ull, uint16_t(b.se + 1));
        // The largest subnormal becomes the smallest normal, whose exponent field is 1.
        if (e == 0 && m == 0x7FFFFFFFFFFFFFFFull) return make_ext(0x8000000000000000ull, uint16_t(sign | 1));
        return make_ext(m + 1, b.se);
    }
    // The borrow mirrors the carry. Starting from infinity it yields the largest finite value.
    if (m == 0x8000000000000000ull && e > 1) return make_ext(0xFFFFFFFFFFFFFFFFull, uint16_t(b.se - 1));
    // Exponent fields 0 and 1 have the same scale, so this is still a single step down, into the
    // subnormals.
    if (m == 0x8000000000000000ull && e == 1) return make_ext(0x7FFFFFFFFFFFFFFFull, sign);
    return make_ext(m - 1, b.se);
}

// ERANGE for a step that reaches an infinity or leaves the normal range.
uint64_t stepped_d(uint64_t r, const double &x) {
    uint64_t e = r >> 52 & 0x7FF;
    if (e == 0x7FF) return dbits(report(kOverflow, "nextafter", x, nullptr, dfrom(r)));
    // Covers zero as well as subnormals; the stepped value is still returned.
    if (e == 0) _crt_set_errno(ERANGE);
    return r;
}

uint32_t stepped_f(uint32_t r, const float &x) {
    uint32_t e = r >> 23 & 0xFF;
    double arg = x;
    if (e == 0xFF) return fbits(float(report(kOverflow, "nextafterf", arg, nullptr, ffrom(r))));
    if (e == 0) _crt_set_errno(ERANGE);
    return r;
}

long double stepped_l(ext r, ext x) {
    uint16_t e = ext_bits(r).se & 0x7FFF;
    // The infinity is rebuilt with the sign of r, as the report takes a double result.
    if (e == 0x7FFF) return report(kOverflow, "nextafterl", record_arg(x), nullptr, sign_l(r) ? -kInf : kInf);
    if (e == 0) _crt_set_errno(ERANGE);
    return r;
}

// The NaN payload of a nan() tag: decimal, 0x hexadecimal or 0 octal digits.
uint64_t nan_payload(const char *tag) {
    // "12" gives 12, "0x1F" gives 31 and "017" gives 15. One unsuitable character makes the whole
    // payload 0 rather than keeping the digits before it, so "08" gives 0.
    if (!tag) return 0;
    unsigned base = 10;
    if (tag[0] == '0' && (tag[1] == 'x' || tag[1] == 'X')) base = 16, tag += 2;
    else if (tag[0] == '0') base = 8;
    uint64_t v = 0;
    for (; *tag; ++tag) {
        unsigned c = unsigned(*tag), d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
        else return 0;
        if (d >= base) return 0;
        // Long tags wrap modulo 2^64; the callers then mask the value to their payload width.
        v = v * base + d;
    }
    return v;
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* fabs */
double fabs(double x) {
    settle(x);    // the result travels in the unit: a signalling NaN is quieted
    // Clearing the bit, unlike a comparison and negation, also turns -0.0 into 0.0.
    return dfrom(dbits(x) & 0x7FFFFFFFFFFFFFFFull);
}
/* fabsf */
float fabsf(float x) {
    settle(x);
    return ffrom(fbits(x) & 0x7FFFFFFFu);
}
/* fabsl */
long double fabsl(long double x) {
    ExtBits b = ext_bits(x);
    return make_ext(b.mant, b.se & 0x7FFF);
}

/* copysign */
double copysign(double x, double y) {
    settle(x); settle(y);
    // The sign is taken as a raw bit, so a zero or NaN in y supplies its sign too.
    return dfrom((dbits(x) & 0x7FFFFFFFFFFFFFFFull) | (dbits(y) & 0x8000000000000000ull));
}
/* copysignf */
float copysignf(float x, float y) {
    settle(x);
    return ffrom((fbits(x) & 0x7FFFFFFFu) | (fbits(y) & 0x80000000u));
}
/* copysignl */
long double copysignl(long double x, long double y) {
    ExtBits b = ext_bits(x);
    return make_ext(b.mant, uint16_t((b.se & 0x7FFF) | (ext_bits(y).se & 0x8000)));
}

/* nextafter */
double nextafter(double x, double y) {
    settle(x); settle(y);
    // If both are NaN, x wins.
    if (nan_d(x) || nan_d(y)) return nan_d(x) ? quiet_d(x) : quiet_d(y);
    // Returning y matters for zeros, which compare equal: from 0.0 toward -0.0 the result is -0.0.
    if (x == y) return y;
    return dfrom(stepped_d(step_d(x, y > x ? 1 : -1), x));
}
/* nextafterf */
float nextafterf(float x, float y) {
    settle(x); settle(y);
    if (nan_f(x) || nan_f(y)) return nan_f(x) ? quiet_f(x) : quiet_f(y);
    if (x == y) return y;
    return ffrom(stepped_f(step_f(x, y > x ? 1 : -1), x));
}
/* nextafterl */
long double nextafterl(long double x, long double y) {
    if (nan_l(x) || nan_l(y)) return nan_l(x) ? quiet_l(x) : quiet_l(y);
    if (x == y) return y;
    return stepped_l(step_l(x, y > x ? 1 : -1), x);
}
/* nexttoward */
double nexttoward(double x, long double y) {
    settle(x);
    if (nan_d(x) || nan_l(y)) return nan_d(x) ? quiet_d(x) : double(quiet_l(y));
    // Compared in extended precision: a y of 1 + 2^-60 would round to 1.0 as a double and the step
    // from 1.0 would be lost.
    if (ext(x) == y) return x;
    return dfrom(stepped_d(step_d(x, y > x ? 1 : -1), x));
}
/* nexttowardf */
float nexttowardf(float x, long double y) {
    settle(x);
    if (nan_f(x) || nan_l(y)) return nan_f(x) ? quiet_f(x) : float(quiet_l(y));
    if (ext(x) == y) return x;
    return ffrom(stepped_f(step_f(x, y > x ? 1 : -1), x));
}
/* nexttowardl */
long double nexttowardl(long double x, long double y) { return nextafterl(x, y); }

/* frexpf */
float frexpf(float x, int *exponent) {
    settle(x);
    *exponent = 0;
    if (nan_f(x) || inf_f(x) || x == 0.0f) return nan_f(x) ? quiet_f(x) : x;
    // One more than the exponent puts the fraction in [0.5, 1): 8.0 has exponent 3, so e is 4 and
    // the fraction 0.5.
    int e = exponent_of(x) + 1;
    *exponent = e;
    return plain_f(scale_ext(x, -e));
}
/* frexpl */
long double frexpl(long double x, int *exponent) {
    *exponent = 0;
    if (nan_l(x) || inf_l(x) || x == 0.0L) return nan_l(x) ? quiet_l(x) : x;
    int e = exponent_of(x) + 1;
    *exponent = e;
    return scale_ext(x, -e);
}

/* modff */
float modff(float x, float *integral) {
    settle(x);
    if (nan_f(x)) return *integral = quiet_f(x);
    ext t = inf_f(x) ? ext(x) : ext(truncf(x));
    *integral = plain_f(t);
    // Infinity is kept out of the subtraction, which would give NaN. copysignf keeps the sign on a
    // zero fraction, so -3.0 splits into -3.0 and -0.0.
    return inf_f(x) ? copysignf(0.0f, x) : copysignf(exact_f(ext(x) - t), x);
}
/* modfl */
long double modfl(long double x, long double *integral) {
    if (nan_l(x)) return *integral = quiet_l(x);
    ext t = inf_l(x) ? ext(x) : ext(truncl(x));
    *integral = t;
    if (inf_l(x)) return copysignl(0.0L, x);
    ext f = x - t;                           // exact, never below the normal range
    if ((ext_bits(x).se & 0x7FFF) == 0) f = x;   // a subnormal has no integral part
    return copysignl(f, x);
}

/* ldexp */
double ldexp(double x, int n) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x) || x == 0.0) return x;
    // Doubles span about 2^-1074 to 2^1024, so a shift of 4000 already takes any nonzero one out
    // of range, yet the product still fits the extended range and finish_d can judge it.
    return finish_d(scale_ext(x, n < -4000 ? -4000 : n > 4000 ? 4000 : n), "ldexp", x);
}
/* ldexpf */
float ldexpf(float x, int n) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x) || x == 0.0f) return x;
    return finish_f(scale_ext(x, n < -4000 ? -4000 : n > 4000 ? 4000 : n), "ldexpf", x);
}
/* ldexpl */
long double ldexpl(long double x, int n) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x) || x == 0.0L) return x;
    return finish_l(scale_ext(x, n), "ldexpl", x);
}
/* scalbn */
double scalbn(double x, int n) {
    settle(x);
    // Range errors are therefore reported under the name ldexp.
    return ldexp(x, n);
}
/* scalbnf */
float scalbnf(float x, int n) {
    settle(x);
    return ldexpf(x, n);
}
/* scalbnl */
long double scalbnl(long double x, int n) { return ldexpl(x, n); }
/* scalbln */
double scalbln(double x, long n) {
    settle(x);
    // Clamped before the cast, so a long outside the int range cannot wrap into a plausible
    // exponent.
    return ldexp(x, n < -4000 ? -4000 : n > 4000 ? 4000 : int(n));
}
/* scalblnf */
float scalblnf(float x, long n) {
    settle(x);
    return ldexpf(x, n < -4000 ? -4000 : n > 4000 ? 4000 : int(n));
}
/* scalblnl */
long double scalblnl(long double x, long n) { return ldexpl(x, int(n)); }

/* logb */
double logb(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    // Both infinities give plus infinity, as only the magnitude counts.
    if (inf_d(x)) return kInf;
    if (x == 0.0) return pole("logb", x, -kInf);
    // Subnormals count from their leading bit, so the smallest double gives -1074.
    return exponent_of(x);
}
/* logbf */
float logbf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return float(kInf);
    if (x == 0.0f) return float(pole("logbf", x, -kInf));
    return float(exponent_of(x));
}
/* logbl */
long double logbl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return __builtin_infl();
    if (x == 0.0L) return pole("logbl", 0.0, -kInf);
    return exponent_of(x);
}

/* ilogb */
int ilogb(double x) {
    settle(x);
    // All three cases set EDOM. Zero and NaN share the lowest int, while infinity returns the
    // highest.
    if (nan_d(x) || inf_d(x) || x == 0.0) {
        _crt_set_errno(EDOM);
        return inf_d(x) ? kIlogbInf : kIlogbZero;
    }
    return exponent_of(x);
}
/* ilogbf */
int ilogbf(float x) {
    settle(x);
    if (nan_f(x) || inf_f(x) || x == 0.0f) {
        _crt_set_errno(EDOM);
        return inf_f(x) ? kIlogbInf : kIlogbZero;
    }
    return exponent_of(x);
}
/* ilogbl */
int ilogbl(long double x) {
    if (nan_l(x) || inf_l(x) || x == 0.0L) {
        _crt_set_errno(EDOM);
        return inf_l(x) ? kIlogbInf : kIlogbZero;
    }
    return exponent_of(x);
}

/* nan */
double nan(const char *tag) { return dfrom(0x7FF8000000000000ull | (nan_payload(tag) & 0x0007FFFFFFFFFFFFull)); }
/* nanf */
float nanf(const char *tag) { return ffrom(0x7FC00000u | uint32_t(nan_payload(tag) & 0x003FFFFFu)); }
/* nanl */
long double nanl(const char *tag) {
    // The fixed bits are the explicit leading bit and the quiet bit, which leaves 62 bits for the
    // payload; nan and nanf keep 51 and 22.
    return make_ext(0xC000000000000000ull | (nan_payload(tag) & 0x3FFFFFFFFFFFFFFFull), 0x7FFF);
}

}  // extern "C"
