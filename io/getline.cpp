// The POSIX stream functions beyond ISO C: getdelim, getline, fseeko,
// ftello, tempnam, flockfile, funlockfile and the _unlocked byte forms.
// They read and write through the stream layer the formatting engines use,
// so text-mode translation, errors and end of file are the stream's own.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "io/stream_ops.h"

namespace {
constexpr size_t kFirstLine = 128;

// Grow *line to hold at least need bytes; false (errno ENOMEM) when it cannot.
bool reserve(char **line, size_t *size, size_t need) {
    if (need <= *size) return true;
    size_t grown = *size < kFirstLine ? kFirstLine : *size;
    while (grown < need) grown *= 2;
    char *p = static_cast<char *>(realloc(*line, grown));
    if (!p) return false;
    *line = p;
    *size = grown;
    return true;
}

// The unlocked core: the caller holds the stream.
ssize_t read_delimited(char **line, size_t *size, int delim, FILE *stream) {
    size_t n = 0;
    for (;;) {
        int c = _crt_stream_get(stream);
        if (c < 0) break;
        if (n + 2 > size_t(INT_MAX) || !reserve(line, size, n + 2)) {
            if (n + 2 > size_t(INT_MAX)) errno = EOVERFLOW;
            return -1;
        }
        (*line)[n++] = char(c);
        if (c == delim) break;
    }
    if (n == 0) {
        // End of file or an error before any byte; still a terminated buffer.
        if (reserve(line, size, 1)) (*line)[0] = 0;
        return -1;
    }
    (*line)[n] = 0;
    return ssize_t(n);
}
}  // namespace

extern "C" {

/* getdelim */
ssize_t getdelim(char **line, size_t *size, int delim, FILE *stream) {
    if (!line || !size || !stream) {
        errno = EINVAL;
        return -1;
    }
    if (!*line) *size = 0;
    if (_crt_stream_begin(stream) != 0) return -1;
    ssize_t n = read_delimited(line, size, static_cast<unsigned char>(delim), stream);
    _crt_stream_end(stream);
    return n;
}

/* getline */
ssize_t getline(char **line, size_t *size, FILE *stream) { return getdelim(line, size, '\n', stream); }

/* fseeko */
int fseeko(FILE *stream, off_t offset, int origin) { return fseek(stream, offset, origin); }

/* ftello */
off_t ftello(FILE *stream) { return ftell(stream); }

/* tempnam */
char *tempnam(const char *directory, const char *prefix) { return _tempnam(directory, prefix); }

/* flockfile */
void flockfile(FILE *stream) { _crt_stream_begin(stream); }

/* funlockfile */
void funlockfile(FILE *stream) { _crt_stream_end(stream); }

/* getc_unlocked */
int getc_unlocked(FILE *stream) { return _crt_stream_get(stream); }

/* getchar_unlocked */
int getchar_unlocked(void) { return _crt_stream_get(stdin); }

/* putc_unlocked */
int putc_unlocked(int c, FILE *stream) {
    char byte = char(c);
    return _crt_stream_write(&byte, 1, stream) == 1 ? static_cast<unsigned char>(byte) : EOF;
}

/* putchar_unlocked */
int putchar_unlocked(int c) { return putc_unlocked(c, stdout); }

}  // extern "C"
