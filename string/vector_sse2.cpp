// The SSE2 variants of the hot string and memory functions.
#include <stddef.h>
#include <stdint.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

#pragma GCC push_options
#pragma GCC target("sse2")
#pragma GCC visibility push(hidden)
namespace zs::sse2 {

typedef char V __attribute__((vector_size(16)));
typedef V H;
inline uint32_t mask(V v) { return uint32_t(__builtin_ia32_pmovmskb128(v)); }
inline uint32_t maskh(H v) { return mask(v); }
inline V minu(V a, V b) { return __builtin_ia32_pminub128(a, b); }

#include "string/vector_kernels.h"

}  // namespace zs::sse2
#pragma GCC visibility pop
#pragma GCC pop_options
