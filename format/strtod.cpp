// Decimal text to floating point: strtod, _strtodieee, atof, _atofieee,
// strtold, _atold.
#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "format/format.h"
#include "format/power_tables.h"
#include "format/x87.h"
#include "locale/objects.h"
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

// Converts decimal text to double or long double. scan splits the text into a sign, a limited run
// of significant digits and a power of ten; the two _fmt_parse functions turn the digits into an
// extended value and scale it with the power tables. Each reports overflow as range 1 and
// underflow as -1. The public functions wrap these: the strto forms turn a nonzero range into
// errno ERANGE, and the ato forms ignore it.
constexpr int kDoubleDigits = 20;
// Also the size of Decimal::digits, so the keep passed to scan must not exceed it.
constexpr int kLongDigits = 21;
// 511 >> 6 is 7, so exponents within this limit use the first eight large powers.
constexpr int kDoubleLimit = 511;
// 64 * 78: the largest exponent let through, 4991, uses the last entry of both tables, 63 and 77.
constexpr int kLongLimit = 4992;
// One more step from here gives at most 1073741819, which fits a 32-bit long.
constexpr long kExponentCap = 107374181;  // the exponent accumulates up to here

// Values at or above this round to infinity as a double.
constexpr long double kDoubleOverflow = 0xFFFFFFFFFFFFFC00p+960L;
// Smaller results become zero, so no subnormal values are produced.
constexpr long double kDoubleMinNormal = 0x8000000000000000p-1085L;  // 2^-1022
constexpr long double kLongMinNormal = 0x8000000000000000p-16445L;   // 2^-16382

// An empty asm that takes and returns v in the top x87 register, so the compiler must have
// computed it by this point.
inline void pin(long double &v) { __asm__ volatile("" : "+t"(v)); }

inline bool is_digit(unsigned char c) { return _ctype[c] & _CT_DIGIT; }

// A case-blind match of word (upper case) at s.
bool matches(const unsigned char *s, const char *word) {
    // The end of s differs from the letter expected there, so the comparison never runs past the
    // terminator.
    for (; *word; ++s, ++word)
        if (toupper(*s) != static_cast<unsigned char>(*word)) return false;
    return true;
}

// The parts of a decimal number.
struct Decimal {
    const unsigned char *end;  // after the last character of the number
    bool negative;
    bool special;              // infinity or NaN read instead
    bool infinity;
    char digits[kLongDigits];  // significant digits, leading zeros skipped
    int count;                 // digits stored
    int64_t exponent;          // value = 0.digits... scaled: digits * 10^exponent
    bool exponent_huge;        // an exponent of 107374182 or more
    bool exponent_negative;
};

// Reads sign, digits, point and exponent; nothing converted leaves d.end at
// the start.  keep is the number of significant digits stored.
void scan(const unsigned char *s, bool special_ok, int keep, Decimal &d) {
    // Callers compare end with the start of the text to see that nothing was converted, so it
    // moves only once a number or special word is recognised.
    d.end = s;
    d.special = false;
    d.count = 0;
    d.exponent = 0;
    d.exponent_huge = false;
    d.exponent_negative = false;
    const unsigned char *p = s;
    while (_ctype[*p] & _CT_SPACE) ++p;
    d.negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    unsigned char point = static_cast<unsigned char>(_fmt_decimal_point());
    // A number needs a digit at once or right after the point; a lone "." or "-" converts nothing.
    if (!is_digit(*p) && !(*p == point && is_digit(p[1]))) {
        if (!special_ok) return;
        // The longer word is tried first, because "INF" would also match its beginning.
        if (matches(p, "INFINITY")) {
            d.end = p + 8;
        } else if (matches(p, "INF")) {
            d.end = p + 3;
        } else if (matches(p, "NAN")) {
            d.end = p + 3;
            d.special = true;
            d.infinity = false;
            return;
        } else {
            return;
        }
        d.special = true;
        d.infinity = true;
        return;
    }
    while (*p == '0') ++p;
    for (; is_digit(*p); ++p) {
        // Integer digits beyond keep are dropped, but each raises the exponent: 25 digits with
        // keep 20 store 20 and add 5.
        if (d.count < keep) d.digits[d.count++] = char(*p - '0');
        else ++d.exponent;
    }
    if (*p == point) {
        ++p;
        // Zeros right after the point only lower the exponent. ".00123" gives -2 here and -5 after
        // its three digits, that is 123 * 10^-5.
        if (d.count == 0)
            for (; *p == '0'; ++p) --d.exponent;
        for (; is_digit(*p); ++p) {
            // Fraction digits beyond keep change neither the digits nor the exponent.
            if (d.count < keep) {
                d.digits[d.count++] = char(*p - '0');
                --d.exponent;
            }
        }
    }
    // Set before the exponent is read, so in "1e+" the number ends before the 'e'.
    d.end = p;
    if (*p == 'e' || *p == 'E') {
        const unsigned char *q = p + 1;
        bool negative = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        if (is_digit(*q)) {
            long value = 0;
            for (; is_digit(*q); ++q)
                if (value <= kExponentCap) value = value * 10 + (*q - '0');
            d.end = q;
            if (value > kExponentCap) {
                d.exponent_huge = true;
                d.exponent_negative = negative;
            } else {
                d.exponent += negative ? -value : value;
            }
        }
    }
}

// digits accumulated as value = value * 10 + digit.
long double accumulate(const char *digits, int count) {
    uint64_t u = 0;
    int i = 0;
    // Nineteen digits stay below 10^19 and fit 64 bits exactly; later digits are added in floating
    // point.
    for (; i < count && i < 19; ++i) u = u * 10 + uint64_t(digits[i]);
    long double v = static_cast<long double>(u);
    for (; i < count; ++i) v = v * 10 + digits[i];
    return v;
}

// Negation keeps the sign of zero, so "-0" gives -0.0.
double signed_double(double v, bool negative) { return negative ? -v : v; }

// The digits of d times 10^e into *out with every exception masked; returns
// the x87 flags raised.  The register stack is empty on entry and exit, as
// restoring the environment restores the stack tags.
__attribute__((noinline)) uint16_t scale_long(const Decimal &d, int64_t e, long double *out) {
    X87Quiet unit;
    // Splits up to 21 digits into ten and eleven. In 64-bit precision both halves and the scaled
    // high half are exact, so only the addition can round.
    int high_count = d.count < 10 ? d.count : 10;
    long double v = accumulate(d.digits, high_count);
    if (d.count > high_count) {
        long double low = accumulate(d.digits + high_count, d.count - high_count);
        v = v * _fmt_small_pow10[d.count - high_count] + low;
    }
    // The caller has bounded e below 4992, which keeps both table indexes in range. For 200 the
    // factors are 10^8 (200 & 63) and 10^192 (entry 3).
    int a = int(e < 0 ? -e : e);
    if (e > 0) {
        v *= _fmt_small_pow10[a & 63];
        if (a >> 6) v *= _fmt_large_pow10[a >> 6];
    } else if (e < 0) {
        // Divides by positive powers, since the tables used here hold no negative ones.
        v /= _fmt_small_pow10[a & 63];
        if (a >> 6) v /= _fmt_large_pow10[a >> 6];
    }
    *static_cast<volatile long double *>(out) = v;
    return unit.status();
}

}  // namespace

char _fmt_decimal_point() { return CurrentNumeric->decimal_point[0]; }

double _fmt_parse_double(const char *s, char **end, bool ieee, int *range) {
    X87Extended unit;
    Decimal d;
    *range = 0;
    scan(reinterpret_cast<const unsigned char *>(s), ieee, kDoubleDigits, d);
    if (end) *end = const_cast<char *>(reinterpret_cast<const char *>(d.end));
    // Nothing converted: the result is 0 with range 0, and *end already points at s.
    if (d.end == reinterpret_cast<const unsigned char *>(s)) return 0.0;
    if (d.special) {
        double v = d.infinity ? _infinity : _dposqnan;
        return signed_double(v, d.negative);
    }
    // Must precede the exponent tests, so that "0e999999999" is zero and not an overflow.
    if (d.count == 0) return signed_double(0.0, d.negative);
    if (d.exponent_huge) {
        *range = d.exponent_negative ? -1 : 1;
        return signed_double(d.exponent_negative ? 0.0 : _infinity, d.negative);
    }
    int64_t e = d.exponent;
    if (e > kDoubleLimit) {
        *range = 1;
        return signed_double(_infinity, d.negative);
    }
    if (e < -kDoubleLimit) {
        *range = -1;
        return signed_double(0.0, d.negative);
    }
    long double v = accumulate(d.digits, d.count);
    int a = int(e < 0 ? -e : e);
    if (a) {
        long double power = _fmt_small_pow10[a & 63];
        // The limit tests above keep a at 511 or less, so the mask changes nothing.
        if (a >> 6) power *= _fmt_large_pow10[(a >> 6) & 7];
        if (e > 0) v *= power;
        else v /= power;
    }
    pin(v);
    // Both range tests run before the cast, so the conversion to double cannot overflow.
    if (v >= kDoubleOverflow) {
        *range = 1;
        return signed_double(_infinity, d.negative);
    }
    if (v < kDoubleMinNormal) {
        *range = -1;
        return signed_double(0.0, d.negative);
    }
    // The volatile store forces rounding to double, dropping the extra precision of the x87
    // register.
    volatile double result = static_cast<double>(v);
    return signed_double(result, d.negative);
}

long double _fmt_parse_long_double(const char *s, char **end, int *range) {
    Decimal d;
    *range = 0;
    // Infinity and NaN are accepted here without a flag, unlike in _fmt_parse_double.
    scan(reinterpret_cast<const unsigned char *>(s), true, kLongDigits, d);
    if (end) *end = const_cast<char *>(reinterpret_cast<const char *>(d.end));
    if (d.end == reinterpret_cast<const unsigned char *>(s)) return 0.0L;
    if (d.special) {
        long double v = d.infinity ? _ldposinfi : _ldposqnan;
        return d.negative ? -v : v;
    }
    // "1000" becomes digit 1 with exponent 3, which leaves fewer digits to combine.
    while (d.count > 0 && d.digits[d.count - 1] == 0) {  // trailing zeros go to the exponent
        --d.count;
        ++d.exponent;
    }
    if (d.count == 0) return d.negative ? -0.0L : 0.0L;
    if (d.exponent_huge) {
        *range = d.exponent_negative ? -1 : 1;
        long double v = d.exponent_negative ? 0.0L : _LHUGE_VAL;
        return d.negative ? -v : v;
    }
    int64_t e = d.exponent;
    if (e >= kLongLimit) {
        *range = 1;
        return d.negative ? -_LHUGE_VAL : _LHUGE_VAL;
    }
    if (e <= -kLongLimit) {
        *range = -1;
        return d.negative ? -0.0L : 0.0L;
    }
    long double v;
    uint16_t status = scale_long(d, e, &v);
    // v is still unsigned here, so one comparison per side is enough; 1e-4940 lies below the
    // smallest normal value and becomes zero.
    if ((status & 0x08) || __builtin_isinf(v)) {  // overflow
        *range = 1;
        v = _LHUGE_VAL;
    } else if ((status & 0x10) || v < kLongMinNormal) {  // underflow
        *range = -1;
        v = 0.0L;
    }
    return d.negative ? -v : v;
}

namespace {

// strtod and _strtodieee: the parse, errno 2 out of range.
double parse_double_checked(const char *s, char **end, bool ieee) {
    int range;
    double v = _fmt_parse_double(s, end, ieee, &range);
    // Overflow and underflow set the same errno; the result tells them apart.
    if (range) _crt_set_errno(ERANGE);
    return v;
}

}  // namespace

extern "C" {

/* strtod */
double strtod(const char *s, char **end) {
    CrtGuard guard;
    return parse_double_checked(s, end, false);
}

/* _strtodieee */
double _strtodieee(const char *s, char **end) {
    CrtGuard guard;
    return parse_double_checked(s, end, true);
}

/* atof */
double atof(const char *s) {
    CrtGuard guard;
    // The parser needs somewhere to write the range, but it is dropped, so errno is not set for
    // it.
    int range;
    return _fmt_parse_double(s, nullptr, false, &range);
}

/* _atofieee */
double _atofieee(const char *s) {
    CrtGuard guard;
    int range;
    return _fmt_parse_double(s, nullptr, true, &range);
}

/* strtold */
long double strtold(const char *s, char **end) {
    CrtGuard guard;
    int range;
    long double v = _fmt_parse_long_double(s, end, &range);
    // errno is touched only when the value was out of range.
    if (range) _crt_set_errno(ERANGE);
    return v;
}

/* _atold */
long double _atold(const char *s) {
    CrtGuard guard;
    int range;
    return _fmt_parse_long_double(s, nullptr, &range);
}

}  // extern "C"
