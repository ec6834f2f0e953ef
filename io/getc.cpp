// Reading single characters: fgetc, getc, getchar, _fgetchar; ungetc.
#include "io/io.h"
#include "runtime/guard.h"

namespace {

int get_locked(FCB *f, const char *who) {
    if (_io_enter(f) != 0) return -1;
    int c;
    // The common case first: a reading stream with bytes in its buffer.
    if (__builtin_expect(f->count > 0 && f->state == ST_READ && f->ungot_count == 0 &&
                             !(f->ind & IND_ERR) && f->bufsize != 0, 1)) {
        --f->count;
        c = uint8_t(*f->next++);
    } else {
        c = _io_check_read(f, true) ? -1 : _io_get_byte(f);
    }
    _io_leave(f, who);
    return c;
}

}  // namespace

extern "C" {

/* fgetc */
int fgetc(FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return get_locked(stream, "fgetc");
}

/* getc */
int getc(FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return get_locked(stream, "getc");
}

/* getchar */
int getchar(void) {
    CrtGuard guard;
    return get_locked(stdin, "getchar");
}

/* _fgetchar */
int _fgetchar(void) {
    CrtGuard guard;
    return get_locked(stdin, "_fgetchar");
}

/* ungetc */
int ungetc(int c, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream) || c == -1) {
        _crt_set_errno(!_io_is_null(stream) ? 32 : 12);
        return -1;
    }
    FCB *f = stream;
    uint32_t rc = _io_lock(&f->lock);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    int result = -1;
    if (f->ind & IND_ERR) {
        _crt_set_errno(8);
    } else if (f->state == ST_WRITE || !(f->access & (ACC_R | ACC_PLUS))) {
        f->ind |= IND_ERR;
        _crt_set_errno(f->state == ST_WRITE ? 33 : 30);
    } else if (f->ungot_count >= 2) {
        _crt_set_errno(31);
    } else {
        f->ungot[f->ungot_count++] = uint8_t(c);
        f->ind &= ~IND_EOF;
        f->state = ST_READ;
        result = uint8_t(c);
    }
    _io_unlock(&f->lock, "ungetc");
    return result;
}

}  // extern "C"
