/* complex.h and tgmath.h: values of the complex functions in the three
 * types against identities and known values, special operands flowing
 * through without a trap, and the type-generic names picking the right
 * function. */
#include <complex.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include "harness.h"

/* The tolerance is absolute near zero and relative for large values: for an expected 0 it is tol,
   for 1024 it is 1025 * tol. Each part is judged on its own. */
static int near(double complex a, double complex b, double tol)
{
    if (isnan(creal(a)) || isnan(cimag(a))) return 0;   /* an ordered compare of a NaN would trap */
    return fabs(creal(a) - creal(b)) <= tol * (1 + fabs(creal(b))) &&
           fabs(cimag(a) - cimag(b)) <= tol * (1 + fabs(cimag(b)));
}

static void values(void)
{
    const double pi = 3.14159265358979323846;
    /* Each row gives the argument and then the expected result. The ctanh row has a real part of
       1000, where sinh and cosh both overflow a double, so their plain quotient could not give the
       limit 1. */
    static const struct { const char *name; double complex (*fn)(double complex); double re, im, want_re, want_im; } cases[] = {
        {"cexp", cexp, 0, 0, 1, 0},
        {"cexp", cexp, 1, 0, 2.718281828459045, 0},
        {"cexp", cexp, 0, 3.14159265358979323846, -1, 0},
        {"clog", clog, -1, 0, 0, 3.14159265358979323846},
        {"clog", clog, 0, 1, 0, 1.5707963267948966},
        {"csqrt", csqrt, -4, 0, 0, 2},
        {"csqrt", csqrt, 0, 2, 1, 1},
        {"csqrt", csqrt, 3, 4, 2, 1},
        {"csin", csin, 0, 1, 0, 1.1752011936438014},
        {"ccos", ccos, 0, 1, 1.5430806348152437, 0},
        {"ctan", ctan, 0, 1, 0, 0.7615941559557649},
        {"csinh", csinh, 1, 0, 1.1752011936438014, 0},
        {"ccosh", ccosh, 0, 3.14159265358979323846, -1, 0},
        {"ctanh", ctanh, 1000, 1, 1, 0},
        {"casin", casin, 1, 0, 1.5707963267948966, 0},
        {"cacos", cacos, 1, 0, 0, 0},
        {"catan", catan, 1, 0, 0.7853981633974483, 0},
        {"casinh", casinh, 0, 1, 0, 1.5707963267948966},
        {"cacosh", cacosh, 1, 0, 0, 0},
        {"catanh", catanh, 0.5, 0, 0.5493061443340549, 0},
        {"conj", conj, 1, 2, 1, -2},
        {"cproj", cproj, 1, 2, 1, 2},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* A zero im stays +0 here, which puts -1 and -4 on the upper side of the branch cut; that
           is why clog expects +pi and csqrt expects +2i. */
        double complex z = cases[i].re + cases[i].im * I;
        double complex got = cases[i].fn(z);
        if (!near(got, cases[i].want_re + cases[i].want_im * I, 1e-14)) {
            /* CHECK is shared by all rows, so the function's name is written first to tell which
               one failed. */
            th_write(cases[i].name);
            th_write(": ");
        }
        CHECK(near(got, cases[i].want_re + cases[i].want_im * I, 1e-14));
    }
    CHECK(fabs(cabs(3 + 4 * I) - 5) < 1e-15);
    CHECK(fabs(carg(-1 + 0 * I) - pi) < 1e-15);
    CHECK(creal(2 + 3 * I) == 2 && cimag(2 + 3 * I) == 3);
    CHECK(near(cpow(2 + 0 * I, 10 + 0 * I), 1024, 1e-13));
    CHECK(near(cpow(I, 2 + 0 * I), -1, 1e-15));
    /* A tolerance of 0 demands an exact zero, although the logarithm of the base is infinite. */
    CHECK(near(cpow(0 * I, 2 + 0 * I), 0, 0));
    /* identities over a few points: exp(log z) = z, sqrt(z)^2 = z, sin^2 + cos^2 = 1 */
    for (double re = -3; re <= 3; re += 1.5)
        for (double im = -2; im <= 2; im += 1) {
            double complex z = re + im * I;
            /* The logarithm of 0 is infinite, so the first identity can't hold there. The steps of
               1.5 and 1 are exact in binary, so the loops do hit 0 exactly. */
            if (re == 0 && im == 0) continue;
            CHECK(near(cexp(clog(z)), z, 1e-14));
            double complex r = csqrt(z);
            CHECK(near(r * r, z, 1e-14));
            double complex s = csin(z), c = ccos(z);
            /* The tolerance is looser because large terms cancel: at z = 2i the squares are about
               -13.15 and 14.15, and their sum is 1. */
            CHECK(near(s * s + c * c, 1, 1e-12));
            CHECK(near(csinh(casinh(z)), z, 1e-12));
        }
    /* the float and long double forms */
    CHECK(fabsf(crealf(csqrtf(-4.0f + 0.0f * I))) < 1e-6f && fabsf(cimagf(csqrtf(-4.0f + 0.0f * I)) - 2) < 1e-6f);
    long double complex l = cexpl(1.0L + 0.0L * I);
    /* The bound is finer than a double can resolve, so a result rounded to double on the way would
       fail. near() takes double complex and would lose the extra digits. */
    CHECK(fabsl(creall(l) - 2.71828182845904523536L) < 1e-17L);
    CHECK(fabsf(cabsf(3.0f + 4.0f * I) - 5) < 1e-6f);
}

static void special_operands(void)
{
    /* infinities and NaNs go through products like inf * 0 without a trap */
    double complex big = cexp(1000.0 + 1.0 * I);
    /* exp(1000) overflows, and cos 1 and sin 1 are both nonzero, so both parts become infinite. */
    CHECK(isinf(creal(big)) && isinf(cimag(big)));
    double complex tiny = cexp(-1000.0 + 1.0 * I);
    CHECK(creal(tiny) == 0 && cimag(tiny) == 0);       /* no subnormal comes back */
    double complex p = cproj(INFINITY + 5.0 * I);
    /* cproj maps every infinity to one point, so the 5 in the imaginary part must vanish. */
    CHECK(isinf(creal(p)) && cimag(p) == 0);
    double complex n = csqrt(NAN + 1.0 * I);
    CHECK(isnan(creal(n)));
    double complex lz = clog(0.0 + 0.0 * I);
    CHECK(isinf(creal(lz)) && creal(lz) < 0);
}

#include <tgmath.h>
/* tgmath.h is included only just above, so calls such as fabs and creal in the earlier tests are
   plain functions, while here they are type-generic macros. */
static void type_generic(void)
{
    float f = 2.0f;
    long double ld = 2.0L;
    /* sizeof looks only at the type of the call and doesn't run it, so these lines check which
       function is picked, not its value. */
    CHECK(sizeof(sqrt(f)) == sizeof(float));
    CHECK(sizeof(sqrt(ld)) == sizeof(long double));
    CHECK(sizeof(sqrt(2.0)) == sizeof(double));
    CHECK(sizeof(sqrt(f * I)) == sizeof(float complex));
    CHECK(fabs(sqrt(2.0) - 1.4142135623730951) < 1e-15);
    /* The complex argument selects the complex root, i; a real -1.0 would give a NaN. */
    double complex z = sqrt(-1.0 + 0.0 * I);
    CHECK(fabs(cimag(z) - 1) < 1e-15);
    /* The integer 3 counts as a double in the selection. */
    CHECK(pow(2.0, 3) == 8.0);
}

int main(void)
{
    values();
    special_operands();
    type_generic();
    return TEST_DONE();
}
