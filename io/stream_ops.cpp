// What the formatting engines use of a stream (io/stream_ops.h): the
// stream held for a whole formatted call, stream-write and stream-get.
#include "io/io.h"
#include "io/stream_ops.h"

extern "C" {

// Lets a formatted call hold one stream across many small reads or writes. A begin that returned 0
// must come first and be matched by one end; write, get and unget run between them and rely on
// that hold.
int _crt_stream_begin(FILE *stream) {
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    return _io_enter(stream) == 0 ? 0 : -1;
}

void _crt_stream_end(FILE *stream) { _io_leave(stream, "_crt_stream_end"); }

int _crt_stream_write(const char *bytes, size_t length, FILE *stream) {
    FCB *f = stream;
    if (_io_check_write(f, true) != 0) return -1;
    if (length == 0) return 0;
    uint32_t done = _io_write_bytes(f, bytes, uint32_t(length));
    return done == length ? int(length) : -1;
}

int _crt_stream_get(FILE *stream) {
    FCB *f = stream;
    // Buffered bytes are handed out without the full check only while no pushed-back byte waits,
    // since those come before the buffer.
    if (f->count > 0 && f->state == ST_READ && f->ungot_count == 0 && !(f->ind & IND_ERR) && f->bufsize) {
        --f->count;
        return uint8_t(*f->next++);
    }
    if (_io_check_read(f, true) != 0) return -1;
    return _io_get_byte(f);
}

int _crt_stream_unget(int byte, FILE *stream) {
    FCB *f = stream;
    if (byte == -1 || f->ungot_count >= 2) return -1;
    f->ungot[f->ungot_count++] = uint8_t(byte);
    f->ind &= ~IND_EOF;
    f->state = ST_READ;
    return uint8_t(byte);
}

}  // extern "C"
