// strfmon through the current monetary object, the C locale's strfmon
// method (the format scan), and _rpmatch with the C locale's method.
#include "locale/monetary.h"

#include <monetary.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/guard.h"

namespace {

// Formats monetary amounts by a strfmon format string and classifies yes/no replies. The public
// functions dispatch through the current monetary and messages objects, and the built-in versions
// here are methods such objects can use. The formatter copies ordinary text, scans each conversion
// into a MonetaryConversion, completes it from the monetary object, and passes it with the next
// double argument to _crt_format_amount.
int digits_at(const char **p) {
    int v = 0;
    while (**p >= '0' && **p <= '9') {
        // Further digits are consumed but ignored once the value reaches 100000, which prevents
        // overflow: "1234567" yields 123456.
        if (v < 100000) v = v * 10 + (**p - '0');
        ++*p;
    }
    return v;
}

// The flags, width and precisions of a conversion after its "%"; the
// conversion character, or -1 for an invalid fill character.
int scan_conversion(const char **pp, MonetaryConversion *cv) {
    const char *p = *pp;
    for (;;) {
        char c = *p;
        if (c == '=') {
            int n = mblen(p + 1, MB_CUR_MAX);
            // A fill character may take one to three bytes; a missing or invalid one ends the
            // whole call with -1.
            if (n <= 0 || n > 3) return -1;
            memcpy(cv->fill, p + 1, size_t(n));
            cv->fill_length = n;
            p += 1 + n;
        } else if (c == '^') { ++cv->no_grouping; ++p; }
        else if (c == '+') { ++cv->sign_rules; ++p; }
        else if (c == 'C') { ++cv->debit_credit; ++p; }
        else if (c == '(') { ++cv->parentheses; ++p; }
        else if (c == '!') { ++cv->no_symbol; ++p; }
        else if (c == '-') { ++cv->left_justify; ++p; }
        else break;
    }
    if (*p >= '0' && *p <= '9') { cv->width = digits_at(&p); cv->has_width = true; }
    if (*p == '#') { ++p; cv->left_precision = digits_at(&p); cv->has_left = true; }
    if (*p == '.') { ++p; cv->right_precision = digits_at(&p); cv->has_right = true; }
    *pp = p;
    // The cast keeps a byte of 0x80 or above from turning negative and being taken for the error
    // result.
    return static_cast<unsigned char>(*p);
}

}  // namespace

/* _builtin_strfmon: the C locale's monetary formatter */
int _builtin_strfmon(MonetaryCategory *mo, char *s, size_t maxsize, const char *format, va_list args) {
    // A zero maxsize must be refused here, since the limit computed next would wrap around.
    if (!s || !format || !mo || maxsize == 0) return -1;
    size_t len = 0, limit = maxsize - 1;
    const char *numeric_point = CurrentNumeric->decimal_point;
    for (const char *p = format; *p;) {
        if (*p != '%' || p[1] == '%') {
            size_t n = 1;
            if (*p == '%') { ++p; }
            else if (_crt_is_lead_byte(static_cast<uint8_t>(*p)) && p[1]) n = 2;
            if (len + n > limit) return -1;
            memcpy(s + len, p, n);
            len += n;
            p += n;
            continue;
        }
        const char *q = p + 1;
        MonetaryConversion cv = {};
        cv.fill[0] = ' ';
        cv.fill_length = 1;
        int kind = scan_conversion(&q, &cv);
        if (kind < 0) return -1;  // invalid fill character
        // For an unknown conversion only the percent sign is copied and scanning resumes right
        // after it, so "%5x" comes out unchanged and uses no argument.
        if (kind != 'i' && kind != 'n') {
            if (len + 1 > limit) return -1;
            s[len++] = '%';
            ++p;
            continue;
        }
        bool intl = kind == 'i';
        cv.symbol = intl ? mo->int_curr_symbol : mo->currency_symbol;
        if (!cv.has_right) {
            int d = static_cast<signed char>(intl ? mo->int_frac_digits : mo->frac_digits);
            // A negative digit count in the monetary object selects two decimals.
            cv.right_precision = d < 0 ? 2 : d;
        }
        cv.decimal_point = mo->mon_decimal_point && *mo->mon_decimal_point ? mo->mon_decimal_point
                                                                             : numeric_point;
        double value = va_arg(args, double);
        int n = _crt_format_amount(mo, cv, value, s + len, limit - len);
        if (n < 0 || size_t(n) > limit - len) return -1;
        len += size_t(n);
        p = q + 1;
    }
    // There is room for the terminator because len never exceeds maxsize - 1. The -1 returns above
    // leave the buffer unterminated.
    s[len] = '\0';
    return int(len);
}

/* _builtin_rpmatch: the C locale's reply test */
int _builtin_rpmatch(MessagesCategory *, const char *response) {
    if (!response) return -1;
    // Only the first character counts: "yes" gives 1, "No" gives 0, and " yes" gives -1.
    if (*response == 'y' || *response == 'Y') return 1;
    if (*response == 'n' || *response == 'N') return 0;
    return -1;
}

extern "C" {

/* strfmon */
ssize_t strfmon(char *s, size_t maxsize, const char *format, ...) {
    CrtGuard guard;
    MonetaryCategory *mo = CurrentMonetary;
    va_list ap;
    va_start(ap, format);
    int r = mo && mo->strfmon ? mo->strfmon(mo, s, maxsize, format, ap) : -1;
    va_end(ap);
    return r;
}

/* _rpmatch */
int _rpmatch(const char *response) {
    CrtGuard guard;
    MessagesCategory *me = CurrentMessages;
    return me->rpmatch(me, response);
}

}  // extern "C"
