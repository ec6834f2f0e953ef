// Copying memory blocks: memcpy, memmove, memccpy.
//
// memcpy and memmove are bound at load time to the variant for the
// processor (string/cpu_features.h); the variants here are the plain i686
// ones, moving 32-bit words.  Leaf functions: no critical-section guard
// (see string/vector_kernels.h).
#include <string.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

namespace {

using zs::ld32;
using zs::st32;

// n >= 16, destination below the source or apart from it.  The first and
// last words are loaded first and stored last, and every word is loaded
// before it can be overwritten.
void copy_words_forward(unsigned char *d, const unsigned char *s, size_t n) {
    uint32_t head = ld32(s), tail = ld32(s + n - 4);
    size_t skew = 4 - (uintptr_t(d) & 3);
    unsigned char *dp = d + skew;
    const unsigned char *sp = s + skew;
    unsigned char *dt = d + n - 4;
    for (; dp + 16 <= dt; dp += 16, sp += 16) {
        uint32_t a = ld32(sp), b = ld32(sp + 4), c = ld32(sp + 8), e = ld32(sp + 12);
        st32(dp, a);
        st32(dp + 4, b);
        st32(dp + 8, c);
        st32(dp + 12, e);
    }
    for (; dp < dt; dp += 4, sp += 4) st32(dp, ld32(sp));
    st32(dt, tail);
    st32(d, head);
}

// n >= 16, destination above an overlapping source.
void copy_words_backward(unsigned char *d, const unsigned char *s, size_t n) {
    uint32_t head = ld32(s), tail = ld32(s + n - 4);
    size_t skew = uintptr_t(d + n) & 3;
    unsigned char *dp = d + n - skew;
    const unsigned char *sp = s + n - skew;
    for (; dp >= d + 20; dp -= 16, sp -= 16) {
        uint32_t e = ld32(sp - 4), c = ld32(sp - 8), b = ld32(sp - 12), a = ld32(sp - 16);
        st32(dp - 4, e);
        st32(dp - 8, c);
        st32(dp - 12, b);
        st32(dp - 16, a);
    }
    for (; dp > d + 4; dp -= 4, sp -= 4) st32(dp - 4, ld32(sp - 4));
    st32(d, head);
    st32(d + n - 4, tail);
}

void *memcpy_i686(void *dst, const void *src, size_t n) {
    auto *d = zs::bytes(dst);
    auto *s = zs::bytes(src);
    if (n < 16) zs::copy_small(d, s, n);
    else copy_words_forward(d, s, n);
    return dst;
}

void *memmove_i686(void *dst, const void *src, size_t n) {
    auto *d = zs::bytes(dst);
    auto *s = zs::bytes(src);
    if (n < 16) zs::copy_small(d, s, n);
    else if (uintptr_t(d - s) >= n) copy_words_forward(d, s, n);
    else copy_words_backward(d, s, n);
    return dst;
}

typedef void *CopyFn(void *, const void *, size_t);

}  // namespace

extern "C" {

static CopyFn *resolve_memcpy(void) {
    return zs::choose<CopyFn *>(memcpy_i686, zs::sse2::memcpy, zs::avx2::memcpy);
}

static CopyFn *resolve_memmove(void) {
    return zs::choose<CopyFn *>(memmove_i686, zs::sse2::memmove, zs::avx2::memmove);
}

/* memcpy */
void *memcpy(void *dst, const void *src, size_t n) __attribute__((ifunc("resolve_memcpy")));

/* memmove */
void *memmove(void *dst, const void *src, size_t n) __attribute__((ifunc("resolve_memmove")));

/* memccpy */
void *memccpy(void *dst, const void *src, int c, unsigned int n) {
    const void *hit = memchr(src, c, n);
    size_t len = hit ? size_t(static_cast<const unsigned char *>(hit) - zs::bytes(src)) + 1 : n;
    memcpy(dst, src, len);
    return hit ? zs::bytes(dst) + len : nullptr;
}

}  // extern "C"
