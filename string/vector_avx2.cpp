// The AVX2 variants of the hot string and memory functions (with BMI1 and
// BMI2 for the bit scans and shifts).
#include <stddef.h>
#include <stdint.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#pragma GCC visibility push(hidden)
namespace zs::avx2 {

typedef char V __attribute__((vector_size(32)));
typedef char H __attribute__((vector_size(16)));
inline uint32_t mask(V v) { return uint32_t(__builtin_ia32_pmovmskb256(v)); }
inline uint32_t maskh(H v) { return uint32_t(__builtin_ia32_pmovmskb128(v)); }
inline V minu(V a, V b) { return __builtin_ia32_pminub256(a, b); }

#include "string/vector_kernels.h"

}  // namespace zs::avx2
#pragma GCC visibility pop
#pragma GCC pop_options
