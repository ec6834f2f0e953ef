// The POSIX byte-string functions of strings.h and the rest of string.h:
// strcasecmp, strncasecmp, bzero, bcopy, bcmp, index, rindex, ffs,
// strndup, strerror_r, strsignal, strsep, strlcpy, strlcat, memrchr,
// strchrnul, strcasestr, explicit_bzero.  Case is compared as POSIX does, in
// lower case of the current locale.
#include <ctype.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {
// The cast matters because tolower takes only unsigned char values or EOF, and a plain char above
// 127 may be negative.
int lower(const char *p) { return tolower(static_cast<unsigned char>(*p)); }

struct SignalText {
    int sig;
    const char *text;
};
constexpr SignalText kSignalTexts[] = {
    {SIGILL, "Illegal instruction"},   {SIGSEGV, "Invalid storage access"},
    {SIGFPE, "Arithmetic error"},      {SIGTERM, "Termination request"},
    {SIGABRT, "Abnormal termination"}, {SIGINT, "Interrupt"},
    {SIGUSR1, "Program signal 1"},     {SIGUSR2, "Program signal 2"},
    {SIGUSR3, "Program signal 3"},     {SIGBREAK, "Break"},
};
}  // namespace

extern "C" {

/* strcasecmp */
int strcasecmp(const char *a, const char *b) {
    for (;; ++a, ++b) {
        int d = lower(a) - lower(b);
        // When a ends with d zero, b has ended too, so neither string is read past its terminator.
        if (d || !*a) return d;
    }
}

/* strncasecmp */
int strncasecmp(const char *a, const char *b, size_t n) {
    for (; n; --n, ++a, ++b) {
        int d = lower(a) - lower(b);
        if (d || !*a) return d;
    }
    return 0;
}

/* bzero */
void bzero(void *s, size_t n) { memset(s, 0, n); }

/* bcopy */
void bcopy(const void *src, void *dst, size_t n) { memmove(dst, src, n); }

/* bcmp */
int bcmp(const void *a, const void *b, size_t n) { return memcmp(a, b, n) != 0; }

/* index */
char *index(const char *s, int c) { return strchr(s, c); }

/* rindex */
char *rindex(const char *s, int c) { return strrchr(s, c); }

/* ffs */
int ffs(int i) { return i ? __builtin_ctz(unsigned(i)) + 1 : 0; }

/* strndup */
char *strndup(const char *s, size_t n) {
    // Looks at no more than n bytes, so s needs no terminator within them.
    size_t len = strnlen(s, n);
    char *copy = static_cast<char *>(malloc(len + 1));
    if (!copy) return nullptr;  // malloc set ENOMEM
    memcpy(copy, s, len);
    copy[len] = 0;
    return copy;
}

/* strerror_r */
int strerror_r(int errnum, char *buffer, size_t size) {
    // Failure is reported through the return value alone, so whatever strerror does to errno is
    // undone.
    int saved = errno;
    const char *text = strerror(errnum);
    errno = saved;
    size_t len = strlen(text);
    // Without room even for a terminator the buffer stays untouched; this also keeps size - 1
    // below from wrapping.
    if (size == 0) return ERANGE;
    // Equality counts as too long because the terminator needs a byte: a 5-character text with
    // size 5 is cut to 4 characters and a zero.
    if (len >= size) {
        memcpy(buffer, text, size - 1);
        buffer[size - 1] = 0;
        return ERANGE;
    }
    memcpy(buffer, text, len + 1);
    return 0;
}

/* strsignal */
char *strsignal(int sig) {
    for (const SignalText &t : kSignalTexts)
        if (t.sig == sig) return const_cast<char *>(t.text);
    return const_cast<char *>("Unknown signal");
}

/* strsep */
char *strsep(char **s, const char *delim) {
    char *start = *s;
    if (!start) return nullptr;
    // Leading delimiters are not skipped, unlike in strtok_r, so "a,,b" split at commas gives "a",
    // "", "b" and then null.
    char *end = start + strcspn(start, delim);
    if (*end) *end++ = 0;
    else end = nullptr;
    *s = end;
    return start;
}

/* strlcpy */
size_t strlcpy(char *dst, const char *src, size_t size) {
    // Measures the whole source whatever size is, so src must be terminated. A result of size or
    // more tells the caller that the copy was cut.
    size_t len = strlen(src);
    if (size) {
        size_t n = len < size ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = 0;
    }
    return len;
}

/* strlcat */
size_t strlcat(char *dst, const char *src, size_t size) {
    size_t have = strnlen(dst, size);
    // Here dst is left unchanged.
    if (have == size) return size + strlen(src);  // no terminator within size
    // Adding "cdef" to "ab" with size 5 leaves 3 bytes for strlcpy, which stores "cd" and a zero
    // and returns 4. The result 6 is the length the full join needed.
    return have + strlcpy(dst + have, src, size - have);
}

/* memrchr */
void *memrchr(const void *s, int c, size_t n) {
    // Starts one past the last byte and steps down before each read, so n = 0 reads nothing.
    auto *p = static_cast<const unsigned char *>(s) + n;
    while (n--)
        if (*--p == static_cast<unsigned char>(c)) return const_cast<unsigned char *>(p);
    return nullptr;
}

/* strchrnul */
char *strchrnul(const char *s, int c) {
    // For c = 0 strchr already finds the terminator; the second scan runs only when c is absent.
    char *p = strchr(s, c);
    return p ? p : const_cast<char *>(s) + strlen(s);
}

/* strcasestr */
char *strcasestr(const char *hay, const char *needle) {
    size_t n = strlen(needle);
    // strncasecmp stops at the end of hay, so a needle longer than what remains is compared
    // without reading beyond it.
    for (; *hay; ++hay)
        if (strncasecmp(hay, needle, n) == 0) return const_cast<char *>(hay);
    // Reached with an empty needle only if hay is empty as well; otherwise the first comparison,
    // of zero bytes, has already matched.
    return n == 0 ? const_cast<char *>(hay) : nullptr;
}

/* explicit_bzero */
void explicit_bzero(void *s, size_t n) {
    memset(s, 0, n);
    // The empty assembly takes the pointer and claims to touch memory, so the compiler must assume
    // the zeros are read and cannot drop the memset as dead.
    __asm__ __volatile__("" : : "r"(s) : "memory");  // the stores stay
}

}  // extern "C"
