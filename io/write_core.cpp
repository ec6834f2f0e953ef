// The output side of the stream core: the stream writer (text translation
// through the thread's conversion buffer), buffer write-out and the
// buffered block writer.  Callers hold the stream's lock (and for a memory
// stream the memory file's).
#include <string.h>
#include "io/io.h"

namespace {

// Source bytes among the first done bytes of a translated buffer of len
// bytes: every CR directly before a LF was inserted.
uint32_t source_part(const char *out, uint32_t len, uint32_t done) {
    uint32_t inserted = 0;
    // For "ab" CR LF with 3 bytes done, the CR counts as inserted although its LF did not go out,
    // so 2 source bytes are reported. Hence the look-ahead is bounded by len, not by done.
    for (uint32_t i = 0; i < done; ++i)
        if (out[i] == '\r' && i + 1 < len && out[i + 1] == '\n') ++inserted;
    return done - inserted;
}

// Adds up source bytes over several host writes. After the first failure nothing more is sent, so
// written measures an unbroken prefix of the source.
struct Writer {
    FCB *f;
    uint32_t written = 0;   // source bytes written
    bool failed = false;

    // One DosWrite of len bytes standing for src_len source bytes.
    bool emit(const char *data, uint32_t len, uint32_t src_len, bool translated) {
        if (len == 0 || failed) return !failed;
        uint32_t done = 0;
        uint32_t rc = DosWrite(f->handle, data, len, &done);
        if (rc == 0 && done == len) {
            written += src_len;
            return true;
        }
        written += translated ? source_part(data, len, done) : done;
        // A short count without a host error is a failure too, and is reported as code 29.
        _io_host_error(f, rc != 0 ? rc : 29);
        failed = true;
        return false;
    }
};

// Expands each LF to CR LF in the conversion buffer, where short lines gather so that several can
// go out in one host write.
uint32_t write_text(FCB *f, const char *src, uint32_t n) {
    Writer w{f};
    char *conv = _io_conv_buf();
    uint32_t fill = 0, fill_src = 0;   // bytes in conv, source bytes they stand for
    uint32_t i = 0;
    for (;;) {
        const char *lf = static_cast<const char *>(memchr(src + i, '\n', n - i));
        if (!lf) break;
        uint32_t end = uint32_t(lf - src), seg = end - i;
        uint32_t room = kConvBufSize - fill, take = seg < room ? seg : room;
        memcpy(conv + fill, src + i, take);
        fill += take;
        fill_src += take;
        // Without room for both CR and LF the buffer goes out first, then the rest of the segment
        // straight from the source, as it holds no LF. The pair then starts a fresh buffer and
        // stands for 1 source byte.
        if (kConvBufSize - fill < 2) {
            if (!w.emit(conv, fill, fill_src, true)) return w.written;
            if (!w.emit(src + i + take, seg - take, seg - take, false)) return w.written;
            conv[0] = '\r';
            conv[1] = '\n';
            fill = 2;
            fill_src = 1;
        } else {
            conv[fill++] = '\r';
            conv[fill++] = '\n';
            fill_src += 1;
        }
        i = end + 1;
    }
    if (!w.emit(conv, fill, fill_src, true)) return w.written;
    w.emit(src + i, n - i, n - i, false);
    return w.written;
}

const char *last_lf(const char *p, uint32_t n) {
    while (n > 0)
        if (p[--n] == '\n') return p + n;
    return nullptr;
}

}  // namespace

uint32_t _io_write_out(FCB *f, const char *src, uint32_t n) {
    if (f->kind == KIND_MEMORY) return _io_mem_write(f, src, n);
    // Append streams move to the end before each write-out, so that data added through another
    // handle is not overwritten.
    if ((f->access & ACC_A) && !(f->flags & FL_DEVICE)) {
        uint32_t rc = DosSetFilePtr(f->handle, 0, FILE_END, &f->cached_pos);
        if (rc != 0) {
            _io_host_error(f, rc);
            return 0;
        }
    }
    if (n == 0) return 0;
    if (f->text) return write_text(f, src, n);
    Writer w{f};
    w.emit(src, n, n, false);
    return w.written;
}

// Returns true with the buffer empty, or false with the unsent bytes at its front: of 10 bytes
// with 4 written, the last 6 stay and count is 6.
bool _io_flush_buffer(FCB *f) {
    uint32_t n = uint32_t(f->count);
    if (n == 0) {
        f->next = f->buffer;
        return true;
    }
    uint32_t done = _io_write_out(f, f->buffer, n);
    if (done < n) {
        // Keep what did not go out.
        memmove(f->buffer, f->buffer + done, n - done);
        f->count = int32_t(n - done);
        f->next = f->buffer + f->count;
        return false;
    }
    f->count = 0;
    f->next = f->buffer;
    return true;
}

// Needs a non-zero bufsize, as it takes a remainder by it; _io_write_bytes sends unbuffered
// streams straight to _io_write_out.
uint32_t _io_block_write(FCB *f, const char *src, uint32_t n) {
    uint32_t size = f->bufsize;
    if (uint32_t(f->count) >= size && !_io_flush_buffer(f)) return 0;
    uint32_t accepted = 0;
    if (f->buffering == BUF_LINE) {
        const char *last = last_lf(src, n);
        if (last) {
            uint32_t m = uint32_t(last - src) + 1;
            if (m <= size - uint32_t(f->count)) {
                memcpy(f->next, src, m);
                f->next += m;
                f->count += int32_t(m);
                if (!_io_flush_buffer(f)) {
                    uint32_t left = uint32_t(f->count);
                    // Older bytes go out first, so those left are the newest. With 3 old and 5 new
                    // bytes and 6 written, 2 are left and 3 new ones count as taken.
                    return left >= m ? 0 : m - left;
                }
            } else {
                if (!_io_flush_buffer(f)) return 0;
                uint32_t done = _io_write_out(f, src, m);
                if (done < m) return done;
            }
            src += m;
            n -= m;
            accepted = m;
        }
    }
    while (n > 0) {
        if (f->count == 0 && n >= size) {
            // Whole buffers' worth goes straight out: the same bytes in
            // the same order, without the copy.
            uint32_t direct = n - n % size;
            // With size 512 and n 1300, direct is 1024 and the last 276 bytes are buffered.
            uint32_t done = _io_write_out(f, src, direct);
            accepted += done;
            if (done < direct) return accepted;
            src += direct;
            n -= direct;
            continue;
        }
        // room is at least 1 here, because a full buffer is flushed on entry and at the end of
        // each round.
        uint32_t room = size - uint32_t(f->count), take = n < room ? n : room;
        memcpy(f->next, src, take);
        f->next += take;
        f->count += int32_t(take);
        src += take;
        n -= take;
        accepted += take;
        if (uint32_t(f->count) == size && !_io_flush_buffer(f)) {
            uint32_t left = uint32_t(f->count);
            return accepted > left ? accepted - left : 0;
        }
    }
    return accepted;
}

int _io_put_byte(FCB *f, uint8_t c) {
    if (f->bufsize == 0) {
        char b = char(c);
        if (_io_write_out(f, &b, 1) != 1) return -1;
    } else {
        // A byte that fills the buffer stays there until the next put, so the room check must come
        // before the store.
        if (uint32_t(f->count) >= f->bufsize && !_io_flush_buffer(f)) return -1;
        *f->next++ = char(c);
        ++f->count;
        if (c == '\n' && f->buffering == BUF_LINE && !_io_flush_buffer(f)) return -1;
    }
    f->state = ST_WRITE;
    return c;
}

uint32_t _io_write_bytes(FCB *f, const char *src, uint32_t n) {
    uint32_t done = f->bufsize == 0 ? _io_write_out(f, src, n) : _io_block_write(f, src, n);
    if (done > 0) f->state = ST_WRITE;
    return done;
}
