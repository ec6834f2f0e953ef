// Reading single characters: fgetc, getc, getchar, _fgetchar; ungetc.
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// Everything but the single-threaded common case.
__attribute__((noinline)) int get_locked(FCB *f, const char *who) {
    if (_io_enter(f) != 0) return -1;
    int c = _io_check_read(f, true) ? -1 : _io_get_byte(f);
    _io_leave(f, who);
    return c;
}

// The common case: one thread, a reading stream with bytes in its buffer
// and nothing pushed back.  No lock is needed then.
inline int get_fast(FCB *f) {
    if (__builtin_expect(_io_single_thread() && f->count > 0 && f->state == ST_READ && f->ungot_count == 0 &&
                             !(f->ind & IND_ERR), 1)) {
        --f->count;
        return uint8_t(*f->next++);
    }
    return -2;
}

// fgetc and getc past the common case: errno 12 for a null stream, else
// the locked read.  Inlined, so the guard is the caller's.
__attribute__((always_inline)) inline int get_checked(FCB *stream, const char *who) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return get_locked(stream, who);
}

}  // namespace

extern "C" {

// The single-threaded common case runs before the guard: it takes no lock
// and calls nothing, so there is nothing for the guard to hold back.

/* fgetc */
int fgetc(FILE *stream) {
    int c = _io_is_null(stream) ? -2 : get_fast(stream);
    if (__builtin_expect(c != -2, 1)) return c;
    return get_checked(stream, "fgetc");
}

/* getc */
int getc(FILE *stream) {
    int c = _io_is_null(stream) ? -2 : get_fast(stream);
    if (__builtin_expect(c != -2, 1)) return c;
    return get_checked(stream, "getc");
}

/* getchar */
int getchar(void) {
    int c = get_fast(stdin);
    if (__builtin_expect(c != -2, 1)) return c;
    CrtGuard guard;
    return get_locked(stdin, "getchar");
}

/* _fgetchar */
int _fgetchar(void) {
    int c = get_fast(stdin);
    if (__builtin_expect(c != -2, 1)) return c;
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
    uint32_t rc = _io_hold(f);
    if (rc != 0) {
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
