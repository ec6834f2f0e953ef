// sin, cos and tan over a reduction by pi/2 that is exact enough for every
// argument: four 40-bit parts of pi/2 below 2^24, the bits of 2/pi
// (Payne-Hanek) above; the reduced argument, at most pi/4, goes through
// Taylor polynomials in extended precision.
#include "math/c99_core.h"
#include "math/c99_tables.h"

namespace c99 {
namespace {

struct Reduced {
    ext r;        // x - n pi/2, |r| <= pi/4 (a hair more below 2^24)
    unsigned q;   // n mod 4
};

int to_int(ext v) {
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

// Bits [pos, pos + 64) of a little-endian number of twelve 32-bit limbs.
uint64_t bits_at(const uint32_t *p, int pos) {
    int limb = pos >> 5, shift = pos & 31;
    uint64_t lo = uint64_t(p[limb]) | uint64_t(p[limb + 1]) << 32;
    if (shift == 0) return lo;
    uint64_t hi = limb + 2 < 12 ? p[limb + 2] : 0;
    return lo >> shift | hi << (64 - shift);
}

// a = M 2^E, a >= 2^24: the fraction of a 2/pi and its quadrant from a
// 256-bit window of 2/pi, wide enough for the closest approach of any
// argument to a multiple of pi/2.
Reduced reduce_large(ext a) {
    ExtBits b = ext_bits(a);
    uint64_t m = b.mant;
    int e = int(b.se & 0x7FFF) - 16383 - 63;
    int start = e - 1 > 1 ? e - 1 : 1;     // earlier bits only add multiples of 4
    int k0 = (start - 1) >> 5;
    uint32_t w[8], p[12] = {};
    for (int j = 0; j < 8; ++j) w[j] = kTwoOverPiBits[k0 + 7 - j];
    uint32_t halves[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int h = 0; h < 2; ++h) {
        uint64_t carry = 0;
        for (int j = 0; j < 8; ++j) {
            uint64_t t = uint64_t(halves[h]) * w[j] + p[j + h] + carry;
            p[j + h] = uint32_t(t);
            carry = t >> 32;
        }
        p[8 + h] = uint32_t(carry);
    }
    int s = 32 * k0 + 256 - e;               // fraction bits of the product
    unsigned q = unsigned(bits_at(p, s)) & 3u;
    uint64_t fh = bits_at(p, s - 64), fl = bits_at(p, s - 128);
    bool negative = fh >> 63;
    if (negative) {                          // fraction >= 1/2: take fraction - 1
        fl = ~fl + 1;
        fh = ~fh + (fl == 0);
        q = (q + 1) & 3u;
    }
    ext f = ext(fh) * 0x1p-64L + ext(fl) * 0x1p-128L;
    ext r = f * kHalfPi + f * kHalfPiLow;
    return {negative ? -r : r, q};
}

Reduced reduce(ext x) {
    ext a = x87::fabs(x);
    if (a <= 0.785398163397448309615L) return {x, 0};
    if (a < 16777216.0L) {
        ext n = x87::round_int(x * kTwoOverPi);
        ext r = x - n * kHalfPi40[0];
        r -= n * kHalfPi40[1];
        r -= n * kHalfPi40[2];
        r -= n * kHalfPi40[3];
        return {r, unsigned(to_int(n)) & 3u};
    }
    Reduced big = reduce_large(a);
    if (sign_l(x)) return {-big.r, (4u - big.q) & 3u};
    return big;
}

// sin r = r + r^3 (-1/3! + r^2/5! - ... + r^16/19!)
constexpr ext kSin[9] = {-1.0L / 6, 1.0L / 120, -1.0L / 5040, 1.0L / 362880, -1.0L / 39916800,
                         1.0L / 6227020800, -1.0L / 1307674368000, 1.0L / 355687428096000,
                         -1.0L / 121645100408832000};
// cos r = 1 - r^2/2 + r^4 (1/4! - r^2/6! + ... + r^16/20!)
constexpr ext kCos[9] = {1.0L / 24, -1.0L / 720, 1.0L / 40320, -1.0L / 3628800, 1.0L / 479001600,
                         -1.0L / 87178291200, 1.0L / 20922789888000, -1.0L / 6402373705728000,
                         1.0L / 2432902008176640000};

ext sin_poly(ext r) {
    if (x87::fabs(r) < 0x1p-33L) return r;
    ext z = r * r;
    return r + r * z * poly(kSin, z);
}

ext cos_poly(ext r) {
    if (x87::fabs(r) < 0x1p-33L) return 1.0L;
    ext z = r * r;
    return (1.0L - z * 0.5L) + z * z * poly(kCos, z);
}

}  // namespace

ext sin_core(ext x) {
    Reduced v = reduce(x);
    switch (v.q) {
    case 0: return sin_poly(v.r);
    case 1: return cos_poly(v.r);
    case 2: return -sin_poly(v.r);
    default: return -cos_poly(v.r);
    }
}

ext cos_core(ext x) {
    Reduced v = reduce(x);
    switch (v.q) {
    case 0: return cos_poly(v.r);
    case 1: return -sin_poly(v.r);
    case 2: return -cos_poly(v.r);
    default: return sin_poly(v.r);
    }
}

ext tan_core(ext x) {
    Reduced v = reduce(x);
    ext s = sin_poly(v.r), c = cos_poly(v.r);
    return v.q & 1 ? -c / s : s / c;
}

}  // namespace c99

using namespace c99;

extern "C" {


/* sinf */
float sinf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return float(domain("sinf", x));
    if (__builtin_fabsf(x) < 0x1p-33f) return x;
    return plain_f(sin_core(x));
}

/* sinl */
long double sinl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return domain("sinl", record_arg(x));
    if (x87::fabs(x) < 0x1p-33L) return x;
    return sin_core(x);
}


/* cosf */
float cosf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return float(domain("cosf", x));
    return plain_f(cos_core(x));
}

/* cosl */
long double cosl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return domain("cosl", record_arg(x));
    return cos_core(x);
}

/* tan */
double tan(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x)) return domain("tan", x);
    if (__builtin_fabs(x) < 0x1p-33) return x;
    return plain_d(tan_core(x));
}

/* tanf */
float tanf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return float(domain("tanf", x));
    if (__builtin_fabsf(x) < 0x1p-33f) return x;
    return plain_f(tan_core(x));
}

/* tanl */
long double tanl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return domain("tanl", record_arg(x));
    if (x87::fabs(x) < 0x1p-33L) return x;
    return tan_core(x);
}

}  // extern "C"

// The general path of the double entry point (math/c99_fast.cpp).
double c99::sin_general(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x)) return domain("sin", x);
    if (__builtin_fabs(x) < 0x1p-33) return x;
    return plain_d(sin_core(x));
}

// The general path of the double entry point (math/c99_fast.cpp).
double c99::cos_general(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x)) return domain("cos", x);
    return plain_d(cos_core(x));
}
