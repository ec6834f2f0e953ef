// The decimal digit generator shared by _ecvt, _fcvt, _gcvt and printf.
//
// The value is scaled by a power of ten into [1, 10) as a fixed-point
// number with 4 integer and 124 fraction bits; the digits are then peeled
// off by multiplying the fraction by ten.  The error bound is half a unit
// in the last place of the source format, scaled with the value;
// once the remaining fraction no longer exceeds it, the digits that follow
// are written as zeros.
//
// Scaling is exact for multipliers up to 10^55 and carries 124 or more
// bits elsewhere; divisors are reciprocals rounded up, and a scaled value
// that lost bits is rounded up, so it never lies below the exact one and a
// value on a digit boundary (1000, 0.5 * 10^k) keeps its digits.  Exact
// ties are recognised from the source value itself.
#include <string.h>
#include "format/format.h"
#include "format/power_tables.h"

namespace {

// A Q4.124 fixed-point number, least significant word first.
struct Fixed {
    uint32_t w[4];
};

constexpr uint32_t kFractionMask = 0x0FFFFFFF;  // fraction bits of the top word

inline unsigned integer_part(const Fixed &f) { return f.w[3] >> 28; }

// f *= 10; the caller guarantees the product stays below 16.
inline void times_ten(Fixed &f) {
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t t = uint64_t(f.w[i]) * 10u + carry;
        f.w[i] = uint32_t(t);
        carry = t >> 32;
    }
}

constexpr uint32_t kPowersOfTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                        1000000000};

// f *= m; returns the word carried out of the top.
inline uint32_t times_small(Fixed &f, uint32_t m) {
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t t = uint64_t(f.w[i]) * m + carry;
        f.w[i] = uint32_t(t);
        carry = t >> 32;
    }
    return uint32_t(carry);
}

// How many digits at once keep bound * 10^digits below one half (at most 9).
inline int chunk_size(const Fixed &bound) {
    int top = 3;
    while (top > 0 && !bound.w[top]) --top;
    if (!bound.w[top]) return 9;
    int high = 32 * top + 31 - __builtin_clz(bound.w[top]);  // bound < 2^(high - 123)
    int c = (122 - high) * 77 / 256;                           // log10(2) is above 77/256
    return c > 9 ? 9 : c;
}

inline bool greater(const Fixed &a, const Fixed &b) {
    for (int i = 3; i >= 0; --i)
        if (a.w[i] != b.w[i]) return a.w[i] > b.w[i];
    return false;
}

// out[0 .. 6) = a (two words) * b (four words).
inline void multiply_2x4(const uint32_t *a, const uint32_t *b, uint32_t *out) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
        uint64_t t = uint64_t(a[0]) * b[j] + carry;
        out[j] = uint32_t(t);
        carry = t >> 32;
    }
    out[4] = uint32_t(carry);
    carry = 0;
    for (int j = 0; j < 4; ++j) {
        uint64_t t = uint64_t(a[1]) * b[j] + out[j + 1] + carry;
        out[j + 1] = uint32_t(t);
        carry = t >> 32;
    }
    out[5] = uint32_t(carry);
}

// out[0 .. na+nb) = a * b, least significant word first.
void multiply(const uint32_t *a, int na, const uint32_t *b, int nb, uint32_t *out) {
    for (int i = 0; i < na + nb; ++i) out[i] = 0;
    for (int i = 0; i < na; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < nb; ++j) {
            uint64_t t = uint64_t(a[i]) * b[j] + out[i + j] + carry;
            out[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        out[i + nb] = uint32_t(carry);
    }
}

// A table power as four words, least significant first.
inline void load(const Pow128 &p, uint32_t *out) {
    for (int i = 0; i < 4; ++i) out[i] = p.w[3 - i];
}

// 32 bits of x (n words) starting at bit position pos (may be negative).
uint32_t bits_at(const uint32_t *x, int n, int pos) {
    auto word = [&](int i) -> uint32_t { return i >= 0 && i < n ? x[i] : 0; };
    int q = pos >> 5, r = pos & 31;
    if (r == 0) return word(q);
    return (word(q) >> r) | (word(q + 1) << (32 - r));
}

// f = x * 2^shift, rounded up when bits are shifted out below.  False when
// the result does not fit in 128 bits.
bool to_fixed(const uint32_t *x, int n, int shift, Fixed &f) {
    bool lost = false;
    if (shift >= 0) {
        for (int i = 0; i < 4; ++i) f.w[i] = bits_at(x, n, 32 * i - shift);
        for (int i = 4; 32 * i - shift < 32 * n; ++i)
            if (bits_at(x, n, 32 * i - shift)) return false;
    } else {
        int drop = -shift, q = drop >> 5, r = drop & 31;
        auto word = [&](int i) -> uint32_t { return i < n ? x[i] : 0; };
        for (int i = 0; i < 4; ++i)
            f.w[i] = r ? (word(q + i) >> r) | (word(q + i + 1) << (32 - r)) : word(q + i);
        if (r ? (word(q + 4) >> r) != 0 : word(q + 4) != 0) return false;
        for (int i = q + 5; i < n; ++i)
            if (x[i]) return false;
        for (int i = 0; i < q && i < n; ++i) lost |= x[i] != 0;
        if (r && q < n) lost |= (x[q] & ((1u << r) - 1)) != 0;
    }
    if (lost) {
        for (int i = 0; i < 4 && ++f.w[i] == 0; ++i) {
        }
    }
    return true;
}

// Product of two table powers: four words (rounded up when up is set) and
// the exponent of their unit.
int multiply_powers(const Pow128 &a, const Pow128 &b, uint32_t *out, bool up) {
    uint32_t x[4], y[4], p[8];
    load(a, x);
    load(b, y);
    multiply(x, 4, y, 4, p);
    for (int i = 0; i < 4; ++i) out[i] = p[4 + i];
    if (up && (p[0] | p[1] | p[2] | p[3]))
        for (int i = 0; i < 4 && ++out[i] == 0; ++i) {
        }
    return (a.exp - 127) + (b.exp - 127) + 128;
}

// 10^-k as four words t with value t * 2^unit.
int power_for(int k, uint32_t *t) {
    const Pow128 *small = k < 0 ? _fmt_pow10_small : _fmt_pow10m_small;
    const Pow128 *large = k < 0 ? _fmt_pow10_large : _fmt_pow10m_large;
    int a = k < 0 ? -k : k;
    if (a < 64) {
        load(small[a], t);
        return small[a].exp - 127;
    }
    return multiply_powers(small[a & 63], large[a >> 6], t, k > 0);
}

// The scaling of one value: f = (m * 2^e2) * 10^-k in Q4.124, with the
// power kept for the bound.
struct Scaling {
    uint32_t t[4];  // 10^-k = t * 2^unit (k != 0)
    int unit;
    int k;
};

// False when the value is 16 or more.
bool scale(uint64_t m, int e2, Scaling &sc, Fixed &f) {
    uint32_t mw[2] = {uint32_t(m), uint32_t(m >> 32)};
    if (sc.k == 0) return to_fixed(mw, 2, e2 + 124, f);
    uint32_t x[6];
    sc.unit = power_for(sc.k, sc.t);
    multiply_2x4(mw, sc.t, x);
    return to_fixed(x, 6, e2 + sc.unit + 124, f);
}

// 2^exponent * 10^-k in Q4.124.
void scale_bound(const Scaling &sc, int exponent, Fixed &bound) {
    if (sc.k == 0) {
        uint32_t one[1] = {1};
        to_fixed(one, 1, exponent + 124, bound);
    } else {
        to_fixed(sc.t, 4, exponent + sc.unit + 124, bound);
    }
}

// An upper estimate of log10(m * 2^(e - 63)), m normalised, rounded down:
// log2 of the significand is at most (m - 1) + 0.0861.
int estimate_exponent(uint64_t m, int e) {
    int64_t t = int64_t(e) * 65536 + int64_t((m >> 47) & 0xFFFF) + 5645;
    int64_t est = t * (t >= 0 ? 1292913987ll : 1292913986ll);  // log10(2) * 2^32
    return int(est >> 48);
}

// The significand and binary exponent of x (finite, > 0): x = m * 2^(e - 63).
void decompose(long double x, uint64_t &m, int &e) {
    struct {
        uint64_t significand;
        uint16_t sign_exponent;
    } bits;
    memcpy(&bits, &x, 10);
    m = bits.significand;
    int biased = bits.sign_exponent & 0x7FFF;
    e = biased - 16383;
    if (biased == 0) {  // subnormal: normalise
        e = -16382;
        while (!(m >> 63)) {
            m <<= 1;
            --e;
        }
    }
}

// bound -= bound / 64.
void keep_margin(Fixed &bound) {
    Fixed part;
    for (int i = 0; i < 4; ++i) part.w[i] = (bound.w[i] >> 6) | (i < 3 ? bound.w[i + 1] << 26 : 0);
    uint32_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        uint64_t t = uint64_t(bound.w[i]) - part.w[i] - borrow;
        bound.w[i] = uint32_t(t);
        borrow = uint32_t(t >> 63);
    }
}

// Whether m * 2^e2 * 10^t is an odd multiple of one half: the remaining
// fraction is exactly one half.
bool exact_half(uint64_t m, int e2, int t) {
    if (!m) return false;
    int zeros = __builtin_ctzll(m);
    if (t >= 0) return zeros + e2 + t + 1 == 0;
    int a = -t;
    if (a > 27 || zeros + e2 + 1 - a != 0) return false;
    uint64_t five = 1;
    for (int i = 0; i < a; ++i) five *= 5;
    return (m >> zeros) % five == 0;
}

// Whether the remaining fraction f after the digits is one half or more.
// Within rounding noise of one half, an exact tie is recognised from the
// source value itself (the fraction is m * 2^e2 * 10^t modulo 1).
bool rounds_up(const Fixed &f, uint64_t m, int e2, int t) {
    uint32_t top = f.w[3] & kFractionMask;
    bool near_below = top == 0x07FFFFFF && f.w[2] == 0xFFFFFFFF;  // within 2^-60
    bool near_above = top == 0x08000000 && f.w[2] == 0;
    if ((near_below || near_above) && exact_half(m, e2, t)) return true;
    return top >= 0x08000000;
}

}  // namespace

int _fmt_digits(long double x, int count, int *pos, bool fixed, char *buf, bool long_source,
                int max_digits) {
    Fixed f = {{0, 0, 0, 0}}, bound = {{0, 0, 0, 0}};
    int p = 0;
    uint64_t significand = 0;
    int unit = 0;
    Scaling sc;
    int ulp_exponent = 0;
    bool subnormal = false;
    if (x != 0) {
        uint64_t m;
        int e;
        decompose(x, m, e);
        sc.k = estimate_exponent(m, e);
        // Half a unit in the last place of the source, at the same scale;
        // below a power of two the gap to the next value is half as wide.
        int floor = long_source ? -16382 : -1022;  // subnormals share the smallest unit
        ulp_exponent = (e > floor ? e : floor) - (long_source ? 64 : 53);
        if (m == 1ull << 63 && e > floor) --ulp_exponent;
        subnormal = e < floor;
        if (!scale(m, e - 63, sc, f) || integer_part(f) >= 10) {
            // Only a rounding error in an inexact scaling can get here.
            f = {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x9FFFFFFF}};
        }
        p = sc.k + 1;
        while (integer_part(f) == 0) {
            times_ten(f);
            --p;
        }
        significand = m;
        unit = e - 63;
    }
    if (fixed) {
        count += p;
        if (count == 0 && integer_part(f) >= 5) {
            buf[0] = '1';
            buf[1] = 0;
            *pos = p + 1;
            return 1;
        }
    }
    // Up to 15 digits of a double (18 of a long double) the bound of a
    // normal value stays below a tenth: a stop could only leave zeros that
    // are the value's own digits, so the digits are generated without it.
    if (x != 0 && (subnormal || count > (long_source ? 18 : 15))) {
        scale_bound(sc, ulp_exponent, bound);
        for (int i = p; i <= sc.k; ++i) times_ten(bound);
        // A margin of 1/64 of the bound keeps the digits clear of the edge
        // of the interval that reads back as the value, whatever the
        // rounding noise of the decimal parser.
        keep_margin(bound);
    }
    if (count <= 0) {
        buf[0] = 0;
        *pos = p;
        return 0;
    }
    if (count > max_digits) count = max_digits;

    buf[0] = char('0' + integer_part(f));
    f.w[3] &= kFractionMask;
    int written = 1;
    bool bounded = bound.w[0] | bound.w[1] | bound.w[2] | bound.w[3];
    while (written < count && !greater(bound, f)) {
        int chunk = bounded ? chunk_size(bound) : 9;
        if (chunk > count - written) chunk = count - written;
        if (chunk >= 2) {
            // Several digits at once while the bound stays below one half:
            // a stop inside the chunk would only have left zeros that the
            // chunk writes too, and no rounding.
            Fixed next = bound;
            if (!bounded || (times_small(next, kPowersOfTen[chunk]) == 0 && next.w[3] < 0x08000000)) {
                uint32_t high = times_small(f, kPowersOfTen[chunk]);
                uint32_t digits = high << 4 | f.w[3] >> 28;
                f.w[3] &= kFractionMask;
                for (int i = chunk - 1; i >= 0; --i) {
                    buf[written + i] = char('0' + digits % 10);
                    digits /= 10;
                }
                written += chunk;
                bound = next;
                continue;
            }
        }
        times_ten(f);
        buf[written++] = char('0' + integer_part(f));
        f.w[3] &= kFractionMask;
        times_ten(bound);
    }
    int length = count;
    memset(buf + written, '0', size_t(count - written));
    if (rounds_up(f, significand, unit, written - p)) {
        int i = written - 1;
        while (i >= 0 && buf[i] == '9') buf[i--] = '0';
        if (i >= 0) {
            ++buf[i];
        } else {
            buf[0] = '1';
            ++p;
            if (fixed) buf[length++] = '0';
        }
    }
    buf[length] = 0;
    *pos = p;
    return length;
}
