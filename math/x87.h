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

// A polynomial with coefficients given highest term first, by Horner's
// rule in t^4 over the four classes of powers modulo 4: independent chains,
// each from its highest term down, added at the end.
template <int N> inline ext horner(const ext (&c)[N], ext t) {
    static_assert(N >= 4);
    ext t2 = t * t, t4 = t2 * t2;
    ext a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
    for (int i = 4; i < N; i += 4) {
        a0 = a0 * t4 + c[i];
        if (i + 1 < N) a1 = a1 * t4 + c[i + 1];
        if (i + 2 < N) a2 = a2 * t4 + c[i + 2];
        if (i + 3 < N) a3 = a3 * t4 + c[i + 3];
    }
    // Chain j ends at the power (N - 1 - j) mod 4.
    auto power = [&](int k) { return k == 0 ? 1.0L : k == 1 ? t : k == 2 ? t2 : t2 * t; };
    return (a0 * power((N - 1) & 3) + a1 * power((N - 2) & 3)) + (a2 * power((N - 3) & 3) + a3 * power((N - 4) & 3));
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

// The nearest integer of |v| < 2^62, by the addition that leaves no
// fraction bits in extended precision.
inline ext nearest_integer(ext v) {
    constexpr ext kShift = 0x1.8p63L;
    return (v + kShift) - kShift;
}

inline int to_int(ext v) {
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

// 2^n for -16382 <= n <= 16383, from its bits.
inline ext power_of_two(int n) {
    struct Bits {
        uint64_t significand;
        uint16_t exponent;
        uint16_t pad;
    };
    return __builtin_bit_cast(ext, Bits{0x8000000000000000ull, uint16_t(n + 16383), 0});
}

// e^x: x = n ln 2 + r with ln 2 in two parts, e^r by its series on
// |r| <= ln 2 / 2, scaled by 2^n; beyond the range of extended precision
// 0 or +infinity, without an exception.
inline ext exp(ext x) {
    constexpr ext kLog2e = 1.442695040888963407359925L;
    constexpr ext kLn2Head = 0.6931471805592082;            // 40 bits: n * head is exact
    constexpr ext kLn2Tail = 7.37100256516779890183404e-13L;
    static constexpr ext kSeries[17] = {
        4.779477332387385297438207e-14L, 7.647163731819816475901132e-13L, 1.14707455977297247138517e-11L,
        1.605904383682161459939238e-10L, 2.087675698786809897921009e-9L, 2.505210838544171877505211e-8L,
        2.755731922398589065255732e-7L, 2.755731922398589065255732e-6L, 2.480158730158730158730159e-5L,
        1.984126984126984126984127e-4L, 1.388888888888888888888889e-3L, 8.333333333333333333333333e-3L,
        4.166666666666666666666667e-2L, 0.1666666666666666666666667L, 0.5L, 1.0L, 1.0L};
    if (x > 11355.0L) return __builtin_infl();
    if (x < -11300.0L) return 0.0L;             // far below any double
    ext n = nearest_integer(x * kLog2e);
    ext r = (x - n * kLn2Head) - n * kLn2Tail;
    int k = to_int(n);
    ext v = horner(kSeries, r);
    // Two steps keep each factor a normal extended number.
    int half = k / 2;
    return v * power_of_two(half) * power_of_two(k - half);
}

// ln x for a finite x > 0: x = 2^k m with sqrt(1/2) <= m < sqrt(2), and
// ln m = 2 atanh s with s = (m - 1)/(m + 1), |s| <= 0.172.
inline ext log(ext x) {
    constexpr ext kLn2 = 0.6931471805599453094172321L;
    constexpr ext kSqrt2 = 1.414213562373095048801689L;
    static constexpr ext kSeries[14] = {
        0.03703703703703703703703704L, 0.04L, 0.04347826086956521739130435L, 0.04761904761904761904761905L,
        0.05263157894736842105263158L, 0.05882352941176470588235294L, 0.06666666666666666666666667L,
        0.07692307692307692307692308L, 0.09090909090909090909090909L, 0.1111111111111111111111111L,
        0.1428571428571428571428571L, 0.2L, 0.3333333333333333333333333L, 1.0L};
    ext m, k;
    __asm__("fxtract" : "=t"(m), "=u"(k) : "0"(x));   // x = m 2^k, 1 <= m < 2
    if (m > kSqrt2) {
        m *= 0.5L;
        k += 1.0L;
    }
    ext s = (m - 1.0L) / (m + 1.0L);
    return k * kLn2 + 2.0L * s * horner(kSeries, s * s);
}

// sin and cos of |s| <= 0.8 by their series.
inline ext sin_small(ext s) {
    static constexpr ext kSeries[11] = {
        1.957294106339126123084757e-20L, -8.220635246624329716955981e-18L, 2.811457254345520763198946e-15L,
        -7.647163731819816475901132e-13L, 1.605904383682161459939238e-10L, -2.505210838544171877505211e-8L,
        2.755731922398589065255732e-6L, -1.984126984126984126984127e-4L, 8.333333333333333333333333e-3L,
        -0.1666666666666666666666667L, 1.0L};
    return s * horner(kSeries, s * s);
}

inline ext cos_small(ext s) {
    static constexpr ext kSeries[11] = {
        4.110317623312164858477991e-19L, -1.561920696858622646221636e-16L, 4.779477332387385297438207e-14L,
        -1.14707455977297247138517e-11L, 2.087675698786809897921009e-9L, -2.755731922398589065255732e-7L,
        2.480158730158730158730159e-5L, -1.388888888888888888888889e-3L, 4.166666666666666666666667e-2L,
        -0.5L, 1.0L};
    return horner(kSeries, s * s);
}

// cos(a + d) and sin(a + d) for a double 0 <= a <= 2^52 and |d| < 1: a is
// reduced by pi/2 in software (math/trig.cpp), then the unit evaluates the
// reduced argument.
ext cos_shifted(double a, ext d);
ext sin_shifted(double a, ext d);
// Both sin (or both cos) of a + d0 and a + d1, from one reduction of a.
void shifted2(double a, ext d0, ext d1, bool sine, ext *v0, ext *v1);

}  // namespace x87
