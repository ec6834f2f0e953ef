// Buffering: setvbuf and setbuf.
#include <stdlib.h>
#include "io/io.h"
#include "runtime/guard.h"

namespace {

int set_buffer(FCB *f, char *buffer, int mode, size_t size) {
    if (f->kind == KIND_MEMORY) {
        _crt_set_errno(39);
        return 1;
    }
    // Buffering can change only before the stream is used, so no unread or pending bytes are lost
    // with the old buffer.
    if (f->state != ST_NONE) {
        _crt_set_errno(11);
        return 1;
    }
    bool mine = false;
    // A bufsize of 0 is what sends _io_get_byte past the buffer to single-byte reads.
    if (mode == BUF_NONE) {
        buffer = nullptr;
        size = 0;
    } else if (!buffer) {
        if (size == 0) size = kStreamBufSize;
        // Allocating before the old buffer is released leaves the stream unchanged when memory
        // runs out.
        buffer = static_cast<char *>(malloc(size));
        if (!buffer) {
            _crt_set_errno(13);
            return 1;
        }
    } else {
        mine = true;
    }
    if (f->buffer && !(f->flags & FL_USERBUF)) free(f->buffer);
    f->buffer = f->next = buffer;
    f->count = 0;
    // FL_USERBUF marks memory that belongs to the caller; the code that releases a buffer tests it
    // before calling free.
    if (mine) f->flags |= FL_USERBUF;
    else f->flags &= ~FL_USERBUF;
    f->buffering = uint32_t(mode);
    f->bufsize = uint32_t(size);
    return 0;
}

}  // namespace

extern "C" {

/* setvbuf */
int setvbuf(FILE *stream, char *buffer, int mode, size_t size) {
    CrtGuard guard;
    int e = 0;
    if (_io_is_null(stream)) e = 12;
    else if (mode < 1 || mode > 3) e = 7;
    else if (mode != BUF_NONE && buffer && size == 0) e = 14;
    if (e) {
        _crt_set_errno(e);
        return 1;
    }
    uint32_t rc = _io_hold(stream);
    if (rc != 0) {
        return 1;
    }
    int r = set_buffer(stream, buffer, mode, size);
    _io_unlock(&stream->lock, "setvbuf");
    return r;
}

/* setbuf */
void setbuf(FILE *stream, char *buffer) {
    CrtGuard guard;
    // No size is passed in, so the caller's buffer must hold at least kStreamBufSize bytes. A
    // failure shows only in errno.
    if (buffer) setvbuf(stream, buffer, BUF_FULL, kStreamBufSize);
    else setvbuf(stream, nullptr, BUF_NONE, 0);
}

}  // extern "C"
