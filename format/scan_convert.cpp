// The scanf conversions: integers and pointers, floating point,
// characters, strings and scansets (narrow and wide), and "%n".
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "format/format.h"
#include "format/input.h"
#include "locale/objects.h"
#include "runtime/crt.h"

namespace {

// Reads one conversion's worth of input and stores the result through the caller's pointer.
// _scan_convert picks a routine by the conversion letter; the routine collects characters from the
// InSource, usually through a Field that enforces the width, and then converts and stores them.
// Success is the number of bytes the field used, without skipped white space, and failure is one
// of the kScan codes. At most one look-ahead character is pushed back, so input that fails further
// in stays consumed. A null target still consumes the field but stores nothing.
constexpr int kNone = -2;            // no look-ahead character (width used up)
constexpr int kMostFloatText = 4950;  // characters of a number kept

// The sign test comes first because end of input and kNone are negative and must not index _ctype.
inline bool is_space(int c) { return c >= 0 && (_ctype[c] & _CT_SPACE); }
inline bool is_digit(int c) { return c >= 0 && (_ctype[c] & _CT_DIGIT); }

// Letters of either case count from 10 ('a' is 10, 'z' is 35); 99 is above the bases used here, so
// it ends a digit loop.
inline unsigned digit_value(int c) {
    if (c < 0) return 99;
    if (_ctype[c] & _CT_DIGIT) return unsigned(c - '0');
    unsigned lower = unsigned(tolower(c));
    return lower >= 'a' && lower <= 'z' ? lower - 'a' + 10 : 99;
}

// The characters of one field: c is the current character, already read;
// taking it uses one unit of the width and reads the next while the width
// lasts.
struct Field {
    InSource *s;
    int width;
    int c;
    // With width 1 left, nothing more is read: c becomes kNone, so the character after the field
    // stays in the source.
    void take() {
        --width;
        c = width > 0 ? scan_get(s) : kNone;
    }
    // Clearing c makes a second call harmless, and a negative c, from end of input or a used-up
    // width, is not pushed back.
    void give_back() {
        if (c >= 0) scan_unget(s, c);
        c = kNone;
    }
};

// Returns the first character that is not white space, already read. The skipping happens before a
// Field exists, so it costs no width.
int skip_space(InSource *s) {
    int c = scan_get(s);
    while (is_space(c)) c = scan_get(s);
    return c;
}

// Keeps the low bits that fit the target: 0x12345 with size 'h' stores 0x2345. 'p' is tested
// first, so its size is ignored.
void store_integer(const ScanRecord &r, void *target, uint64_t v) {
    if (!target) return;
    if (r.letter == 'p') *static_cast<void **>(target) = reinterpret_cast<void *>(uint32_t(v));
    else if (r.size == 'h') *static_cast<uint16_t *>(target) = uint16_t(v);
    else if (r.size == 'q') *static_cast<uint64_t *>(target) = v;
    else if (r.size == 'H') *static_cast<uint8_t *>(target) = uint8_t(v);
    else *static_cast<uint32_t *>(target) = uint32_t(v);
}

int scan_integer(InSource *s, const ScanRecord &r, void *target) {
    // A zero width reads nothing and stores 0.
    if (r.width == 0) {
        store_integer(r, target, 0);
        return 0;
    }
    Field f{s, r.width, skip_space(s)};
    if (f.c < 0) return kScanInputFail;
    // The first character is already counted, so step back by one. For "  42," consumed is 3 after
    // the '4', start is 2, and once the comma is given back the result is 4 - 2 = 2.
    int64_t start = s->consumed - 1;
    // The longest content is a sign, 23 octal digits and the terminator, 25 characters.
    char text[28];
    int n = 0;
    if (f.c == '+' || f.c == '-') {
        text[n++] = char(f.c);
        // A sign that fills the width leaves no room for a digit.
        if (r.width == 1) return kScanMatchFail;
        f.take();
    }
    // Base 0, for 'i', is settled by the prefix below; 'x', 'X' and 'p' take 16.
    int base = r.letter == 'o' ? 8 : (r.letter == 'd' || r.letter == 'u') ? 10 : r.letter == 'i' ? 0 : 16;
    bool seen = false;
    // The width still counts the current character, so "0x1F" under width 3 reads as 0x1, while
    // under width 2 the 'x' is given back and the value is 0.
    if (f.c == '0') {
        seen = true;
        f.take();
        // A prefix only when the width leaves room for it and a digit.
        if ((f.c == 'x' || f.c == 'X') && (base == 16 || base == 0) && f.width >= 2) {
            base = 16;
            seen = false;  // a prefix, not a digit
            f.take();
        } else if (base == 0) {
            base = 8;
        }
    }
    if (base == 0) base = 10;
    // Leading zeros are dropped so that they do not use up the digit limit.
    while (f.c == '0') {
        seen = true;
        f.take();
    }
    // A 32-bit value needs at most 10 decimal, 8 hexadecimal or 11 octal digits. Keeping one more
    // leaves an over-long number out of range instead of cutting it to one that fits.
    int limit = base == 10 ? 11 : base == 16 ? 9 : 12, kept = 0;
    if (r.size == 'q') limit = base == 10 ? 20 : base == 16 ? 17 : 23;  // the C99 forms' 64-bit values
    for (; digit_value(f.c) < unsigned(base); f.take()) {
        seen = true;
        // Digits past the limit are still consumed, so the next conversion starts after the whole
        // number.
        if (kept < limit) {
            text[n++] = char(f.c);
            ++kept;
        }
    }
    f.give_back();
    if (!seen) return kScanMatchFail;  // something other than a digit was read
    // Input of zeros alone kept no digit, and the text needs one to convert.
    if (!kept) text[n++] = '0';
    text[n] = 0;
    // The unsigned letters accept a minus sign too: strtoul negates, so "-1" gives 0xFFFFFFFF.
    bool is_signed = r.letter == 'd' || r.letter == 'i';
    uint64_t v;
    if (r.size == 'q')
        v = is_signed ? uint64_t(strtoll(text, nullptr, base)) : uint64_t(strtoull(text, nullptr, base));
    else
        v = is_signed ? uint32_t(strtol(text, nullptr, base)) : uint32_t(strtoul(text, nullptr, base));
    store_integer(r, target, v);
    return int(s->consumed - (start));
}

// Stores a floating-point result in the size the conversion names.  A value
// beyond the range of float becomes infinity, one below its smallest normal
// value zero, both with errno 2 (the unit would trap converting them).
void store_float(const ScanRecord &r, void *target, long double v) {
    if (!target) return;
    if (r.size == 'L') {
        *static_cast<long double *>(target) = v;
    } else if (r.size == 'l') {
        *static_cast<double *>(target) = double(v);
    } else {
        // The upper bound is halfway between FLT_MAX and 2^128, a tie that rounds up. So 1e39
        // becomes infinity and 1e-40 zero, with the sign kept. Infinities and NaNs in the input
        // skip both tests and leave errno alone.
        long double a = v < 0 ? -v : v;
        float out;
        if (a >= 0xFFFFFF8000000000p+64L && !__builtin_isinf(a) && !__builtin_isnan(a)) {  // rounds past FLT_MAX
            _crt_set_errno(2);
            out = v < 0 ? -__builtin_inff() : __builtin_inff();
        } else if (a != 0 && a < 0x8000000000000000p-189L) {  // below 2^-126
            _crt_set_errno(2);
            out = v < 0 ? -0.0f : 0.0f;
        } else {
            out = float(v);
        }
        *static_cast<float *>(target) = out;
    }
}

// For sizes other than 'L' the text is rounded to double first, and store_float narrows that to
// float when needed.
long double convert_float(const ScanRecord &r, const char *text) {
    if (r.size == 'L') return strtold(text, nullptr);
    return _strtodieee(text, nullptr);
}

// Matches NAN, INF or INFINITY in either case, after a sign that may already be in text. "INFO"
// stops after three letters and gives back the 'O'; "INFIX" stops after four and fails, because
// only one character can be returned.
int scan_special(Field &f, const ScanRecord &r, void *target, char *text, int n) {
    const char *word = toupper(f.c) == 'N' ? "NAN" : "INFINITY";
    int matched = 0;
    while (word[matched] && f.c >= 0 && toupper(f.c) == static_cast<unsigned char>(word[matched])) {
        text[n++] = char(f.c);
        ++matched;
        f.take();
    }
    bool whole = word[0] == 'N' ? matched == 3 : (matched == 3 || matched == 8);
    f.give_back();
    if (!whole) return kScanMatchFail;  // the characters read are lost
    text[n] = 0;
    long double v = r.size == 'L' ? _atold(text) : _atofieee(text);
    store_float(r, target, v);
    return 0;
}

int scan_float(InSource *s, const ScanRecord &r, void *target) {
    if (r.width == 0) {
        store_float(r, target, 0.0L);
        return 0;
    }
    Field f{s, r.width, skip_space(s)};
    if (f.c < 0) return kScanInputFail;
    int64_t start = s->consumed - 1;
    static_assert(kMostFloatText < 8192);
    char text[kMostFloatText + 8];
    int n = 0;
    if (f.c == '+' || f.c == '-') {
        text[n++] = char(f.c);
        if (r.width == 1) return kScanMatchFail;
        f.take();
    }
    // Without the ieee flag these letters fall through to the digit test and fail to match.
    if (r.ieee && f.c >= 0 && (toupper(f.c) == 'N' || toupper(f.c) == 'I')) {
        int k = scan_special(f, r, target, text, n);
        return k < 0 ? k : int(s->consumed - start);
    }
    char point = _fmt_decimal_point();
    bool digit = false, dot = false;
    // Stops storing at kMostFloatText, which leaves room for the terminator.
    auto keep = [&](int c) {
        if (n < kMostFloatText) text[n++] = char(c);
    };
    // A run of leading zeros is kept as a single '0', so "0007.5" becomes "07.5".
    if (f.c == '0') {
        digit = true;
        keep('0');
        while (f.c == '0') f.take();
    }
    for (;; f.take()) {
        // Only the first decimal point belongs to the number; "1.2.3" ends at the second.
        if (is_digit(f.c)) digit = true;
        else if (f.c == point && !dot && f.c >= 0) dot = true;
        else break;
        keep(f.c);
    }
    if (!digit) {
        f.give_back();
        return kScanMatchFail;  // something other than a digit was read
    }
    if (f.c == 'e' || f.c == 'E') {
        keep(f.c);
        f.take();
        if (f.c == '+' || f.c == '-') {
            keep(f.c);
            f.take();
        }
        bool exponent = false;
        for (; is_digit(f.c); f.take()) {
            exponent = true;
            keep(f.c);
        }
        // An 'e' with no digits after it, as in "1e+", fails the whole conversion, since the 'e'
        // can no longer be pushed back.
        if (!exponent) {
            f.give_back();
            return kScanMatchFail;
        }
    }
    f.give_back();
    text[n] = 0;
    store_float(r, target, convert_float(r, text));
    return int(s->consumed - start);
}

// The explicit length lets a zero byte be a member of the set.
bool in_set(const ScanRecord &r, int c) { return memchr(r.set, c, size_t(r.set_length)) != nullptr; }

// "c", "s" and the scansets: bytes stored as they are, or widened to 16
// bits for the "l" scansets.
int scan_bytes(InSource *s, const ScanRecord &r, void *target) {
    // Only scansets widen; "ls" still stores bytes.
    bool wide = r.size == 'l' && (r.letter == '[' || r.letter == '^');
    auto *out = static_cast<unsigned char *>(target);
    auto *wout = static_cast<uint16_t *>(target);
    auto put = [&](int c) {
        if (!target) return;
        if (wide) *wout++ = uint16_t(c);
        else *out++ = static_cast<unsigned char>(c);
    };
    // 'c' stores bare characters with no terminating zero.
    auto terminate = [&] {
        if (r.letter != 'c') put(0);
    };
    if (r.width == 0) {
        terminate();
        return 0;
    }
    int64_t start = s->consumed;
    Field f{s, r.width, r.letter == 's' ? skip_space(s) : scan_get(s)};
    if (f.c < 0) return kScanInputFail;
    // The skipped white space must not count, so start moves to the first character of the word.
    if (r.letter == 's') start = s->consumed - 1;
    for (; f.c >= 0; f.take()) {
        bool ok = r.letter == 'c'   ? true
                  : r.letter == 's' ? !is_space(f.c)
                  : r.letter == '[' ? in_set(r, f.c)
                                    : !in_set(r, f.c);
        if (!ok) break;
        put(f.c);
    }
    f.give_back();
    // Equal counts mean the first character was rejected and given back. The target is then left
    // without a terminator.
    if (s->consumed == start) return kScanMatchFail;
    terminate();
    return int(s->consumed - start);
}

// "C" and "S": multibyte characters stored as wide characters.
int scan_wide(InSource *s, const ScanRecord &r, void *target) {
    auto *out = static_cast<wchar_t *>(target);
    bool string = r.letter == 'S';
    if (r.width == 0) {
        if (string && out) *out = 0;
        return 0;
    }
    int c = string ? skip_space(s) : scan_get(s);
    if (c < 0) return kScanInputFail;
    int64_t start = s->consumed - 1;
    int stored = 0;
    // The width counts characters, not bytes: a two-byte character uses one unit.
    for (int left = r.width; left > 0 && c >= 0 && !(string && is_space(c)); --left) {
        char mb[2] = {char(c), 0};
        int length = 1;
        if (_crt_is_lead_byte(uint8_t(c))) {
            int second = scan_get(s);
            if (second >= 0) mb[length++] = char(second);
        }
        wchar_t wc;
        if (mbtowc(&wc, mb, size_t(length)) < 0) {
            // An invalid character fails the conversion only when it comes first; later it ends
            // the field, and its bytes stay consumed.
            if (!stored) return kScanMatchFail;
            c = kNone;
            break;
        }
        if (out) *out++ = wc;
        ++stored;
        // Reads ahead only while width remains, so nothing past the field is taken.
        c = left > 1 ? scan_get(s) : kNone;
    }
    if (c >= 0) scan_unget(s, c);
    if (string && out) *out = 0;
    return int(s->consumed - start);
}

int store_count(InSource *s, const ScanRecord &r, void *target) {
    if (!target) return 0;
    int64_t count = s->consumed;
    // For a wide-string source the bytes read so far are counted as multibyte characters: a
    // two-byte character and an 'a' give 2, not 3.
    if (s->kind == kSourceWideString) {
        count = 0;
        mbstate_t state = 0;
        const char *p = reinterpret_cast<const char *>(s->start);
        size_t left = size_t(s->pos - s->start);
        while (left) {
            size_t n = mbrlen(p, left, &state);
            // A zero byte, an invalid sequence or a cut-off one counts as one character of one
            // byte, which keeps the loop moving.
            if (n == 0 || n > left) {
                n = 1;
                state = 0;
            }
            p += n;
            left -= n;
            ++count;
        }
    }
    if (r.size == 'h') *static_cast<int16_t *>(target) = int16_t(count);
    else if (r.size == 'q') *static_cast<int64_t *>(target) = count;
    else if (r.size == 'H') *static_cast<int8_t *>(target) = int8_t(count);
    else *static_cast<int32_t *>(target) = int32_t(count);
    // Returns 0 because "%n" consumes no input.
    return 0;
}

}  // namespace

int _scan_convert(InSource *s, const ScanRecord &r, void *target) {
    switch (r.letter) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'p':
        return scan_integer(s, r, target);
    case 'F':
        // 'F' is a conversion only with the ieee flag.
        if (!r.ieee) return kScanNotConversion;
        [[fallthrough]];
    case 'e': case 'E': case 'f': case 'g': case 'G':
        return scan_float(s, r, target);
    case 'c': case 's': case '[': case '^':
        return scan_bytes(s, r, target);
    case 'C': case 'S':
        return scan_wide(s, r, target);
    case 'n':
        return store_count(s, r, target);
    default:
        return kScanNotConversion;
    }
}
