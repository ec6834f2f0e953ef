/* The C99 functions of math.h: special operands and errno (a table per
 * arity, every function called through a pointer so that the compiler
 * cannot fold it), the matherr record of an error, the float and long
 * double forms, the rounding functions under each rounding mode, and a
 * sweep of every function over special, subnormal and huge operands under
 * the library's trapping control word (a trap would end the program). */
#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include "harness.h"

/* Calls through pointers: the compiler would fold or rewrite the calls
 * (pow(x, -1) becomes 1/x) and test itself instead of the library. */
static __typeof__(sinf) *volatile sinf_p = sinf;
static __typeof__(sinl) *volatile sinl_p = sinl;
static __typeof__(expl) *volatile expl_p = expl;
static __typeof__(logl) *volatile logl_p = logl;
static __typeof__(atan2l) *volatile atan2l_p = atan2l;
static __typeof__(sqrtl) *volatile sqrtl_p = sqrtl;
static __typeof__(expf) *volatile expf_p = expf;
static __typeof__(powf) *volatile powf_p = powf;
static __typeof__(powl) *volatile powl_p = powl;
static __typeof__(tgammaf) *volatile tgammaf_p = tgammaf;
static __typeof__(lgammal) *volatile lgammal_p = lgammal;
static __typeof__(erfcf) *volatile erfcf_p = erfcf;
static __typeof__(remquo) *volatile remquo_p = remquo;
static __typeof__(remquof) *volatile remquof_p = remquof;
static __typeof__(fmodf) *volatile fmodf_p = fmodf;
static __typeof__(fmodl) *volatile fmodl_p = fmodl;
static __typeof__(fmal) *volatile fmal_p = fmal;
static __typeof__(fmaf) *volatile fmaf_p = fmaf;
static __typeof__(fma) *volatile fma_p = fma;
static __typeof__(frexpf) *volatile frexpf_p = frexpf;
static __typeof__(frexpl) *volatile frexpl_p = frexpl;
static __typeof__(modff) *volatile modff_p = modff;
static __typeof__(modfl) *volatile modfl_p = modfl;
static __typeof__(ldexpl) *volatile ldexpl_p = ldexpl;
static __typeof__(ldexpf) *volatile ldexpf_p = ldexpf;
static __typeof__(ilogb) *volatile ilogb_p = ilogb;
static __typeof__(ilogbl) *volatile ilogbl_p = ilogbl;
static __typeof__(lround) *volatile lround_p = lround;
static __typeof__(llround) *volatile llround_p = llround;
static __typeof__(lrint) *volatile lrint_p = lrint;
static __typeof__(llrintl) *volatile llrintl_p = llrintl;
static __typeof__(nanf) *volatile nanf_p = nanf;
static __typeof__(nan) *volatile nan_p = nan;
static __typeof__(nexttowardf) *volatile nexttowardf_p = nexttowardf;
static __typeof__(nextafterl) *volatile nextafterl_p = nextafterl;
static __typeof__(cbrtl) *volatile cbrtl_p = cbrtl;
static __typeof__(cbrtf) *volatile cbrtf_p = cbrtf;
static __typeof__(hypotl) *volatile hypotl_p = hypotl;
static __typeof__(hypotf) *volatile hypotf_p = hypotf;
static __typeof__(fabsl) *volatile fabsl_p = fabsl;
static __typeof__(llrintf) *volatile llrintf_p = llrintf;
/* These defines have to stand below the pointer definitions: above them, each initialiser would
   expand to the very pointer being defined. From here on a plain use of one of these names, even
   as a function address, reads the volatile pointer at run time. */
#define sinf (*sinf_p)
#define sinl (*sinl_p)
#define expl (*expl_p)
#define logl (*logl_p)
#define atan2l (*atan2l_p)
#define sqrtl (*sqrtl_p)
#define expf (*expf_p)
#define powf (*powf_p)
#define powl (*powl_p)
#define tgammaf (*tgammaf_p)
#define lgammal (*lgammal_p)
#define erfcf (*erfcf_p)
#define remquo (*remquo_p)
#define remquof (*remquof_p)
#define fmodf (*fmodf_p)
#define fmodl (*fmodl_p)
#define fmal (*fmal_p)
#define fmaf (*fmaf_p)
#define fma (*fma_p)
#define frexpf (*frexpf_p)
#define frexpl (*frexpl_p)
#define modff (*modff_p)
#define modfl (*modfl_p)
#define ldexpl (*ldexpl_p)
#define ldexpf (*ldexpf_p)
#define ilogb (*ilogb_p)
#define ilogbl (*ilogbl_p)
#define lround (*lround_p)
#define llround (*llround_p)
#define lrint (*lrint_p)
#define llrintl (*llrintl_p)
#define nanf (*nanf_p)
#define nan (*nan_p)
#define nexttowardf (*nexttowardf_p)
#define nextafterl (*nextafterl_p)
#define cbrtl (*cbrtl_p)
#define cbrtf (*cbrtf_p)
#define hypotl (*hypotl_p)
#define hypotf (*hypotf_p)
#define fabsl (*fabsl_p)
#define llrintf (*llrintf_p)

/* calls counts the errors reported to matherr; take_it decides whether matherr claims them. While
   take_it is 0 the library's own result and errno stand, which the value tables below depend on. */
static int calls, take_it;
static struct exception seen;

/* The math library calls this hook on an error. A nonzero return means the error is handled:
   e->retval becomes the function's result and errno stays untouched. Zero leaves both to the
   library. The record is copied because the checks look at it after the failing call has returned. */
int matherr(struct exception *e) {
    calls++;
    seen = *e;
    if (take_it) e->retval = 42.0;
    return take_it;
}

/* The bit pattern tells -0.0 from 0.0, which == does not, and lets two doubles be subtracted as
   integers to count the steps between them. */
static unsigned long long bits(double v) {
    unsigned long long b;
    memcpy(&b, &v, sizeof b);
    return b;
}

#define ANY_NAN 1  /* expectation: some NaN */
#define INF __builtin_inf()
/* The smallest positive subnormal double, 2^-1074; the exp2 and logb rows below use it in that
   sense. */
#define SUB_MIN 4.9406564584124654e-324

typedef double (*unary)(double);
typedef double (*binary)(double, double);

/* One row per call: expect is compared bit for bit unless want_nan is set, in which case it is
   ignored; err is the errno wanted afterwards, 0 meaning untouched. The rows hold with underflow
   masked: exp(-740) is expected as the subnormal 4.2e-322 with ERANGE, while check_flush wants
   zero for the same argument under the library's word. An exact limit such as exp(-INF) = 0 is no
   error, but exp(-746) = 0 is a range error. */
static const struct {
    const char *name;
    unary f;
    double x, expect;
    int want_nan, err;
} unary_cases[] = {
    {"sqrt", sqrt, 4.0, 2.0, 0, 0},          {"sqrt", sqrt, -0.0, -0.0, 0, 0},
    {"sqrt", sqrt, -1.0, 0, ANY_NAN, EDOM},  {"sqrt", sqrt, INF, INF, 0, 0},
    {"sqrt", sqrt, 2.0, 1.4142135623730951, 0, 0},
    {"sin", sin, 0.0, 0.0, 0, 0},            {"sin", sin, -0.0, -0.0, 0, 0},
    {"sin", sin, INF, 0, ANY_NAN, EDOM},     {"sin", sin, 1e22, -0.8522008497671888, 0, 0},
    {"sin", sin, 3.141592653589793, 1.2246467991473532e-16, 0, 0},
    {"cos", cos, 0.0, 1.0, 0, 0},            {"cos", cos, -INF, 0, ANY_NAN, EDOM},
    {"cos", cos, 1e300, -0.5753861119575491, 0, 0},
    {"tan", tan, 1.5707963267948966, 1.633123935319537e16, 0, 0},
    {"tan", tan, -0.0, -0.0, 0, 0},
    {"asin", asin, 1.0, 1.5707963267948966, 0, 0}, {"asin", asin, 1.0000001, 0, ANY_NAN, EDOM},
    {"acos", acos, -1.0, 3.141592653589793, 0, 0}, {"acos", acos, 1.0, 0.0, 0, 0},
    {"acos", acos, -2.0, 0, ANY_NAN, EDOM},
    {"atan", atan, INF, 1.5707963267948966, 0, 0}, {"atan", atan, -1.0, -0.7853981633974483, 0, 0},
    {"sinh", sinh, 1000.0, INF, 0, ERANGE},  {"sinh", sinh, -0.0, -0.0, 0, 0},
    {"sinh", sinh, 710.0, 1.1169973830808555e308, 0, 0},
    {"cosh", cosh, -1000.0, INF, 0, ERANGE}, {"cosh", cosh, 0.0, 1.0, 0, 0},
    {"tanh", tanh, 50.0, 1.0, 0, 0},         {"tanh", tanh, -INF, -1.0, 0, 0},
    {"asinh", asinh, -0.0, -0.0, 0, 0},      {"acosh", acosh, 1.0, 0.0, 0, 0},
    {"acosh", acosh, 0.5, 0, ANY_NAN, EDOM}, {"atanh", atanh, 1.0, INF, 0, ERANGE},
    {"atanh", atanh, -1.0, -INF, 0, ERANGE}, {"atanh", atanh, 2.0, 0, ANY_NAN, EDOM},
    {"exp", exp, 1.0, 2.718281828459045, 0, 0}, {"exp", exp, 710.0, INF, 0, ERANGE},
    {"exp", exp, -746.0, 0.0, 0, ERANGE},    {"exp", exp, -INF, 0.0, 0, 0},
    {"exp", exp, -740.0, 4.1995579896506e-322, 0, ERANGE},
    {"exp2", exp2, 10.0, 1024.0, 0, 0},      {"exp2", exp2, -1074.0, SUB_MIN, 0, ERANGE},
    {"exp2", exp2, 1024.0, INF, 0, ERANGE},
    {"expm1", expm1, -INF, -1.0, 0, 0},      {"expm1", expm1, 1e-10, 1.00000000005e-10, 0, 0},
    {"log", log, 0.0, -INF, 0, ERANGE},      {"log", log, -1.0, 0, ANY_NAN, EDOM},
    {"log", log, 1.0, 0.0, 0, 0},            {"log", log, SUB_MIN, -744.4400719213812, 0, 0},
    {"log2", log2, 1024.0, 10.0, 0, 0},      {"log2", log2, -0.0, -INF, 0, ERANGE},
    {"log10", log10, 1000.0, 3.0, 0, 0},     {"log10", log10, -INF, 0, ANY_NAN, EDOM},
    {"log1p", log1p, -1.0, -INF, 0, ERANGE}, {"log1p", log1p, -2.0, 0, ANY_NAN, EDOM},
    {"log1p", log1p, 1e-300, 1e-300, 0, 0},
    {"logb", logb, 0.0, -INF, 0, ERANGE},    {"logb", logb, SUB_MIN, -1074.0, 0, 0},
    {"cbrt", cbrt, -27.0, -3.0, 0, 0},       {"cbrt", cbrt, 1e-309, 1.0000000000000006e-103, 0, 0},
    {"fabs", fabs, -0.0, 0.0, 0, 0},         {"floor", floor, -0.5, -1.0, 0, 0},
    {"floor", floor, -0.0, -0.0, 0, 0},      {"trunc", trunc, -0.7, -0.0, 0, 0},
    {"round", round, 2.5, 3.0, 0, 0},        {"round", round, -0.5, -1.0, 0, 0},
    {"round", round, 4503599627370497.0, 4503599627370497.0, 0, 0},
    {"rint", rint, 2.5, 2.0, 0, 0},          {"nearbyint", nearbyint, -3.5, -4.0, 0, 0},
    {"ceilf-less", ceil, -0.5, -0.0, 0, 0},
    {"erf", erf, INF, 1.0, 0, 0},            {"tgamma", tgamma, -1.0, 0, ANY_NAN, EDOM},
};

/* The same layout with a second operand. remainder takes the nearest quotient, ties to even: 7/2 =
   3.5 goes to 4, so 7 - 8 = -1, while 5/2 = 2.5 goes to 2 and leaves 1. atan2(1e-300, 1e300) has a
   quotient near 1e-600, which no double holds, hence zero with ERANGE. */
static const struct {
    const char *name;
    binary f;
    double x, y, expect;
    int want_nan, err;
} binary_cases[] = {
    {"atan2", atan2, 0.0, -0.0, 3.141592653589793, 0, 0},
    {"atan2", atan2, -0.0, 1.0, -0.0, 0, 0},
    {"atan2", atan2, 1.0, 0.0, 1.5707963267948966, 0, 0},
    {"atan2", atan2, -INF, -INF, -2.356194490192345, 0, 0},
    {"atan2", atan2, 1e-300, 1e300, 0.0, 0, ERANGE},
    {"atan2", atan2, 1.0, -1e300, 3.141592653589793, 0, 0},
    {"hypot", hypot, INF, __builtin_nan(""), INF, 0, 0},
    {"hypot", hypot, 3.0, 4.0, 5.0, 0, 0},
    {"hypot", hypot, 1.5e308, 1.5e308, INF, 0, ERANGE},
    {"hypot", hypot, 1e300, 1e300, 1.4142135623730952e300, 0, 0},
    {"fmin", fmin, __builtin_nan(""), 2.0, 2.0, 0, 0},
    {"fmax", fmax, -1.0, __builtin_nan(""), -1.0, 0, 0},
    {"fmax", fmax, -0.0, 0.0, 0.0, 0, 0},
    {"fmin", fmin, 0.0, -0.0, -0.0, 0, 0},
    {"fdim", fdim, 1.0, 3.0, 0.0, 0, 0},
    {"fdim", fdim, 1.7976931348623157e308, -1.7976931348623157e308, INF, 0, ERANGE},
    {"remainder", remainder, 5.0, 2.0, 1.0, 0, 0},
    {"remainder", remainder, 7.0, 2.0, -1.0, 0, 0},
    {"remainder", remainder, 1.0, 0.0, 0, ANY_NAN, EDOM},
    {"remainder", remainder, INF, 1.0, 0, ANY_NAN, EDOM},
    {"remainder", remainder, 1e308, 3.0, -1.0, 0, 0},
    {"copysign", copysign, 2.0, -0.0, -2.0, 0, 0},
    {"nextafter", nextafter, 1.0, 2.0, 1.0000000000000002, 0, 0},
    {"nextafter", nextafter, 0.0, -1.0, -SUB_MIN, 0, ERANGE},
    {"nextafter", nextafter, 1.7976931348623157e308, INF, INF, 0, ERANGE},
    {"nextafter", nextafter, 1.0, 1.0, 1.0, 0, 0},
};

/* A NaN is recognised by being unequal to itself, so its sign and payload do not matter. Other
   results must match in every bit: fmax(-0.0, 0.0) has to give +0.0, and a result of -0.0 fails. */
static int same(double got, double expect, int want_nan) {
    if (want_nan) return got != got;
    return bits(got) == bits(expect);
}

static void check_unary(void) {
    for (unsigned i = 0; i < sizeof unary_cases / sizeof unary_cases[0]; ++i) {
        /* Library functions set errno on an error but do not clear it on success, so without this
           a row expecting 0 would see the error of an earlier row. */
        errno = 0;
        volatile unary f = unary_cases[i].f;
        double r = f(unary_cases[i].x);
        int ok = same(r, unary_cases[i].expect, unary_cases[i].want_nan) && errno == unary_cases[i].err;
        /* The CHECK below is the same line for every row, so the row's index (from 0), function
           name and errno are written out first to show which one failed. */
        if (!ok) {
            char buf[24];
            th_write("  case ");
            th_write(th_num(i, buf));
            th_write(" ");
            th_write(unary_cases[i].name);
            th_write(" errno ");
            th_write(th_num(errno, buf));
            th_write("\n");
        }
        CHECK(ok);
    }
}

/* Works as check_unary does, with two operands; the index printed on a failure counts within
   binary_cases. */
static void check_binary(void) {
    for (unsigned i = 0; i < sizeof binary_cases / sizeof binary_cases[0]; ++i) {
        errno = 0;
        volatile binary f = binary_cases[i].f;
        double r = f(binary_cases[i].x, binary_cases[i].y);
        int ok = same(r, binary_cases[i].expect, binary_cases[i].want_nan) && errno == binary_cases[i].err;
        if (!ok) {
            char buf[24];
            th_write("  case ");
            th_write(th_num(i, buf));
            th_write(" ");
            th_write(binary_cases[i].name);
            th_write(" errno ");
            th_write(th_num(errno, buf));
            th_write("\n");
        }
        CHECK(ok);
    }
}

/* An error goes through matherr with the function's name and arguments. */
static void check_record(void) {
    /* sqrt and log are called by their plain names here, so volatile operands are what keeps the
       compiler from working out the results itself. */
    volatile double x = -1.0, y = 0.0;
    calls = 0;
    take_it = 0;
    errno = 0;
    double r = sqrt(x);
    /* With take_it at 0 the hook declines: the NaN and EDOM come from the library, and the hook
       must have run exactly once. */
    CHECK(r != r && errno == EDOM && calls == 1);
    CHECK(seen.type == DOMAIN && strcmp(seen.name, "sqrt") == 0 && seen.arg1 == -1.0);
    /* From here the hook claims each error: 42 must come back as the result and errno must stay 0. */
    take_it = 1;
    errno = 0;
    r = log(y);
    CHECK(r == 42.0 && errno == 0 && seen.type == SING && strcmp(seen.name, "log") == 0);
    r = atan2(1e-300, 1e300);
    /* arg2 shows that the second operand reaches the record too. */
    CHECK(r == 42.0 && seen.type == UNDERFLOW && seen.arg2 == 1e300);
    /* This must go back to 0 before returning. Otherwise every later error would yield 42 without
       setting errno, and the tables and range checks would fail. */
    take_it = 0;
    errno = 0;
    /* e^100 is about 2.7e43, beyond the largest float of about 3.4e38. The record has to name the
       float form, not exp. */
    float f = expf(100.0f);
    CHECK(f == __builtin_inff() && errno == ERANGE && seen.type == OVERFLOW && strcmp(seen.name, "expf") == 0);
}

/* sqrt of values whose extended root lies exactly halfway between two
 * doubles: rounded twice, so within an ulp of the correctly rounded root
 * (and on it or its neighbour). */
static void check_halfway_roots(void) {
    /* Each pair is an operand and its correctly rounded root. */
    static const double cases[][2] = {{3.613772011205882, 1.9009923753676345},
                                      {1.5912763693203678, 1.2614580331189649},
                                      {1.6785812323179075, 1.295600722567685}};
    for (unsigned i = 0; i < 3; ++i) {
        volatile double x = cases[i][0];
        /* For positive finite doubles, neighbouring values have neighbouring bit patterns, so the
           difference is the distance in ulps. A root one step too low wraps around in the unsigned
           subtraction and becomes -1 in the signed type. */
        long long d = (long long)(bits(sqrt(x)) - bits(cases[i][1]));
        CHECK(d >= -1 && d <= 1);
    }
}

/* float and long double forms: a few values each, and their own ranges. */
static void check_forms(void) {
    volatile float fx = 0.5f;
    volatile long double lx = 0.5L;
    CHECK(sinf(fx) == 0.47942553860420301f);
    /* The tolerances follow the size of the result. A long double near 0.48 has a spacing of
       2^-65, about 2.7e-20, so 1e-19 is under 4 ulps; between 1 and 2 the spacing is about
       1.1e-19, so expl gets 2e-19. */
    CHECK(fabsl(sinl(lx) - 0.479425538604203000273287935215571388L) < 1e-19L);
    CHECK(fabsl(expl(lx) - 1.64872127070012814684865078831582567L) < 2e-19L);
    CHECK(fabsl(logl(lx) + 0.693147180559945309417232121458176568L) < 1e-19L);
    CHECK(fabsl(atan2l(lx, -1.0L) - 2.67794504458898712224838715181828848L) < 4e-19L);
    CHECK(fabsl(sqrtl(2.0L) - 1.41421356237309504880168872420969808L) < 1e-19L);
    /* The difference is zero only if both calls give the same finite value; a NaN or infinity for
       this huge argument would make it NaN and fail. */
    CHECK(fabsl(sinl(1e4000L) - sinl(1e4000L - 0.0L)) == 0);
    errno = 0;
    /* e^11000 is about 10^4777, far beyond double but within long double; e^12000 is about 10^5211
       and overflows that as well. */
    CHECK(expl(11000.0L) > 1e4777L && errno == 0);
    CHECK(expl(12000.0L) == __builtin_infl() && errno == ERANGE);
    errno = 0;
    CHECK(expf(89.0f) == __builtin_inff() && errno == ERANGE);
    errno = 0;
    CHECK(powf(2.0f, 10.0f) == 1024.0f && powf(-2.0f, 3.0f) == -8.0f && errno == 0);
    CHECK(powf(0.0f, -1.0f) == __builtin_inff() && errno == ERANGE);
    errno = 0;
    /* 1.0f / 3 is not an integer, so a negative base has no real power: the result is a NaN, which
       the comparison with itself detects. */
    CHECK(powf(-8.0f, 1.0f / 3) != powf(-8.0f, 1.0f / 3) && errno == EDOM);
    CHECK(powl(2.0L, 0.5L) - 1.41421356237309504880L < 1e-18L && powl(-1.0L, INF) == 1.0L);
    CHECK(tgammaf(5.0f) == 24.0f && lgammal(1.0L) == 0 && erfcf(0.0f) == 1.0f);
    errno = 0;
    /* The result would be 39!, about 2e46, too large for a float. */
    CHECK(tgammaf(40.0f) == __builtin_inff() && errno == ERANGE);
    int q;
    /* 29/3 = 9.67 rounds to 10, leaving 29 - 30 = -1. Just the low three bits of the quotient are
       compared, because C promises no more than those: 10 & 7 = 2. For -29 both signs turn round,
       so q is negated before masking. */
    CHECK(remquo(29.0, 3.0, &q) == -1.0 && (q & 7) == 2);
    CHECK(remquof(-29.0f, 3.0f, &q) == 1.0f && q < 0 && (-q & 7) == 2);
    CHECK(fmodf(-7.0f, 2.0f) == -1.0f && fmodl(7.5L, 2.0L) == 1.5L);
    /* 0.1f is slightly above 0.1, so the exact product with 10 is 1 + 1.49e-8. Rounded to float
       before the subtraction it would be 1, and the result 0. */
    CHECK(fmal(2.0L, 3.0L, 1.0L) == 7.0L && fmaf(0.1f, 10.0f, -1.0f) == 1.4901161e-08f);
    /* fma rounds once: 1 + 2^-52 squared minus (1 + 2^-51) is 2^-104 exactly. */
    volatile double a = 1.0000000000000002, c = -1.0000000000000004;
    /* A product rounded first, even to the 64-bit extended significand, would lose the 2^-104 term
       and give 0. */
    CHECK(fma(a, a, c) == 0x1p-104);
    int e;
    /* 48 = 0.75 * 2^6. 1e-4940 is subnormal in long double, yet the fraction must still be
       normalised to at least 0.5, which takes the exponent down to -16410, below that of any
       normal number. */
    CHECK(frexpf(48.0f, &e) == 0.75f && e == 6 && frexpl(1e-4940L, &e) >= 0.5L && e == -16410);
    float fi;
    long double li;
    CHECK(modff(-3.75f, &fi) == -0.75f && fi == -3.0f && modfl(2.5L, &li) == 0.5L && li == 2.0L);
    CHECK(ldexpl(1.0L, 16383) > 1e4931L && ldexpf(1.0f, -149) == 1.4e-45f);
    /* A subnormal's exponent is that of its leading bit, so SUB_MIN gives -1074 and not the -1022
       of the smallest normal double. 1e4000 is about 2^13287.7. */
    CHECK(ilogb(0.0) == FP_ILOGB0 && ilogb(SUB_MIN) == -1074 && ilogbl(1e4000L) == 13287);
    /* lround takes halves away from zero whatever the rounding mode, while lrint follows the mode,
       here nearest even: -2.5 gives -3 but 2.5 gives 2. */
    CHECK(lround(-2.5) == -3 && llround(1e15 + 0.5) == 1000000000000001LL && lrint(2.5) == 2);
    errno = 0;
    /* 3e9 does not fit a 32-bit long, so the smallest long comes back with EDOM. It is written as
       a subtraction because 2147483648 itself is not a long constant. */
    CHECK(lrint(3e9) == (-2147483647L - 1) && errno == EDOM);
    CHECK(llrintl(-9.2e18L) == -9200000000000000000LL);
    CHECK(nanf("")!= nanf("") && (bits(nan("0x5")) & 0xF) == 5);
    CHECK(nexttowardf(1.0f, 2.0L) == 1.00000012f && nextafterl(0.0L, 1.0L) > 0);
    CHECK(cbrtl(-8.0L) == -2.0L && cbrtf(1e-40f) > 4.6e-14f && cbrtf(1e-40f) < 4.7e-14f);
    /* Squaring 1e4930 directly would overflow, although the result of 1.414e4930 still fits. */
    CHECK(hypotl(1e4930L, 1e4930L) > 1.41e4930L && hypotf(3.0f, 4.0f) == 5.0f);
}

/* The rounding functions under each mode. */
static void check_modes(void) {
    static const int modes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    /* Runs parallel to modes, for the operand -2.5: the tie goes to the even -2 in nearest mode,
       down to -3, and to -2 both upward and toward zero. */
    static const double rint_expect[4] = {-2.0, -3.0, -2.0, -2.0};
    for (int m = 0; m < 4; ++m) {
        CHECK(fesetround(modes[m]) == 0 && fegetround() == modes[m]);
        volatile double x = -2.5;
        CHECK(rint(x) == rint_expect[m] && nearbyint(x) == rint_expect[m]);
        CHECK(lrint(x) == (long)rint_expect[m] && llrintf((float)x) == (long long)rint_expect[m]);
        /* round, trunc and floor have a fixed direction, so they must give the same answers in
           every mode. */
        CHECK(round(x) == -3.0 && trunc(x) == -2.0 && floor(x) == -3.0);
    }
    /* Back to nearest before the checks below, which expect 2.5 to become 2. main's last check
       also compares the whole control word, rounding bits included. */
    fesetround(FE_TONEAREST);
    /* The rint calls in the loop have raised inexact already; unless it is cleared, nothing could
       be told about nearbyint, which must leave the flag alone where rint sets it. */
    feclearexcept(FE_ALL_EXCEPT);
    volatile double y = 2.5;
    volatile double r = nearbyint(y);
    CHECK(r == 2.0 && !fetestexcept(FE_INEXACT));
    r = rint(y);
    CHECK(r == 2.0 && fetestexcept(FE_INEXACT));
}

/* Classification macros. */
static void check_classes(void) {
    volatile double sub = SUB_MIN, zero = -0.0, one = 1.0, inf = INF;
    volatile float fsub = 1e-40f;
    CHECK(fpclassify(sub) == FP_SUBNORMAL && fpclassify(zero) == FP_ZERO && fpclassify(one) == FP_NORMAL);
    CHECK(fpclassify(inf) == FP_INFINITE && fpclassify(NAN) == FP_NAN && fpclassify(fsub) == FP_SUBNORMAL);
    /* isinf carries the sign: negative for minus infinity, positive for plus infinity. */
    CHECK(isnan(NAN) && !isnan(one) && isinf(-inf) < 0 && isinf(INFINITY) > 0 && isfinite(sub));
    CHECK(signbit(zero) && !signbit(one) && isnormal(one) && !isnormal(sub));
    CHECK(isunordered(NAN, one) && isless(one, inf) && !isgreater(NAN, one));
}

/* Every function on operands that could raise: no trap, and NaNs stay
 * NaNs.  Results are only summed (as magnitudes) in extended precision.
 * The subnormal operands run with underflow masked (check_no_traps is
 * called twice): under the library's word a program cannot even copy a
 * subnormal double through the unit without a trap. */
static volatile long double sink;
/* Taking the magnitude keeps the sum from ever adding infinities of opposite sign, an invalid
   operation that would trap here rather than in the function under test. The volatile sink keeps
   the calls from being dropped. */
#define SINK(v) (sink += __builtin_fabsl(v))

/* The operands travel as their bits: copying a subnormal or a signalling
 * NaN through the unit would trap in this program itself. */
typedef double (*unary_bits)(unsigned long long);
/* The casts work because a double argument and a 64-bit integer are passed in the same way here,
   as are a float and an unsigned. A calling convention with separate floating-point argument
   registers would break them. */
typedef double (*binary_bits)(unsigned long long, unsigned long long);
typedef float (*unary_fbits)(unsigned);
typedef float (*binary_fbits)(unsigned, unsigned);

/* Most of the test is simply getting to the end, since a trap ends the program. subnormals must
   agree with the control word in force: 0 under 0x0322, where subnormal operands are skipped, and
   1 under 0x0332. */
static void check_no_traps(int subnormals) {
    static const unary fns[] = {sqrt, sin, cos, tan, asin, acos, atan, sinh, cosh, tanh, asinh, acosh, atanh,
                                exp, exp2, expm1, log, log2, log10, log1p, logb, cbrt, floor, trunc, round,
                                rint, nearbyint, fabs};
    static const binary fns2[] = {atan2, hypot, fmin, fmax, fdim, remainder, copysign, nextafter};
    /* Not static, unlike the tables above: several of these names are now macros that read a
       volatile pointer, which is no constant initialiser. */
    const unary_fbits ffns[] = {(unary_fbits)sinf, (unary_fbits)cosf, (unary_fbits)expf,
                                       (unary_fbits)logf, (unary_fbits)sqrtf, (unary_fbits)tanhf,
                                       (unary_fbits)cbrtf, (unary_fbits)expm1f};
    const binary_fbits ffns2[] = {(binary_fbits)atan2f, (binary_fbits)powf, (binary_fbits)hypotf,
                                         (binary_fbits)fmodf, (binary_fbits)remainderf};
    /* The loops below pick entries by position: 2, 3 and 5 are subnormal, 15 to 17 are NaNs, and
       16 and 17 of these are signalling. Add new operands at the end, or adjust those tests. */
    static const unsigned long long ops[] = {
        0, 0x8000000000000000ull, 1, 0x8000000000000001ull, 0x0010000000000000ull, 0x000B8157268FDAFAull,
        0x3FF0000000000000ull, 0xBFF0000000000000ull, 0x3FE0000000000000ull, 0x3BC79CA10C924223ull,
        0xFE4546B3DB9A8C33ull, 0x7FEFFFFFFFFFFFFFull, 0xFFEFFFFFFFFFFFFFull, 0x7FF0000000000000ull,
        0xFFF0000000000000ull, 0x7FF8000000000000ull, 0x7FF0000000000001ull, 0xFFF4000000000000ull,
        0x4086300000000000ull, 0xC087480000000000ull, 0x44B52D02C7E14AF6ull, 0x7C0921FB54442D18ull};
    /* Positions 2 and 3 are the subnormal entries that the float loops skip. */
    static const unsigned fops[] = {0, 0x80000000u, 1, 0x80000F00u, 0x00800000u, 0x3F800000u, 0xBF800000u,
                                    0x7F7FFFFFu, 0xFF7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u,
                                    0x7F800001u, 0x42C80000u, 0xC2C80000u, 0x501502F9u};
    /* These can travel as values: the x87 unit loads and stores its 80-bit format without
       conversion, so even a subnormal or NaN raises nothing on the way. That is why they run in
       both passes without a filter. */
    static const long double lops[] = {0.0L, -0.0L, 3.6e-4951L, -1e-4940L, 3.4e-4932L, 1.0L, -1.0L, 0.5L,
                                       1.1e4932L, -1.1e4932L, __builtin_infl(), -__builtin_infl(),
                                       __builtin_nanl(""), 11356.0L, -11400.0L, 1e4000L};
    unsigned n = sizeof ops / sizeof ops[0], nf = sizeof fops / sizeof fops[0];
    int nan_kept = 1;
    for (unsigned f = 0; f < sizeof fns / sizeof fns[0]; ++f)
        for (unsigned i = 0; i < n; ++i) {
            if (!subnormals && (i == 2 || i == 3 || i == 5)) continue;
            /* sqrt, sin, cos, exp and log load their operand directly: a
             * signalling NaN raises invalid there, as in any arithmetic. */
            if ((i == 16 || i == 17) && (fns[f] == sqrt || fns[f] == sin || fns[f] == cos || fns[f] == exp ||
                                         fns[f] == log))
                continue;
            volatile unary_bits g = (unary_bits)fns[f];
            /* The result stays in extended precision; storing it as a double could itself overflow
               or underflow and trap. */
            long double r = g(ops[i]);
            /* r == r is false just for a NaN, so a NaN operand that produces a number clears the
               flag, which is checked once after all the loops. */
            if (i >= 15 && i <= 17 && r == r) nan_kept = 0;
            SINK(r);
        }
    for (unsigned f = 0; f < sizeof fns2 / sizeof fns2[0]; ++f)
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = 0; j < n; ++j) {
                if (!subnormals && (i == 2 || i == 3 || i == 5 || j == 2 || j == 3 || j == 5)) continue;
                /* atan2 is left out for signalling NaNs, like the five functions above. Results
                   are not tested for being NaN in this loop, because some pairs rightly give a
                   number: fmin(NaN, 2) is 2 and hypot(INF, NaN) is INF. */
                if ((i == 16 || i == 17 || j == 16 || j == 17) && fns2[f] == atan2) continue;
                volatile binary_bits g = (binary_bits)fns2[f];
                SINK(g(ops[i], ops[j]));
            }
    for (unsigned f = 0; f < sizeof ffns / sizeof ffns[0]; ++f)
        for (unsigned i = 0; i < nf; ++i)
            if (subnormals || (i != 2 && i != 3)) SINK(ffns[f](fops[i]));
    for (unsigned f = 0; f < sizeof ffns2 / sizeof ffns2[0]; ++f)
        for (unsigned i = 0; i < nf; ++i)
            for (unsigned j = 0; j < nf; ++j)
                if (subnormals || (i != 2 && i != 3 && j != 2 && j != 3)) SINK(ffns2[f](fops[i], fops[j]));
    for (unsigned i = 0; i < sizeof lops / sizeof lops[0]; ++i) {
        volatile long double vl = lops[i];
        SINK(sinl(vl)); SINK(cosl(vl)); SINK(tanl(vl)); SINK(expl(vl)); SINK(expm1l(vl)); SINK(logl(vl));
        SINK(log1pl(vl)); SINK(sqrtl(vl)); SINK(atan2l(vl, vl)); SINK(hypotl(vl, vl)); SINK(powl(vl, vl));
        /* fdiml(vl, -vl) doubles a positive operand, so 1.1e4932 overflows the long double range. */
        SINK(cbrtl(vl)); SINK(sinhl(vl)); SINK(atanl(vl)); SINK(fmal(vl, vl, vl)); SINK(fdiml(vl, -vl));
        SINK(remainderl(vl, vl)); SINK(roundl(vl)); SINK(nearbyintl(vl)); SINK(acosl(vl)); SINK(asinhl(vl));
        /* Scaling by 2^-20000 takes 1.0 below the smallest long double, so this covers the
           underflow path. */
        SINK(ldexpl(vl, -20000)); SINK(nextafterl(vl, 0.0L)); SINK(exp2l(vl)); SINK(coshl(vl));
    }
    CHECK(nan_kept);
    /* A function that changes the control word while it works has to put it back; one that leaves
       precision, rounding or masks altered fails here. */
    CHECK(_control87(0, 0) == (subnormals ? 0x0332u : 0x0322u));
}

/* Under the library's word an underflow gives zero (a subnormal result
 * would trap where the caller stores it) and ERANGE. */
static void check_flush(void) {
    volatile double x = -740.0;
    errno = 0;
    double r = exp(x);
    /* Zero bits mean exactly +0.0, so a leftover subnormal would fail. */
    CHECK(bits(r) == 0 && errno == ERANGE);
    errno = 0;
    float f = expf((float)x);
    CHECK(f == 0.0f && errno == ERANGE);
}

/* The order matters. check_record and check_flush need the library's trapping word, as does the
   first check_no_traps pass; everything after the switch to 0x0332 may produce subnormals.
   check_record comes first and leaves take_it at 0 for the rest. */
int main(void) {
    check_record();
    check_flush();
    check_no_traps(0);
    /* The value checks with underflow masked: subnormal results are exact there. */
    _control87(0x0332, 0xFFFF);
    check_no_traps(1);
    check_unary();
    check_binary();
    check_forms();
    check_halfway_roots();
    check_modes();
    check_classes();
    /* The call returns the word that was in force before, so this restores the library's setting
       and also proves that none of the checks since the switch left it changed. */
    CHECK(_control87(0x0322, 0xFFFF) == 0x0332);
    return TEST_DONE();
}
