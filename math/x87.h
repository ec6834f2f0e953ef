// x87.h - extended-precision building blocks of the special functions:
// the quiet unit, rounding to double, square root, logarithms, the
// exponential, polynomial and Chebyshev sums.  Internal to math/.
#pragma once
#include <stdint.h>
#include "math/fpcontrol.h"

namespace x87 {

typedef long double ext;

// The special functions compute under the caller's control word (loading
// a word that unmasks an exception is slow on many processors): their
// arithmetic is arranged so that no operation can raise an unmasked
// exception, and only the final rounding of a result outside the normal
// double range runs with every exception masked.

// The value rounded to double (the compiler would keep extended precision).
inline double to_double(long double v) {
    double d;
    __asm__ volatile("fstpl %0" : "=m"(d) : "t"(v) : "st");
    return d;
}

// Rounding with every exception masked, for a value beyond the normal
// range: an infinity, a subnormal or zero comes back without a trap, and
// no flag is left that the caller's word would raise.
double round_quietly(long double v);

// The value rounded to double, without a trap whatever its magnitude.
inline double round_result(long double v) {
    long double a = __builtin_fabsl(v);
    if (v == 0 || (a >= 2.2250738585072013830902327e-308L && a < 1.7976931348623158079372897e308L))
        return to_double(v);
    return round_quietly(v);
}

inline uint64_t bits(double v) { return __builtin_bit_cast(uint64_t, v); }
inline bool is_nan(double v) { return (bits(v) & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull; }
inline bool is_inf(double v) { return (bits(v) & 0x7FFFFFFFFFFFFFFFull) == 0x7FF0000000000000ull; }
// A NaN with its quiet bit set, so that loading it raises nothing.
inline double quieted(double v) { return __builtin_bit_cast(double, bits(v) | 0x0008000000000000ull); }

inline ext fabs(ext v) { return __builtin_fabsl(v); }

inline ext sqrt(ext v) {
    ext r;
    __asm__("fsqrt" : "=t"(r) : "0"(v));
    return r;
}

// y log2 x
inline ext yl2x(ext y, ext x) {
    ext r;
    __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// y log2(1 + x), |x| < 1 - sqrt(2)/2
inline ext yl2xp1(ext y, ext x) {
    ext r;
    __asm__("fyl2xp1" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

inline ext ln2() {
    ext r;
    __asm__("fldln2" : "=t"(r));
    return r;
}

inline ext log(ext x) { return yl2x(ln2(), x); }
inline ext log1p(ext x) { return yl2xp1(ln2(), x); }

inline ext round_int(ext v) {
    ext r;
    __asm__("frndint" : "=t"(r) : "0"(v));
    return r;
}

// 2^f for |f| <= 1.
inline ext exp2_fraction(ext f) {
    ext r;
    __asm__("f2xm1" : "=t"(r) : "0"(f));
    return r + 1.0L;
}

// v * 2^n for an integral n.
inline ext scale(ext v, ext n) {
    ext r;
    __asm__("fscale" : "=t"(r) : "0"(v), "u"(n));
    return r;
}

// e^x: x = n ln 2 + r with ln 2 in two parts, then 2^(r log2 e); beyond
// the extended range 0 or +infinity, without an exception.
inline ext exp(ext x) {
    if (x > 11400.0L) return __builtin_infl();
    if (x < -11400.0L) return 0.0L;
    constexpr ext kLog2e = 1.442695040888963407359925L;
    constexpr ext kLn2Head = 0.6931471805592082;            // 40 bits: n * head is exact
    constexpr ext kLn2Tail = 7.37100256516779890183404e-13L;
    ext n = round_int(x * kLog2e);
    ext r = (x - n * kLn2Head) - n * kLn2Tail;
    return scale(exp2_fraction(r * kLog2e), n);
}

// A polynomial with coefficients given highest term first, by Horner's
// rule in t^2 over the even and the odd powers: two independent chains,
// each from its highest term down.
template <int N> inline ext horner(const ext (&c)[N], ext t) {
    ext t2 = t * t, a = c[0], b = N > 1 ? c[1] : 0.0L;
    for (int i = 2; i < N; i += 2) {
        a = a * t2 + c[i];
        if (i + 1 < N) b = b * t2 + c[i + 1];
    }
    return (N & 1) ? a + t * b : a * t + b;
}

// Chebyshev sum (b(1) - b(3)) / 2 over c[0..N-1] at t in [-1, 1], with
// b(k) = 2t b(k+1) - b(k+2) + c[k].
template <int N> inline ext chebyshev(const double (&c)[N], ext t) {
    ext two_t = t + t, b0 = 0, b1 = 0, b2 = 0;
    for (int k = N - 1; k >= 0; --k) {
        b2 = b1;
        b1 = b0;
        b0 = two_t * b1 + (c[k] - b2);
    }
    return (b0 - b2) * 0.5L;
}

// Two Chebyshev sums at the same t, evaluated side by side (N >= M).
template <int N, int M>
inline void chebyshev2(const double (&c)[N], const double (&d)[M], ext t, ext *first, ext *second) {
    static_assert(N >= M);
    ext two_t = t + t, b0 = 0, b1 = 0, b2 = 0, e0 = 0, e1 = 0, e2 = 0;
    for (int k = N - 1; k >= 0; --k) {
        b2 = b1;
        b1 = b0;
        b0 = two_t * b1 + (c[k] - b2);
        if (k < M) {
            e2 = e1;
            e1 = e0;
            e0 = two_t * e1 + (d[k] - e2);
        }
    }
    *first = (b0 - b2) * 0.5L;
    *second = (e0 - e2) * 0.5L;
}

// cos(a + d) and sin(a + d) for a double 0 <= a <= 2^52 and |d| < 1: a is
// reduced by pi/2 in software (math/trig.cpp), then the unit evaluates the
// reduced argument.
ext cos_shifted(double a, ext d);
ext sin_shifted(double a, ext d);

}  // namespace x87
