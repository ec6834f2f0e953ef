// Writing single characters: fputc, putc, putchar, _fputchar.
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// Everything but the single-threaded common case.
__attribute__((noinline)) int put_locked(int c, FCB *f, const char *who) {
    if (_io_enter(f) != 0) return -1;
    int r = _io_check_write(f, true) ? -1 : _io_put_byte(f, uint8_t(c));
    _io_leave(f, who);
    return r;
}

// The common case: one thread, a writing stream with room in its buffer,
// not a line feed on a line-buffered stream.  No lock is needed then.
inline bool put_fast(int c, FCB *f) {
    uint8_t b = uint8_t(c);
    if (__builtin_expect(_io_single_thread() && f->state == ST_WRITE && uint32_t(f->count) < f->bufsize &&
                             !(f->ind & IND_ERR) && (b != '\n' || f->buffering != BUF_LINE), 1)) {
        *f->next++ = char(b);
        ++f->count;
        return true;
    }
    return false;
}

// fputc and putc past the common case: errno 12 for a null stream, else
// the locked write.  Inlined, so the guard is the caller's.
__attribute__((always_inline)) inline int put_checked(int c, FCB *stream, const char *who) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return put_locked(c, stream, who);
}

}  // namespace

extern "C" {

// The single-threaded common case runs before the guard: it takes no lock
// and calls nothing, so there is nothing for the guard to hold back.

/* fputc */
int fputc(int c, FILE *stream) {
    if (__builtin_expect(!_io_is_null(stream) && put_fast(c, stream), 1)) return uint8_t(c);
    return put_checked(c, stream, "fputc");
}

/* putc */
int putc(int c, FILE *stream) {
    if (__builtin_expect(!_io_is_null(stream) && put_fast(c, stream), 1)) return uint8_t(c);
    return put_checked(c, stream, "putc");
}

/* putchar */
int putchar(int c) {
    if (__builtin_expect(put_fast(c, stdout), 1)) return uint8_t(c);
    CrtGuard guard;
    return put_locked(c, stdout, "putchar");
}

/* _fputchar */
int _fputchar(int c) {
    if (__builtin_expect(put_fast(c, stdout), 1)) return uint8_t(c);
    CrtGuard guard;
    return put_locked(c, stdout, "_fputchar");
}

}  // extern "C"
