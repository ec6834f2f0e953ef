// Writing single characters: fputc, putc, putchar, _fputchar.
#include "io/io.h"
#include "runtime/guard.h"

namespace {

int put_locked(int c, FCB *f, const char *who) {
    if (_io_enter(f) != 0) return -1;
    int r;
    uint8_t b = uint8_t(c);
    // The common case first: a writing stream with room in its buffer.
    if (__builtin_expect(f->state == ST_WRITE && uint32_t(f->count) < f->bufsize && !(f->ind & IND_ERR) &&
                             (b != '\n' || f->buffering != BUF_LINE), 1)) {
        *f->next++ = char(b);
        ++f->count;
        r = b;
    } else {
        r = _io_check_write(f, true) ? -1 : _io_put_byte(f, b);
    }
    _io_leave(f, who);
    return r;
}

}  // namespace

extern "C" {

/* fputc */
int fputc(int c, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return put_locked(c, stream, "fputc");
}

/* putc */
int putc(int c, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return put_locked(c, stream, "putc");
}

/* putchar */
int putchar(int c) {
    CrtGuard guard;
    return put_locked(c, stdout, "putchar");
}

/* _fputchar */
int _fputchar(int c) {
    CrtGuard guard;
    return put_locked(c, stdout, "_fputchar");
}

}  // extern "C"
