/* The special functions' rules and failures: values at the edges, the
 * error path of _erf/_erfc/_gamma and the Bessel report (record, errno,
 * default), a matherr routine that supplies the result, and the C99 forms
 * with their own special values and errno. */
#include <errno.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include "harness.h"

static int calls, take_it;
static struct exception seen;

int matherr(struct exception *e) {
    calls++;
    seen = *e;
    if (take_it) e->retval = 42.0;
    return take_it;
}

static unsigned long long bits(double v) {
    unsigned long long b;
    memcpy(&b, &v, sizeof b);
    return b;
}

#define INF __builtin_inf()
#define NAN_ __builtin_nan("")

enum { ERF, ERFC, GAMMA, J0, J1, JN, Y0, Y1, YN, C_ERF, C_ERFC, C_LGAMMA, C_TGAMMA, C_J0, C_J1, C_JN, C_Y0, C_Y1, C_YN };
static const char *const names[] = {"_erf", "_erfc", "_gamma", "_j0", "_j1", "_jn", "_y0", "_y1", "_yn",
                                    "erf", "erfc", "lgamma", "tgamma", "j0", "j1", "jn", "y0", "y1", "yn"};

static double call(int fn, int n, double x) {
    volatile double vx = x;
    switch (fn) {
    case ERF: return _erf(vx);
    case ERFC: return _erfc(vx);
    case GAMMA: return _gamma(vx);
    case J0: return _j0(vx);
    case J1: return _j1(vx);
    case JN: return _jn(n, vx);
    case Y0: return _y0(vx);
    case Y1: return _y1(vx);
    case YN: return _yn(n, vx);
    case C_ERF: return erf(vx);
    case C_ERFC: return erfc(vx);
    case C_LGAMMA: return lgamma(vx);
    case C_TGAMMA: return tgamma(vx);
    case C_J0: return j0(vx);
    case C_J1: return j1(vx);
    case C_JN: return jn(n, vx);
    case C_Y0: return y0(vx);
    case C_Y1: return y1(vx);
    default: return yn(n, vx);
    }
}

/* A case: the result within ulps (-1: the same bits; NaN: any NaN),
 * errno (-1: unchanged), and the record's type and name (type 0: the
 * matherr routine is not called). */
struct special_case {
    int fn, n;
    double x, result;
    int ulps, err, type;
    const char *record;
};

static int within(double got, double want, int ulps) {
    if (want != want) return got != got;
    if (ulps < 0) return bits(got) == bits(want);
    if (got == want) return 1;
    long long d = (long long)(bits(got) - bits(want));
    if ((got < 0) != (want < 0)) return 0;
    return d <= ulps && d >= -ulps;
}

static void run(const struct special_case *cases, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        const struct special_case *c = &cases[i];
        char what[64], num[24];
        strcpy(what, names[c->fn]);
        strcat(what, " case ");
        strcat(what, th_num(i, num));
        calls = 0;
        memset(&seen, 0, sizeof seen);
        errno = -1;
        double got = call(c->fn, c->n, c->x);
        th_check(within(got, c->result, c->ulps), __FILE__, __LINE__, what);
        th_check_eq(errno, c->err, __FILE__, __LINE__, what);
        th_check_eq(calls, c->type != 0, __FILE__, __LINE__, what);
        if (c->type && calls) {
            th_check_eq(seen.type, c->type, __FILE__, __LINE__, what);
            th_check_str(seen.name, c->record, __FILE__, __LINE__, what);
            th_check(bits(seen.arg1) == bits(c->x), __FILE__, __LINE__, what);
            /* the order n travels in the second argument field */
            th_check(seen.arg2 == ((c->fn == JN || c->fn == YN) ? (double)c->n : 0.0), __FILE__, __LINE__, what);
        }
        th_check_eq(_control87(0, 0), CW_DEFAULT | EM_UNDERFLOW, __FILE__, __LINE__, what);
    }
}

static const struct special_case cases[] = {
    /* error function */
    {ERF, 0, 0.5, 0.5204998778130465, 1, -1, 0, 0},
    {ERF, 0, -0.5, -0.5204998778130465, 1, -1, 0, 0},
    {ERF, 0, 7.0, 1.0, -1, -1, 0, 0},
    {ERF, 0, -INF, -1.0, -1, -1, 0, 0},
    {ERF, 0, 0.0, 0.0, -1, -1, 0, 0},
    {ERF, 0, NAN_, NAN_, 0, -1, 0, 0},
    {ERFC, 0, 1.0, 0.15729920705028513, 1, -1, 0, 0},
    {ERFC, 0, -1.0, 1.8427007929497148, 1, -1, 0, 0},
    {ERFC, 0, 10.0, 2.088487583762545e-45, 1, -1, 0, 0},
    {ERFC, 0, 26.0, 5.663192408856143e-296, 2, -1, 0, 0},
    {ERFC, 0, 30.0, 0.0, -1, ERANGE, UNDERFLOW, "erfc"},
    {ERFC, 0, 27.0, 0.0, -1, ERANGE, UNDERFLOW, "erfc"},     /* 5.2e-319 lies below DBL_MIN */
    {ERFC, 0, INF, 0.0, -1, ERANGE, UNDERFLOW, "erfc"},
    {ERFC, 0, -30.0, 2.0, -1, -1, 0, 0},
    /* ln gamma */
    {GAMMA, 0, 1.0, 0.0, -1, -1, 0, 0},
    {GAMMA, 0, 2.0, 0.0, -1, -1, 0, 0},
    {GAMMA, 0, 0.5, 0.5723649429247001, 1, -1, 0, 0},
    {GAMMA, 0, 100.0, 359.1342053695754, 1, -1, 0, 0},
    {GAMMA, 0, 1e-300, 690.7755278982137, 1, -1, 0, 0},
    {GAMMA, 0, 0.0, INF, -1, ERANGE, DOMAIN, "gamma"},
    {GAMMA, 0, -1.5, -NAN_, 0, EDOM, DOMAIN, "gamma"},
    {GAMMA, 0, -3.0, -NAN_, 0, EDOM, DOMAIN, "gamma"},
    {GAMMA, 0, 1e306, INF, -1, ERANGE, OVERFLOW, "gamma"},
    {GAMMA, 0, INF, INF, -1, ERANGE, OVERFLOW, "gamma"},
    {GAMMA, 0, NAN_, NAN_, 0, EDOM, 7, "gamma"},
    /* Bessel functions of order 0 and 1 */
    {J0, 0, 0.0, 1.0, -1, -1, 0, 0},
    {J0, 0, 1.0, 0.7651976865579666, 1, -1, 0, 0},
    {J0, 0, -10.0, -0.2459357644513483, 2, -1, 0, 0},
    {J0, 0, 1e17, 0.0, -1, ERANGE, TLOSS, "_j0"},
    {J0, 0, -INF, 0.0, -1, ERANGE, TLOSS, "_j0"},
    {J1, 0, 0.0, 0.0, -1, -1, 0, 0},
    {J1, 0, 1e-9, 5e-10, 1, -1, 0, 0},
    {J1, 0, -2.0, -0.5767248077568734, 1, -1, 0, 0},
    {J1, 0, 1e-307, 5e-308, 1, -1, 0, 0},
    {J1, 0, -1e17, 0.0, -1, ERANGE, TLOSS, "_j1"},
    {Y0, 0, 0.0, -INF, -1, EDOM, DOMAIN, "_y0"},
    {Y0, 0, -1.0, -INF, -1, EDOM, DOMAIN, "_y0"},
    {Y0, 0, 1.0, 0.08825696421567696, 2, -1, 0, 0},
    {Y0, 0, 1e-10, -14.732516272697242, 1, -1, 0, 0},
    {Y0, 0, 1e17, 0.0, -1, ERANGE, TLOSS, "_y0"},
    {Y1, 0, 0.0, -INF, -1, -1, 0, 0},
    {Y1, 0, -1.0, -INF, -1, EDOM, DOMAIN, "_y1"},
    {Y1, 0, 1.0, -0.7812128213002887, 1, -1, 0, 0},
    {Y1, 0, 1e-308, -6.366197723675814e307, 1, -1, 0, 0},   /* finite: no report */
    {Y1, 0, 1e-309, -INF, -1, ERANGE, OVERFLOW, "_y1"},
    {Y1, 0, 1e17, 0.0, -1, ERANGE, TLOSS, "_y1"},
    /* order n */
    {JN, 5, 0.0, 0.0, -1, -1, 0, 0},
    {JN, 2, 1.0, 0.11490348493190048, 2, -1, 0, 0},
    {JN, 20, 1.0, 3.873503008524658e-25, 4, -1, 0, 0},     /* representable: no underflow */
    {JN, -3, 2.0, -0.12894324947440205, 2, -1, 0, 0},
    {JN, 50, 1e-10, 0.0, -1, ERANGE, UNDERFLOW, "_jn"},
    {JN, 2, 1e17, 0.0, -1, ERANGE, TLOSS, "_jn"},
    {JN, 3, 100.0, 0.07628420172033194, 8, -1, 0, 0},
    {YN, 2, 1.0, -1.6506826068162546, 2, -1, 0, 0},
    {YN, -3, 2.0, 1.1277837768404277, 2, -1, 0, 0},
    {YN, 3, -1.0, -INF, -1, EDOM, DOMAIN, "_yn"},
    {YN, 3, 0.0, -INF, -1, EDOM, DOMAIN, "_yn"},
    {YN, 2, 1e17, 0.0, -1, ERANGE, TLOSS, "_yn"},
    {YN, 100, 1e-3, -INF, -1, ERANGE, OVERFLOW, "_yn"},
    /* the C99 forms: no record, C99's values and errno */
    {C_ERF, 0, 0.5, 0.5204998778130465, 1, -1, 0, 0},
    {C_ERFC, 0, 30.0, 0.0, -1, ERANGE, 0, 0},
    {C_ERFC, 0, INF, 0.0, -1, -1, 0, 0},
    {C_ERFC, 0, -INF, 2.0, -1, -1, 0, 0},
    {C_LGAMMA, 0, -0.5, 1.2655121234846454, 2, -1, 0, 0},
    {C_LGAMMA, 0, -2.5, -0.05624371649767405, 16, -1, 0, 0},
    {C_LGAMMA, 0, 0.0, INF, -1, ERANGE, 0, 0},
    {C_LGAMMA, 0, -2.0, INF, -1, ERANGE, 0, 0},
    {C_LGAMMA, 0, -INF, INF, -1, -1, 0, 0},
    {C_LGAMMA, 0, 1e306, INF, -1, ERANGE, 0, 0},
    {C_TGAMMA, 0, 5.0, 24.0, 1, -1, 0, 0},
    {C_TGAMMA, 0, 0.5, 1.7724538509055159, 1, -1, 0, 0},
    {C_TGAMMA, 0, -0.5, -3.5449077018110318, 2, -1, 0, 0},
    {C_TGAMMA, 0, 170.5, 5.5620924145599996e305, 4, -1, 0, 0},
    {C_TGAMMA, 0, 0.0, INF, -1, ERANGE, 0, 0},
    {C_TGAMMA, 0, -0.0, -INF, -1, ERANGE, 0, 0},
    {C_TGAMMA, 0, -1.0, NAN_, 0, EDOM, 0, 0},
    {C_TGAMMA, 0, -INF, NAN_, 0, EDOM, 0, 0},
    {C_TGAMMA, 0, 172.0, INF, -1, ERANGE, 0, 0},
    {C_J0, 0, INF, 0.0, -1, -1, 0, 0},
    {C_J1, 0, -2.0, -0.5767248077568734, 1, -1, 0, 0},
    {C_Y0, 0, 0.0, -INF, -1, ERANGE, 0, 0},
    {C_Y0, 0, -1.0, NAN_, 0, EDOM, 0, 0},
    {C_Y1, 0, 1e-309, -INF, -1, ERANGE, 0, 0},
    {C_Y1, 0, INF, 0.0, -1, -1, 0, 0},
    {C_JN, 20, 1.0, 3.873503008524658e-25, 4, -1, 0, 0},
    {C_JN, 50, 1e-10, 0.0, -1, ERANGE, 0, 0},
    {C_YN, 2, 0.0, -INF, -1, ERANGE, 0, 0},
    {C_YN, 2, -1.0, NAN_, 0, EDOM, 0, 0},
    {C_YN, 100, 1e-3, -INF, -1, ERANGE, 0, 0},
};

/* Relations between the entry points. */
static void relation_cases(void) {
    static const double xs[] = {0.3, 1.5, 2.9, 4.0, 4.5, 12.25, 1000.5, 3e9};
    for (unsigned i = 0; i < sizeof xs / sizeof xs[0]; ++i) {
        double x = xs[i];
        CHECK(bits(_erf(-x)) == bits(-_erf(x)));
        CHECK(within(_erfc(-x), 2.0 - _erfc(x), 1));
        CHECK(bits(_jn(0, x)) == bits(_j0(x)));
        CHECK(bits(_jn(1, x)) == bits(_j1(x)));
        CHECK(bits(_jn(-1, x)) == bits(_j1(-x)));
        CHECK(bits(_yn(0, x)) == bits(_y0(x)));
        CHECK(bits(_yn(-3, x)) == bits(-_yn(3, x)));
        CHECK(bits(_jn(-4, x)) == bits(_jn(4, x)));
        CHECK(bits(_j1(-x)) == bits(-_j1(x)));
        CHECK(bits(erf(x)) == bits(_erf(x)));
        CHECK(bits(j0(x)) == bits(_j0(x)) && bits(y1(x)) == bits(_y1(x)) && bits(yn(5, x)) == bits(_yn(5, x)));
        CHECK(x > 170 || bits(lgamma(x)) == bits(_gamma(x)));
    }
}

/* A matherr routine that supplies the result: the record's result comes
 * back and errno stays, for the Bessel report and for the error path. */
static void matherr_cases(void) {
    calls = 0;
    take_it = 1;
    errno = 1234;
    CHECK(_j0(1e17) == 42.0);
    CHECK(_y0(-1.0) == 42.0);
    CHECK(_jn(50, 1e-10) == 42.0);
    CHECK(_erfc(30.0) == 42.0);
    CHECK(_gamma(-1.5) == 42.0);
    CHECK_EQ(errno, 1234);
    CHECK_EQ(calls, 5);
    /* the report's default result is in the record the routine sees */
    CHECK(seen.type == DOMAIN);
    take_it = 0;
    calls = 0;
    CHECK(erfc(30.0) == 0.0 && calls == 0);   /* the C99 forms make no record */
}

/* Subnormal arguments and results (the program rounds them to double only
 * with underflow masked). */
static void subnormal_cases(void) {
    _control87(EM_UNDERFLOW, EM_UNDERFLOW);
    volatile double tiny = 4.9406564584124654e-324, small = 1e-310;
    CHECK(_erf(tiny) == tiny);                     /* 1.128 x rounds to x */
    CHECK(_erf(small) > 1.12837916e-310 && _erf(small) < 1.12837917e-310);
    CHECK(_j1(small) == 5e-311);
    errno = 0;
    double r = erfc(27.0);                         /* 5.2e-319 */
    CHECK(r > 5.2e-319 && r < 5.3e-319);
    CHECK_EQ(errno, ERANGE);
    _fpreset();
}

int main(void) {
    /* Some arguments are subnormal: the program itself stores them only
     * with underflow masked (the functions do not depend on it). */
    _control87(EM_UNDERFLOW, EM_UNDERFLOW);
    run(cases, sizeof cases / sizeof cases[0]);
    _fpreset();
    relation_cases();
    matherr_cases();
    subnormal_cases();
    return TEST_DONE();
}
