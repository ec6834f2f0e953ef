// fma: the exact product as two extended values, the exact sum with z as
// two more, and the rounding to odd of the extended tail, so that the one
// rounding to double is correct.
#include "math/c99_core.h"

namespace c99 {
namespace {

// The double's high 26 bits (low 27 cleared) and the rest.
inline void split(double v, ext *high, ext *low) {
    double h = dfrom(dbits(v) & ~uint64_t(0x7FFFFFF));
    *high = h;
    *low = ext(v) - ext(h);
}

struct Pair {
    ext hi, lo;
};

// x y = hi + lo exactly (each partial product has at most 54 bits).
Pair exact_product(double x, double y) {
    ext xh, xl, yh, yl;
    split(x, &xh, &xl);
    split(y, &yh, &yl);
    ext hi = ext(x) * ext(y);
    ext lo = ((xh * yh - hi) + xh * yl + xl * yh) + xl * yl;
    return {hi, lo};
}

// a + b = s + t exactly.
inline Pair exact_sum(ext a, ext b) {
    ext s = a + b;
    ext bb = s - a;
    ext t = (a - (s - bb)) + (b - bb);
    return {s, t};
}

// a + b rounded to odd: the nearest value, moved one unit to the odd
// neighbour toward the exact sum when it is inexact and even.
ext sum_to_odd(ext a, ext b) {
    Pair p = exact_sum(a, b);
    if (p.lo == 0 || p.hi == 0) return p.hi;
    ExtBits bits = ext_bits(p.hi);
    if (bits.mant & 1) return p.hi;
    bool away = sign_l(p.hi) == sign_l(p.lo);
    if (away) return make_ext(bits.mant + 1, bits.se);
    if (bits.mant != 0x8000000000000000ull) return make_ext(bits.mant - 1, bits.se);
    return make_ext(0xFFFFFFFFFFFFFFFFull, uint16_t(bits.se - 1));
}

}  // namespace

// x y + z for finite x, y, z with x y != 0, rounded once to double.
double fma_finite(double x, double y, double z) {
    settle(x); settle(y); settle(z);
    Pair p = exact_product(x, y);
    Pair s = exact_sum(p.hi, ext(z));
    ext v = sum_to_odd(s.hi, sum_to_odd(s.lo, p.lo));
    return finish_d(v, "fma", x, &y);
}

}  // namespace c99

using namespace c99;

extern "C" {

/* fma */
double fma(double x, double y, double z) {
    settle(x); settle(y); settle(z);
    if (nan_d(x) || nan_d(y)) return nan_d(x) ? quiet_d(x) : quiet_d(y);
    bool zero_product = x == 0.0 || y == 0.0;
    if (inf_d(x) || inf_d(y)) {
        if (zero_product) return domain("fma", x, &y);
        if (nan_d(z)) return quiet_d(z);
        bool negative = sign_d(x) != sign_d(y);
        if (inf_d(z) && sign_d(z) != negative) return domain("fma", x, &y);
        return negative ? -kInf : kInf;
    }
    if (nan_d(z)) return quiet_d(z);
    if (inf_d(z) || zero_product) return plain_d(ext(x) * ext(y) + ext(z));
    return fma_finite(x, y, z);
}

/* fmaf */
float fmaf(float x, float y, float z) {
    settle(x); settle(y); settle(z);
    if (nan_f(x) || nan_f(y) || nan_f(z)) return nan_f(x) ? quiet_f(x) : nan_f(y) ? quiet_f(y) : quiet_f(z);
    if ((inf_f(x) || inf_f(y)) && (x == 0.0f || y == 0.0f)) {
        double second = y;
        return float(domain("fmaf", x, &second));
    }
    ext p = ext(x) * ext(y);   // exact: 48 bits
    if (inf_l(p) && inf_f(z) && sign_l(p) != sign_d(z)) {
        double second = y;
        return float(domain("fmaf", x, &second));
    }
    if (inf_l(p) || inf_f(z)) return plain_f(p + ext(z));
    // The exact sum rounded to odd at 64 bits, then once to float.
    double second = y;
    return finish_f(sum_to_odd(p, z), "fmaf", x, &second);
}

/* fmal */
long double fmal(long double x, long double y, long double z) {
    if (nan_l(x) || nan_l(y) || nan_l(z)) return nan_l(x) ? quiet_l(x) : nan_l(y) ? quiet_l(y) : quiet_l(z);
    bool x_inf = inf_l(x), y_inf = inf_l(y);
    if ((x_inf || y_inf) && (x == 0.0L || y == 0.0L)) return domain("fmal", record_arg(x));
    if ((x_inf || y_inf) && inf_l(z) && (sign_l(x) != sign_l(y)) != sign_l(z)) return domain("fmal", record_arg(x));
    // Extended operands: the product and the sum are each rounded once.
    ext p = quiet_mul(x, y);
    if (x_inf || y_inf || inf_l(z)) return p + z;
    return finish_l(quiet_add(p, z), "fmal", x, &y);
}

}  // extern "C"
