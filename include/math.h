/* math.h - mathematics.  The special values are read-only data of the
 * library: +infinity and a positive quiet NaN in each format. */
#ifndef _MATH_H
#define _MATH_H
#include <_zepdefs.h>

_ZEP_BEGIN
extern const double _infinity;         /* +infinity */
extern const double _dposqnan;         /* positive quiet NaN */
extern const float _fposinfi;          /* +infinity */
extern const float _fposqnan;          /* positive quiet NaN */
extern const long double _LHUGE_VAL;   /* +infinity */
extern const long double _ldposinfi;   /* +infinity */
extern const long double _ldposqnan;   /* positive quiet NaN */

/* The record a matherr routine receives when a math routine fails.  A
 * program may define its own `int matherr(struct exception *)`: when it
 * returns non-zero, retval becomes the routine's result and errno stays. */
struct exception {
    int type;          /* DOMAIN .. TLOSS, or 7 for any other error */
    char *name;        /* the routine's name */
    double arg1;
    double arg2;
    double retval;
};
#define DOMAIN 1       /* argument outside the domain */
#define SING 2         /* singularity */
#define OVERFLOW 3
#define UNDERFLOW 4
#define TLOSS 5        /* total loss of significance */

/* The library's own matherr routine: takes the default result. */
int _matherr(struct exception *record);

/* Elementary functions, computed in extended precision. */
double ceil(double x);
double frexp(double x, int *exponent);
double modf(double x, double *integral);
double fmod(double x, double y);
double pow(double x, double y);
double _hypot(double x, double y);
int _ilog2(unsigned int n);

/* Special functions.  _gamma is the logarithm of the gamma function. */
double _erf(double x);
double _erfc(double x);
double _gamma(double x);
double _j0(double x);
double _j1(double x);
double _jn(int n, double x);
double _y0(double x);
double _y1(double x);
double _yn(int n, double x);

/* The same functions with the C99 and POSIX names and rules. */
double erf(double x);
double erfc(double x);
double lgamma(double x);
double tgamma(double x);
double j0(double x);
double j1(double x);
double jn(int n, double x);
double y0(double x);
double y1(double x);
double yn(int n, double x);
_ZEP_END

#define HUGE_VAL _infinity
#define HUGE_VALF _fposinfi
#define HUGE_VALL _LHUGE_VAL

#endif
