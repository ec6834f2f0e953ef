/* Control of the x87 unit, the exported special values and marker words. */
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"

extern double __fac;
extern int _fltused;
extern unsigned long _fullDump;

/* The unit's own initial word.  Bit 6 is reserved (the unit always stores
 * it as 1); the library reports it as it was last loaded. */
#define CW_FNINIT 0x037F

static unsigned int cw(void) { return _control87(0, 0); }

/* 1/3 stored as a double under the current rounding mode. */
static double third(void) {
    volatile double one = 1.0, three = 3.0;
    volatile double r = one / three;
    return r;
}

static void control_word_cases(void) {
    CHECK_EQ(cw(), 0x0322);                      /* set at start-up */
    CHECK_EQ(cw(), CW_DEFAULT);

    /* (new & mask) | (old & ~mask); the old word comes back. */
    static const struct { unsigned int new_cw, mask, after; } cases[] = {
        {0x037F, 0xFFFF, CW_FNINIT},             /* masks every exception */
        {0x0000, 0x0000, CW_FNINIT},             /* mask 0 only reads */
        {RC_UP, MCW_RC, CW_FNINIT | RC_UP},      /* only the rounding bits move */
        {PC_53 | 0x3F, MCW_PC, (CW_FNINIT & ~MCW_PC) | PC_53 | RC_UP},
        {0xFFFF0000u | CW_DEFAULT, 0xFFFFFFFFu, CW_DEFAULT},  /* bits above 15 have no place */
        {EM_ZERODIVIDE, MCW_EM, 0x0304},
        {0x0040, 0x0040, 0x0344},                /* bit 6 reads back as loaded */
        {0x0000, 0x0040, 0x0304},
    };
    unsigned int expect_old = 0x0322;
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK_EQ(_control87(cases[i].new_cw, cases[i].mask), expect_old);
        CHECK_EQ(cw(), cases[i].after);
        expect_old = cases[i].after;
    }
    _fpreset();
    CHECK_EQ(cw(), 0x0322);

    /* The loaded rounding mode really governs the unit. */
    _control87(RC_UP, MCW_RC);
    double up = third();
    _control87(RC_DOWN, MCW_RC);
    double down = third();
    _control87(RC_NEAR, MCW_RC);
    CHECK(up > down);
    CHECK(third() == down);                      /* 1/3 rounds down when nearest */
    CHECK_EQ(cw(), 0x0322);

    _fpninit();
    CHECK_EQ(cw(), CW_FNINIT);
    _fpreset();
    CHECK_EQ(cw(), 0x0322);
}

static void status_word_cases(void) {
    _control87(MCW_EM, MCW_EM);
    volatile double zero = 0.0, one = 1.0;
    volatile double r = one / zero;
    (void)r;
    CHECK(_status87() & SW_ZERODIVIDE);
    CHECK(_status87() & SW_ZERODIVIDE);          /* reading does not clear */
    unsigned int sw = _clear87();
    CHECK(sw & SW_ZERODIVIDE);
    CHECK_EQ(_status87() & 0x7F, 0);
    _clear87();
    CHECK_EQ(_clear87() & 0x7F, 0);
    _fpreset();
    CHECK_EQ(_status87() & 0x7F, 0);
    CHECK_EQ(cw(), 0x0322);
}

static volatile unsigned int thread_cw;

static void report_cw(void *arg) {
    (void)arg;
    thread_cw = cw();
}

static void thread_cases(void) {
    /* A new thread starts with the library's control word, whatever its
     * creator runs with. */
    _control87(0x037F, 0xFFFF);
    thread_cw = 0;
    int tid = _beginthread(report_cw, 0, 65536, 0);
    CHECK(tid > 0);
    if (tid > 0) ZhWaitThread((uint32_t)tid);
    CHECK_EQ(thread_cw, 0x0322);
    CHECK_EQ(cw(), CW_FNINIT);                   /* the creator's unit is its own */
    _fpreset();
}

static void special_value_cases(void) {
    static const struct {
        const char *name;
        const void *value;
        unsigned size;
        unsigned char bytes[10];   /* little-endian */
    } cases[] = {
        {"_infinity", &_infinity, 8, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}},
        {"_dposqnan", &_dposqnan, 8, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}},
        {"_fposqnan", &_fposqnan, 4, {0, 0, 0xC0, 0x7F}},
        {"_fposinfi", &_fposinfi, 4, {0, 0, 0x80, 0x7F}},
        {"_LHUGE_VAL", &_LHUGE_VAL, 10, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
        {"_ldposqnan", &_ldposqnan, 10, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}},
        {"_ldposinfi", &_ldposinfi, 10, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int same = memcmp(cases[i].value, cases[i].bytes, cases[i].size) == 0;
        th_check(same, __FILE__, __LINE__, cases[i].name);
    }
    CHECK(HUGE_VAL > DBL_MAX);
    CHECK(HUGE_VALL > LDBL_MAX);
    CHECK(HUGE_VALF > FLT_MAX);

    static const unsigned char zero8[8];
    CHECK(memcmp(&__fac, zero8, 8) == 0);
    CHECK_EQ(_fltused, 1);
    CHECK_EQ(_fullDump, 1);
}

static void limit_cases(void) {
    /* float.h against the compiler's own idea of the types */
    CHECK(FLT_MAX == __FLT_MAX__ && FLT_MIN == __FLT_MIN__ && FLT_EPSILON == __FLT_EPSILON__);
    CHECK(DBL_MAX == __DBL_MAX__ && DBL_MIN == __DBL_MIN__ && DBL_EPSILON == __DBL_EPSILON__);
    CHECK(LDBL_MAX == __LDBL_MAX__ && LDBL_MIN == __LDBL_MIN__ && LDBL_EPSILON == __LDBL_EPSILON__);
    CHECK_EQ(FLT_MANT_DIG, __FLT_MANT_DIG__);
    CHECK_EQ(DBL_MANT_DIG, __DBL_MANT_DIG__);
    CHECK_EQ(LDBL_MANT_DIG, __LDBL_MANT_DIG__);
    CHECK_EQ(DBL_DIG, __DBL_DIG__);
    CHECK_EQ(LDBL_DIG, __LDBL_DIG__);
    CHECK_EQ(DBL_MIN_EXP, __DBL_MIN_EXP__);
    CHECK_EQ(LDBL_MAX_10_EXP, __LDBL_MAX_10_EXP__);
    CHECK_EQ(FLT_EVAL_METHOD, __FLT_EVAL_METHOD__);
}

int main(void) {
    control_word_cases();
    status_word_cases();
    thread_cases();
    special_value_cases();
    limit_cases();
    return TEST_DONE();
}
