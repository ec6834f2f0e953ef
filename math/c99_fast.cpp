// The double sqrt, sin, cos, exp, log and atan2 with their common case
// inline: operands are classified with the unit's quiet comparisons (an
// integer look at an argument's bits waits for the caller's store to
// complete, which costs more than these functions), constants and
// coefficients are doubles where their rounding is far below the result's
// (a double operand loads faster than an extended one), and powers of two
// come from a table.  Everything else goes to the general paths.
#include "math/c99_core.h"
#include "math/c99_tables.h"

namespace c99 {
namespace {

constexpr ext kInfL = __builtin_infl();

inline int to_int(ext v) {
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

inline bool in_open(ext v, ext lo, ext hi) { return __builtin_isgreater(v, lo) && __builtin_isless(v, hi); }

// 2^k for -1022 <= k <= 1023 (index k + 1022).
struct Pow2Table {
    double v[2046];
    constexpr Pow2Table() : v() {
        for (int k = 0; k < 2046; ++k) v[k] = __builtin_bit_cast(double, uint64_t(k + 1) << 52);
    }
};
constexpr Pow2Table kPow2{};

// ---- sqrt ---------------------------------------------------------------

// The root of a positive finite value: the unit's extended root (correctly
// rounded to 64 bits) rounded to double, within 0.5 + 2^-11 ulp.
inline double sqrt_once(ext v) { return plain_d(x87::sqrt(v)); }

// ---- sin and cos ----------------------------------------------------------

constexpr double kTwoOverPiD = 0.63661977236758134308;
constexpr double kPiPart[4] = {double(kHalfPi40[0]), double(kHalfPi40[1]), double(kHalfPi40[2]),
                               double(kHalfPi40[3])};
constexpr ext kSin3 = -1.0L / 6;
constexpr double kSinD[8] = {1.0 / 120, -1.0 / 5040, 1.0 / 362880, -1.0 / 39916800, 1.0 / 6227020800.0,
                             -1.0 / 1307674368000.0, 1.0 / 355687428096000.0, -1.0 / 121645100408832000.0};
constexpr double kCosD[9] = {1.0 / 24, -1.0 / 720, 1.0 / 40320, -1.0 / 3628800, 1.0 / 479001600,
                             -1.0 / 87178291200.0, 1.0 / 20922789888000.0, -1.0 / 6402373705728000.0,
                             1.0 / 2432902008176640000.0};

inline ext sin_r(ext r) {
    if (x87::fabs(r) < 0x1p-33L) return r;
    ext z = r * r;
    return r + r * z * (kSin3 + z * poly(kSinD, z));
}

inline ext cos_r(ext r) {
    if (x87::fabs(r) < 0x1p-33L) return 1.0L;
    ext z = r * r;
    return (1.0L - z * 0.5L) + z * z * poly(kCosD, z);
}

// |v| < 2^24: v - n pi/2 in four 40-bit parts (n * part is exact).
struct Quadrant {
    ext r;
    unsigned q;
};

inline Quadrant quadrant(ext v) {
    if (x87::fabs(v) <= 0.785398163397448309615L) return {v, 0};
    ext n = x87::round_int(v * kTwoOverPiD);
    ext r = v - n * kPiPart[0];
    r -= n * kPiPart[1];
    r -= n * kPiPart[2];
    r -= n * kPiPart[3];
    return {r, unsigned(to_int(n)) & 3u};
}

// ---- exp ------------------------------------------------------------------

constexpr double k64ByLn2D = 92.332482616893656877;
constexpr double kLn2By64HeadD = double(kLn2By64Head);
constexpr double kLn2By64TailD = double(kLn2By64Tail);
constexpr double kExpD[7] = {1.0, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120, 1.0 / 720, 1.0 / 5040};

// -708 < v < 709: 2^k T[j] (1 + p).
inline double exp_fast(ext v) {
    if (x87::fabs(v) < 0x1p-65L) return plain_d(1.0L + v);
    ext nf = x87::round_int(v * k64ByLn2D);
    int n = to_int(nf);
    ext r = (v - nf * kLn2By64HeadD) - nf * kLn2By64TailD;
    ext p = r * poly(kExpD, r);
    int j = n & 63;
    ext hi = kExp2Hi[j];
    ext t = hi + (kExp2Lo[j] + hi * p);
    return plain_d(t * kPow2.v[(n >> 6) + 1022]);
}

// ---- log ------------------------------------------------------------------

constexpr double kLn2HeadD = double(kLn2Head);
constexpr double kLn2TailD = double(kLn2Tail);
// ln(1 + r) = r + r^2 (-1/2 + r/3 - ... + r^7/9), |r| <= 2^-7
constexpr double kLogD[8] = {-1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5, -1.0 / 6, 1.0 / 7, -1.0 / 8, 1.0 / 9};

inline ext log1p_r(ext r) { return r + r * r * poly(kLogD, r); }
// The table path's |r| <= 2^-8 (1 + 2^-11) needs two terms fewer.
constexpr double kLogTableD[6] = {-1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5, -1.0 / 6, 1.0 / 7};
inline ext log1p_table(ext r) { return r + r * r * poly(kLogTableD, r); }

// A normal positive v: v = 2^e m, m in [1, 2), m c - 1 small.
inline double log_fast(ext v) {
    ext d = v - 1.0L;
    if (x87::fabs(d) < 0.0078125L) return plain_d(log1p_r(d));
    ext m, e;
    __asm__("fxtract" : "=t"(m), "=u"(e) : "0"(v));
    // The interval of m, a hair low so that no tie rounds up (m = 1 gives -1).
    int i = to_int((m - 1.0L) * 128.0L - (0.5 + 0x1p-20));
    if (i < 0) i = 0;
    ext r = m * ext(kLogRecip[i]) - 1.0L;
    return plain_d((e * kLn2HeadD + kLogHi[i]) + ((kLogLo[i] + e * kLn2TailD) + log1p_table(r)));
}

// ---- atan2 ----------------------------------------------------------------

// atan u = u + u^3 (-1/3 + ... - u^8/11), |u| <= 1/32: the next term is below 2^-63 of u.
constexpr double kAtanD[5] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11};
// pi/2 and pi as two doubles each.
constexpr double kHalfPiHi = 1.5707963267948966, kHalfPiLo = 6.123233995736766e-17;
constexpr double kPiHi = 3.141592653589793, kPiLo = 1.2246467991473532e-16;

// atan t for 0 <= t <= 1.
inline ext atan_t(ext t) {
    if (t < 0x1p-33L) return t;
    int k = to_int(t * 16.0L);
    ext c = k * 0.0625L;
    ext u = (t - c) / (1.0L + t * c);
    ext z = u * u;
    return kAtanHi[k] + (kAtanLo[k] + (u + u * z * poly(kAtanD, z)));
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* sqrt */
double sqrt(double x) {
    ext v = x;
    if (in_open(v, 0.0L, kInfL)) return sqrt_once(v);
    if (__builtin_isunordered(v, v) || v >= 0) return x;   // a NaN, a zero (sign kept), +infinity
    return domain_ext("sqrt", v);
}

/* sin */
double sin(double x) {
    ext v = x;
    if (__builtin_isless(x87::fabs(v), 16777216.0L)) {
        if (x87::fabs(v) < 0x1p-33L) return x;
        Quadrant s = quadrant(v);
        switch (s.q) {
        case 0: return plain_d(sin_r(s.r));
        case 1: return plain_d(cos_r(s.r));
        case 2: return plain_d(-sin_r(s.r));
        default: return plain_d(-cos_r(s.r));
        }
    }
    return sin_general(x);
}

/* cos */
double cos(double x) {
    ext v = x;
    if (__builtin_isless(x87::fabs(v), 16777216.0L)) {
        Quadrant s = quadrant(v);
        switch (s.q) {
        case 0: return plain_d(cos_r(s.r));
        case 1: return plain_d(-sin_r(s.r));
        case 2: return plain_d(-cos_r(s.r));
        default: return plain_d(sin_r(s.r));
        }
    }
    return cos_general(x);
}

/* exp */
double exp(double x) {
    ext v = x;
    if (in_open(v, -708.0L, 709.0L)) return exp_fast(v);
    return exp_general(x);
}

/* log */
double log(double x) {
    ext v = x;
    if (in_open(v, 0x1p-1022L, kInfL)) return log_fast(v);   // normal (the bound loads as a double)
    if (in_open(v, 0.0L, kInfL)) return plain_d(log_core(v));   // subnormal
    return log_general(x);
}

/* atan2 */
double atan2(double y, double x) {
    ext a = y, b = x;
    ext fa = x87::fabs(a), fb = x87::fabs(b);
    if (in_open(fa, 0.0L, kInfL) && in_open(fb, 0.0L, kInfL)) {
        ext v = fa <= fb ? atan_t(fa / fb) : (kHalfPiHi - atan_t(fb / fa)) + kHalfPiLo;
        if (b < 0) v = (kPiHi - v) + kPiLo;
        if (a < 0) v = -v;
        ext m = x87::fabs(v);
        if (m >= 2.2250738585072014e-308L) return plain_d(v);   // |v| <= pi: never beyond the range
        return finish_ext(v, "atan2", a, b);
    }
    return atan2_general(y, x);
}

}  // extern "C"
