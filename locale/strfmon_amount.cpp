// One monetary amount: digits, decimal point and grouping, the sign and
// currency symbol placed by the locale's rules, and the field width.
#include "locale/monetary.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Turns one double into a formatted monetary amount in the caller's buffer. _fcvt supplies decimal
// digits, which are split into integer and fraction parts; integer_part pads and groups the first,
// and the decimal point and fraction follow. place then puts sign and symbol round that number in
// a second work text, which is finally padded to the field width. Running out of work space only
// sets a flag in the text concerned, so both flags are tested once, before anything is copied to
// the caller.
constexpr size_t kWork = 512;

// A text built in a fixed buffer; overflow is remembered.
struct Text {
    // Holds len bytes with no terminator, so readers must use len and not strlen.
    char buf[kWork];
    size_t len = 0;
    bool overflow = false;
    void add(const char *s, size_t n) {
        // A piece that does not fit is dropped whole, and later shorter pieces may still be added.
        // The content is therefore meaningless once overflow is set.
        if (len + n >= kWork) { overflow = true; return; }
        memcpy(buf + len, s, n);
        len += n;
    }
    void add(const char *s) { add(s, strlen(s)); }
    void add_front(const char *s) {
        size_t n = strlen(s);
        if (len + n >= kWork) { overflow = true; return; }
        // The regions overlap whenever the text is longer than the prefix, hence memmove.
        memmove(buf + n, buf, len);
        memcpy(buf, s, n);
        len += n;
    }
};

// The integer digits with left-precision padding and grouping.
void integer_part(Text &t, const MonetaryCategory *mo, const MonetaryConversion &cv, const char *digits,
                  size_t n) {
    const char *fill = cv.fill;
    // Left precision only widens: 3 digits with a precision of 6 give 6 positions, while 8 digits
    // stay 8.
    size_t positions = cv.has_left && size_t(cv.left_precision) > n ? size_t(cv.left_precision) : n;
    // Every position takes at least a byte: more than the work text holds
    // cannot fit (and would index past the boundary table).
    if (positions >= kWork) {
        t.overflow = true;
        return;
    }
    size_t pad = positions - n;
    const char *grouping = mo->mon_grouping;
    bool group = !cv.no_grouping && grouping && *grouping && mo->mon_thousands_sep && *mo->mon_thousands_sep;
    // Group boundaries counted from the right.
    bool boundary[kWork] = {};
    if (group) {
        size_t at = 0;
        unsigned size = 0;
        // Each byte is the size of the next group to the left. Sizes 3 then 2 mark 3, 5, 7 and so
        // on, because the terminator repeats the last size without moving g. A byte of 127 or more
        // ends grouping, leaving the remaining digits in one run.
        for (const char *g = grouping;;) {
            unsigned char b = static_cast<unsigned char>(*g);
            if (b == 0) b = static_cast<unsigned char>(size);  // repeat the previous size
            else ++g;
            if (b == 0 || b >= 127) break;
            size = b;
            at += size;
            if (at >= positions || at >= kWork) break;
            boundary[at] = true;
        }
    }
    // Room for a fill of up to four bytes and the terminator; fill_length must stay within that.
    char fill_text[5];
    memcpy(fill_text, fill, size_t(cv.fill_length));
    fill_text[cv.fill_length] = '\0';
    bool zero_fill = cv.fill_length == 1 && fill[0] == '0';
    for (size_t i = 0; i < positions; ++i) {
        size_t from_right = positions - i;
        // boundary is indexed by the digits still to come. With groups of 3, 1234567 gets
        // separators at i = 1 and i = 4, where 6 and 3 digits remain. The test on i prevents a
        // leading separator.
        if (i > 0 && boundary[from_right]) {
            // The separator just before the first real digit counts as padding too. Thus 123 in
            // six positions becomes four fills and 123, as wide as 123,456, whereas zero fill
            // gives 000,123.
            bool in_padding = i <= pad;
            t.add(in_padding && !zero_fill ? fill_text : mo->mon_thousands_sep);
        }
        if (i < pad) t.add(fill_text);
        else t.add(digits + (i - pad), 1);
    }
}

// cs tells whether the symbol precedes the number, pos where the sign goes, and sep where a space
// goes.
struct Placement {
    int cs, pos, sep;
    const char *sign, *symbol;
    bool omit_symbol, omit_sign;
};

void space_if(Text &t, bool c, const Placement &p) {
    // Leaving out the symbol removes the spaces as well, including one that would have stood next
    // to the sign.
    if (c && !p.omit_symbol) t.add(" ");
}

// The placement table over the number already in value.
void place(Text &out, const Text &value, const Placement &p) {
    const char *sign = p.omit_sign ? "" : p.sign;
    const char *sym = p.omit_symbol ? "" : p.symbol;
    auto val = [&] { out.add(value.buf, value.len); };
    int sep = p.sep;
    if (p.cs == 0) {
        switch (p.pos) {
        case 0: val(); space_if(out, sep == 1 || sep == 2, p); out.add(sym); return;
        case 1: out.add(sign); val(); space_if(out, sep == 1 || sep == 2, p); out.add(sym); return;
        case 2: case 4: val(); space_if(out, sep == 1, p); out.add(sym); space_if(out, sep == 2, p); out.add(sign); return;
        case 3: val(); space_if(out, sep == 1, p); out.add(sign); space_if(out, sep == 2, p); out.add(sym); return;
        }
    } else if (p.cs == 1) {
        switch (p.pos) {
        case 0: out.add(sym); space_if(out, sep == 1, p); val(); return;
        // With sep 1 this yields "-$ 1.00", with sep 2 "- $1.00".
        case 1: case 3: out.add(sign); space_if(out, sep == 2, p); out.add(sym); space_if(out, sep == 1, p); val(); return;
        case 2: out.add(sym); space_if(out, sep == 1, p); val(); space_if(out, sep == 2, p); out.add(sign); return;
        case 4: out.add(sym); space_if(out, sep == 2, p); out.add(sign); space_if(out, sep == 1, p); val(); return;
        }
    }
    // Reached when cs is neither 0 nor 1, or pos matched no case above. No symbol is written here.
    if (p.pos == 1) { out.add(sign); val(); return; }
    if (p.pos == 2) { val(); out.add(sign); return; }
    val();
}

void enclose(Text &t, const MonetaryCategory *mo) {
    t.add_front(mo->left_parenthesis);
    t.add(mo->right_parenthesis);
}

bool non_empty(const char *s) { return s && *s; }

}  // namespace

int _crt_format_amount(const MonetaryCategory *mo, const MonetaryConversion &cv, double value, char *out,
                       size_t room) {
    bool negative = value < 0.0;
    int dec = 0, sgn = 0;
    int prec = cv.right_precision;
    char digits[400], int_digits[400], frac[400];
    // A negative precision becomes a huge size_t and is rejected here too.
    if (size_t(prec) >= sizeof frac) return -1;  // more fraction digits than the work text holds
    const char *d = _fcvt(negative ? -value : value, prec, &dec, &sgn);
    if (!d) return -1;
    size_t nd = strlen(d);
    if (nd >= sizeof digits) return -1;
    // _fcvt returns a pointer to storage that it reuses, so the digits are copied before further
    // work.
    memcpy(digits, d, nd + 1);
    // Integer and fraction digits; at least one integer digit.
    size_t ni, nf = size_t(prec);
    // dec is the decimal point's place relative to the first digit. For 0.05 with two places the
    // digits are "5" and dec is -1, so one zero is written first and frac becomes "05".
    if (dec <= 0) {
        int_digits[0] = '0';
        ni = 1;
        size_t zeros = size_t(-dec) < nf ? size_t(-dec) : nf;
        memset(frac, '0', zeros);
        size_t rest = nf - zeros;
        for (size_t i = 0; i < rest; ++i) frac[zeros + i] = i < nd ? digits[i] : '0';
    } else {
        // For 1234.5 with two places, digits "123450" and dec 4 split into "1234" and "50". Places
        // that _fcvt did not supply are filled with zeros.
        ni = size_t(dec) < nd ? size_t(dec) : nd;
        memcpy(int_digits, digits, ni);
        while (ni < size_t(dec) && ni < sizeof int_digits) int_digits[ni++] = '0';
        for (size_t i = 0; i < nf; ++i) frac[i] = size_t(dec) + i < nd ? digits[dec + i] : '0';
    }
    Text number;
    integer_part(number, mo, cv, int_digits, ni);
    if (prec > 0) {
        number.add(cv.decimal_point);
        number.add(frac, nf);
    }
    Placement p = {negative ? mo->n_cs_precedes : mo->p_cs_precedes,
                   negative ? mo->n_sign_posn : mo->p_sign_posn,
                   negative ? mo->n_sep_by_space : mo->p_sep_by_space,
                   negative ? mo->negative_sign : mo->positive_sign,
                   cv.symbol ? cv.symbol : "", cv.no_symbol != 0, cv.debit_credit != 0};
    // Signed char fields: 0xFF means not available.
    p.cs = static_cast<signed char>(p.cs);
    // A field of 0xFF becomes -1, which matches none of the positions tested below.
    p.pos = static_cast<signed char>(p.pos);
    p.sep = static_cast<signed char>(p.sep);
    Text result;
    if (cv.sign_rules) {
        if (p.pos >= 1 && p.pos <= 4) place(result, number, p);
        else result.add(number.buf, number.len);
    } else if (cv.debit_credit) {
        const char *s = negative ? mo->debit_sign : mo->credit_sign;
        // The mark joins the number before placement, so it stays beside the digits and the symbol
        // goes outside both. The ordinary sign is already suppressed through omit_sign.
        if (non_empty(s)) number.add(s);
        place(result, number, p);
    } else if (cv.parentheses) {
        // The parentheses stand for the sign only where they are written: a
        // locale without them keeps its sign, so that a negative amount
        // never reads as a positive one.
        if (!negative || !non_empty(mo->left_parenthesis) || !non_empty(mo->right_parenthesis)) {
            place(result, number, p);
        } else if ((p.omit_sign = true), p.pos != 0) {
            // Only the number is enclosed, giving "$(1.00)"; position 0 encloses the finished text
            // instead, giving "($1.00)".
            enclose(number, mo);
            place(result, number, p);
        } else {
            place(result, number, p);
            enclose(result, mo);
        }
    } else {
        switch (p.pos) {
        case 0:
            place(result, number, p);
            if (non_empty(mo->left_parenthesis) && non_empty(mo->right_parenthesis)) enclose(result, mo);
            break;
        case 5: {
            const char *s = negative ? mo->credit_sign : mo->debit_sign;
            if (non_empty(s)) number.add(s);
            place(result, number, p);
            break;
        }
        case 1: case 2: case 3: case 4: place(result, number, p); break;
        default: result.add(number.buf, number.len); break;
        }
    }
    // Both flags matter: place copies a truncated number without noticing that it overflowed.
    if (number.overflow || result.overflow) return -1;
    size_t len = result.len;
    size_t width = cv.has_width && size_t(cv.width) > len ? size_t(cv.width) : len;
    // When the field exceeds room, out is left untouched and the needed width is still returned,
    // so the caller must compare the result with room. No terminator is written.
    if (width <= room) {
        size_t pad = width - len;
        if (cv.left_justify) {
            memcpy(out, result.buf, len);
            memset(out + len, ' ', pad);
        } else {
            memset(out, ' ', pad);
            memcpy(out + pad, result.buf, len);
        }
    }
    return int(width);
}
