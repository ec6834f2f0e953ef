// The printf conversions other than floating point: integers and
// pointers, characters, strings, wide characters and strings, and "%n".
#include <errno.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "format/output.h"
#include "locale/objects.h"
#include "runtime/crt.h"

namespace {

// Looks at no more than `most` bytes, so a string printed with a precision needs no terminator
// within them.
size_t bounded_length(const char *s, size_t most) {
    const void *z = memchr(s, 0, most);
    return z ? size_t(static_cast<const char *>(z) - s) : most;
}

// The same for a wide string: a precision lets the array end without a null
// wide character, so nothing past `most` characters is read.
size_t bounded_wide_length(const wchar_t *s, size_t most) {
    size_t n = 0;
    while (n < most && s[n]) ++n;
    return n;
}

// The two digits of v stand at offset 2 * v, so 42 is read from offsets 84 and 85.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr int kMostSeparator = 8;     // bytes of a thousands separator used
constexpr int kMostInlineZeros = 40;  // leading zeros assembled with the digits

// Blanks around a text of the given length: put's count for the width.
inline int blank_count(const FormatRecord &r, int length) {
    // The sign carries the side: width 8 around 5 characters gives 3 for blanks on the left, or -3
    // with the left flag for blanks on the right.
    int pad = r.width > length ? r.width - length : 0;
    return (r.flags & kFlagLeft) ? -pad : pad;
}

// The length is passed explicitly, so a zero byte, as from "%c" with 0, is written like any other
// character.
int padded(OutContext *c, const FormatRecord &r, const char *text, int length) {
    return _fmt_put(c, text, length, blank_count(r, length), ' ');
}

// Inserts the locale's thousands separators into the digits that end at
// end (count of them n); returns the new start.
char *group_digits(char *end, int n) {
    struct lconv *lc = localeconv();
    const char *sep = lc->thousands_sep, *grouping = lc->grouping;
    if (!sep || !*sep || !grouping || !*grouping || *grouping == 0) return end - n;
    int seplen = int(bounded_length(sep, kMostSeparator));
    // The digits are copied aside first, because the grouped text is built downwards from the same
    // end and would overwrite digits not yet moved.
    char digits[24];
    memcpy(digits, end - n, size_t(n));
    char *out = end;
    int group = static_cast<unsigned char>(*grouping), in_group = 0;
    for (int i = n - 1; i >= 0; --i) {
        // The separator is placed only when another digit follows, so none can lead the number.
        if (in_group == group && group > 0 && group != 0x7F && group != 0xFF) {  // CHAR_MAX: no more groups
            out -= seplen;
            memcpy(out, sep, size_t(seplen));
            in_group = 0;
            // The last group size repeats. Sizes 3 and 2 turn 1234567 into 12,34,567; a lone 3
            // gives 1,234,567.
            if (grouping[1]) group = static_cast<unsigned char>(*++grouping);
        }
        *--out = digits[i];
        ++in_group;
    }
    return out;
}

int convert_integer(OutContext *c, const FormatRecord &r, const FormatArg &a) {
    char letter = r.letter;
    char size = r.size;
    uint32_t flags = r.flags;
    // Pointers print as uppercase hexadecimal. Setting the size to "l" keeps the 16-bit mask below
    // from cutting a pointer written as "%hp".
    if (letter == 'p') {
        letter = 'X';
        size = 'l';
    }
    int precision = r.precision;
    // The default of 1 is what makes zero print as "0", since the digit loops produce nothing for
    // it; "%.0d" of zero therefore prints no digit. An explicit precision cancels the zero flag.
    if (precision < 0) precision = 1;
    else flags &= ~kFlagZero;
    char prefix[3];
    int prefix_length = 0;
    bool wide = r.type == kArgLongLong || r.type == kArgUnsignedLongLong;  // C99 forms
    uint64_t value = wide ? a.q : a.u;
    bool negative = wide ? int64_t(a.q) < 0 : a.i < 0;
    if (letter == 'd' || letter == 'i') {
        if (negative) {
            prefix[prefix_length++] = '-';
            // Negated as unsigned, so the smallest int gets its right magnitude, 2147483648,
            // without signed overflow.
            value = wide ? 0ull - a.q : uint64_t(0u - a.u);
        } else if (flags & kFlagPlus) {
            prefix[prefix_length++] = '+';
        } else if (flags & kFlagBlank) {
            prefix[prefix_length++] = ' ';
        }
    }
    // The sign is already in the prefix, and the magnitude of a short, at most 32768, passes the
    // mask unchanged.
    if (size == 'h') value &= 0xFFFF;

    char buf[kMostInlineZeros + 4 + 24 + 12 * kMostSeparator];
    // The buffer is filled from its end downwards: digits come lowest first, and separators, zeros
    // and prefix then go in front without moving them.
    char *end = buf + sizeof buf, *digits = end;
    unsigned base = letter == 'o' ? 8 : (letter == 'x' || letter == 'X') ? 16 : 10;
    const char *set = letter == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    if (base == 10) {  // constant divisors, two digits a step
        uint64_t big = value;
        for (; big > 0xFFFFFFFFu; big /= 100) {  // the high part of a 64-bit value
            const char *pair = kDigitPairs + 2 * (big % 100);
            *--digits = pair[1];
            *--digits = pair[0];
        }
        uint32_t v = uint32_t(big);
        for (; v >= 100; v /= 100) {
            const char *pair = kDigitPairs + 2 * (v % 100);
            *--digits = pair[1];
            *--digits = pair[0];
        }
        // The last one or two digits are handled apart so that no leading zero appears: 1205 gives
        // the pair "05" and then "12", while 7 gives a single digit.
        if (v >= 10) {
            *--digits = kDigitPairs[2 * v + 1];
            *--digits = kDigitPairs[2 * v];
        } else if (v) {
            *--digits = char('0' + v);
        }
    } else {
        unsigned shift = base == 16 ? 4 : 3;
        for (uint64_t v = value; v; v >>= shift) *--digits = set[v & (base - 1)];
    }
    // The octal zero is added as a digit, so it counts towards the precision: 8 under "%#.3o" is
    // "010". The hexadecimal mark goes into the prefix instead, so that padding zeros fall after
    // it. Zero gets no "0x".
    if (value && (flags & kFlagAlternate)) {
        if (letter == 'o') {
            *--digits = '0';
        } else if (base == 16) {
            prefix[prefix_length++] = '0';
            prefix[prefix_length++] = letter;
        }
    }
    int n = int(end - digits);
    if ((flags & kFlagGroup) && (letter == 'd' || letter == 'u') && n > 1) {
        digits = group_digits(end, n);
        n = int(end - digits);
    }
    int zeros = precision > n ? precision - n : 0;
    int64_t body = int64_t(prefix_length) + zeros + n;
    int pad = r.width > body ? int(r.width - body) : 0;
    // Tested before anything is written; the sum is kept in 64 bits because width and precision
    // can each be near the largest int.
    if (!_fmt_fits(c, body + pad)) return kFmtFailed;
    // The width's padding becomes zeros behind the prefix: -42 under "%08d" has a body of 3 and a
    // pad of 5, giving "-0000042". The left flag turns this off.
    if ((flags & kFlagZero) && !(flags & kFlagLeft)) {
        zeros += pad;
        pad = 0;
    }
    int blanks = (flags & kFlagLeft) ? -pad : pad;
    if (zeros <= kMostInlineZeros) {  // sign or prefix, zeros and digits as one text
        digits -= zeros;
        memset(digits, '0', size_t(zeros));
        digits -= prefix_length;
        memcpy(digits, prefix, size_t(prefix_length));
        int k = _fmt_put(c, digits, int(end - digits), blanks, ' ');
        return k < 0 ? kFmtFailed : k;
    }
    int total = 0, k;
    // Too many zeros for the buffer, so they are passed as the left padding of the digits. Blanks
    // go before the prefix or, in a last call with empty text, after the digits.
    if ((k = _fmt_put(c, prefix, prefix_length, blanks > 0 ? blanks : 0, ' ')) < 0) return kFmtFailed;
    total += k;
    if ((k = _fmt_put(c, digits, n, zeros, '0')) < 0) return kFmtFailed;
    total += k;
    if (blanks < 0) {
        if ((k = _fmt_put(c, "", 0, blanks, ' ')) < 0) return kFmtFailed;
        total += k;
    }
    return total;
}

int convert_string(OutContext *c, const FormatRecord &r, const char *s) {
    // A null string still prints "(null)", cut by the precision like any text, but returns the
    // marker so that account() records it.
    bool null = !s;
    if (null) s = "(null)";
    size_t length = r.precision >= 0 ? bounded_length(s, size_t(r.precision)) : strlen(s);
    if (length > 0x7FFFFFFF) length = 0x7FFFFFFF;
    int n = padded(c, r, s, int(length));
    if (n < 0) return kFmtFailed;
    return null ? kFmtMarker : n;
}

int convert_wide_char(OutContext *c, const FormatRecord &r, wchar_t wc) {
    char mb[32];
    int n = _crt_wctomb(mb, wc);
    // A character without a multibyte form writes nothing, and the conversions after it still run.
    if (n < 0) return kFmtMarker;
    int k = padded(c, r, mb, n);
    return k < 0 ? kFmtFailed : k;
}

int convert_wide_string(OutContext *c, const FormatRecord &r, const wchar_t *ws) {
    if (!ws) return convert_string(c, r, nullptr);
    // Every character takes at least a byte, so a precision (in bytes, or in
    // characters with "#") bounds the characters to look at.
    uint64_t length = r.precision >= 0 ? bounded_wide_length(ws, size_t(r.precision)) : _crt_wcslen(ws);
    uint64_t take = length;
    // Sizes are worked out in bytes, with `most` as the largest size of one character. With at
    // most 3 bytes each, "%#.2S" allows 6 bytes and "%.2S" allows 2.
    uint64_t most = uint64_t(_mb_cur_max > 0 ? _mb_cur_max : 1);
    uint64_t budget = length * most;
    if (r.precision >= 0) {
        uint64_t p = uint64_t(r.precision);
        budget = (r.flags & kFlagAlternate) ? p * most : p;
    }
    if (budget > take * most) budget = take * most;
    if (budget > 0x7FFFFFFF) budget = 0x7FFFFFFF;
    // The extra byte keeps the request above zero for an empty string, where a null result could
    // otherwise be taken for lack of memory.
    char *buf = static_cast<char *>(malloc(size_t(budget) + 1));
    if (!buf) {
        _crt_set_errno(ENOMEM);
        return kFmtFailed;
    }
    size_t used = 0;
    for (uint64_t i = 0; i < take; ++i) {
        char mb[8];
        int n = _crt_wctomb(mb, ws[i]);
        // The text is converted completely before any of it is written, so a bad character drops
        // the whole string, not just its tail.
        if (n < 0) {
            free(buf);
            return kFmtMarker;
        }
        // Characters are not split: with a budget of 3 bytes and characters of 2 bytes each, one
        // is written.
        if (used + size_t(n) > budget) break;  // the character would pass the budget
        memcpy(buf + used, mb, size_t(n));
        used += size_t(n);
    }
    int k = padded(c, r, buf, int(used));
    free(buf);
    return k < 0 ? kFmtFailed : k;
}

// The characters so far: multibyte characters of the intermediate for the
// wide functions, else bytes.
int64_t count_so_far(const OutContext *c) {
    if (c->kind != kTargetWideArray) return c->counted;
    int64_t count = 0;
    mbstate_t state = 0;
    const char *s = c->array_start;
    size_t left = size_t(c->array - s);
    while (left) {
        size_t n = mbrlen(s, left, &state);
        // mbrlen reports errors as values near the top of size_t, so n > left catches them. A null
        // character returns 0 and must also move on by one byte, or the loop would not end.
        if (n == 0 || n > left) {  // invalid or incomplete: one byte
            n = 1;
            state = 0;
        }
        s += n;
        left -= n;
        ++count;
    }
    return count;
}

int store_count(const OutContext *c, const FormatRecord &r, void *p) {
    if (!p) return kFmtMarker;
    int64_t count = count_so_far(c);
    // The count is cut to the size of the object pointed to, so that no neighbouring memory is
    // written: 70000 stored through "%hn" becomes 4464.
    if (r.size == 'h') *static_cast<short *>(p) = short(count);
    else if (r.size == 'q') *static_cast<long long *>(p) = count;
    else if (r.size == 'H') *static_cast<signed char *>(p) = static_cast<signed char>(count);
    else *static_cast<int *>(p) = int(count);
    // Nothing was written, so nothing is added to the count.
    return 0;
}

}  // namespace

// dispatch() sends only letters that have an argument type. By then type_of() has turned "%lc" and
// "%ls" into "C" and "S", so the size need not be looked at for them, and the default case gets
// the integer letters and "p".
int _fmt_convert(OutContext *c, const FormatRecord &r, const FormatArg *arg) {
    switch (r.letter) {
    case 'c': {
        char ch = char(arg->u);
        int k = padded(c, r, &ch, 1);
        return k < 0 ? kFmtFailed : k;
    }
    case 'C':
        return convert_wide_char(c, r, wchar_t(arg->u));
    case 's':
        return convert_string(c, r, static_cast<const char *>(arg->p));
    case 'S':
        return convert_wide_string(c, r, static_cast<const wchar_t *>(arg->p));
    case 'n':
        return store_count(c, r, arg->p);
    default:
        return convert_integer(c, r, *arg);
    }
}
