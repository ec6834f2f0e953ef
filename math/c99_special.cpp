// The C99 and POSIX forms of the special functions: erf, erfc, lgamma,
// tgamma, j0, j1, jn, y0, y1, yn.  The same cores as _erf .. _yn; special
// values and errno follow C99 (no matherr record): a pole or an overflow
// gives an infinity with ERANGE, a result below the normal range the
// rounded value with ERANGE, a domain error a NaN with EDOM.
#include <errno.h>
#include <math.h>
#include "math/special.h"
#include "runtime/crt.h"

namespace {

using x87::ext;
using special::kBesselLimit;

constexpr double kInf = __builtin_inf();
constexpr double kNaN = __builtin_bit_cast(double, 0x7FF8000000000000ull);
constexpr ext kPi = 3.141592653589793238462643L;
constexpr ext kLogPi = 1.144729885849400174143427L;

double range_error(double r) {
    _crt_set_errno(ERANGE);
    return r;
}

double domain_error() {
    _crt_set_errno(EDOM);
    return kNaN;
}

// The rounded value; ERANGE when it overflows or lies below the normal
// range (a zero from a core that gives 0 for values far below it, too).
double checked(ext v, bool zero_underflows = false) {
    double r = x87::round_result(v);
    if (x87::is_inf(r) || special::tiny(v) || (zero_underflows && v == 0)) _crt_set_errno(ERANGE);
    return r;
}

bool is_integer(double x) { return x87::round_int(x) == x; }

// sin(pi x), exact in its reduction: x - 2 round(x/2) is exact.
ext sin_pi(double x) {
    ext r = ext(x) - 2.0L * x87::round_int(ext(x) * 0.5L);
    ext v, arg = kPi * r;
    __asm__("fsin" : "=t"(v) : "0"(arg));
    return v;
}

// ln |Gamma(x)| for x < 0 not an integer: Gamma(x) Gamma(1 - x) = pi / sin(pi x).
ext lgamma_negative(double x) {
    return kLogPi - x87::log(x87::fabs(sin_pi(x))) - special::lgamma_core(1.0 - x);
}

// Gamma(x) for a finite x > 0.
ext gamma_positive(double x) {
    if (x < 10.0) return special::gamma_core(x);
    return x87::exp(special::lgamma_core(x));
}

// A Bessel value computed by a core for 0 < |x| <= 2^52.
double bessel(ext (*core)(double), double x) {
    return checked(core(x));
}

}  // namespace

extern "C" {

/* erf */
double erf(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);  // quietly: a signalling NaN would trap in the x87 code
    return _erf(x);
}

/* erfc */
double erfc(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x87::is_inf(x)) return x > 0 ? 0.0 : 2.0;
    return checked(special::erfc_core(x), true);
}

/* lgamma */
double lgamma(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x87::is_inf(x)) return kInf;
    if (x <= 0.0 && is_integer(x)) return range_error(kInf);
    return checked(x > 0.0 ? special::lgamma_core(x) : lgamma_negative(x));
}

/* tgamma */
double tgamma(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x87::is_inf(x)) return x > 0 ? kInf : domain_error();
    if (x == 0.0) return range_error(__builtin_copysign(kInf, x));
    if (x < 0.0 && is_integer(x)) return domain_error();
    if (x > 171.7) return range_error(kInf);
    if (x > 0.0) return checked(gamma_positive(x));
    ext s = sin_pi(x);
    return checked(kPi / (s * gamma_positive(1.0 - x)));
}

/* j0 */
double j0(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x87::is_inf(x)) return 0.0;
    if (__builtin_fabs(x) > kBesselLimit) return range_error(0.0);
    return bessel(special::j0_core, x);
}

/* j1 */
double j1(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x87::is_inf(x)) return 0.0;
    if (__builtin_fabs(x) > kBesselLimit) return range_error(0.0);
    return bessel(special::j1_core, x);
}

/* y0 */
double y0(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x < 0.0) return domain_error();
    if (x == 0.0) return range_error(-kInf);
    if (x87::is_inf(x)) return 0.0;
    if (x > kBesselLimit) return range_error(0.0);
    return bessel(special::y0_core, x);
}

/* y1 */
double y1(double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x < 0.0) return domain_error();
    if (x == 0.0) return range_error(-kInf);
    if (x87::is_inf(x)) return 0.0;
    if (x > kBesselLimit) return range_error(0.0);
    return bessel(special::y1_core, x);
}

/* jn */
double jn(int n, double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (n == 0) return j0(x);
    if (x87::is_inf(x) || x == 0.0) return 0.0;
    if (n == 1 || n == -1) return j1(n == 1 ? x : -x);
    if (__builtin_fabs(x) > kBesselLimit) return range_error(0.0);
    int order = n < 0 ? (n == -2147483647 - 1 ? 2147483646 : -n) : n;
    double arg = n < 0 && n != -2147483647 - 1 ? -x : x;
    return checked(special::jn_core(order, arg), true);
}

/* yn */
double yn(int n, double x) {
    if (x87::is_nan(x)) return x87::quieted(x);
    if (x < 0.0) return domain_error();
    if (x == 0.0) return range_error(-kInf);
    if (x87::is_inf(x)) return 0.0;
    if (x > kBesselLimit) return range_error(0.0);
    if (n == 0) return y0(x);
    unsigned order = n < 0 ? 0u - unsigned(n) : unsigned(n);
    ext v = special::yn_core(int(order > 2147483647u ? 2147483646u : order), x);
    return checked(n < 0 && (order & 1) ? -v : v);
}

}  // extern "C"
