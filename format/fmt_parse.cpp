// Parsing one printf conversion into its record: argument number, flags,
// width, precision, size letter, conversion letter and argument type.
#include "format/format.h"
#include "format/output.h"

namespace {

constexpr int kMostNumber = 0x7FFFFFFF;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number, saturating at the largest int.
int read_number(const char *&p) {
    uint32_t v = 0;
    bool saturated = false;
    for (; is_digit(*p); ++p) {
        // Once saturated, the loop still consumes the remaining digits, so p ends behind the
        // number. 2147483639 is read exactly; 2147483640 and above give 2147483647. Without any
        // digit the result is 0, which makes "%.f" a precision of zero.
        if (v > 214748363) saturated = true;  // v * 10 + 9 would pass the largest int
        else v = v * 10 + uint32_t(*p - '0');
    }
    return saturated ? kMostNumber : int(v);
}

// "*" with an optional "n$": the argument number it names.
int star_argument(const char *&p, int &seq) {
    ++p;
    if (is_digit(*p)) {
        // The digits are read through a copy of the pointer. If no "$" follows, or the number is
        // 0, p stays just behind the "*" and the next number in sequence is used.
        const char *q = p;
        int n = read_number(q);
        if (*q == '$' && n > 0) {
            p = q + 1;
            return n;
        }
    }
    return seq++;
}

// The letter is passed by reference because "lc" and "ls" are rewritten to "C" and "S". kArgNone
// covers "%", unknown letters and, without c99, "a" and "A"; such a conversion takes no argument.
int type_of(char &letter, char size, bool c99) {
    switch (letter) {
    case 'd': case 'i':
        if (size == 'q') return kArgLongLong;
        if (size == 'H') return kArgSignedChar;
        return size == 'h' ? kArgShort : size == 'l' ? kArgLong : kArgInt;
    case 'o': case 'u': case 'x': case 'X':
        if (size == 'q') return kArgUnsignedLongLong;
        if (size == 'H') return kArgUnsignedChar;
        return size == 'h' ? kArgUnsignedShort : size == 'l' ? kArgUnsignedLong : kArgUnsigned;
    case 'c':
        if (size == 'l') {
            letter = 'C';
            return kArgWideChar;
        }
        return kArgInt;
    case 'C':
        return kArgWideChar;
    case 's':
        if (size == 'l') {
            letter = 'S';
            return kArgWideString;
        }
        return kArgString;
    case 'S':
        return kArgWideString;
    case 'p':
        return kArgPointer;
    case 'n':
        if (size == 'q') return kArgLongLongPointer;
        if (size == 'H') return kArgCharPointer;
        return size == 'h' ? kArgShortPointer : size == 'l' ? kArgLongPointer : kArgIntPointer;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        return size == 'L' ? kArgLongDouble : kArgDouble;
    case 'a': case 'A':
        if (!c99) return kArgNone;
        return size == 'L' ? kArgLongDouble : kArgDouble;
    default:
        return kArgNone;
    }
}

}  // namespace

const char *_fmt_parse(const char *p, FormatRecord &r, int ieee, int &seq) {
    const char *start = p - 1;
    int saved_seq = seq;
    r.flags = 0;
    r.width = 0;
    r.precision = -1;
    r.ieee = ieee;
    r.size = ' ';
    r.width_arg = r.precision_arg = r.value_arg = 0;
    r.start = start;
    // Digits, flags, "*", "." and "%" all sort below 'A' in ASCII, so a known letter here is the
    // complete conversion. Size letters get no type and fall through to the full parse, which sets
    // letter and type again.
    if (*p >= 'A') {  // the letter at once: no number, flag, width, precision or size
        r.letter = *p;
        r.type = r.letter == 'h' || r.letter == 'l' || r.letter == 'L' ? kArgNone : type_of(r.letter, ' ', ieee & kFmtC99);
        if (r.type != kArgNone) {
            r.value_arg = seq++;
            r.end = p + 1;
            return p + 1;
        }
    }
    if (*p != '0' && is_digit(*p)) {
        // Digits here may be an argument number or a width, and only a following "$" tells: "%3$d"
        // against "%3d". A leading 0 is left out because it is a flag.
        const char *q = p;
        int n = read_number(q);
        if (*q == '$' && n > 0) {
            r.value_arg = n;
            p = q + 1;
        } else {
            r.width = n;
            p = q;
        }
    }
    for (;; ++p) {
        uint32_t f;
        switch (*p) {
        case '-': f = kFlagLeft; break;
        case '+': f = kFlagPlus; break;
        case ' ': f = kFlagBlank; break;
        case '#': f = kFlagAlternate; break;
        case '0': f = kFlagZero; break;
        case '\'': f = kFlagGroup; break;
        default: f = 0; break;
        }
        if (!f) break;
        r.flags |= f;
    }
    // Width, precision and value draw their sequence numbers in this order: in "%*.*f" they get 1,
    // 2 and 3.
    if (*p == '*') r.width_arg = star_argument(p, seq);
    else if (is_digit(*p)) r.width = read_number(p);
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            r.precision_arg = star_argument(p, seq);
        } else if (*p == '-') {
            ++p;
            // The digits are read only to get past them: a negative precision counts as none
            // given.
            read_number(p);
            r.precision = -1;
        } else {
            r.precision = read_number(p);
        }
    }
    _fmt_read_size(p, (ieee & kFmtC99) != 0, r.size);
    r.letter = *p;
    // At the end of the format p stays on the terminator, so the callers' loops stop there.
    if (*p) ++p;
    r.type = type_of(r.letter, r.size, ieee & kFmtC99);
    if (r.type == kArgNone) {
        // Numbers drawn by stars are handed back: in "%*y %d" the star took number 1, and "%d"
        // gets it again.
        seq = saved_seq;  // no argument taken
        r.width_arg = r.precision_arg = r.value_arg = 0;
    } else if (!r.value_arg) {
        r.value_arg = seq++;
    }
    r.start = start;
    r.end = p;
    return p;
}

