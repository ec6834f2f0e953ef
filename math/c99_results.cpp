// The rounding of the C99 functions' results to each format and their
// error reports through the math error path's matherr record.
#include <errno.h>
#include "math/c99_core.h"
#include "math/math_error.h"
#include "runtime/crt.h"
#include "runtime/exceptions.h"

namespace c99 {
namespace {

constexpr ext kDblOverflow = 1.7976931348623158079372897e308L;   // DBL_MAX + ulp/2
constexpr ext kDblMin = 2.2250738585072013830902327e-308L;
constexpr ext kFltOverflow = 3.40282356779733661637539395e38L;   // FLT_MAX + ulp/2
constexpr ext kFltMin = 1.17549435082228750797e-38L;

// Rounding with every exception masked, straight to memory: a subnormal
// result in a register would trap when stored under the caller's word.
uint64_t round_quietly_d(ext v) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    uint64_t b;
    __asm__ volatile("fldcw %2\n\tfstpl %0\n\tfnclex\n\tfldcw %1"
                     : "=m"(b) : "m"(saved), "m"(quiet), "t"(v) : "st", "memory");
    return b;
}

uint32_t round_quietly_f(ext v) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    uint32_t b;
    __asm__ volatile("fldcw %2\n\tfstps %0\n\tfnclex\n\tfldcw %1"
                     : "=m"(b) : "m"(saved), "m"(quiet), "t"(v) : "st", "memory");
    return b;
}

// The caller's word masks underflow: subnormal results are wanted.
inline bool gradual_underflow() { return _fp_raw_control() & 0x0010; }

}  // namespace

double exact_d(ext v) {
    ext a = x87::fabs(v);
    if (v == 0 || (a >= kDblMin && a < kDblOverflow)) return plain_d(v);
    return dfrom(round_quietly_d(v));
}

float exact_f(ext v) {
    ext a = x87::fabs(v);
    if (v == 0 || (a >= kFltMin && a < kFltOverflow)) return plain_f(v);
    return ffrom(round_quietly_f(v));
}

double record_arg(ext v) {
    ext a = x87::fabs(v);
    if (nan_l(v)) return kNaN;
    if (a >= kDblOverflow) return sign_l(v) ? -kInf : kInf;
    return a >= kDblMin || v == 0 ? plain_d(v) : sign_l(v) ? -0.0 : 0.0;
}

// The record is filled from the arguments' bits: copying a subnormal
// argument through the unit would trap under the library's control word.
double report(Report type, const char *name, const double &x, const double *y, double result) {
    MathRecord record = {type, name, 0.0, 0.0, 0.0};
    uint64_t xb = dbits(x), yb = y ? dbits(*y) : 0, rb = dbits(result);
    __builtin_memcpy(&record.arg1, &xb, 8);
    __builtin_memcpy(&record.arg2, &yb, 8);
    __builtin_memcpy(&record.retval, &rb, 8);
    void *hook = __atomic_load_n(&_crt_matherr_hook, __ATOMIC_ACQUIRE);
    int taken = hook ? _callback_opt_sys(reinterpret_cast<int>(&record), 0, 0, hook)
                     : _matherr(reinterpret_cast<struct exception *>(&record));
    if (taken) return record.retval;
    _crt_set_errno(type == kDomain ? EDOM : ERANGE);
    return result;
}

double domain(const char *name, const double &x, const double *y) { return report(kDomain, name, x, y, kNaN); }

double pole(const char *name, const double &x, double result) { return report(kPole, name, x, nullptr, result); }

// Beyond the range: an infinity.  Below the normal range: the subnormal
// value when the caller's word masks underflow, else (an underflow would
// trap wherever the caller stored the value) a zero; ERANGE either way.
double finish_d(ext v, const char *name, const double &x, const double *y) {
    ext a = x87::fabs(v);
    if (v == 0 || (a >= kDblMin && a < kDblOverflow)) return plain_d(v);
    if (a >= kDblOverflow) return report(kOverflow, name, x, y, sign_l(v) ? -kInf : kInf);
    double r = gradual_underflow() ? dfrom(round_quietly_d(v)) : sign_l(v) ? -0.0 : 0.0;
    return report(kUnderflow, name, x, y, r);
}

float finish_f(ext v, const char *name, const double &x, const double *y) {
    ext a = x87::fabs(v);
    if (v == 0 || (a >= kFltMin && a < kFltOverflow)) return plain_f(v);
    if (a >= kFltOverflow) return float(report(kOverflow, name, x, y, sign_l(v) ? -kInf : kInf));
    float r = gradual_underflow() ? ffrom(round_quietly_f(v)) : sign_l(v) ? -0.0f : 0.0f;
    return float(report(kUnderflow, name, x, y, r));
}

long double finish_l(ext v, const char *name, ext x, const ext *y) {
    ExtBits b = ext_bits(v);
    unsigned e = b.se & 0x7FFF;
    if (e != 0 && e != 0x7FFF) return v;
    if (e == 0 && b.mant == 0) return v;
    double y_arg = y ? record_arg(*y) : 0.0;
    bool over = e == 0x7FFF;
    ext keep = over || gradual_underflow() ? v : sign_l(v) ? -0.0L : 0.0L;
    double fallback = over ? (sign_l(v) ? -kInf : kInf) : 0.0;
    double r = report(over ? kOverflow : kUnderflow, name, record_arg(x), y ? &y_arg : nullptr, fallback);
    // The default keeps the extended value; a matherr result replaces it.
    return dbits(r) == dbits(fallback) ? keep : ext(r);
}

}  // namespace c99

namespace c99 {

ext quiet_mul(ext a, ext b) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    volatile ext v = a * b;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
    return v;
}

ext quiet_add(ext a, ext b) {
    uint16_t saved = _fp_raw_control(), quiet = uint16_t(saved | kFpExceptionMasks);
    __asm__ volatile("fldcw %0" : : "m"(quiet) : "memory");
    volatile ext v = a + b;
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved) : "memory");
    return v;
}

ext scale_ext(ext x, int n) {
    ExtBits b = ext_bits(x);
    int e = b.se & 0x7FFF;
    uint16_t sign = b.se & 0x8000;
    if (e == 0x7FFF || b.mant == 0 || n == 0) return x;
    if (e == 0) {                            // subnormal: normalise the significand
        int shift = __builtin_clzll(b.mant);
        b.mant <<= shift;
        e = 1 - shift;
    }
    if (n > 40000) n = 40000;
    if (n < -40000) n = -40000;
    int target = e + n;
    if (target >= 0x7FFF) return sign ? -__builtin_infl() : __builtin_infl();
    if (target >= 1) return make_ext(b.mant, uint16_t(sign | target));
    if (target < -70) return sign ? -0.0L : 0.0L;
    return quiet_mul(make_ext(b.mant, uint16_t(sign | (target + 100))), 0x1p-100L);
}

}  // namespace c99

namespace c99 {

double domain_ext(const char *name, ext x) {
    double arg = record_arg(x);
    return domain(name, arg);
}

double finish_ext(ext v, const char *name, ext x, ext y) {
    double first = record_arg(x), second = record_arg(y);
    return finish_d(v, name, first, &second);
}

}  // namespace c99
