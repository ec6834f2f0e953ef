// _floatfmt: the floating-point conversions of printf ("e", "E", "f",
// "F", "g", "G") over the digit generator.
#include <string.h>
#include "format/format.h"
#include "format/output.h"
#include "runtime/guard.h"

// Writes the letter, a sign and at least two digits, and returns the length without adding a
// terminator: -5 gives "e-05", 123 gives "e+123". The digits are produced lowest first in tmp and
// then copied out in reverse.
int _fmt_exponent(char *out, char letter, int e) {
    int n = 0;
    out[n++] = letter;
    out[n++] = e < 0 ? '-' : '+';
    unsigned m = unsigned(e < 0 ? -e : e);
    char tmp[12];
    int k = 0;
    do {
        tmp[k++] = char('0' + m % 10);
        m /= 10;
    } while (m);
    if (k < 2) tmp[k++] = '0';
    while (k) out[n++] = tmp[--k];
    return n;
}

namespace {

constexpr int kMostDigits = 22;   // significant digits of "e" and "g"
constexpr int kFixedCap = kDigitsMax;
constexpr int kMostInline = 128;  // longest number assembled in one piece

// The pieces of one formatted number, in output order.
struct Pieces {
    // The whole and fraction pointers are not copies: they may aim into the digit buffer of
    // _fmt_float(), which must live until emit() is done. The defaults describe a plain "0", which
    // f_style() keeps as the integer part of values below one.
    char sign[1];
    int sign_length = 0;
    const char *whole = "0";      // integer digits
    int whole_length = 1;
    int whole_zeros = 0;          // zeros after the integer digits
    bool point = false;
    int lead_zeros = 0;           // zeros between the point and the fraction digits
    const char *fraction = "";
    int fraction_length = 0;
    int trail_zeros = 0;
    char exponent[8];
    int exponent_length = 0;
};

// "e" style from n generated digits with the given number of fraction
// digits; e is the decimal exponent.
void e_style(Pieces &s, const char *digits, int n, int fraction_digits, bool point, char letter, int e) {
    // Digits "1234" with six fraction digits split into "1", "234" and three trailing zeros,
    // giving 1.234000. At least one digit is needed, because n - 1 is used as a length.
    s.whole = digits;
    s.whole_length = 1;
    s.point = fraction_digits > 0 || point;
    s.fraction = digits + 1;
    s.fraction_length = n - 1 < fraction_digits ? n - 1 : fraction_digits;
    s.trail_zeros = fraction_digits - s.fraction_length;
    s.exponent_length = _fmt_exponent(s.exponent, letter, e);
}

// "f" style: digits with the decimal point at position p, fraction_digits
// after the point.
void f_style(Pieces &s, const char *digits, int n, int p, int fraction_digits, bool point) {
    s.point = fraction_digits > 0 || point;
    // Digits "12345" with p = 3 give "123" and "45". With p = 7 all five are integer digits and
    // two zeros follow them, giving 1234500.
    if (p > 0) {
        int whole = p < n ? p : n;
        s.whole = digits;
        s.whole_length = whole;
        s.whole_zeros = p - whole;
        s.fraction = digits + whole;
        s.fraction_length = n - whole < fraction_digits ? n - whole : fraction_digits;
    } else {
        // Zeros stand between the point and the first digit, but no more than the requested
        // places. Digit "5" with p = -2 and six places gives two leading zeros, the 5 and three
        // trailing zeros: 0.005000.
        s.lead_zeros = -p < fraction_digits ? -p : fraction_digits;
        s.fraction = digits;
        int room = fraction_digits - s.lead_zeros;
        s.fraction_length = n < room ? n : room;
    }
    s.trail_zeros = fraction_digits - s.lead_zeros - s.fraction_length;
}

// Without "#", "g" drops the fraction's trailing zeros and a bare point.
void drop_trailing_zeros(Pieces &s) {
    // The padding zeros go first, as they follow the generated digits; only then is the end of the
    // digits the end of the fraction. The integer part and its zeros are not touched.
    s.trail_zeros = 0;
    while (s.fraction_length > 0 && s.fraction[s.fraction_length - 1] == '0') --s.fraction_length;
    if (s.fraction_length == 0) s.lead_zeros = 0;
    if (s.fraction_length == 0 && s.lead_zeros == 0) s.point = false;
}

int emit(OutContext *c, const FormatRecord &r, Pieces &s, bool zero_pad) {
    // Summed in 64 bits because a width or precision may be as large as the largest int, and the
    // sum of the pieces could pass it.
    int64_t length = int64_t(s.sign_length) + s.whole_length + s.whole_zeros + (s.point ? 1 : 0) +
                     s.lead_zeros + s.fraction_length + s.trail_zeros + s.exponent_length;
    int pad = r.width > length ? int(r.width - length) : 0;
    // Checked before the first write, so a number that does not fit leaves no partial text.
    if (!_fmt_fits(c, length + pad)) return -1;
    int left = 0, zeros = 0, right = 0;
    // Left alignment wins over zero padding. Padding zeros go between the sign and the integer
    // digits, blanks outside the number.
    if (r.flags & kFlagLeft) right = pad;
    else if (zero_pad) zeros = pad;
    else left = pad;
    char point = _fmt_decimal_point();
    if (length + zeros <= kMostInline) {  // one text, padded with blanks
        char text[kMostInline];
        char *o = text;
        auto add = [&](const char *from, int n) {
            _fmt_copy(o, from, n);
            o += n;
        };
        auto add_zeros = [&](int n) {
            for (int i = 0; i < n; ++i) *o++ = '0';
        };
        add(s.sign, s.sign_length);
        add_zeros(zeros);
        add(s.whole, s.whole_length);
        add_zeros(s.whole_zeros);
        if (s.point) *o++ = point;
        add_zeros(s.lead_zeros);
        add(s.fraction, s.fraction_length);
        add_zeros(s.trail_zeros);
        add(s.exponent, s.exponent_length);
        // The blanks are not in the buffer; _fmt_put() gets them as a count, positive for the left
        // side and negative for the right.
        return _fmt_put(c, text, int(o - text), right ? -right : left, ' ');
    }
    int k, total = 0;
    // A longer number goes out piece by piece, without a buffer for its zeros. Each run of zeros
    // is passed as the left padding of the piece after it, so a piece must be put even when its
    // own text is empty.
    if ((k = _fmt_put(c, s.sign, s.sign_length, left, ' ')) < 0) return -1;
    total += k;
    if ((k = _fmt_put(c, s.whole, s.whole_length, zeros, '0')) < 0) return -1;
    total += k;
    if ((k = _fmt_put(c, &point, s.point ? 1 : 0, s.whole_zeros, '0')) < 0) return -1;
    total += k;
    if ((k = _fmt_put(c, s.fraction, s.fraction_length, s.lead_zeros, '0')) < 0) return -1;
    total += k;
    if ((k = _fmt_put(c, s.exponent, s.exponent_length, s.trail_zeros, '0')) < 0) return -1;
    total += k;
    if (right) {
        if ((k = _fmt_put(c, "", 0, -right, ' ')) < 0) return -1;
        total += k;
    }
    return total;
}

}  // namespace

int _fmt_float(long double x, OutContext *c, const FormatRecord &r) {
    char letter = r.letter;
    bool upper = letter == 'E' || letter == 'F' || letter == 'G';
    bool alternate = r.flags & kFlagAlternate;
    Pieces s;
    // The sign bit is tested instead of x < 0 so that negative zero keeps its minus. From here on
    // x carries no sign.
    if (__builtin_signbit(x)) {
        s.sign[0] = '-';
        s.sign_length = 1;
        x = -x;
    } else if (r.flags & (kFlagPlus | kFlagBlank)) {
        s.sign[0] = (r.flags & kFlagPlus) ? '+' : ' ';
        s.sign_length = 1;
    }
    if (__builtin_isnan(x) || __builtin_isinf(x)) {
        s.whole = __builtin_isnan(x) ? (upper ? "NAN" : "nan") : (upper ? "INFINITY" : "infinity");
        s.whole_length = __builtin_isnan(x) ? 3 : 8;
        // Infinities and NaNs are padded with blanks even when the zero flag is set.
        return emit(c, r, s, false);
    }
    int precision = r.precision < 0 ? 6 : r.precision;
    bool long_source = r.size == 'L';
    char digits[kFixedCap + 8];
    int pos;
    if (letter == 'e' || letter == 'E') {
        // One digit before the point and the precision after it: "%.3e" asks for 4 digits. "%.30e"
        // asks for only 22, and e_style() fills the remaining places with zeros.
        int want = precision < kMostDigits - 1 ? precision + 1 : kMostDigits;
        int n = _fmt_digits(x, want, &pos, false, digits, long_source, kMostDigits);
        e_style(s, digits, n, precision, alternate, upper ? 'E' : 'e', x == 0 ? 0 : pos - 1);
    } else if (letter == 'f' || letter == 'F') {
        // In this mode the precision counts places after the point, not significant digits.
        int n = _fmt_digits(x, precision, &pos, true, digits, long_source, kFixedCap);
        f_style(s, digits, n, pos, precision, alternate);
    } else {
        int significant = precision == 0 ? 1 : precision;
        int want = significant < kMostDigits ? significant : kMostDigits;
        int n = _fmt_digits(x, want, &pos, false, digits, long_source, kMostDigits);
        if (x == 0) pos = 1;  // zero counts as 0.0e+00: one integer digit
        // The decimal exponent is pos - 1, so "e" style is used when it is below -4 or not less
        // than the precision. With the default precision 1234567 has pos 7 and becomes
        // 1.23457e+06, while 0.0001 has pos -3 and stays in "f" style.
        if (significant < pos || pos < -3) {
            e_style(s, digits, n, significant - 1, alternate, upper ? 'E' : 'e', x == 0 ? 0 : pos - 1);
        } else {
            // The places after the point are what the integer digits leave over. A negative pos
            // adds places: six significant digits with pos -3 need nine.
            f_style(s, digits, n, pos, significant - pos, alternate);
        }
        if (!alternate) drop_trailing_zeros(s);
    }
    return emit(c, r, s, (r.flags & kFlagZero) != 0);
}

extern "C" {

/* _floatfmt */
int _floatfmt(long double x, OutContext *c, const FormatRecord *record) {
    // This entry takes the guard itself; dispatch() goes straight to _fmt_float().
    CrtGuard guard;
    return _fmt_float(x, c, *record);
}

}  // extern "C"
