// x87.h - extended-precision building blocks of the special functions:
// the quiet unit, rounding to double, square root, logarithms, the
// exponential, polynomial and Chebyshev sums.  Internal to math/.
#pragma once
#include <stdint.h>
#include "math/fpcontrol.h"

namespace x87 {

typedef long double ext;

// For a computation that must not trap: every exception masked, extended
// precision, round to nearest.  On leaving, the caller's word comes back;
// a flag raised meanwhile that the caller's word unmasks is cleared first,
// so that nothing is left pending.
struct QuietUnit {
    QuietUnit() : saved(_fp_raw_control()) {
        uint16_t quiet = kFpQuietControl;
        __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    }
    ~QuietUnit() {
        if (_fp_status_word() & ~saved & kFpExceptionMasks) __asm__ volatile("fnclex" ::: "memory");
        __asm__ volatile("fldcw %0" : : "m"(saved) : "memory");
    }
    QuietUnit(const QuietUnit &) = delete;
    QuietUnit &operator=(const QuietUnit &) = delete;
    uint16_t saved;
};

// The value rounded to double (the compiler would keep extended precision).
inline double to_double(ext v) {
    double d;
    __asm__ volatile("fstpl %0" : "=m"(d) : "t"(v) : "st");
    return d;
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

// e^x for |x| below about 11000 (beyond it the result is 0 or infinite
// in extended): x = n ln 2 + r with ln 2 in two parts, then 2^(r log2 e).
inline ext exp(ext x) {
    constexpr ext kLog2e = 1.442695040888963407359925L;
    constexpr ext kLn2Head = 0.6931471805592082;            // 40 bits: n * head is exact
    constexpr ext kLn2Tail = 7.37100256516779890183404e-13L;
    ext n = round_int(x * kLog2e);
    ext r = (x - n * kLn2Head) - n * kLn2Tail;
    return scale(exp2_fraction(r * kLog2e), n);
}

// Horner's rule over coefficients given highest term first.
template <int N> inline ext horner(const ext (&c)[N], ext t) {
    ext s = c[0];
    for (int i = 1; i < N; ++i) s = s * t + c[i];
    return s;
}

// Chebyshev sum (b(1) - b(3)) / 2 over c[0..N-1] at t in [-1, 1].
template <int N> inline ext chebyshev(const double (&c)[N], ext t) {
    ext two_t = t + t, b0 = 0, b1 = 0, b2 = 0;
    for (int k = N - 1; k >= 0; --k) {
        b2 = b1;
        b1 = b0;
        b0 = two_t * b1 - b2 + c[k];
    }
    return (b0 - b2) * 0.5L;
}

// cos(a + d) and sin(a + d) for a double 0 <= a <= 2^52 and |d| < 1: a is
// reduced by pi/2 in software (math/trig.cpp), then the unit evaluates the
// reduced argument.
ext cos_shifted(double a, ext d);
ext sin_shifted(double a, ext d);

}  // namespace x87
