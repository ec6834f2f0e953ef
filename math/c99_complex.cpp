// complex.h: the C99 complex functions in double, float and long double.
//
// Each is computed in extended precision from the real functions of the
// library, with the unit's exceptions masked for the whole computation
// (infinities and NaNs flow through products such as inf * 0 instead of
// trapping under the library's control word); the environment, flags
// included, is put back afterwards.  A result below the smallest normal
// number of its type is returned as zero, since a subnormal value would
// trap when the caller stores it under that control word.
#include <float.h>
#include <math.h>
#include <stdint.h>

using cld = __complex__ long double;

namespace {

// The unit's environment saved with all exceptions masked; restored at the
// end with the control word and the flags of the caller, but the register
// tags and the stack top as they are now (live values stay live).
class MaskedUnit {
public:
    MaskedUnit() { __asm__ volatile("fnstenv %0" : "=m"(env_) : : "memory"); }
    ~MaskedUnit() {
        uint16_t now[14];
        __asm__ volatile("fnstenv %0" : "=m"(now) : : "memory");
        env_[2] = uint16_t((env_[2] & ~0x3800u) | (now[2] & 0x3800u));  // status word: the top now
        env_[4] = now[4];                                                 // tag word
        __asm__ volatile("fldenv %0" : : "m"(env_) : "memory");
    }
    MaskedUnit(const MaskedUnit &) = delete;
    MaskedUnit &operator=(const MaskedUnit &) = delete;

private:
    uint16_t env_[14];  // the 28-byte protected-mode layout: control, status, tags, ...
};

cld make(long double re, long double im) {
    cld z;
    __real__ z = re;
    __imag__ z = im;
    return z;
}

bool is_inf(long double x) { return __builtin_isinf(x); }
bool is_nan(long double x) { return __builtin_isnan(x); }

// The result in type T, tiny parts flushed to zero (see above).
template <typename T>
T flushed(long double x, long double smallest) {
    if (!is_nan(x) && x != 0 && __builtin_fabsl(x) < smallest) return T(__builtin_copysignl(0.0L, x));
    return T(x);
}

__complex__ double finish_double(cld z) {
    __complex__ double r;
    __real__ r = flushed<double>(__real__ z, DBL_MIN);
    __imag__ r = flushed<double>(__imag__ z, DBL_MIN);
    return r;
}

__complex__ float finish_float(cld z) {
    __complex__ float r;
    __real__ r = flushed<float>(__real__ z, FLT_MIN);
    __imag__ r = flushed<float>(__imag__ z, FLT_MIN);
    return r;
}

cld finish_long_double(cld z) {
    return make(flushed<long double>(__real__ z, LDBL_MIN), flushed<long double>(__imag__ z, LDBL_MIN));
}

// The cosine through a call the compiler keeps apart, so that it does not
// fold a sine and a cosine of one argument into a sincos call.
__attribute__((noinline)) long double cosine(long double y) { return cosl(y); }

cld times_i(cld z) { return make(-__imag__ z, __real__ z); }       // i z
cld times_minus_i(cld z) { return make(__imag__ z, -__real__ z); } // -i z

long double abs_of(cld z) { return hypotl(__real__ z, __imag__ z); }

cld exp_of(cld z) {
    long double x = __real__ z, y = __imag__ z;
    if (y == 0 && !is_nan(x)) return make(expl(x), y);
    long double e = expl(x);
    return make(e * cosine(y), e * sinl(y));
}

cld log_of(cld z) { return make(logl(abs_of(z)), atan2l(__imag__ z, __real__ z)); }

cld sqrt_of(cld z) {
    long double x = __real__ z, y = __imag__ z;
    if (is_inf(y)) return make(__builtin_infl(), y);
    if (x == 0 && y == 0) return make(0.0L, y);
    long double t = sqrtl((__builtin_fabsl(x) + abs_of(z)) / 2);
    if (x >= 0) return make(t, y / (2 * t));
    return make(__builtin_fabsl(y) / (2 * t), __builtin_copysignl(t, y));
}

cld sinh_of(cld z) {
    long double x = __real__ z, y = __imag__ z;
    return make(sinhl(x) * cosine(y), coshl(x) * sinl(y));
}

cld cosh_of(cld z) {
    long double x = __real__ z, y = __imag__ z;
    return make(coshl(x) * cosine(y), sinhl(x) * sinl(y));
}

cld tanh_of(cld z) {
    long double x = __real__ z, y = __imag__ z;
    if (__builtin_fabsl(x) > 22) return make(__builtin_copysignl(1.0L, x), __builtin_copysignl(0.0L, sinl(2 * y)));
    long double d = coshl(2 * x) + cosine(2 * y);
    return make(sinhl(2 * x) / d, sinl(2 * y) / d);
}

cld asinh_of(cld z) { return log_of(z + sqrt_of(z * z + 1.0L)); }
cld acosh_of(cld z) { return log_of(z + sqrt_of(z + 1.0L) * sqrt_of(z - 1.0L)); }
cld atanh_of(cld z) { return (log_of(1.0L + z) - log_of(1.0L - z)) * 0.5L; }
cld asin_of(cld z) { return times_minus_i(asinh_of(times_i(z))); }
cld atan_of(cld z) { return times_minus_i(atanh_of(times_i(z))); }
cld acos_of(cld z) {
    cld a = asin_of(z);
    return make(1.57079632679489661923132169163975144L - __real__ a, -__imag__ a);
}

cld proj_of(cld z) {
    if (is_inf(__real__ z) || is_inf(__imag__ z)) return make(__builtin_infl(), __builtin_copysignl(0.0L, __imag__ z));
    return z;
}

cld pow_of(cld x, cld y) {
    if (__real__ x == 0 && __imag__ x == 0) return make(0.0L, 0.0L);
    return exp_of(y * log_of(x));
}

}  // namespace

// Three forms of a function of one complex argument.
#define ZEP_COMPLEX_FORMS(name, core)                                                          \
    extern "C" double _Complex name(double _Complex z) {                                      \
        MaskedUnit m;                                                                          \
        return finish_double(core(z));                                               \
    }                                                                                          \
    extern "C" float _Complex name##f(float _Complex z) {                                     \
        MaskedUnit m;                                                                          \
        return finish_float(core(z));                                                \
    }                                                                                          \
    extern "C" long double _Complex name##l(long double _Complex z) {                         \
        MaskedUnit m;                                                                          \
        return finish_long_double(core(z));                                         \
    }

cld conj_of(cld z) { return make(__real__ z, -__imag__ z); }
cld sin_of(cld z) { return times_minus_i(sinh_of(times_i(z))); }
cld cos_of(cld z) { return cosh_of(times_i(z)); }
cld tan_of(cld z) { return times_minus_i(tanh_of(times_i(z))); }

/* conj, cproj, cexp, clog, csqrt, csin, ccos, ctan, casin, cacos, catan,
 * csinh, ccosh, ctanh, casinh, cacosh, catanh (and their f and l forms) */
ZEP_COMPLEX_FORMS(conj, conj_of)
ZEP_COMPLEX_FORMS(cproj, proj_of)
ZEP_COMPLEX_FORMS(cexp, exp_of)
ZEP_COMPLEX_FORMS(clog, log_of)
ZEP_COMPLEX_FORMS(csqrt, sqrt_of)
ZEP_COMPLEX_FORMS(csin, sin_of)
ZEP_COMPLEX_FORMS(ccos, cos_of)
ZEP_COMPLEX_FORMS(ctan, tan_of)
ZEP_COMPLEX_FORMS(casin, asin_of)
ZEP_COMPLEX_FORMS(cacos, acos_of)
ZEP_COMPLEX_FORMS(catan, atan_of)
ZEP_COMPLEX_FORMS(csinh, sinh_of)
ZEP_COMPLEX_FORMS(ccosh, cosh_of)
ZEP_COMPLEX_FORMS(ctanh, tanh_of)
ZEP_COMPLEX_FORMS(casinh, asinh_of)
ZEP_COMPLEX_FORMS(cacosh, acosh_of)
ZEP_COMPLEX_FORMS(catanh, atanh_of)

extern "C" {

/* cpow */
double _Complex cpow(double _Complex x, double _Complex y) {
    MaskedUnit m;
    return finish_double(pow_of(x, y));
}

/* cpowf */
float _Complex cpowf(float _Complex x, float _Complex y) {
    MaskedUnit m;
    return finish_float(pow_of(x, y));
}

/* cpowl */
long double _Complex cpowl(long double _Complex x, long double _Complex y) {
    MaskedUnit m;
    return finish_long_double(pow_of(x, y));
}

/* cabs */
double cabs(double _Complex z) { return hypot(__real__ z, __imag__ z); }
/* cabsf */
float cabsf(float _Complex z) { return hypotf(__real__ z, __imag__ z); }
/* cabsl */
long double cabsl(long double _Complex z) { return hypotl(__real__ z, __imag__ z); }

/* carg */
double carg(double _Complex z) { return atan2(__imag__ z, __real__ z); }
/* cargf */
float cargf(float _Complex z) { return atan2f(__imag__ z, __real__ z); }
/* cargl */
long double cargl(long double _Complex z) { return atan2l(__imag__ z, __real__ z); }

/* creal */
double creal(double _Complex z) { return __real__ z; }
/* crealf */
float crealf(float _Complex z) { return __real__ z; }
/* creall */
long double creall(long double _Complex z) { return __real__ z; }

/* cimag */
double cimag(double _Complex z) { return __imag__ z; }
/* cimagf */
float cimagf(float _Complex z) { return __imag__ z; }
/* cimagl */
long double cimagl(long double _Complex z) { return __imag__ z; }

}  // extern "C"
