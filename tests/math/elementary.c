/* ceil, frexp, modf, fmod, pow, _hypot, _ilog2 and the math error path:
 * results, errno and the record the program's matherr routine sees. */
#include <errno.h>
#include <float.h>
#include <math.h>
#include <string.h>
#include "harness.h"

/* The program's matherr routine: notes the record; returns take_it. */
static int calls, take_it;
/* Copied by value, because the record may be gone once matherr returns. run_cases zeroes it before
   each call, so its contents count only when calls is nonzero. */
static struct exception seen;
static unsigned int seen_cw;

/* The record is copied before retval is overwritten, so seen keeps the library's proposed result
   rather than 42. _control87 with mask 0 only reads the control word. */
int matherr(struct exception *e) {
    calls++;
    seen = *e;
    seen_cw = _control87(0, 0);
    if (take_it) e->retval = 42.0;
    return take_it;
}

/* Comparing bits tells -0.0 from 0.0 and lets a NaN match itself; == does neither. */
static unsigned long long bits(double v) {
    unsigned long long b;
    memcpy(&b, &v, sizeof b);
    return b;
}
static double from_bits(unsigned long long b) {
    double v;
    memcpy(&v, &b, sizeof v);
    return v;
}

#define INF_BITS 0x7FF0000000000000ull
#define NINF_BITS 0xFFF0000000000000ull
#define QNAN_BITS 0x7FF8000000000000ull
#define NQNAN_BITS 0xFFF8000000000000ull
#define SNAN_BITS 0x7FF0000000000001ull

enum { F_CEIL, F_FREXP, F_MODF, F_FMOD, F_POW, F_HYPOT };
static const char *const fn_names[] = {"ceil", "frexp", "modf", "fmod", "pow", "hypot"};

struct result {
    double value;
    int exponent;      /* frexp */
    double integral;   /* modf */
};

static struct result call(int fn, double x, double y) {
    /* The -99 fillers are results no case expects, so a function that fails to store its second
       output shows up. */
    struct result r = {0, -99, -99.0};
    /* volatile keeps the compiler from working out the result itself; the library must be called
       at run time. */
    volatile double vx = x, vy = y;
    switch (fn) {
    case F_CEIL: r.value = ceil(vx); break;
    case F_FREXP: r.value = frexp(vx, &r.exponent); break;
    case F_MODF: r.value = modf(vx, &r.integral); break;
    case F_FMOD: r.value = fmod(vx, vy); break;
    case F_POW: r.value = pow(vx, vy); break;
    case F_HYPOT: r.value = _hypot(vx, vy); break;
    }
    return r;
}

/* A case: arguments as bits, the result's bits, errno (-1: unchanged) and
 * the record type the matherr routine must see (0: no call). */
struct math_case {
    int fn;
    unsigned long long x, y, result;
    int err, type;
};

#define D(v) (bits_of_const(v))
static unsigned long long bits_of_const(double v) { return bits(v); }

static void run_cases(const struct math_case *cases, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        const struct math_case *c = &cases[i];
        double x = from_bits(c->x), y = from_bits(c->y);
        /* No case expects a real error code of -1, so err -1 passes only if the call left errno
           alone. */
        errno = -1;
        calls = 0;
        memset(&seen, 0, sizeof seen);
        struct result r = call(c->fn, x, y);
        char what[80];
        strcpy(what, fn_names[c->fn]);
        strcat(what, " case ");
        char num[24];
        strcat(what, th_num(i, num));
        th_check(bits(r.value) == c->result, __FILE__, __LINE__, what);
        if (bits(r.value) != c->result) {
            th_write("   result bits ");
            th_write(th_num((long long)(bits(r.value) >> 32), num));
            th_write(" ");
            th_write(th_num((long long)(bits(r.value) & 0xFFFFFFFF), num));
            th_write("\n");
        }
        th_check_eq(errno, c->err, __FILE__, __LINE__, what);
        /* The comparison yields 0 or 1, so an error case must reach matherr exactly once, not
           merely at least once. */
        th_check_eq(calls, c->type != 0, __FILE__, __LINE__, what);
        /* Without a call, seen is still all zero and its name a null pointer, so the record is
           examined only after one. */
        if (c->type && calls) {
            th_check_eq(seen.type, c->type, __FILE__, __LINE__, what);
            th_check_str(seen.name, fn_names[c->fn], __FILE__, __LINE__, what);
            th_check(bits(seen.arg1) == c->x, __FILE__, __LINE__, what);
            if (c->fn == F_FMOD || c->fn == F_POW || c->fn == F_HYPOT)
                th_check(bits(seen.arg2) == c->y, __FILE__, __LINE__, what);
            th_check_eq(seen_cw, CW_DEFAULT, __FILE__, __LINE__, what);  /* the caller's word */
        }
        th_check_eq(_control87(0, 0), CW_DEFAULT, __FILE__, __LINE__, what);
        /* 0x1D covers invalid, zero divide, overflow and underflow. Denormal and inexact are left
           out, since ordinary rounding, as in pow(2, 0.5), raises inexact. */
        th_check_eq(_status87() & 0x1D, 0, __FILE__, __LINE__, what);
    }
}

static void value_cases(void) {
    /* Filled at run time because D calls a function, which a static initializer can't. Nothing
       checks the bound: 54 of the 64 places are taken, so enlarge the array before adding more
       than ten rows. */
    static struct math_case cases[64];
    unsigned n = 0;
/* C takes plain doubles, CB raw bits for NaNs and infinities. Failures report the row's index from
   0, so the first fmod row is "fmod case 5" and inserting a row renumbers those after it. */
#define C(fn, x, y, r, e, t) cases[n++] = (struct math_case){fn, D(x), D(y), D(r), e, t}
#define CB(fn, xb, yb, rb, e, t) cases[n++] = (struct math_case){fn, xb, yb, rb, e, t}
    C(F_CEIL, -0.5, 0, -0.0, -1, 0);
    C(F_CEIL, 2.0000001, 0, 3.0, -1, 0);
    C(F_CEIL, -2.5, 0, -2.0, -1, 0);
    /* 2^52 + 1: doubles this large have no fraction bits, so ceil must return the argument
       unchanged. */
    C(F_CEIL, 4503599627370497.0, 0, 4503599627370497.0, -1, 0);
    CB(F_CEIL, INF_BITS, 0, INF_BITS, -1, 0);
    /* The remainder takes the sign of x, not y: -7 = -3 * 2 - 1, and below 7.5 = -3 * -2 + 1.5. */
    C(F_FMOD, -7.0, 2.0, -1.0, -1, 0);
    C(F_FMOD, 7.5, -2.0, 1.5, -1, 0);
    C(F_FMOD, 1e300, 3.0, 0.0, -1, 0);          /* the double 1e300 is a multiple of 3 */
    C(F_FMOD, 5.0, 1e300, 5.0, -1, 0);
    CB(F_FMOD, D(5.0), INF_BITS, D(5.0), -1, 0);
    C(F_FMOD, 1.0, 0.0, 0.0, EDOM, DOMAIN);
    CB(F_FMOD, INF_BITS, D(2.0), D(0.0), EDOM, DOMAIN);
    C(F_POW, -2.0, 3.0, -8.0, -1, 0);
    C(F_POW, -2.0, 4.0, 16.0, -1, 0);
    C(F_POW, 2.0, 0.5, 1.4142135623730951, -1, 0);
    C(F_POW, 10.0, -2.0, 0.01, -1, 0);
    /* 2^-1074 is the smallest subnormal double, but the default control word leaves underflow
       unmasked, so 0 and ERANGE are expected instead. */
    C(F_POW, 2.0, -1074.0, 0.0, ERANGE, UNDERFLOW); /* subnormal: the unit's underflow */
    C(F_POW, 2.0, 1023.0, 8.98846567431158e307, -1, 0);
    C(F_POW, 0.0, 2.0, 0.0, -1, 0);
    C(F_POW, -0.0, 3.0, -0.0, -1, 0);
    C(F_POW, 5.0, 0.0, 1.0, -1, 0);
    C(F_POW, -2.0, 0.5, 0.0, EDOM, 7);
    C(F_POW, 0.0, -1.0, 0.0, EDOM, DOMAIN);
    /* These rows don't follow C99 Annex F, where pow(0, 0), pow(1, infinity) and pow(NaN, 0) are
       all 1. Here they give 0, NaN and NaN, each with EDOM. */
    C(F_POW, 0.0, 0.0, 0.0, EDOM, DOMAIN);
    C(F_POW, 1e300, 2.0, from_bits(INF_BITS), ERANGE, OVERFLOW);
    /* The sign of an overflow follows the exponent's parity: a negative base gives minus infinity
       for 3 and plus infinity for 4. */
    C(F_POW, -1e300, 3.0, from_bits(NINF_BITS), ERANGE, OVERFLOW);
    C(F_POW, -1e300, 4.0, from_bits(INF_BITS), ERANGE, OVERFLOW);
    C(F_POW, -1e-300, -3.0, from_bits(NINF_BITS), ERANGE, OVERFLOW);
    /* The exponent is 2^53 + 2. From 2^53 upward every double is an even integer, so the result
       must be positive. */
    C(F_POW, -2.0, 9007199254740994.0, from_bits(INF_BITS), ERANGE, OVERFLOW); /* even */
    C(F_POW, 0.5, 1e10, 0.0, ERANGE, UNDERFLOW);
    CB(F_POW, D(2.0), INF_BITS, INF_BITS, ERANGE, 7);
    CB(F_POW, D(0.5), INF_BITS, D(0.0), -1, 7);
    CB(F_POW, D(2.0), NINF_BITS, D(0.0), -1, 7);
    CB(F_POW, D(1.0), INF_BITS, QNAN_BITS, EDOM, 7);
    CB(F_POW, INF_BITS, D(-1.0), D(0.0), -1, 7);
    CB(F_POW, QNAN_BITS, D(0.0), QNAN_BITS, EDOM, DOMAIN);
    CB(F_POW, QNAN_BITS, D(2.0), QNAN_BITS, -1, 0);
    CB(F_POW, D(0.0), QNAN_BITS, QNAN_BITS, EDOM, DOMAIN);
    C(F_HYPOT, 3.0, 4.0, 5.0, -1, 0);
    /* Squaring 1e300 would overflow a double although the result fits. In the next row the true
       result, about 2.12e308, exceeds DBL_MAX. */
    C(F_HYPOT, 1e300, 1e300, 1.4142135623730952e300, -1, 0);
    C(F_HYPOT, 1.5e308, 1.5e308, from_bits(INF_BITS), ERANGE, OVERFLOW);
    C(F_HYPOT, -3.0, 0.0, 3.0, -1, 0);
    /* run_cases compares only the returned value; output_cases checks the exponent and the
       integral part. */
    C(F_FREXP, 8.0, 0, 0.5, -1, 0);
    C(F_FREXP, 0.0, 0, 0.0, -1, 0);
    C(F_FREXP, -0.0, 0, -0.0, -1, 0);
    C(F_FREXP, -3.0, 0, -0.75, -1, 0);
    CB(F_FREXP, INF_BITS, 0, QNAN_BITS, EDOM, DOMAIN);
    CB(F_FREXP, QNAN_BITS, 0, QNAN_BITS, EDOM, DOMAIN);
    C(F_MODF, -3.75, 0, -0.75, -1, 0);
    C(F_MODF, 3.75, 0, 0.75, -1, 0);
    C(F_MODF, 2.0, 0, 0.0, -1, 0);
    C(F_MODF, 1e300, 0, 0.0, -1, 0);
    CB(F_MODF, INF_BITS, 0, QNAN_BITS, EDOM, DOMAIN);
    CB(F_MODF, NQNAN_BITS, 0, NQNAN_BITS, EDOM, DOMAIN);
    run_cases(cases, n);
#undef C
#undef CB
}

/* The second outputs of frexp and modf, also under other rounding modes. */
static void output_cases(void) {
    /* x = fraction * 2^e with the fraction's size in [0.5, 1), so 8 = 0.5 * 2^4 gives 4. Zero has
       no such fraction and gets exponent 0. */
    static const struct { double x; int e; } fr[] = {
        {8.0, 4}, {0.0, 0}, {1.0, 1}, {0.75, 0}, {-1e-300, -996},
        {DBL_MAX, 1024},
    };
    for (unsigned i = 0; i < sizeof fr / sizeof fr[0]; ++i) {
        struct result r = call(F_FREXP, fr[i].x, 0);
        CHECK_EQ(r.exponent, fr[i].e);
        CHECK(fr[i].x == 0.0 ? r.value == 0.0 : (r.value >= 0.5 && r.value < 1.0) || (r.value <= -0.5 && r.value > -1.0));
    }
    static const unsigned modes[] = {RC_NEAR, RC_UP, RC_DOWN, RC_CHOP};
    static const struct { double x, frac, whole; } mf[] = {
        {-3.75, -0.75, -3.0}, {3.75, 0.75, 3.0}, {-0.5, -0.5, -0.0}, {2.5, 0.5, 2.0}, {-2.5, -0.5, -2.0},
    };
    for (unsigned m = 0; m < 4; ++m) {
        _control87(modes[m], MCW_RC);
        for (unsigned i = 0; i < sizeof mf / sizeof mf[0]; ++i) {
            struct result r = call(F_MODF, mf[i].x, 0);
            CHECK(r.value == mf[i].frac);
            CHECK(r.integral == mf[i].whole);
        }
        /* 3 is required even under RC_DOWN and RC_CHOP, so ceil can't depend on the caller's
           rounding mode. */
        struct result c = call(F_CEIL, 2.25, 0);
        CHECK(c.value == 3.0);
        CHECK_EQ(_control87(0, 0), (CW_DEFAULT & ~MCW_RC) | modes[m]);   /* caller's mode kept */
    }
    _fpreset();
    /* Subnormal arguments (the program itself rounds them to double only
     * with underflow masked). */
    _control87(EM_UNDERFLOW, EM_UNDERFLOW);
    /* The argument is 2^-1074, which is 0.5 * 2^-1073. */
    struct result s = call(F_FREXP, 4.9406564584124654e-324, 0);
    CHECK(s.value == 0.5 && s.exponent == -1073);
    s = call(F_CEIL, 1e-310, 0);
    CHECK(s.value == 1.0);
    s = call(F_CEIL, -1e-310, 0);
    CHECK(bits(s.value) == bits(-0.0));
    _fpreset();
    /* The error path stores x as the integral part and 0 as the exponent. */
    struct result r = call(F_MODF, from_bits(INF_BITS), 0);
    CHECK(bits(r.integral) == INF_BITS);
    r = call(F_FREXP, from_bits(QNAN_BITS), 0);
    /* call starts the exponent at -99, so a 0 here was really stored. */
    CHECK_EQ(r.exponent, 0);
}

static void matherr_cases(void) {
    calls = 0;
    take_it = 1;
    /* An arbitrary marker: when matherr returns nonzero, the library must leave errno untouched. */
    errno = 1234;
    volatile double zero = 0.0, m1 = -1.0, big = 1e300, two = 2.0, seven = 7.0;
    CHECK(pow(zero, m1) == 42.0);
    CHECK_EQ(errno, 1234);
    CHECK(pow(big, two) == 42.0);             /* also through the unit's fault */
    CHECK(fmod(seven, zero) == 42.0);
    CHECK_EQ(errno, 1234);
    CHECK_EQ(calls, 3);
    /* Must be cleared before the next pow, which would otherwise return 42 instead of 0. */
    take_it = 0;
    /* A matherr routine sees the caller's own control word. */
    _control87(RC_UP, MCW_RC);
    calls = 0;
    CHECK(pow(zero, m1) == 0.0);
    /* OR is enough because the default word, 0x0322, has both rounding bits clear. */
    CHECK_EQ(seen_cw, CW_DEFAULT | RC_UP);
    CHECK_EQ(_control87(0, 0), CW_DEFAULT | RC_UP);
    _fpreset();
    /* With the exceptions masked nothing traps: the unit's own values. */
    _control87(MCW_EM, MCW_EM);
    calls = 0;
    errno = 0;
    CHECK(bits(pow(big, two)) == INF_BITS);
    CHECK_EQ(calls, 0);
    CHECK_EQ(errno, 0);
    _fpreset();
}

/* The result is the index of the highest set bit, with 0 mapped to 0. The last two rows fail if
   the argument is treated as signed. */
static void ilog2_cases(void) {
    static const struct { unsigned n; int r; } cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 1}, {1024, 10}, {0x7FFFFFFF, 30}, {0x80000000u, 31}, {0xFFFFFFFFu, 31},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) CHECK_EQ(_ilog2(cases[i].n), cases[i].r);
}

/* pow against exact powers and a few known values. */
static void pow_accuracy(void) {
    volatile double b = 3.0;
    double p = 1.0;
    /* Stops at 33 because 3^33, about 5.56e15, is still below 2^53, so p is exact; 3^34 is not. */
    for (int k = 0; k <= 33; ++k, p *= 3.0) CHECK(pow(b, (double)k) == p);
    volatile double x = 1.0000001, y = 1e7;   /* the double 1.0000001 to the 1e7th: 2.71828169413208157 */
    double r = pow(x, y);
    /* y multiplies any error in the logarithm of x by 1e7: an error of 1e-16 there becomes about
       1e-9 in the result, which this exact comparison rejects. */
    CHECK(r == 2.7182816941320816);
}

int main(void) {
    /* Needs take_it at 0 and the default control word, so a group run before it must restore both. */
    value_cases();
    output_cases();
    matherr_cases();
    ilog2_cases();
    pow_accuracy();
    return TEST_DONE();
}
