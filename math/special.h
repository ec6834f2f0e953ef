// special.h - the extended-precision cores of the special functions, shared
// by the library's own entry points (_erf, _gamma, _j0, ...) and the C99
// forms (erf, lgamma, j0, ...).  No core raises an exception (see x87.h);
// each takes a finite argument unless it says otherwise.
#pragma once
#include "math/x87.h"

namespace special {

using x87::ext;

ext erf_core(double x);    // any x but a NaN
ext erfc_core(double x);   // any x but a NaN; 0 when far below the double range
ext lgamma_core(double x); // x > 0, finite
ext gamma_core(double x);  // 0 < x < 10: Gamma itself

// Bessel functions of order 0 and 1 for |x| <= 2^52 (y: 0 < x).
ext j0_core(double x);
ext j1_core(double x);
ext y0_core(double x);
ext y1_core(double x);

// Orders 0 and 1 at a > 4, the J (sine false) or the Y functions (true).
void asymptotic01(double a, bool sine, ext *order0, ext *order1);

// Order n >= 2 for 0 < |x| <= 2^52, or a zero when the result lies below
// the double range (J) / infinite when beyond it (Y).
ext jn_core(int n, double x);
ext yn_core(int n, double x);

constexpr double kBesselLimit = 4503599627370496.0;   // 2^52
constexpr ext kDblMinExt = 2.2250738585072013830902327e-308L;
constexpr ext kDblMaxExt = 1.7976931348623157081452742e308L;

// A result that rounds to a double beyond the range, or below its normal range.
inline bool overflows(ext v) { return x87::fabs(v) >= 1.7976931348623158079372897e308L; }
inline bool tiny(ext v) { return v != 0 && x87::fabs(v) < kDblMinExt; }

}  // namespace special
