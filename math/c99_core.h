// c99_core.h - the extended-precision cores of the C99 elementary functions
// and the rounding of their results to each format.
//
// Every core takes a finite argument (the entry points deal with NaNs,
// infinities and domain errors first) and is arranged so that no operation
// raises an exception the caller's control word unmasks: tiny arguments
// return early, and only the final rounding of a result beyond the normal
// range of its format runs with every exception masked.  The cores compute
// with the unit's 64-bit significand; a result rounded to double is within
// a hair of half an ulp.
#pragma once
#include <math.h>
#include <stdint.h>
#include "math/x87.h"

namespace c99 {

using x87::ext;

// ---- bit access -------------------------------------------------------

struct ExtBits {
    uint64_t mant;   // explicit leading bit
    uint16_t se;     // sign and biased exponent
};

inline ExtBits ext_bits(ext v) {
    ExtBits b;
    __builtin_memcpy(&b, &v, 10);
    return b;
}

inline ext make_ext(uint64_t mant, uint16_t se) {
    ext v = 0;
    __builtin_memcpy(&v, &mant, 8);
    __builtin_memcpy(reinterpret_cast<char *>(&v) + 8, &se, 2);
    return v;
}

// 2^k for -16382 <= k <= 16383.
inline ext pow2(int k) { return make_ext(0x8000000000000000ull, uint16_t(k + 16383)); }

// The bits are read from memory as integers: copying a value through the
// unit would raise on a signalling NaN, and storing a subnormal would
// raise an underflow under the library's control word.
inline uint64_t dbits(const double &v) {
    uint32_t lo, hi;
    __asm__("movl %2, %0\n\tmovl 4+%2, %1" : "=&r"(lo), "=r"(hi) : "m"(v));
    return uint64_t(lo) | uint64_t(hi) << 32;
}
inline double dfrom(uint64_t b) { return __builtin_bit_cast(double, b); }
inline uint32_t fbits(const float &v) {
    uint32_t b;
    __asm__("movl %1, %0" : "=r"(b) : "m"(v));
    return b;
}
inline float ffrom(uint32_t b) { return __builtin_bit_cast(float, b); }

// NaN tests on the bits (loading a signalling NaN would raise), and the
// quiet form of a NaN.
inline bool nan_d(const double &v) { return (dbits(v) << 1) > 0xFFE0000000000000ull; }
inline bool nan_f(const float &v) { return (fbits(v) << 1) > 0xFF000000u; }
inline bool nan_l(ext v) {
    ExtBits b = ext_bits(v);
    return (b.se & 0x7FFF) == 0x7FFF && (b.mant << 1) != 0;
}
inline bool inf_d(const double &v) { return (dbits(v) << 1) == 0xFFE0000000000000ull; }
inline bool inf_f(const float &v) { return (fbits(v) << 1) == 0xFF000000u; }
inline bool inf_l(ext v) {
    ExtBits b = ext_bits(v);
    return (b.se & 0x7FFF) == 0x7FFF && (b.mant << 1) == 0;
}
inline double quiet_d(const double &v) { return dfrom(dbits(v) | 0x0008000000000000ull); }
inline float quiet_f(const float &v) { return ffrom(fbits(v) | 0x00400000u); }
inline ext quiet_l(ext v) {
    ExtBits b = ext_bits(v);
    return make_ext(b.mant | 0xC000000000000000ull, b.se);
}
inline bool sign_d(const double &v) { return dbits(v) >> 63; }
inline bool sign_f(const float &v) { return fbits(v) >> 31; }
inline bool sign_l(ext v) { return ext_bits(v).se >> 15; }

// A signalling NaN argument quieted in its own stack slot, before the
// compiler may load it into the unit (which would raise): every double and
// float entry point starts with it.  The barrier keeps every load after it.
inline void settle(double &x) {
    uint64_t b = dbits(x);
    if ((b << 1) > 0xFFE0000000000000ull && !(b & 0x0008000000000000ull))
        __asm__("orl $0x80000, 4+%0" : "+m"(x));
    __asm__ volatile("" : "+m"(x));
}
inline void settle(float &x) {
    uint32_t b = fbits(x);
    if ((b << 1) > 0xFF000000u && !(b & 0x00400000u)) __asm__("orl $0x400000, %0" : "+m"(x));
    __asm__ volatile("" : "+m"(x));
}

constexpr double kNaN = __builtin_bit_cast(double, 0x7FF8000000000000ull);
constexpr double kInf = __builtin_bit_cast(double, 0x7FF0000000000000ull);

// ---- cores --------------------------------------------------------------

ext exp_core(ext x);      // |x| < 11350
ext expm1_core(ext x);    // |x| < 11350
ext exp2_core(ext x);     // |x| < 16380
ext log_core(ext x);      // x > 0
ext log2_core(ext x);     // x > 0
ext log1p_core(ext x);    // x > -1
ext sin_core(ext x);
ext cos_core(ext x);
ext tan_core(ext x);
ext atan_core(ext t);     // t >= 0
ext atan2_core(ext y, ext x);   // |y|, |x| finite, not both zero; any signs

// The entry points' general paths (special, huge or tiny operands), for
// the double forms whose common case is inlined in math/c99_fast.cpp.
double sin_general(double x);
double cos_general(double x);
double exp_general(double x);
double log_general(double x);
double atan2_general(double y, double x);

// Reports for operands held in the unit (the fast paths never take an
// argument's address: that would make the compiler copy it through
// integer registers, a slow store-to-load round trip).
double domain_ext(const char *name, ext x);
double finish_ext(ext v, const char *name, ext x, ext y);

// ---- results ------------------------------------------------------------

// Error reports: a matherr record with the routine's name; the program's
// matherr routine may supply the result, else errno is set and the
// default result given.
enum Report : int { kDomain = 1, kPole = 2, kOverflow = 3, kUnderflow = 4 };
double report(Report type, const char *name, const double &x, const double *y, double result);
double domain(const char *name, const double &x, const double *y = nullptr);
double pole(const char *name, const double &x, double result);

// A core's value rounded to each format; an overflow or a result below the
// normal range goes through report() with the rounded value as default.
double finish_d(ext v, const char *name, const double &x, const double *y = nullptr);
float finish_f(ext v, const char *name, const double &x, const double *y = nullptr);
long double finish_l(ext v, const char *name, ext x, const ext *y = nullptr);

// The same without any report (for results that cannot leave the range).
inline double plain_d(ext v) { return x87::to_double(v); }
inline float plain_f(ext v) {
    float f;
    __asm__ volatile("fstps %0" : "=m"(f) : "t"(v) : "st");
    return f;
}

// An exact result (a remainder, a scaled value) that may be subnormal:
// rounded with every exception masked when it lies below the normal range.
double exact_d(ext v);
float exact_f(ext v);

// A long double argument as the matherr record holds it.
double record_arg(ext v);

// Evaluates a polynomial c[0] + c[1] t + ... by two Horner chains in t^2.
template <class T, int N> inline ext poly(const T (&c)[N], ext t) {
    ext t2 = t * t;
    int top = N - 1;
    ext a = c[top], b = c[top - 1];
    for (int i = top - 2; i >= 1; i -= 2) {
        a = a * t2 + c[i];
        b = b * t2 + c[i - 1];
    }
    if (N & 1) return (a * t2 + c[0]) + b * t;   // a holds the even powers
    return a * t + b;
}

}  // namespace c99

namespace c99 {

// a * b with every exception masked, for operands whose product may leave
// the extended range (the long double forms).
ext quiet_mul(ext a, ext b);
ext quiet_add(ext a, ext b);

// x 2^n exactly, through the exponent field; beyond the extended range an
// infinity or (below it) the value rounded with every exception masked.
ext scale_ext(ext x, int n);

}  // namespace c99
