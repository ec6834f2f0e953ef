// The C99 numeric conversions beyond the library's own: strtoll, strtoull,
// atoll, strtoimax, strtoumax, strtof, and the wide forms wcstol, wcstoul,
// wcstoll, wcstoull, wcstod, wcstof, wcstold.  They follow the rules of
// strtol and strtod (white space and digits of the current locale, errno 1
// for a bad radix, 2 out of range); strtof and wcstof also read "INF" and
// "NAN", as C99 asks.
#include <ctype.h>
#include <errno.h>
#include <inttypes.h>
#include <stdlib.h>
#include <wchar.h>
#include "format/format.h"
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

// The 64-bit form of the integer parser: the magnitude, a "-" in
// *negative, *overflow past 2^64 - 1, errno 1 (and 0) for a bad radix.
uint64_t parse_integer64(const char *s, char **end, int radix, bool *negative, bool *overflow) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    while (_ctype[*p] & _CT_SPACE) ++p;
    *negative = *p == '-';
    *overflow = false;
    if (*p == '+' || *p == '-') ++p;
    if (end) *end = const_cast<char *>(s);
    if (radix < 0 || radix == 1 || radix > 36) {
        _crt_set_errno(EDOM);
        return 0;
    }
    bool hex_prefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && _fmt_digit_value(p[2]) < 16;
    if (radix == 0) radix = hex_prefix ? 16 : p[0] == '0' ? 8 : 10;
    if (radix == 16 && hex_prefix) p += 2;
    const unsigned char *digits = p;
    // 32-bit steps while they cannot overflow, then one 64-bit step per
    // 32-bit chunk, its overflow test done by the multiply and add themselves.
    unsigned base = unsigned(radix), d;
    uint32_t small = 0, small_limit = (0xFFFFFFFFu - (base - 1)) / base;
    for (; (d = _fmt_digit_value(*p)) < base && small <= small_limit; ++p) small = small * base + d;
    uint64_t value = small;
    while (_fmt_digit_value(*p) < base) {  // the rest in 32-bit chunks, one 64-bit step each
        uint32_t chunk = 0, scale = 1;
        for (; (d = _fmt_digit_value(*p)) < base && scale <= small_limit; ++p) {
            chunk = chunk * base + d;
            scale *= base;
        }
        uint64_t next;
        if (__builtin_mul_overflow(value, uint64_t(scale), &next) || __builtin_add_overflow(next, uint64_t(chunk), &next))
            *overflow = true;
        value = next;
    }
    if (end && p != digits) *end = const_cast<char *>(reinterpret_cast<const char *>(p));
    return value;
}

long long to_signed(uint64_t v, bool negative, bool overflow) {
    if (negative) {
        if (!overflow && v <= uint64_t(INT64_MAX) + 1) return (long long)(0ull - v);
        _crt_set_errno(ERANGE);
        return INT64_MIN;
    }
    if (overflow || v > uint64_t(INT64_MAX)) {
        _crt_set_errno(ERANGE);
        return INT64_MAX;
    }
    return (long long)v;
}

unsigned long long to_unsigned(uint64_t v, bool negative, bool overflow) {
    if (overflow) {
        _crt_set_errno(ERANGE);
        return UINT64_MAX;
    }
    return negative ? 0ull - v : v;
}

// A double in float range, without the conversion that would trap (the
// control word unmasks overflow and underflow): out of range gives the
// largest magnitude or zero with errno 2.
float to_float(double d, int range) {
    const double max = 3.40282346638528859812e+38, min = 1.17549435082228750797e-38;
    if (__builtin_isnan(d)) return float(d);  // quietly: an ordered compare would trap
    double a = __builtin_fabs(d);
    if (a > max) {
        _crt_set_errno(ERANGE);
        union { uint32_t u; float f; } inf = {0x7F800000u};
        return d < 0 ? -inf.f : inf.f;  // HUGE_VALF
    }
    if (a != 0 && a < min) {
        _crt_set_errno(ERANGE);
        return d < 0 ? -0.0f : 0.0f;
    }
    if (range) _crt_set_errno(ERANGE);
    return float(d);
}

// A wide text as bytes for the parsers: characters outside ASCII end the
// number.  Each wide character is one byte, so an end offset carries over.
class Narrowed {
public:
    explicit Narrowed(const wchar_t *w) {
        size_t n = 0;
        while (w[n] && w[n] < 0x80) ++n;
        text_ = n < sizeof local_ ? local_ : static_cast<char *>(malloc(n + 1));
        if (!text_) return;
        for (size_t i = 0; i < n; ++i) text_[i] = char(w[i]);
        text_[n] = 0;
    }
    ~Narrowed() {
        if (text_ != local_) free(text_);
    }
    Narrowed(const Narrowed &) = delete;
    Narrowed &operator=(const Narrowed &) = delete;
    const char *text() const { return text_; }
    // The wide end pointer for a byte end pointer.
    wchar_t *wide_end(const wchar_t *w, const char *end) const {
        return const_cast<wchar_t *>(w + (end - text_));
    }

private:
    char local_[128];
    char *text_;
};

// A narrow conversion applied to a wide text, its end pointer carried back.
template <typename T, typename... Radix>
T from_wide(const wchar_t *s, wchar_t **end, T (*convert)(const char *, char **, Radix...), Radix... radix) {
    Narrowed n(s);
    if (!n.text()) return T(0);
    char *e;
    T v = convert(n.text(), &e, radix...);
    if (end) *end = n.wide_end(s, e);
    return v;
}

}  // namespace

extern "C" {

/* strtoll */
long long strtoll(const char *s, char **end, int radix) {
    CrtGuard guard;
    bool negative, overflow;
    uint64_t v = parse_integer64(s, end, radix, &negative, &overflow);
    return to_signed(v, negative, overflow);
}

/* strtoull */
unsigned long long strtoull(const char *s, char **end, int radix) {
    CrtGuard guard;
    bool negative, overflow;
    uint64_t v = parse_integer64(s, end, radix, &negative, &overflow);
    return to_unsigned(v, negative, overflow);
}

/* atoll */
long long atoll(const char *s) {
    CrtGuard guard;
    bool negative, overflow;
    uint64_t v = parse_integer64(s, nullptr, 10, &negative, &overflow);
    return (long long)(negative ? 0ull - v : v);
}

/* strtoimax */
intmax_t strtoimax(const char *s, char **end, int radix) { return strtoll(s, end, radix); }

/* strtoumax */
uintmax_t strtoumax(const char *s, char **end, int radix) { return strtoull(s, end, radix); }

/* strtof */
float strtof(const char *s, char **end) {
    CrtGuard guard;
    int range;
    double d = _fmt_parse_double(s, end, true, &range);
    return to_float(d, range);
}

/* wcstol */
long wcstol(const wchar_t *s, wchar_t **end, int radix) { return from_wide(s, end, strtol, radix); }

/* wcstoul */
unsigned long wcstoul(const wchar_t *s, wchar_t **end, int radix) { return from_wide(s, end, strtoul, radix); }

/* wcstoll */
long long wcstoll(const wchar_t *s, wchar_t **end, int radix) { return from_wide(s, end, strtoll, radix); }

/* wcstoull */
unsigned long long wcstoull(const wchar_t *s, wchar_t **end, int radix) { return from_wide(s, end, strtoull, radix); }

/* wcstod */
double wcstod(const wchar_t *s, wchar_t **end) { return from_wide(s, end, strtod); }

/* wcstof */
float wcstof(const wchar_t *s, wchar_t **end) { return from_wide(s, end, strtof); }

/* wcstold */
long double wcstold(const wchar_t *s, wchar_t **end) { return from_wide(s, end, strtold); }

}  // extern "C"
