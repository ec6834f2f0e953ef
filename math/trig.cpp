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
static_assert(sizeof(kHalfPiParts) == 5 * sizeof(ext));

struct Reduced {
    ext r;       // a - n pi/2
    unsigned q;  // n mod 4
};

// a = n pi/2 + r, with pi/2 in parts (r is exact to far below an ulp).
Reduced reduce(double a) {
    ext n = nearest_integer(a * kTwoOverPi);
    ext high = (n + kHighHalf) - kHighHalf;
    ext low = n - high;
    ext r = a;
    for (ext part : kHalfPiParts) {
        r -= high * part;
        r -= low * part;
    }
    return {r, unsigned(to_int(low)) & 3u};
}

// The reduced a plus a shift d, reduced once more to |r| <= pi/4 (and a
// little).
Reduced shift(Reduced x, ext d) {
    constexpr ext kHalfPiHead = kHalfPiParts[0] + ext(kHalfPiParts[1]);
    constexpr ext kHalfPiTail = kHalfPiParts[2] + ext(kHalfPiParts[3]);
    ext r = x.r + d;
    ext m = nearest_integer(r * kTwoOverPi);    // -1, 0 or 1
    r = (r - m * kHalfPiHead) - m * kHalfPiTail;
    return {r, (x.q + unsigned(to_int(m))) & 3u};
}

ext cos_of(Reduced x) {
    switch (x.q) {
    case 0: return cos_small(x.r);
    case 1: return -sin_small(x.r);
    case 2: return -cos_small(x.r);
    default: return sin_small(x.r);
    }
}

ext sin_of(Reduced x) {
    switch (x.q) {
    case 0: return sin_small(x.r);
    case 1: return cos_small(x.r);
    case 2: return -sin_small(x.r);
    default: return -cos_small(x.r);
    }
}

}  // namespace

ext cos_shifted(double a, ext d) { return cos_of(shift(reduce(a), d)); }

ext sin_shifted(double a, ext d) { return sin_of(shift(reduce(a), d)); }

void shifted2(double a, ext d0, ext d1, bool sine, ext *v0, ext *v1) {
    Reduced x = reduce(a);
    Reduced x0 = shift(x, d0), x1 = shift(x, d1);
    *v0 = sine ? sin_of(x0) : cos_of(x0);
    *v1 = sine ? sin_of(x1) : cos_of(x1);
}

double round_quietly(ext v) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    double d = to_double(v);
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
    return d;
}

}  // namespace x87
