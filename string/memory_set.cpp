// Filling memory blocks: memset (bound at load time to the variant for the
// processor; the plain i686 variant stores 32-bit words).  A leaf
// function: no critical-section guard (see string/vector_kernels.h).
#include <string.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

namespace {

void *memset_i686(void *dst, int c, size_t n) {
    auto *d = zs::bytes(dst);
    uint32_t w = uint8_t(c) * zs::kOnes;
    if (n < 16) {
        zs::fill_small(d, w, n);
        return dst;
    }
    zs::st32(d, w);
    unsigned char *dp = d + 4 - (uintptr_t(d) & 3);
    unsigned char *dt = d + n - 4;
    for (; dp + 16 <= dt; dp += 16) {
        zs::st32(dp, w);
        zs::st32(dp + 4, w);
        zs::st32(dp + 8, w);
        zs::st32(dp + 12, w);
    }
    for (; dp < dt; dp += 4) zs::st32(dp, w);
    zs::st32(dt, w);
    return dst;
}

typedef void *FillFn(void *, int, size_t);

}  // namespace

extern "C" {

static FillFn *resolve_memset(void) {
    return zs::choose<FillFn *>(memset_i686, zs::sse2::memset, zs::avx2::memset);
}

/* memset */
void *memset(void *dst, int c, size_t n) __attribute__((ifunc("resolve_memset")));

}  // extern "C"
