// Sine and cosine of a large argument plus a small shift, as the Bessel
// functions' phases need them: the argument is reduced by pi/2 exactly
// enough for any double up to 2^52, and the unit evaluates the rest.  Also
// the quiet rounding of results beyond the normal double range.
#include "math/x87.h"

namespace x87 {
namespace {

// pi/2 in five parts of 30 bits: the product of a part with a multiplier
// of up to 27 bits is exact in extended precision.
constexpr ext kHalfPiParts[5] = {1.570796325802803, 9.920935791635221e-10, 5.17018297889025e-19,
                                 2.903855972970775e-28, 1.0085854034703734e-37};
constexpr ext kTwoOverPi = 0.6366197723675813430755351L;
// Adding and subtracting this rounds to a multiple of 2^26.
constexpr ext kHighHalf = 0x1.8p89L;

struct Reduced {
    ext r;       // a - n pi/2
    unsigned q;  // n mod 4
};

int to_int(ext v) {
    int i;
    __asm__("fistpl %0" : "=m"(i) : "t"(v) : "st");
    return i;
}

Reduced reduce(double a) {
    ext n = round_int(a * kTwoOverPi);
    volatile ext big = n + kHighHalf;   // stored, so that the rounding happens
    ext high = big - kHighHalf;
    ext low = n - high;
    ext r = a;
    for (ext part : kHalfPiParts) {
        r -= high * part;
        r -= low * part;
    }
    return {r, unsigned(to_int(low)) & 3u};
}

ext unit_sin(ext v) {
    ext r;
    __asm__("fsin" : "=t"(r) : "0"(v));
    return r;
}

ext unit_cos(ext v) {
    ext r;
    __asm__("fcos" : "=t"(r) : "0"(v));
    return r;
}

}  // namespace

ext cos_shifted(double a, ext d) {
    Reduced x = reduce(a);
    ext s = x.r + d;
    switch (x.q) {
    case 0: return unit_cos(s);
    case 1: return -unit_sin(s);
    case 2: return -unit_cos(s);
    default: return unit_sin(s);
    }
}

ext sin_shifted(double a, ext d) {
    Reduced x = reduce(a);
    ext s = x.r + d;
    switch (x.q) {
    case 0: return unit_sin(s);
    case 1: return unit_cos(s);
    case 2: return -unit_sin(s);
    default: return -unit_cos(s);
    }
}

double round_quietly(ext v) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    double d = to_double(v);
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
    return d;
}

}  // namespace x87
