// Searching strings: strlen, strchr, strrchr, strspn, strcspn, strpbrk,
// strstr.  strlen and strchr are bound at load time to the variant for the
// processor; the plain i686 variants read aligned 32-bit words, which never
// cross into a page beyond the terminating zero.  Leaf functions: no
// critical-section guard (see string/vector_kernels.h).
#include <string.h>
#include "string/cpu_features.h"
#include "string/vector_variants.h"
#include "string/word_ops.h"

namespace {

size_t strlen_i686(const char *s) {
    const char *p = s;
    for (; uintptr_t(p) & 3; ++p)
        if (!*p) return size_t(p - s);
    for (;; p += 4)
        if (uint32_t z = zs::zero_bytes(*reinterpret_cast<const uint32_t *>(p)))
            return size_t(p - s) + __builtin_ctz(z) / 8;
}

char *strchr_i686(const char *s, int c) {
    auto *p = reinterpret_cast<const unsigned char *>(s);
    unsigned char ch = uint8_t(c);
    for (; uintptr_t(p) & 3; ++p) {
        if (*p == ch) return reinterpret_cast<char *>(const_cast<unsigned char *>(p));
        if (!*p) return nullptr;
    }
    uint32_t cw = ch * zs::kOnes;
    for (;; p += 4) {
        uint32_t w = *reinterpret_cast<const uint32_t *>(p);
        if (zs::zero_bytes(w) | zs::zero_bytes(w ^ cw)) break;
    }
    for (;; ++p) {
        if (*p == ch) return reinterpret_cast<char *>(const_cast<unsigned char *>(p));
        if (!*p) return nullptr;
    }
}

typedef size_t LengthFn(const char *);
typedef char *FindCharFn(const char *, int);

// A set of byte values, 256 bits.
struct ByteSet {
    uint32_t bits[8];
};

ByteSet make_set(const char *chars, bool with_zero) {
    ByteSet set = {};
    for (auto *p = reinterpret_cast<const unsigned char *>(chars); *p; ++p) set.bits[*p >> 5] |= 1u << (*p & 31);
    if (with_zero) set.bits[0] |= 1;
    return set;
}

inline bool in_set(const ByteSet &set, unsigned char c) { return set.bits[c >> 5] & (1u << (c & 31)); }

// Length of the initial run of s whose bytes are in chars (member) or not
// (!member); the terminating zero always ends the run.
size_t span(const char *s, const char *chars, bool member) {
    if (!member && chars[0] && !chars[1]) {
        const char *hit = strchr(s, chars[0]);
        return hit ? size_t(hit - s) : strlen(s);
    }
    ByteSet set = make_set(chars, !member);
    auto *p = reinterpret_cast<const unsigned char *>(s);
    size_t i = 0;
    while (in_set(set, p[i]) == member) ++i;
    return i;
}

}  // namespace

extern "C" {

static LengthFn *resolve_strlen(void) {
    return zs::choose<LengthFn *>(strlen_i686, zs::sse2::strlen, zs::avx2::strlen);
}

static FindCharFn *resolve_strchr(void) {
    return zs::choose<FindCharFn *>(strchr_i686, zs::sse2::strchr, zs::avx2::strchr);
}

/* strlen */
size_t strlen(const char *s) __attribute__((ifunc("resolve_strlen")));

/* strchr */
char *strchr(const char *s, int c) __attribute__((ifunc("resolve_strchr")));

/* strrchr */
char *strrchr(const char *s, int c) {
    size_t n = strlen(s);
    if (char(c) == 0) return const_cast<char *>(s + n);
    for (const char *p = s + n; p != s;)
        if (*--p == char(c)) return const_cast<char *>(p);
    return nullptr;
}

/* strspn */
size_t strspn(const char *s, const char *accept) {
    return span(s, accept, true);
}

/* strcspn */
size_t strcspn(const char *s, const char *reject) {
    return span(s, reject, false);
}

/* strpbrk */
char *strpbrk(const char *s, const char *accept) {
    s += span(s, accept, false);
    return *s ? const_cast<char *>(s) : nullptr;
}

/* strstr */
char *strstr(const char *hay, const char *needle) {
    if (!needle[0]) return const_cast<char *>(hay);
    size_t rest = strlen(needle + 1);
    for (const char *p = hay; (p = strchr(p, needle[0])); ++p)
        if (strncmp(p + 1, needle + 1, rest) == 0) return const_cast<char *>(p);
    return nullptr;
}

}  // extern "C"
