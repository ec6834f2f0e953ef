// The error function and its complement: _erf, _erfc.
#include <math.h>
#include "math/math_error.h"
#include "math/special.h"
#include "math/special_tables.h"

namespace special {
namespace {

using x87::ext;

// e^(-a^2), with a split into a head of 32 bits and a tail of 21 so that
// the head's square is exact.
ext exp_minus_square(double a) {
    double head = __builtin_bit_cast(double, x87::bits(a) & ~((1ull << 21) - 1));
    ext tail = ext(a) - head;
    ext square_head = ext(head) * head;
    ext square_tail = tail * (ext(head) + head + tail);
    return x87::exp(-square_head) * (1.0L - square_tail * (1.0L - 0.5L * square_tail));
}

// The tail e^(-a^2) S(1/a^2) / a or e^(-a^2) T(1/a) / a for a >= 3.
ext erfc_tail(double a) {
    ext inv = 1.0L / a;
    ext series = a < 8.0 ? x87::horner(kErfcS, inv * inv) : x87::horner(kErfcT, inv);
    return exp_minus_square(a) * series * inv;
}

}  // namespace

ext erf_core(double x) {
    double a = __builtin_fabs(x);
    ext v;
    if (a < 1.0) return ext(x) * x87::horner(kErfP, ext(x) * x);
    if (a < 2.0) v = 1.0L - x87::horner(kErfcQ1, ext(a) - 1.5L);
    else if (a < 3.0) v = 1.0L - x87::horner(kErfcQ2, ext(a) - 2.5L);
    else if (a < 6.599999904632568) v = 1.0L - erfc_tail(a);
    else v = 1.0L;
    return x < 0 ? -v : v;
}

ext erfc_core(double x) {
    double a = __builtin_fabs(x);
    ext v;
    if (a < 1.0) v = 1.0L - ext(a) * x87::horner(kErfP, ext(a) * a);
    else if (a < 2.0) v = x87::horner(kErfcQ1, ext(a) - 1.5L);
    else if (a < 3.0) v = x87::horner(kErfcQ2, ext(a) - 2.5L);
    else if (a < 30.0) v = erfc_tail(a);
    else v = 0.0L;                              // below 1e-392
    return x < 0 ? 2.0L - v : v;
}

}  // namespace special

extern "C" {

/* _erf */
double _erf(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    return x87::round_result(special::erf_core(x));
}

/* _erfc */
double _erfc(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    double r;
    {
        x87::ext v = special::erfc_core(x);
        if (!special::tiny(v) && v != 0) return x87::round_result(v);
        r = x;
    }
    // Below the normal double range: the underflow goes to the error path.
    return _crt_math_error(kRoutineErfc, kKindUnderflow, r, nullptr);
}

}  // extern "C"
