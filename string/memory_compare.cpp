// Comparing and searching memory blocks: memcmp (bytes as unsigned, result
// -1, 0 or +1) and memchr, bound at load time to the variant for the
// processor; the plain i686 variants work on 32-bit words.  Leaf
// functions: no critical-section guard (see string/vector_kernels.h).
#include <string.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

namespace {

int memcmp_i686(const void *pa, const void *pb, size_t n) {
    auto *a = zs::bytes(pa);
    auto *b = zs::bytes(pb);
    for (; n >= 4; n -= 4, a += 4, b += 4)
        if (int r = zs::compare_words(zs::ld32(a), zs::ld32(b))) return r;
    for (; n; --n, ++a, ++b)
        if (*a != *b) return zs::sign_of_bytes(*a, *b);
    return 0;
}

void *memchr_i686(const void *src, int c, size_t n) {
    auto *p = zs::bytes(src);
    unsigned char ch = uint8_t(c);
    for (; n && (uintptr_t(p) & 3); --n, ++p)
        if (*p == ch) return const_cast<unsigned char *>(p);
    uint32_t cw = ch * zs::kOnes;
    for (; n >= 4; n -= 4, p += 4)
        if (zs::zero_bytes(zs::ld32(p) ^ cw)) break;
    for (; n; --n, ++p)
        if (*p == ch) return const_cast<unsigned char *>(p);
    return nullptr;
}

typedef int CompareFn(const void *, const void *, size_t);
typedef void *FindFn(const void *, int, size_t);

}  // namespace

extern "C" {

static CompareFn *resolve_memcmp(void) {
    return zs::choose<CompareFn *>(memcmp_i686, zs::sse2::memcmp, zs::avx2::memcmp);
}

static FindFn *resolve_memchr(void) {
    return zs::choose<FindFn *>(memchr_i686, zs::sse2::memchr, zs::avx2::memchr);
}

/* memcmp */
int memcmp(const void *a, const void *b, size_t n) __attribute__((ifunc("resolve_memcmp")));

/* memchr */
void *memchr(const void *s, int c, size_t n) __attribute__((ifunc("resolve_memchr")));

}  // extern "C"
