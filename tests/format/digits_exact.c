/* digits_exact.c - the digit generator against exact arithmetic.
 *
 * For random doubles (random bits over the whole normal range, and a
 * denser sample of moderate exponents), _ecvt with 1 to 15 digits must give
 * the exact binary value rounded half up, and 17 digits must read back
 * through strtod as the same double.  The reference converts m * 2^e
 * exactly with big integers. */
#include <stdlib.h>
#include <string.h>
#include "harness.h"

/* The seed must not be zero, because shifts and exclusive-ors turn zero into zero. A fixed seed
   also gives the same doubles on every run, so a reported mismatch can be reproduced. */
static unsigned long long rng = 0x9E3779B97F4A7C15ull;
static unsigned long long next_random(void) {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
}

/* ---- exact decimal expansion ------------------------------------------- */
enum { WORDS = 100 };
/* The value is the sum of w[i] * 2^(32*i) over the n words in use, and zero is n == 0. The largest
   case is the smallest exponent, m * 5^1074, at about 2550 bits or 80 words, so WORDS leaves room
   without a bounds check. */
typedef struct {
    unsigned w[WORDS]; /* least significant first */
    int n;
} Big;

/* Multiplies in place. The product of two 32-bit values plus a 32-bit carry still fits in 64 bits,
   so no step overflows. */
static void big_mul_small(Big *b, unsigned m) {
    unsigned long long carry = 0;
    for (int i = 0; i < b->n; ++i) {
        unsigned long long t = (unsigned long long)b->w[i] * m + carry;
        b->w[i] = (unsigned)t;
        carry = t >> 32;
    }
    if (carry) b->w[b->n++] = (unsigned)carry;
}

/* Long division from the top word down, leaving the quotient in b and returning the remainder. As
   r stays below d, each partial quotient fits in 32 bits. Trimming the zero top words lets the
   caller loop until n reaches 0. */
static unsigned big_div_small(Big *b, unsigned d) {
    unsigned long long r = 0;
    for (int i = b->n - 1; i >= 0; --i) {
        unsigned long long t = (r << 32) | b->w[i];
        b->w[i] = (unsigned)(t / d);
        r = t % d;
    }
    while (b->n > 0 && b->w[b->n - 1] == 0) b->n--;
    return (unsigned)r;
}

/* All digits of the exact value of d (> 0) and its point position. */
static int exact_digits(double d, char *out, int *pos) {
    unsigned long long bits;
    memcpy(&bits, &d, 8);
    int be = (int)((bits >> 52) & 0x7FF);
    unsigned long long m = bits & 0xFFFFFFFFFFFFFull;
    /* A normal number has an implied top bit. A subnormal one has none and shares the scale of
       exponent field 1. */
    if (be) m |= 1ull << 52;
    else be = 1;
    /* 1075 is the bias 1023 plus the 52 fraction bits, so that d = m * 2^e with an integer m. For
       1.0 the field is 1023, m is 2^52 and e is -52. */
    int e = be - 1075;
    Big b = {{(unsigned)m, (unsigned)(m >> 32)}, 2};
    while (b.n > 0 && b.w[b.n - 1] == 0) b.n--;
    if (e >= 0) {
        for (int i = 0; i < e; ++i) big_mul_small(&b, 2);
    } else {
        /* For negative e, m * 2^e equals m * 5^-e / 10^-e, so the integer m * 5^-e has the wanted
           digits and only the point moves. For 0.5, e is -53 and the product is 5 * 10^52: 53
           digits, giving position 53 - 53 = 0. */
        for (int i = 0; i < -e; ++i) big_mul_small(&b, 5);
    }
    char rev[1200];
    int len = 0;
    while (b.n > 0) {
        unsigned chunk = big_div_small(&b, 1000000000u);
        /* Every chunk yields nine digits, lowest first, even if it is small. The top chunk may
           therefore leave leading zeros at the end of rev, which are trimmed before the reversal. */
        for (int i = 0; i < 9; ++i) {
            rev[len++] = (char)('0' + chunk % 10);
            chunk /= 10;
        }
    }
    while (len > 0 && rev[len - 1] == '0') len--;
    for (int i = 0; i < len; ++i) out[i] = rev[len - 1 - i];
    out[len] = 0;
    *pos = e >= 0 ? len : len + e;
    return len;
}

/* Rounded half up to n digits. */
static void round_digits(const char *exact, int len, int pos, int n, char *out, int *out_pos) {
    for (int i = 0; i < n; ++i) out[i] = i < len ? exact[i] : '0';
    out[n] = 0;
    *out_pos = pos;
    /* One digit decides the rounding, since exact holds the whole expansion. A carry through
       nothing but nines leaves zeros, so the first becomes 1 and the point moves: 9.99 to two
       digits turns "99" into "10" with position 2. n must be at least 1. */
    if (n < len && exact[n] >= '5') {
        int i = n - 1;
        while (i >= 0 && out[i] == '9') out[i--] = '0';
        if (i >= 0) out[i]++;
        else {
            out[0] = '1';
            ++*out_pos;
        }
    }
}

static double random_normal(int moderate) {
    for (;;) {
        unsigned long long bits = next_random();
        if (moderate) {
            /* Replaces the exponent field with one from 963 to 1083, which gives magnitudes from
               2^-60 up to just below 2^61. */
            int e = 1023 - 60 + (int)(next_random() % 121);
            bits = (bits & 0x800FFFFFFFFFFFFFull) | ((unsigned long long)e << 52);
        }
        /* The sign is dropped because exact_digits expects a positive value. Zeros, subnormals,
           infinities and NaNs are then drawn again. */
        bits &= 0x7FFFFFFFFFFFFFFFull;
        int be = (int)(bits >> 52);
        if (be == 0 || be == 0x7FF) continue;
        double d;
        memcpy(&d, &bits, 8);
        return d;
    }
}

static int mismatches_shown;
static void report(const char *what, double d, const char *got, const char *want) {
    /* Only the first eleven mismatches are printed; the callers' counters still include the rest. */
    if (mismatches_shown++ > 10) return;
    unsigned long long bits;
    memcpy(&bits, &d, 8);
    char hex[17];
    for (int i = 0; i < 16; ++i) hex[i] = "0123456789ABCDEF"[(bits >> (60 - 4 * i)) & 15];
    hex[16] = 0;
    th_write(what);
    th_write(" ");
    th_write(hex);
    th_write(" got ");
    th_write(got);
    th_write(" want ");
    th_write(want);
    th_write("\n");
}

static void check_value(double d, int *rounding_bad, int *trip_bad) {
    char exact[1200], want[32], text[48];
    int pos, want_pos, got_pos, sign;
    int len = exact_digits(d, exact, &pos);
    for (int n = 1; n <= 15; ++n) {
        round_digits(exact, len, pos, n, want, &want_pos);
        const char *got = _ecvt(d, n, &got_pos, &sign);
        if (strcmp(got, want) != 0 || got_pos != want_pos) {
            ++*rounding_bad;
            report("rounding", d, got, want);
        }
    }
    /* fixed mode (_fcvt, "%f"): digits after the point, 15 in all at most */
    for (int after = 0; pos + after <= 15; ++after) {
        /* round_digits needs at least one digit, so counts that end before the first significant
           digit are skipped. With position -3 the loop starts checking at four places. */
        if (pos + after < 1) continue;
        round_digits(exact, len, pos, pos + after, want, &want_pos);
        /* With 9.96 to one place, the two digits "99" round to "10" and the position goes from 1
           to 2. The fixed form is 10.0, which has three digits. */
        if (want_pos > pos) strcat(want, "0"); /* a carry makes one more digit */
        const char *got = _fcvt(d, after, &got_pos, &sign);
        if (strcmp(got, want) != 0 || got_pos != want_pos) {
            ++*rounding_bad;
            report("fixed", d, got, want);
        }
    }
    /* The position counts digits before the point, so "0." + digits + "e" + position is the value
       itself: 1.5 becomes 0.15000000000000000e1. The comparison is by bits, so being off by one
       unit in the last place counts as a failure. */
    const char *digits17 = _ecvt(d, 17, &got_pos, &sign);
    char num[12];
    strcpy(text, "0.");
    strcat(text, digits17);
    strcat(text, "e");
    strcat(text, th_num(got_pos, num));
    double back = strtod(text, 0);
    if (memcmp(&back, &d, 8) != 0) {
        ++*trip_bad;
        report("round trip", d, text, exact);
    }
}

int main(void) {
    int rounding_bad = 0, trip_bad = 0;
    for (int i = 0; i < 30000; ++i) check_value(random_normal(0), &rounding_bad, &trip_bad);
    for (int i = 0; i < 150000; ++i) check_value(random_normal(1), &rounding_bad, &trip_bad);
    CHECK_EQ(rounding_bad, 0);
    CHECK_EQ(trip_bad, 0);

    /* Fixed cases: the extremes, powers of two and ten, values just below
     * a power of ten, and decimal ties. */
    static const double fixed[] = {
        1.0, 2.0, 0.5, 0.1, 0.2, 0.3, 2.675, 0.125, 9.000000000000002, 0.30000000000000004,
        1e22, 1e23, 1e-22, 9007199254740993.0, 9007199254740991.0, 4503599627370497.5,
        1.7976931348623157e308, 2.2250738585072014e-308, 4.9406564584124654e-300,
        123456789012345.5, 1234567890123455.0, 0.000123456789012345, 99999999999999.99,
        1e15, 999999999999999.9, 5e-5, 1.5, 2.5e20, 7.2057594037927933e16,
    };
    for (unsigned i = 0; i < sizeof fixed / sizeof fixed[0]; ++i)
        check_value(fixed[i], &rounding_bad, &trip_bad);
    for (int e = -1020; e <= 1020; e += 7) {
        double p = 1.0;
        int k = e < 0 ? -e : e;
        double two = e < 0 ? 0.5 : 2.0;
        while (k--) p *= two;
        check_value(p, &rounding_bad, &trip_bad);
        /* These factors are 1 + 2^-52 and 1 - 2^-53, so for a power of two they give the
           neighbouring doubles above and below. The spacing of doubles changes exactly there. */
        check_value(p * 1.0000000000000002, &rounding_bad, &trip_bad);
        check_value(p * 0.99999999999999989, &rounding_bad, &trip_bad);
    }
    /* Each multiplication may round, so t drifts slightly off the true powers of ten and gives
       values close to them. */
    for (double t = 1e-300; t < 1e290; t *= 1e10) check_value(t, &rounding_bad, &trip_bad);
    CHECK_EQ(rounding_bad, 0);
    CHECK_EQ(trip_bad, 0);
    return TEST_DONE();
}
