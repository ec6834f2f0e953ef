// power_tables.h - the powers of ten the decimal conversions scale with.
#pragma once
#include <stdint.h>

// 10^n (n = 0..63) and 10^(64k) (k = 0..77) as extended values rounded to
// nearest: 10^e for 0 <= e < 4992 is small[e % 64] * large[e / 64].
extern const long double _fmt_small_pow10[64];
extern const long double _fmt_large_pow10[78];

// A power with a 128-bit significand: value = w * 2^(exp - 127), w[0] the
// most significant word, its top bit set.  Exact for 10^n up to n = 55.
struct Pow128 {
    uint32_t w[4];
    int32_t exp;
};
static_assert(sizeof(Pow128) == 20);

extern const Pow128 _fmt_pow10_small[64];    // 10^n
extern const Pow128 _fmt_pow10_large[78];    // 10^(64k)
extern const Pow128 _fmt_pow10m_small[64];   // 10^-n, rounded up
extern const Pow128 _fmt_pow10m_large[78];   // 10^-(64k), rounded up
