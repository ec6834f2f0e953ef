// vector_variants.h - the SSE2 and AVX2 variants of the hot string and
// memory functions (string/vector_kernels.h, one instance per set).
#pragma once
#include <stddef.h>

#define ZS_VECTOR_VARIANTS                                  \
    void *memcpy(void *dst, const void *src, size_t n);     \
    void *memmove(void *dst, const void *src, size_t n);    \
    void *memset(void *dst, int c, size_t n);               \
    int memcmp(const void *a, const void *b, size_t n);     \
    void *memchr(const void *s, int c, size_t n);           \
    size_t strlen(const char *s);                           \
    char *strchr(const char *s, int c);                     \
    int strcmp(const char *a, const char *b);

namespace zs::sse2 { ZS_VECTOR_VARIANTS }
namespace zs::avx2 { ZS_VECTOR_VARIANTS }

#undef ZS_VECTOR_VARIANTS
