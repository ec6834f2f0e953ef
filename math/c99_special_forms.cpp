// The float and long double forms of erf, erfc, lgamma and tgamma: the
// double cores' results rounded to float (with the float range's own
// overflow and underflow), and for long double the double result.
#include <math.h>
#include "math/c99_core.h"

namespace {

// A long double argument as a double, without a trap when it leaves the range.
inline double narrow(long double x) { return c99::nan_l(x) ? double(c99::quiet_l(x)) : c99::record_arg(x); }

inline float to_float(double v, const char *name, float x) {
    if (c99::nan_d(v) || c99::inf_d(v)) return float(v);
    return c99::finish_f(v, name, x);
}

}  // namespace

extern "C" {

/* erff */
float erff(float x) {
    c99::settle(x);
    return c99::nan_f(x) ? c99::quiet_f(x) : to_float(erf(x), "erff", x);
}
/* erfl */
long double erfl(long double x) { return erf(narrow(x)); }
/* erfcf */
float erfcf(float x) {
    c99::settle(x);
    return c99::nan_f(x) ? c99::quiet_f(x) : to_float(erfc(x), "erfcf", x);
}
/* erfcl */
long double erfcl(long double x) { return erfc(narrow(x)); }
/* lgammaf */
float lgammaf(float x) {
    c99::settle(x);
    return c99::nan_f(x) ? c99::quiet_f(x) : to_float(lgamma(x), "lgammaf", x);
}
/* lgammal */
long double lgammal(long double x) { return lgamma(narrow(x)); }
/* tgammaf */
float tgammaf(float x) {
    c99::settle(x);
    return c99::nan_f(x) ? c99::quiet_f(x) : to_float(tgamma(x), "tgammaf", x);
}
/* tgammal */
long double tgammal(long double x) { return tgamma(narrow(x)); }

}  // extern "C"
