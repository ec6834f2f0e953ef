// The exponential and logarithm cores (a 64-entry table of 2^(j/64) and a
// 128-entry table of reciprocals, each followed by a short polynomial) and
// the C99 functions over them: exp, exp2, expm1, log, log2, log10, log1p
// in their double, float and long double forms.
#include "math/c99_core.h"
#include "math/c99_tables.h"

namespace c99 {
namespace {

constexpr ext kLn2 = 0.6931471805599453094172321214581765680755L;
constexpr ext kLog2e = 1.4426950408889634073599246810018921374266L;
constexpr ext kLog10e = 0.4342944819032518276511289189166050822944L;
constexpr ext kLog10_2 = 0.3010299956639811952137388947244930267682L;
constexpr ext k64ByLn2 = 92.33248261689366474558125632491L;

// e^r - 1 = r (1 + r/2 + ... + r^6/7!) for |r| <= ln 2 / 128.
constexpr ext kExpPoly[7] = {1.0L, 1.0L / 2, 1.0L / 6, 1.0L / 24, 1.0L / 120, 1.0L / 720, 1.0L / 5040};

// ln(1 + r) = r + r^2 (-1/2 + r/3 - ... - r^9/11) for |r| <= 2^-7.
constexpr ext kLogPoly[10] = {-1.0L / 2, 1.0L / 3,  -1.0L / 4, 1.0L / 5,  -1.0L / 6,
                              1.0L / 7,  -1.0L / 8, 1.0L / 9,  -1.0L / 10, 1.0L / 11};

int to_int(ext v) {
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

// x = (64 k + j) ln2/64 + r: e^x = 2^k T[j] (1 + p), T[j] = hi + lo.
struct ExpParts {
    int k;
    ext hi, lo;   // T[j] as two doubles
    ext p;        // e^r - 1
};

inline ExpParts exp_parts(ext x) {
    ext nf = x87::round_int(x * k64ByLn2);
    int n = to_int(nf);
    ext r = (x - nf * kLn2By64Head) - nf * kLn2By64Tail;
    return {n >> 6, kExp2Hi[n & 63], kExp2Lo[n & 63], r * poly(kExpPoly, r)};
}

inline ext log1p_poly(ext r) { return r + r * r * poly(kLogPoly, r); }

// x > 0 finite as 2^e m, m in [1, 2); a subnormal is normalised first.
struct LogParts {
    int e;
    ext r;       // m c - 1, or x - 1 near 1 (then e = 0, table false)
    int i;
    bool table;
};

inline LogParts log_parts(ext x) {
    ExtBits b = ext_bits(x);
    int e = int(b.se & 0x7FFF) - 16383;
    if ((b.se & 0x7FFF) == 0) {             // subnormal extended: normalise the significand
        int shift = __builtin_clzll(b.mant);
        b.mant <<= shift;
        e = -16382 - shift;
    }
    ext m = make_ext(b.mant, 16383);
    if ((e == 0 && m < 1.0078125L) || (e == -1 && m >= 1.984375L)) return {0, x - 1.0L, 0, false};
    int i = int(b.mant >> 56) & 127;
    // m c - 1 exactly: the significand's high 53 bits times c (11 bits) fit.
    ext c = kLogRecip[i], high = plain_d(m);
    return {e, (high * c - 1.0L) + (m - high) * c, i, true};
}

}  // namespace

ext exp_core(ext x) {
    if (x87::fabs(x) < 0x1p-65L) return 1.0L + x;
    ExpParts q = exp_parts(x);
    return (q.hi + (q.lo + (q.hi + q.lo) * q.p)) * pow2(q.k);
}

ext expm1_core(ext x) {
    if (x87::fabs(x) < 0x1p-65L) return x;
    if (x < -50.0L) return -1.0L;
    ExpParts q = exp_parts(x);
    if (q.k == 0) return ((q.hi - 1.0L) + q.lo) + (q.hi + q.lo) * q.p;
    ext s = pow2(q.k);
    return ((q.hi * s - 1.0L) + q.lo * s) + (q.hi + q.lo) * q.p * s;
}

ext exp2_core(ext x) {
    if (x87::fabs(x) < 0x1p-70L) return 1.0L + x;
    ext nf = x87::round_int(x * 64.0L);
    int n = to_int(nf);
    ext r = (x - nf * 0.015625L) * kLn2;
    ext hi = kExp2Hi[n & 63], lo = kExp2Lo[n & 63];
    if (r == 0) return (hi + lo) * pow2(n >> 6);
    return (hi + (lo + (hi + lo) * (r * poly(kExpPoly, r)))) * pow2(n >> 6);
}

ext log_core(ext x) {
    LogParts q = log_parts(x);
    if (!q.table) return log1p_poly(q.r);
    ext e = q.e;
    return (e * kLn2Head + kLogValue[q.i]) + (log1p_poly(q.r) + e * kLn2Tail);
}

ext log2_core(ext x) {
    LogParts q = log_parts(x);
    if (!q.table) return log1p_poly(q.r) * kLog2e;
    return ext(q.e) + (kLogValue[q.i] + log1p_poly(q.r)) * kLog2e;
}

ext log1p_core(ext x) {
    if (x87::fabs(x) < 0x1p-65L) return x;
    if (x87::fabs(x) < 0.0078125L) return log1p_poly(x);
    // u = 1 + x rounded; ln(1 + x) = ln u + (the rounding's remainder) / u.
    ext u = 1.0L + x;
    ext c = x - (u - 1.0L);
    return log_core(u) + c / u;
}

namespace {

// The argument clamped to a range whose results already leave every format.
inline ext clamp(ext x, ext limit) { return x > limit ? limit : x < -limit ? -limit : x; }

// A value far below the extended range computed with every exception masked.
ext quiet_exp(ext (*core)(ext), ext x, ext shift, int k) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    volatile ext v = core(x + shift) * pow2(-k);
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
    return v;
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {


/* expf */
float expf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return sign_d(x) ? 0.0f : x;
    return finish_f(exp_core(clamp(x, 2000.0L)), "expf", x);
}

/* expl */
long double expl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return sign_l(x) ? 0.0L : x;
    if (x > 11357.5L) return finish_l(__builtin_infl(), "expl", x);
    if (x < -11400.0L) return report(kUnderflow, "expl", record_arg(x), nullptr, 0.0);
    if (x < -11340.0L) return finish_l(quiet_exp(exp_core, x, 64 * kLn2, 64), "expl", x);
    return finish_l(exp_core(x), "expl", x);
}

/* exp2 */
double exp2(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x)) return sign_d(x) ? 0.0 : x;
    return finish_d(exp2_core(clamp(x, 2000.0L)), "exp2", x);
}

/* exp2f */
float exp2f(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return sign_d(x) ? 0.0f : x;
    return finish_f(exp2_core(clamp(x, 2000.0L)), "exp2f", x);
}

/* exp2l */
long double exp2l(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return sign_l(x) ? 0.0L : x;
    if (x >= 16384.0L) return finish_l(__builtin_infl(), "exp2l", x);
    if (x < -16446.0L) return report(kUnderflow, "exp2l", record_arg(x), nullptr, 0.0);
    if (x < -16370.0L) return finish_l(quiet_exp(exp2_core, x, 64.0L, 64), "exp2l", x);
    return finish_l(exp2_core(x), "exp2l", x);
}

/* expm1 */
double expm1(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x)) return sign_d(x) ? -1.0 : x;
    return finish_d(expm1_core(clamp(x, 2000.0L)), "expm1", x);
}

/* expm1f */
float expm1f(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (inf_f(x)) return sign_d(x) ? -1.0f : x;
    return finish_f(expm1_core(clamp(x, 2000.0L)), "expm1f", x);
}

/* expm1l */
long double expm1l(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (inf_l(x)) return sign_l(x) ? -1.0L : x;
    if (x > 11357.5L) return finish_l(__builtin_infl(), "expm1l", x);
    return finish_l(expm1_core(x), "expm1l", x);
}


/* logf */
float logf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (x <= 0.0f) return float(x == 0.0f ? pole("logf", x, -kInf) : domain("logf", x));
    if (inf_f(x)) return x;
    return plain_f(log_core(x));
}

/* logl */
long double logl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x <= 0.0L) return x == 0.0L ? pole("logl", 0.0, -kInf) : domain("logl", record_arg(x));
    if (inf_l(x)) return x;
    return log_core(x);
}

/* log2 */
double log2(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (x <= 0.0) return x == 0.0 ? pole("log2", x, -kInf) : domain("log2", x);
    if (inf_d(x)) return x;
    return plain_d(log2_core(x));
}

/* log2f */
float log2f(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (x <= 0.0f) return float(x == 0.0f ? pole("log2f", x, -kInf) : domain("log2f", x));
    if (inf_f(x)) return x;
    return plain_f(log2_core(x));
}

/* log2l */
long double log2l(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x <= 0.0L) return x == 0.0L ? pole("log2l", 0.0, -kInf) : domain("log2l", record_arg(x));
    if (inf_l(x)) return x;
    return log2_core(x);
}

/* log10 */
double log10(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (x <= 0.0) return x == 0.0 ? pole("log10", x, -kInf) : domain("log10", x);
    if (inf_d(x)) return x;
    return plain_d(log2_core(x) * kLog10_2);
}

/* log10f */
float log10f(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (x <= 0.0f) return float(x == 0.0f ? pole("log10f", x, -kInf) : domain("log10f", x));
    if (inf_f(x)) return x;
    return plain_f(log_core(x) * kLog10e);
}

/* log10l */
long double log10l(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x <= 0.0L) return x == 0.0L ? pole("log10l", 0.0, -kInf) : domain("log10l", record_arg(x));
    if (inf_l(x)) return x;
    return log_core(x) * kLog10e;
}

/* log1p */
double log1p(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (x <= -1.0) return x == -1.0 ? pole("log1p", x, -kInf) : domain("log1p", x);
    if (inf_d(x)) return x;
    if (__builtin_fabs(x) < 0x1p-60) return x;
    return plain_d(log1p_core(x));
}

/* log1pf */
float log1pf(float x) {
    settle(x);
    if (nan_f(x)) return quiet_f(x);
    if (x <= -1.0f) return float(x == -1.0f ? pole("log1pf", x, -kInf) : domain("log1pf", x));
    if (inf_f(x)) return x;
    if (__builtin_fabsf(x) < 0x1p-60f) return x;
    return plain_f(log1p_core(x));
}

/* log1pl */
long double log1pl(long double x) {
    if (nan_l(x)) return quiet_l(x);
    if (x <= -1.0L) return x == -1.0L ? pole("log1pl", -1.0, -kInf) : domain("log1pl", record_arg(x));
    if (inf_l(x)) return x;
    return log1p_core(x);
}

}  // extern "C"

// The general path of the double entry point (math/c99_fast.cpp).
double c99::exp_general(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (inf_d(x)) return sign_d(x) ? 0.0 : x;
    return finish_d(exp_core(clamp(x, 2000.0L)), "exp", x);
}

// The general path of the double entry point (math/c99_fast.cpp).
double c99::log_general(double x) {
    settle(x);
    if (nan_d(x)) return quiet_d(x);
    if (x <= 0.0) return x == 0.0 ? pole("log", x, -kInf) : domain("log", x);
    if (inf_d(x)) return x;
    return plain_d(log_core(x));
}
