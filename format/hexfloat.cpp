// "%a" and "%A" of the C99 forms: a double as [-]0xh.hhhp±d, the digits of
// its binary significand, exactly or rounded to the precision (ties to
// even); subnormals as 0x0.hhh p-1022; infinity and NaN as text.  A long
// double ("%La") is given the same way from its 64-bit significand.
#include <string.h>
#include "format/output.h"

namespace {

// The sign, the body ("0xh.hhh", or a special's text), `zeros` more fraction
// zeros and the tail ("p+d"), padded to the field width.
int put_parts(OutContext *c, const FormatRecord &r, const char *sign, const char *body, int length, int zeros = 0,
              const char *tail = "", int tail_length = 0) {
    int sign_length = int(strlen(sign));
    int64_t total = int64_t(sign_length) + length + zeros + tail_length;
    int pad = r.width > total ? int(r.width - total) : 0;
    if (!_fmt_fits(c, total + pad)) return kFmtFailed;
    int n = 0;
    auto put = [&](const char *text, int text_length, int count, char fill) {
        int k = _fmt_put(c, text, text_length, count, fill);
        if (k >= 0) n += k;
        return k >= 0;
    };
    bool zero_fill = (r.flags & kFlagZero) && !(r.flags & kFlagLeft) && body[0] == '0';
    bool left = (r.flags & kFlagLeft) != 0;
    if (!zero_fill && !left && pad && !put("", 0, pad, ' ')) return kFmtFailed;
    if (!put(sign, sign_length, 0, ' ')) return kFmtFailed;
    if (zero_fill) {  // zeros go after the "0x"
        if (!put(body, 2, 0, ' ') || !put(body + 2, length - 2, pad, '0')) return kFmtFailed;
    } else if (!put(body, length, 0, ' ')) {
        return kFmtFailed;
    }
    if (zeros && !put("", 0, zeros, '0')) return kFmtFailed;
    if (!put(tail, tail_length, left ? -pad : 0, ' ')) return kFmtFailed;
    return n;
}

}  // namespace

int _fmt_hexfloat(long double x, OutContext *c, const FormatRecord &r) {
    bool upper = r.letter == 'A';
    // The bits: of the double itself, or of the long double's 80-bit form.
    uint64_t mantissa;  // fraction bits below the leading digit, left-aligned in `bits` bits
    int bits, exponent;
    unsigned lead;
    bool negative, special_inf = false, special_nan = false;
    if (r.size == 'L') {
        union { long double x; struct { uint64_t m; uint16_t se; } p; } u;
        u.x = x;
        negative = u.p.se & 0x8000;
        int e = u.p.se & 0x7FFF;
        if (e == 0x7FFF) {
            special_nan = (u.p.m << 1) != 0;
            special_inf = !special_nan;
        }
        lead = unsigned(u.p.m >> 63);
        mantissa = u.p.m << 1;  // 63 fraction bits, left-aligned in 64
        bits = 63;
        exponent = e == 0 ? -16382 : e - 16383;
    } else {
        union { double d; uint64_t b; } u;
        u.d = double(x);
        negative = u.b >> 63;
        int e = int((u.b >> 52) & 0x7FF);
        uint64_t f = u.b & ((1ull << 52) - 1);
        if (e == 0x7FF) {
            special_nan = f != 0;
            special_inf = f == 0;
        }
        lead = e == 0 ? 0 : 1;
        mantissa = f << 12;  // 52 fraction bits, left-aligned in 64
        bits = 52;
        exponent = e == 0 ? (f ? -1022 : 0) : e - 1023;
    }
    const char *sign = negative ? "-" : (r.flags & kFlagPlus) ? "+" : (r.flags & kFlagBlank) ? " " : "";
    if (special_inf || special_nan) {
        const char *text = special_nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        FormatRecord plain = r;
        plain.flags &= ~kFlagZero;
        return put_parts(c, plain, sign, text, 3);
    }
    int digits = (bits + 3) / 4;  // hexadecimal fraction digits of the exact value
    if (r.precision >= 0 && r.precision < digits) {
        // Round the fraction to precision digits, ties to even.
        int keep = r.precision * 4;
        uint64_t unit = keep == 0 ? 0 : (1ull << (64 - keep));
        uint64_t rest = keep == 0 ? mantissa : mantissa & (unit - 1);
        uint64_t half = keep == 0 ? (1ull << 63) : unit >> 1;
        uint64_t kept = keep == 0 ? 0 : mantissa - rest;
        bool odd = keep == 0 ? (lead & 1) : (kept & unit) != 0;
        if (rest > half || (rest == half && odd)) {
            if (keep == 0 || kept + unit == 0) {
                ++lead;  // carry into the leading digit
                kept = 0;
            } else {
                kept += unit;
            }
        }
        mantissa = kept;
        digits = r.precision;
    } else if (r.precision < 0) {
        while (digits > 0 && ((mantissa >> (64 - 4 * digits)) & 0xF) == 0) --digits;  // exact: no trailing zeros
    }
    if (lead == 0 && mantissa == 0 && digits == 0 && r.precision < 0) exponent = 0;  // zero
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char body[24];
    int n = 0;
    body[n++] = '0';
    body[n++] = upper ? 'X' : 'x';
    body[n++] = set[lead & 0xF];
    int shown = r.precision > digits ? r.precision : digits;
    if (shown > 0 || (r.flags & kFlagAlternate)) body[n++] = '.';
    // The significand has at most 16 fraction digits; a larger precision
    // adds zeros.
    int written = shown < 16 ? shown : 16;
    for (int i = 0; i < written; ++i) body[n++] = i < digits ? set[(mantissa >> (60 - 4 * i)) & 0xF] : '0';
    char tail[12];
    int t = 0;
    tail[t++] = upper ? 'P' : 'p';
    tail[t++] = exponent < 0 ? '-' : '+';
    unsigned e = unsigned(exponent < 0 ? -exponent : exponent);
    char num[8];
    int k = 0;
    do num[k++] = char('0' + e % 10), e /= 10;
    while (e);
    while (k) tail[t++] = num[--k];
    return put_parts(c, r, sign, body, n, shown - written, tail, t);
}
