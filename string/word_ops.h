// word_ops.h - unaligned word access and the small-size moves shared by
// every variant of the memory functions.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace zs {

typedef uint32_t u32u __attribute__((aligned(1)));
typedef uint16_t u16u __attribute__((aligned(1)));

inline __attribute__((always_inline)) uint32_t ld32(const void *p) { return *static_cast<const u32u *>(p); }
inline __attribute__((always_inline)) uint16_t ld16(const void *p) { return *static_cast<const u16u *>(p); }
inline __attribute__((always_inline)) void st32(void *p, uint32_t v) { *static_cast<u32u *>(p) = v; }
inline __attribute__((always_inline)) void st16(void *p, uint16_t v) { *static_cast<u16u *>(p) = v; }

inline __attribute__((always_inline)) const unsigned char *bytes(const void *p) { return static_cast<const unsigned char *>(p); }
inline __attribute__((always_inline)) unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }

constexpr uint32_t kOnes = 0x01010101u;
constexpr uint32_t kHighs = 0x80808080u;

// Nonzero when some byte of w is 0; the lowest set 0x80 marks the first.
inline __attribute__((always_inline)) uint32_t zero_bytes(uint32_t w) { return (w - kOnes) & ~w & kHighs; }

// Copy n < 16 bytes; every load happens before the first store, so the
// operands may overlap either way.
inline __attribute__((always_inline)) void copy_small(unsigned char *d, const unsigned char *s, size_t n) {
    if (n >= 8) {
        uint32_t a = ld32(s), b = ld32(s + 4), c = ld32(s + n - 8), e = ld32(s + n - 4);
        st32(d, a);
        st32(d + 4, b);
        st32(d + n - 8, c);
        st32(d + n - 4, e);
    } else if (n >= 4) {
        uint32_t a = ld32(s), b = ld32(s + n - 4);
        st32(d, a);
        st32(d + n - 4, b);
    } else if (n >= 2) {
        uint16_t a = ld16(s), b = ld16(s + n - 2);
        st16(d, a);
        st16(d + n - 2, b);
    } else if (n) {
        d[0] = s[0];
    }
}

// Fill n < 16 bytes with the byte replicated in w.
inline __attribute__((always_inline)) void fill_small(unsigned char *d, uint32_t w, size_t n) {
    if (n >= 8) {
        st32(d, w);
        st32(d + 4, w);
        st32(d + n - 8, w);
        st32(d + n - 4, w);
    } else if (n >= 4) {
        st32(d, w);
        st32(d + n - 4, w);
    } else if (n >= 2) {
        st16(d, uint16_t(w));
        st16(d + n - 2, uint16_t(w));
    } else if (n) {
        d[0] = uint8_t(w);
    }
}

// -1, 0 or +1 for the first differing byte of two words read from memory.
inline __attribute__((always_inline)) int compare_words(uint32_t x, uint32_t y) {
    if (x == y) return 0;
    return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
}

inline __attribute__((always_inline)) int sign_of_bytes(unsigned char x, unsigned char y) { return x < y ? -1 : x > y; }

}  // namespace zs
