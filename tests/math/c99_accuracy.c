/* Accuracy of the C99 elementary functions (double, float and long double forms)
 * against a reference table made with 160-bit arithmetic
 * (tests/math/gen_c99_reference.py): at least 1000 arguments per function,
 * huge, tiny, subnormal and hard ones among them.  Prints the worst error
 * in ulps per function and fails when one exceeds 1 ulp (3 ulps of the
 * 64-bit significand for the long double forms, 300 arguments each).  Runs with
 * underflow masked, so that subnormal results come back as they are. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "harness.h"
#include "c99_reference.h"

/* Arguments travel as bits (the functions' ABI is the same). */
typedef double (*fn1)(unsigned long long);
typedef double (*fn2)(unsigned long long, unsigned long long);
typedef double (*fn3)(unsigned long long, unsigned long long, unsigned long long);
typedef float (*ffn1)(unsigned);
typedef float (*ffn2)(unsigned, unsigned);

#define NFUNCS (sizeof ref_names / sizeof ref_names[0])
#define NFFUNCS (sizeof ref_fnames / sizeof ref_fnames[0])

static void *double_fn(int i) {
    void *const fns[] = {sqrt, sin, cos, tan, asin, acos, atan, atan2, sinh, cosh, tanh, asinh, acosh, atanh,
                         exp, exp2, expm1, log, log2, log10, log1p, cbrt, hypot, fma};
    return fns[i];
}
static const int double_arity[] = {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3};

static void *float_fn(int i) {
    void *const fns[] = {sqrtf, sinf, cosf, tanf, asinf, acosf, atanf, atan2f, sinhf, coshf, tanhf, asinhf, acoshf,
                         atanhf, expf, exp2f, expm1f, logf, log2f, log10f, log1pf, cbrtf, hypotf};
    return fns[i];
}
static const int float_arity[] = {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};

static void *long_fn(int i) {
    void *const fns[] = {sqrtl, sinl, cosl, tanl, asinl, acosl, atanl, sinhl, coshl, tanhl, asinhl, acoshl,
                         atanhl, expl, exp2l, expm1l, logl, log2l, log10l, log1pl, cbrtl};
    return fns[i];
}
#define NLFUNCS (sizeof ref_lnames / sizeof ref_lnames[0])
/* The long double forms' bound, in ulps of the 64-bit significand. */
#define LONG_BOUND 3.0L

static double from_bits(unsigned long long b) {
    double v;
    memcpy(&v, &b, sizeof v);
    return v;
}

/* One unit in the last place at the magnitude of v, for a format with
 * `digits` significand bits and smallest exponent `min_exp`. */
static long double ulp_at(long double v, int digits, int min_exp) {
    int e;
    if (v == 0) return ldexpl(1.0L, min_exp - digits);
    frexpl(fabsl(v), &e);
    if (e < min_exp) e = min_exp;
    return ldexpl(1.0L, e - digits);
}

struct worst {
    long double ulps;
    unsigned long long x, y;
    int rows;
};

static void report(const char *name, const struct worst *w, int is_float) {
    printf("%-7s %5d args  worst %.3f ulp", name, w->rows, (double)w->ulps);
    if (w->ulps > 0) {
        if (is_float) printf("  at x=%.9g", (double)*(const float *)&w->x);
        else printf("  at x=%.17g", from_bits(w->x));
    }
    printf("\n");
}

int main(void) {
    static struct worst dw[NFUNCS], fw[NFFUNCS], lw[NLFUNCS];
    _control87(0x0332, 0xFFFF);
    for (unsigned i = 0; i < sizeof ref_rows / sizeof ref_rows[0]; ++i) {
        const struct ref_row *r = &ref_rows[i];
        long double got;
        void *f = double_fn(r->fn);
        switch (double_arity[r->fn]) {
        case 1: got = ((fn1)f)(r->x); break;
        case 2: got = ((fn2)f)(r->x, r->y); break;
        default: got = ((fn3)f)(r->x, r->y, r->z); break;
        }
        long double err = fabsl((got - r->hi) - r->lo) / ulp_at(r->hi, 53, -1021);
        if (!(err <= 1e9L)) err = 1e9L;   /* NaN or infinity where a value was due */
        struct worst *w = &dw[r->fn];
        w->rows++;
        if (err > w->ulps) w->ulps = err, w->x = r->x, w->y = r->y;
    }
    for (unsigned i = 0; i < sizeof ref_frows / sizeof ref_frows[0]; ++i) {
        const struct ref_frow *r = &ref_frows[i];
        void *f = float_fn(r->fn);
        long double got = float_arity[r->fn] == 1 ? ((ffn1)f)(r->x) : ((ffn2)f)(r->x, r->y);
        long double err = fabsl(got - r->value) / ulp_at(r->value, 24, -125);
        if (!(err <= 1e9L)) err = 1e9L;
        struct worst *w = &fw[r->fn];
        w->rows++;
        if (err > w->ulps) w->ulps = err, w->x = r->x, w->y = r->y;
    }
    for (unsigned i = 0; i < sizeof ref_lrows / sizeof ref_lrows[0]; ++i) {
        const struct ref_lrow *r = &ref_lrows[i];
        long double x;
        memcpy(&x, &r->mant, 8);
        memcpy((char *)&x + 8, &r->se, 2);
        long double got = ((long double (*)(long double))long_fn(r->fn))(x);
        long double err = fabsl((got - r->hi) - r->lo) / ulp_at((long double)r->hi + r->lo, 64, -16381);
        if (!(err <= 1e9L)) err = 1e9L;
        struct worst *w = &lw[r->fn];
        w->rows++;
        if (err > w->ulps) w->ulps = err, w->x = r->mant, w->y = r->se;
    }
    for (unsigned f = 0; f < NFUNCS; ++f) {
        report(ref_names[f], &dw[f], 0);
        CHECK(dw[f].rows >= 1000 && dw[f].ulps <= 1.0L);
    }
    for (unsigned f = 0; f < NFFUNCS; ++f) {
        report(ref_fnames[f], &fw[f], 1);
        CHECK(fw[f].rows >= 1000 && fw[f].ulps <= 1.0L);
    }
    for (unsigned f = 0; f < NLFUNCS; ++f) {
        long double wx;
        unsigned short wse = (unsigned short)lw[f].y;
        memcpy(&wx, &lw[f].x, 8);
        memcpy((char *)&wx + 8, &wse, 2);
        printf("%-7s %5d args  worst %.3f ulp (64-bit significand)  at x=%.21Lg\n", ref_lnames[f], lw[f].rows,
               (double)lw[f].ulps, wx);
        CHECK(lw[f].rows >= 250 && lw[f].ulps <= LONG_BOUND);
    }
    _control87(0x0322, 0xFFFF);
    fflush(stdout);
    return TEST_DONE();
}
