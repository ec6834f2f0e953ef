/* complex.h - complex arithmetic (ISO C99), in double, float and long double. */
#ifndef _COMPLEX_H
#define _COMPLEX_H
#include <_zepdefs.h>

#define complex _Complex
#define _Complex_I (__extension__ 1.0iF)
#define I _Complex_I

/* One use declares three functions by pasting a suffix: csin gives csin, csinf and csinl. It fits
   only one complex argument with a complex result, so cabs, carg, creal, cimag and cpow are
   written out. */
#define _ZEP_COMPLEX_FAMILY(name) \
    double _Complex name(double _Complex z); \
    float _Complex name##f(float _Complex z); \
    long double _Complex name##l(long double _Complex z);

_ZEP_BEGIN
double cabs(double _Complex z); float cabsf(float _Complex z); long double cabsl(long double _Complex z);
double carg(double _Complex z); float cargf(float _Complex z); long double cargl(long double _Complex z);
/* Must stay above the creal and cimag macros, which would otherwise expand inside these
   prototypes. */
double creal(double _Complex z); float crealf(float _Complex z); long double creall(long double _Complex z);
double cimag(double _Complex z); float cimagf(float _Complex z); long double cimagl(long double _Complex z);
_ZEP_COMPLEX_FAMILY(conj)
_ZEP_COMPLEX_FAMILY(cproj)
_ZEP_COMPLEX_FAMILY(cexp)
_ZEP_COMPLEX_FAMILY(clog)
_ZEP_COMPLEX_FAMILY(csqrt)
_ZEP_COMPLEX_FAMILY(csin)
_ZEP_COMPLEX_FAMILY(ccos)
_ZEP_COMPLEX_FAMILY(ctan)
_ZEP_COMPLEX_FAMILY(casin)
_ZEP_COMPLEX_FAMILY(cacos)
_ZEP_COMPLEX_FAMILY(catan)
_ZEP_COMPLEX_FAMILY(csinh)
_ZEP_COMPLEX_FAMILY(ccosh)
_ZEP_COMPLEX_FAMILY(ctanh)
_ZEP_COMPLEX_FAMILY(casinh)
_ZEP_COMPLEX_FAMILY(cacosh)
_ZEP_COMPLEX_FAMILY(catanh)
double _Complex cpow(double _Complex x, double _Complex y);
float _Complex cpowf(float _Complex x, float _Complex y);
long double _Complex cpowl(long double _Complex x, long double _Complex y);
_ZEP_END
#undef _ZEP_COMPLEX_FAMILY

#if !defined(__cplusplus)
#define creal(z) __real__ (z)
#define cimag(z) __imag__ (z)
#endif
#endif
