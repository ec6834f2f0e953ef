// Comparing strings: strcmp (bound at load time to the variant for the
// processor) and strncmp.  Bytes compare as unsigned; the result is the
// difference of the first differing bytes.  Leaf functions: no
// critical-section guard (see string/vector_kernels.h).
#include <string.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

namespace {

int strcmp_i686(const char *sa, const char *sb) {
    auto *a = reinterpret_cast<const unsigned char *>(sa);
    auto *b = reinterpret_cast<const unsigned char *>(sb);
    if (((uintptr_t(a) ^ uintptr_t(b)) & 3) == 0) {
        for (; uintptr_t(a) & 3; ++a, ++b)
            if (*a != *b || !*a) return int(*a) - int(*b);
        for (;; a += 4, b += 4) {
            uint32_t x = *reinterpret_cast<const uint32_t *>(a);
            if (x != *reinterpret_cast<const uint32_t *>(b) || zs::zero_bytes(x)) break;
        }
    }
    for (;; ++a, ++b)
        if (*a != *b || !*a) return int(*a) - int(*b);
}

typedef int CompareFn(const char *, const char *);

}  // namespace

extern "C" {

static CompareFn *resolve_strcmp(void) {
    return zs::choose<CompareFn *>(strcmp_i686, zs::sse2::strcmp, zs::avx2::strcmp);
}

/* strcmp */
int strcmp(const char *a, const char *b) __attribute__((ifunc("resolve_strcmp")));

/* strncmp */
int strncmp(const char *sa, const char *sb, size_t n) {
    auto *a = reinterpret_cast<const unsigned char *>(sa);
    auto *b = reinterpret_cast<const unsigned char *>(sb);
    for (; n; --n, ++a, ++b)
        if (*a != *b || !*a) return int(*a) - int(*b);
    return 0;
}

}  // extern "C"
