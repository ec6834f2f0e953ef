// Wide characters on streams: fgetwc, getwc, getwchar, fgetws, fputwc,
// putwc, putwchar, fputws, ungetwc.  A wide character is one byte below
// 256, else a lead byte and a non-zero trail byte.
#include <stdlib.h>
#include <wchar.h>
#include "io/io.h"
#include "locale/objects.h"
#include "runtime/guard.h"

namespace {

// Converts between wide characters and the one or two bytes that stand for them on a stream.
// get_wide and put_wide do the conversion on a held, checked stream; get_locked and put_locked
// wrap one character in enter, check, convert and leave, while fgetws and fputws hold the stream
// once for a whole string. In both conversions, bytes that form no character set errno 52.
constexpr wint_t kFail = wint_t(-1);

bool is_lead(uint32_t b) { return _crt_is_lead_byte(uint8_t(b)); }

// One wide character from a stream being read (checks done).
wint_t get_wide(FCB *f) {
    int c = _io_get_byte(f);
    if (c < 0) return kFail;
    if (_mb_cur_max == 1) return wint_t(c);
    if (!_crt_globals.dbcs_table) {
        _crt_set_errno(52);
        return kFail;
    }
    if (!is_lead(uint32_t(c))) return wint_t(c);
    int t = _io_get_byte(f);
    // A pair cut short by a failed read, or one with a zero trail byte, is no character.
    if (t <= 0) {
        _crt_set_errno(52);
        return kFail;
    }
    // Lead 0x81 and trail 0x40 give 0x8140; put_wide splits it back into the same two bytes.
    return wint_t(c * 256 + t);
}

// One wide character to a stream being written (checks done).
wint_t put_wide(FCB *f, wint_t wc) {
    if (wc >= 256) {
        uint32_t hi = (wc >> 8) & 0xFF, lo = wc & 0xFF;
        // These tests come before the first byte goes out, so a character rejected here leaves
        // nothing on the stream.
        if (_mb_cur_max == 1 || wc > 0xFFFF || !is_lead(hi) || lo == 0) {
            _crt_set_errno(52);
            return kFail;
        }
        if (_io_put_byte(f, uint8_t(hi)) < 0 || _io_put_byte(f, uint8_t(lo)) < 0) return kFail;
        return wc;
    }
    // A lead byte alone would be read back as the start of a pair and take the next byte with it.
    if (_mb_cur_max == 2 && is_lead(wc)) {
        _crt_set_errno(52);
        return kFail;
    }
    return _io_put_byte(f, uint8_t(wc)) < 0 ? kFail : wc;
}

wint_t get_locked(FCB *f, const char *who) {
    if (!f) {
        _crt_set_errno(12);
        return kFail;
    }
    if (_io_enter(f) != 0) return kFail;
    wint_t r = _io_check_read(f, true) ? kFail : get_wide(f);
    _io_leave(f, who);
    return r;
}

wint_t put_locked(wint_t wc, FCB *f, const char *who) {
    if (!f) {
        _crt_set_errno(12);
        return kFail;
    }
    if (_io_enter(f) != 0) return kFail;
    wint_t r = _io_check_write(f, true) ? kFail : put_wide(f, wc);
    _io_leave(f, who);
    return r;
}

}  // namespace

extern "C" {

/* fgetwc */
wint_t fgetwc(FILE *stream) {
    CrtGuard guard;
    return get_locked(stream, "fgetwc");
}

/* getwc */
wint_t getwc(FILE *stream) {
    CrtGuard guard;
    return get_locked(stream, "getwc");
}

/* getwchar */
wint_t getwchar(void) {
    CrtGuard guard;
    return get_locked(stdin, "getwchar");
}

/* fgetws */
wchar_t *fgetws(wchar_t *buffer, int size, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return nullptr;
    }
    FCB *f = stream;
    if (size <= 0) return nullptr;
    if (_io_enter(f) != 0) return nullptr;
    wchar_t *result = nullptr;
    if (_io_check_read(f, true) == 0) {
        int n = 0;
        bool ok = true;
        // One place is kept for the terminator: size 5 takes at most 4 characters, and size 1
        // reads nothing and stores an empty string.
        while (n < size - 1) {
            wint_t wc = get_wide(f);
            if (wc == kFail) {
                // End of file after at least one character keeps the partial line; other failures
                // return null and leave the buffer without a terminator.
                ok = (f->ind & IND_EOF) && n > 0;
                break;
            }
            buffer[n++] = wchar_t(wc);
            if (wc == '\n') break;
        }
        if (ok) {
            buffer[n] = 0;
            result = buffer;
        }
    }
    _io_leave(f, "fgetws");
    return result;
}

/* fputwc */
wint_t fputwc(wint_t wc, FILE *stream) {
    CrtGuard guard;
    return put_locked(wc, stream, "fputwc");
}

/* putwc */
wint_t putwc(wint_t wc, FILE *stream) {
    CrtGuard guard;
    return put_locked(wc, stream, "putwc");
}

/* putwchar */
wint_t putwchar(wint_t wc) {
    CrtGuard guard;
    return put_locked(wc, stdout, "putwchar");
}

/* fputws */
int fputws(const wchar_t *string, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    FCB *f = stream;
    if (_io_enter(f) != 0) return -1;
    int result = -1;
    if (_io_check_write(f, true) == 0) {
        int n = 0;
        while (string[n] && put_wide(f, string[n]) != kFail) ++n;
        // The result counts wide characters, not bytes, and is given only when the terminator was
        // reached.
        if (!string[n]) result = n;
    }
    _io_leave(f, "fputws");
    return result;
}

/* ungetwc */
wint_t ungetwc(wint_t wc, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream) || wc == kFail) {
        _crt_set_errno(!_io_is_null(stream) ? 32 : 12);
        return kFail;
    }
    if (wc < 256) {
        if (_mb_cur_max == 2 && is_lead(wc)) return kFail;
        return ungetc(int(wc), stream) == -1 ? kFail : wc;
    }
    uint32_t hi = (wc >> 8) & 0xFF, lo = wc & 0xFF;
    if (_mb_cur_max == 1 || wc > 0xFFFF || !is_lead(hi) || lo == 0) return kFail;
    // Pushed-back bytes are read in reverse order, so the trail byte goes first to let the lead
    // byte come out first.
    if (ungetc(int(lo), stream) == -1) return kFail;
    if (ungetc(int(hi), stream) == -1) {
        // Take the first one back.
        if (_io_lock(&stream->lock) == 0) {
            // Left in place, the trail byte alone would be read next.
            if (stream->ungot_count) --stream->ungot_count;
            _io_unlock(&stream->lock, "ungetwc");
        }
        return kFail;
    }
    return wc;
}

}  // extern "C"
