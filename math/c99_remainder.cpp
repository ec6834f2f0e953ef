// remainder, remquo (the unit's round-to-nearest partial remainder) and the
// float and long double forms of fmod (its truncating partial remainder).
#include "math/c99_core.h"

namespace c99 {
namespace {

// Partial remainders until the unit reports the reduction complete; the
// status word of the last step holds the low three quotient bits.
template <bool Nearest> ext partial_remainder(ext x, ext y, uint16_t *status) {
    ext r = x;
    uint16_t sw;
    do {
        // One instruction lowers the exponent gap by 63 at most, so distant operands need several
        // passes. The status word is stored within the same asm statement, before other
        // floating-point code can change its condition bits.
        if (Nearest) __asm__("fprem1\n\tfnstsw %1" : "+t"(r), "=m"(sw) : "u"(y));
        else __asm__("fprem\n\tfnstsw %1" : "+t"(r), "=m"(sw) : "u"(y));
    } while (sw & 0x0400);
    *status = sw;
    // Bit 0x0400 (C2) stays set while the reduction is incomplete; quotient bits from earlier
    // passes mean nothing and are overwritten.
    return r;
}

// The remainder of two finite long doubles, y != 0; subnormal operands
// (whose remainder may be subnormal) run with every exception masked.
template <bool Nearest> ext remainder_ext(ext x, ext y, uint16_t *status) {
    // With both exponent fields at 64 or more, a nonzero remainder is a multiple of at least the
    // smallest normal number, so it cannot be subnormal and the control word can stay as it is.
    if ((ext_bits(x).se & 0x7FFF) >= 64 && (ext_bits(y).se & 0x7FFF) >= 64)
        return partial_remainder<Nearest>(x, y, status);
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    // volatile forces the result to be stored while the exceptions are still masked.
    volatile ext r = partial_remainder<Nearest>(x, y, status);
    // The flags must be cleared before the saved control word returns; otherwise an exception
    // raised above would become pending as soon as it is unmasked.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
    return r;
}

// Gathers the low three bits of the quotient's magnitude, which the unit scatters over its
// condition flags. A status of 0x0300 has C0 and C1 set, giving 4 + 1 = 5.
int quotient_bits(uint16_t sw) {
    return (sw >> 8 & 1) << 2 | (sw >> 14 & 1) << 1 | (sw >> 9 & 1);   // C0 C3 C1
}

}  // namespace
}  // namespace c99

using namespace c99;

extern "C" {

/* remainder */
double remainder(double x, double y) {
    settle(x); settle(y);
    if (nan_d(x) || nan_d(y)) return nan_d(x) ? quiet_d(x) : quiet_d(y);
    // An infinite dividend or a zero divisor has no remainder. Past this test and the next, both
    // operands are finite and y is nonzero, as remainder_ext requires.
    if (inf_d(x) || y == 0.0) return domain("remainder", x, &y);
    if (inf_d(y)) return x;
    uint16_t sw;
    // The remainder of two doubles is itself a double, so nothing is rounded. The quotient goes to
    // the nearest integer: for 5 and 3 it is 2, leaving -1. The status is not used here.
    return exact_d(remainder_ext<true>(x, y, &sw));
}

/* remainderf */
float remainderf(float x, float y) {
    settle(x); settle(y);
    if (nan_f(x) || nan_f(y)) return nan_f(x) ? quiet_f(x) : quiet_f(y);
    double second = y;
    if (inf_f(x) || y == 0.0f) return float(domain("remainderf", x, &second));
    if (inf_f(y)) return x;
    uint16_t sw;
    return exact_f(remainder_ext<true>(x, y, &sw));
}

/* remainderl */
long double remainderl(long double x, long double y) {
    if (nan_l(x) || nan_l(y)) return nan_l(x) ? quiet_l(x) : quiet_l(y);
    double second = record_arg(y);
    if (inf_l(x) || y == 0.0L) return domain("remainderl", record_arg(x), &second);
    if (inf_l(y)) return x;
    uint16_t sw;
    return remainder_ext<true>(x, y, &sw);
}

/* remquo */
double remquo(double x, double y, int *quo) {
    settle(x); settle(y);
    *quo = 0;
    // *quo is already 0, so the early returns below leave a defined quotient; quo must point to
    // valid storage in every case.
    if (nan_d(x) || nan_d(y)) return nan_d(x) ? quiet_d(x) : quiet_d(y);
    if (inf_d(x) || y == 0.0) return domain("remquo", x, &y);
    if (inf_d(y)) return x;
    uint16_t sw;
    double r = exact_d(remainder_ext<true>(x, y, &sw));
    // Only the quotient modulo 8 is available, and it gets its sign on the next line. For -29 and
    // 3 the nearest quotient is -10: r is 1, q is 10 mod 8 = 2, and *quo becomes -2.
    int q = quotient_bits(sw);
    *quo = sign_d(x) != sign_d(y) ? -q : q;
    return r;
}

/* remquof */
float remquof(float x, float y, int *quo) {
    settle(x); settle(y);
    *quo = 0;
    if (nan_f(x) || nan_f(y)) return nan_f(x) ? quiet_f(x) : quiet_f(y);
    double second = y;
    if (inf_f(x) || y == 0.0f) return float(domain("remquof", x, &second));
    if (inf_f(y)) return x;
    uint16_t sw;
    float r = exact_f(remainder_ext<true>(x, y, &sw));
    int q = quotient_bits(sw);
    *quo = sign_d(x) != sign_d(y) ? -q : q;
    return r;
}

/* remquol */
long double remquol(long double x, long double y, int *quo) {
    *quo = 0;
    if (nan_l(x) || nan_l(y)) return nan_l(x) ? quiet_l(x) : quiet_l(y);
    double second = record_arg(y);
    if (inf_l(x) || y == 0.0L) return domain("remquol", record_arg(x), &second);
    if (inf_l(y)) return x;
    uint16_t sw;
    // sw has to come from this very call, as quotient_bits reads the status of its last pass.
    ext r = remainder_ext<true>(x, y, &sw);
    int q = quotient_bits(sw);
    *quo = sign_l(x) != sign_l(y) ? -q : q;
    return r;
}

/* fmodf */
float fmodf(float x, float y) {
    settle(x); settle(y);
    if (nan_f(x) || nan_f(y)) return nan_f(x) ? quiet_f(x) : quiet_f(y);
    double second = y;
    if (inf_f(x) || y == 0.0f) return float(domain("fmodf", x, &second));
    // y is nonzero by now, so a zero x is its own remainder and keeps its sign.
    if (inf_f(y) || x == 0.0f) return x;
    uint16_t sw;
    // The false argument selects truncation, so the result takes the sign of x: 5 and 3 give 2, -5
    // and 3 give -2.
    return exact_f(remainder_ext<false>(x, y, &sw));
}

/* fmodl */
long double fmodl(long double x, long double y) {
    if (nan_l(x) || nan_l(y)) return nan_l(x) ? quiet_l(x) : quiet_l(y);
    double second = record_arg(y);
    if (inf_l(x) || y == 0.0L) return domain("fmodl", record_arg(x), &second);
    if (inf_l(y) || x == 0.0L) return x;
    uint16_t sw;
    // No narrowing step follows, since the remainder is already in the return type.
    return remainder_ext<false>(x, y, &sw);
}

}  // extern "C"
