// Lines: fgets, gets, fputs, puts.
#include <string.h>
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// Moves lines and strings between callers and streams. Each entry point checks its arguments,
// enters the stream, asks for read or write access and leaves again on one path, so once _io_enter
// has succeeded _io_leave must follow. Input goes through read_line, which drains pushed-back
// bytes and then picks one of three sources: the stream buffer, single bytes, or line_piece for
// unbuffered disk streams. Output goes through put_string.
constexpr uint32_t kLinePiece = 4088;

// Unbuffered disk stream: read a piece, keep through the first line feed
// and give the rest back to the host.  Bytes stored; *done at a line feed.
uint32_t line_piece(FCB *f, char *dst, uint32_t room, bool *done) {
    char *conv = _io_conv_buf();
    uint32_t want = room < kLinePiece ? room : kLinePiece;
    uint32_t raw = _io_host_read(f, conv, want);
    if (raw == 0) return 0;
    char *lf = static_cast<char *>(memchr(conv, '\n', raw));
    uint32_t keep = lf ? uint32_t(lf - conv) + 1 : raw;
    if (lf) {
        // The host has already moved past all raw bytes, so the pointer steps back over what
        // follows the line feed. With raw 100 and the line feed at index 9, keep is 10 and back is
        // 90, and the next read starts at byte 10.
        uint32_t back = raw - keep, pos;
        f->held = -1;
        if (back > 0) {
            uint32_t rc = DosSetFilePtr(f->handle, -int32_t(back), FILE_CURRENT, &pos);
            if (rc != 0) {
                _io_host_error(f, rc);
                return 0;
            }
        }
        f->ind &= ~(IND_EOF | IND_ERR);
        *done = true;
    }
    uint32_t n = _io_translate_in(f, dst, conv, keep);
    if (lf) f->held = -1;
    return n;
}

// Read a line into dst (at most max bytes, unlimited when max is 0);
// returns the bytes stored, the line feed included.
uint32_t read_line(FCB *f, char *dst, uint32_t max) {
    uint32_t n = 0;
    auto room = [&]() { return max ? max - n : 0xFFFFFFFFu; };
    // Pushed-back bytes form a stack: the last one pushed comes out first. They precede anything
    // still in the buffer or file, and a line feed among them ends the line without touching the
    // source.
    while (f->ungot_count && room() > 0) {
        char c = char(f->ungot[--f->ungot_count]);
        dst[n++] = c;
        if (c == '\n') return n;
    }
    // These streams cannot use line_piece, which reads ahead and relies on moving the host file
    // pointer back.
    bool bytewise = f->kind == KIND_MEMORY || (f->flags & FL_DEVICE);
    while (room() > 0) {
        if (f->bufsize) {
            if (f->count <= 0 && _io_refill(f) <= 0) break;
            uint32_t avail = uint32_t(f->count), take = avail < room() ? avail : room();
            // The search covers only the bytes that may be taken. With 50 bytes buffered, room for
            // 20 and a line feed at index 30, 20 bytes are copied and the line feed stays for the
            // next call.
            char *lf = static_cast<char *>(memchr(f->next, '\n', take));
            if (lf) take = uint32_t(lf - f->next) + 1;
            memcpy(dst + n, f->next, take);
            f->next += take;
            f->count -= int32_t(take);
            n += take;
            if (lf) break;
        } else if (bytewise) {
            int c = _io_read_byte(f);
            if (c < 0) break;
            dst[n++] = char(c);
            if (c == '\n') break;
        } else {
            bool done = false;
            uint32_t got = line_piece(f, dst + n, room(), &done);
            n += got;
            if (done || got == 0) break;
        }
    }
    return n;
}

uint32_t put_string(FCB *f, const char *s, uint32_t len) { return _io_write_bytes(f, s, len); }

}  // namespace

extern "C" {

/* fgets */
char *fgets(char *buffer, int size, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return nullptr;
    }
    if (size == 1) {
        buffer[0] = 0;
        return buffer;
    }
    FCB *f = stream;
    if (size <= 0) {
        f->ind |= IND_ERR;
        return nullptr;
    }
    if (_io_enter(f) != 0) return nullptr;
    char *result = nullptr;
    if (_io_check_read(f, true) == 0) {
        // One byte is kept for the terminator. Size is at least 2 here, so the limit never becomes
        // 0, which read_line would take as unlimited.
        uint32_t n = read_line(f, buffer, uint32_t(size - 1));
        if (n > 0 && !(f->ind & IND_ERR)) {
            buffer[n] = 0;
            f->state = ST_READ;
            result = buffer;
        }
    }
    _io_leave(f, "fgets");
    return result;
}

/* gets */
char *gets(char *buffer) {
    CrtGuard guard;
    FCB *f = stdin;
    if (_io_enter(f) != 0) return nullptr;
    char *result = nullptr;
    if (_io_check_read(f, true) == 0) {
        uint32_t n = read_line(f, buffer, 0);
        if (n > 0 && !(f->ind & IND_ERR)) {
            // "ab" with its line feed gives n = 3, cut to 2 before the terminator is stored. A
            // last line that ends without a line feed keeps all its bytes.
            if (buffer[n - 1] == '\n') --n;
            buffer[n] = 0;
            f->state = ST_READ;
            result = buffer;
        }
    }
    _io_leave(f, "gets");
    return result;
}

/* fputs */
int fputs(const char *string, FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    if (_io_is_null(string)) return -1;
    uint32_t len = uint32_t(strlen(string));
    if (len == 0) return 0;
    FCB *f = stream;
    if (_io_enter(f) != 0) return -1;
    int result = -1;
    if (_io_check_write(f, false) == 0) {
        uint32_t done = put_string(f, string, len);
        // A short write still returns the number of bytes taken; only zero bytes gives -1.
        if (done > 0) result = int(done);
    }
    _io_leave(f, "fputs");
    return result;
}

/* puts */
int puts(const char *string) {
    CrtGuard guard;
    if (_io_is_null(string)) return -1;
    FCB *f = stdout;
    uint32_t len = uint32_t(strlen(string));
    if (_io_enter(f) != 0) return -1;
    int result = -1;
    // Unlike fputs, a short write fails here and the line feed is not attempted. An empty string
    // skips put_string and writes the line feed alone, returning 1.
    if (_io_check_write(f, false) == 0 && (len == 0 || put_string(f, string, len) == len) &&
        _io_put_byte(f, '\n') >= 0)
        result = int(len + 1);
    _io_leave(f, "puts");
    return result;
}

}  // extern "C"
