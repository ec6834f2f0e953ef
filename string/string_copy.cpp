// Copying and joining strings: strcpy, strncpy, strcat, strncat, strdup.
// Only strdup, which allocates, runs under the critical-section guard; the
// others are leaf functions (see string/vector_kernels.h).
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"
#include "runtime/guard.h"

namespace {

// Length of s, at most n.
size_t bounded_length(const char *s, size_t n) {
    const void *end = memchr(s, 0, n);
    return end ? size_t(static_cast<const char *>(end) - s) : n;
}

}  // namespace

extern "C" {

/* strcpy */
char *strcpy(char *dst, const char *src) {
    memcpy(dst, src, strlen(src) + 1);
    return dst;
}

/* strncpy */
char *strncpy(char *dst, const char *src, size_t n) {
    size_t len = bounded_length(src, n);
    memcpy(dst, src, len);
    memset(dst + len, 0, n - len);
    return dst;
}

/* strcat */
char *strcat(char *dst, const char *src) {
    memcpy(dst + strlen(dst), src, strlen(src) + 1);
    return dst;
}

/* strncat */
char *strncat(char *dst, const char *src, size_t n) {
    char *end = dst + strlen(dst);
    size_t len = bounded_length(src, n);
    memcpy(end, src, len);
    end[len] = 0;
    return dst;
}

/* strdup */
char *strdup(const char *s) {
    CrtGuard guard;
    size_t n = strlen(s) + 1;
    auto *copy = static_cast<char *>(malloc(n));
    if (!copy) {
        _crt_set_errno(13);
        return nullptr;
    }
    return static_cast<char *>(memcpy(copy, s, n));
}

}  // extern "C"
