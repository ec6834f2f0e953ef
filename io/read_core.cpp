// The input side of the stream core: entry checks, the host read with its
// Ctrl-Z rules, text translation and buffer refills.  Callers hold the
// stream's lock (and for a memory stream the memory file's).
#include <string.h>
#include "io/io.h"
#include "runtime/exceptions.h"

namespace {

// DosRead; on a device or pipe the read may be broken by a signal (95).
uint32_t host_read(FCB *f, char *dst, uint32_t n, uint32_t *got) {
    if (!(f->flags & FL_DEVICE)) return DosRead(f->handle, dst, n, got);
    *got = 0;
    // The zero stored above keeps *got defined if the read ends without delivering a count.
    return _crt_interruptible([&]() { return DosRead(f->handle, dst, n, got); });
}

// Besides the indicator this sets errno, which is why the one-byte lookahead in _io_translate_in
// has to restore both.
void end_of_file(FCB *f) {
    f->ind |= IND_EOF;
    _crt_set_errno(29);
}

// A final Ctrl-Z of a text disk file: the bytes before it (n - 1) after
// stepping back over it; 0 (end of file) when it is alone.
uint32_t drop_final_ctrlz(FCB *f, uint32_t n) {
    // With "ab" and Ctrl-Z, n is 3: the pointer steps back onto the Ctrl-Z and 2 is returned. The
    // next read then finds the Ctrl-Z alone, n is 1, and the end of file is reported at that
    // point.
    if (n == 1) {
        end_of_file(f);
        return 0;
    }
    uint32_t pos;
    uint32_t rc = DosSetFilePtr(f->handle, -1, FILE_CURRENT, &pos);
    if (rc != 0) {
        _io_host_error(f, rc);
        return 0;
    }
    return n - 1;
}

}  // namespace

// f may be null, in which case just errno is set.
void _io_host_error(FCB *f, uint32_t rc) {
    if (f) f->ind |= IND_ERR;
    _crt_set_host_error(rc);
}

// With mark set, a refusal also puts the stream in error, so later calls fail with 8 until the
// indicator is cleared. Without it the stream's indicators stay as they were.
int _io_check_read(FCB *f, bool mark) {
    int e = 0;
    if (f->ind & IND_ERR) e = 8;
    else if (f->state == ST_WRITE) e = 28;
    else if (!(f->access & (ACC_R | ACC_PLUS))) e = 30;
    if (e) {
        if (mark) f->ind |= IND_ERR;
        _crt_set_errno(e);
    }
    return e;
}

int _io_check_write(FCB *f, bool mark) {
    int e = 0;
    if (f->ind & IND_ERR) e = 8;
    else if (!(f->access & (ACC_W | ACC_A | ACC_PLUS))) e = 40;
    else if (f->state == ST_READ) {
        // A reader that has met the end of file may go on to write without a seek. The buffer is
        // emptied first because count means unread bytes while reading but pending bytes while
        // writing.
        if (f->ind & IND_EOF) {
            f->next = f->buffer;
            f->count = 0;
        } else {
            e = 41;
        }
    }
    if (e) {
        if (mark) f->ind |= IND_ERR;
        _crt_set_errno(e);
    }
    return e;
}

// Delivers raw bytes, before any CR LF translation. A result of 0 for a nonzero n means end of
// file or error, and the indicators tell which. The held byte comes first, since it precedes
// whatever the host would return.
uint32_t _io_host_read(FCB *f, char *dst, uint32_t n) {
    if (f->kind == KIND_MEMORY) return _io_mem_read(f, dst, n);
    uint32_t delivered = 0;
    if (f->held != -1 && n > 0) {
        dst[0] = char(f->held);
        f->held = -1;
        delivered = 1;
        if (n == 1) return 1;
    }
    // Once a Ctrl-Z has ended a device's input, later calls report the end without asking the
    // device again.
    if (f->oflags & OF_END_OF_DATA) {
        if (delivered < n) end_of_file(f);
        return delivered;
    }
    uint32_t asked = n - delivered, got = 0;
    uint32_t rc = host_read(f, dst + delivered, asked, &got);
    if (rc != 0) {
        _io_host_error(f, rc);
        return 0;
    }
    uint32_t total = delivered + got;
    if (total == 0) {
        end_of_file(f);
        return 0;
    }
    if (!f->text || got == 0) return total;
    if (f->flags & FL_DEVICE) {
        // On a device a Ctrl-Z ends the data wherever it stands: "ab", Ctrl-Z, "cd" gives 2 bytes
        // and drops the rest. The search starts after a held byte.
        char *z = static_cast<char *>(memchr(dst + delivered, 0x1A, got));
        if (z) {
            f->oflags |= OF_END_OF_DATA;
            total = uint32_t(z - dst);
            if (total == 0) end_of_file(f);
        }
        return total;
    }
    if (dst[total - 1] != 0x1A || (f->oflags & OF_CTRLZ_CUT)) return total;
    // In a disk file a Ctrl-Z counts only as the very last byte. A short read already shows that
    // the file ends here; after a full one, a further byte is read to find out, and stepped back
    // over if there is one.
    if (got < asked) return drop_final_ctrlz(f, total);
    char extra;
    uint32_t more;
    rc = DosRead(f->handle, &extra, 1, &more);
    if (rc != 0) {
        _io_host_error(f, rc);
        return 0;
    }
    if (more == 0) return drop_final_ctrlz(f, total);
    uint32_t pos;
    rc = DosSetFilePtr(f->handle, -1, FILE_CURRENT, &pos);
    if (rc != 0) {
        _io_host_error(f, rc);
        return 0;
    }
    return total;
}

// k must be at least 1, because src[k - 1] is read. dst may equal src. The result is never longer
// than k, so a destination of k bytes is enough.
uint32_t _io_translate_in(FCB *f, char *dst, char *src, uint32_t k) {
    if (f->ind & IND_ERR) {
        f->count = 0;
        return 0;
    }
    if (!f->text || f->kind == KIND_MEMORY) {
        if (dst != src) memcpy(dst, src, k);
        return k;
    }
    // A lone CR cannot just be held back: returning 0 would look like the end of file. So one more
    // byte is read: a LF replaces the CR, and another byte is held for the next read.
    if (k == 1) {
        char c = src[0];
        if (c == '\r') {
            int saved = *_errno();
            char b;
            if (_io_host_read(f, &b, 1) == 0) {
                *_errno() = saved;
                // The CR is still to be delivered, so the end of file found behind it is left for
                // the next read to report.
                f->ind &= ~IND_EOF;
            } else if (b == '\n') {
                c = '\n';
            } else {
                f->held = int16_t(uint8_t(b));
            }
        }
        dst[0] = c;
        return 1;
    }
    // The matching LF may open the next block. For "ab" CR followed by LF "cd", this call gives
    // "ab"; the next raw block begins with the held CR, and the pair becomes a LF there.
    if (src[k - 1] == '\r') {
        f->held = '\r';
        --k;
    }
    // A CR directly before a LF is dropped; every other byte stays.  The
    // runs between CRs move as blocks (in place when dst is src: the output
    // never overtakes the input).
    char *cr = static_cast<char *>(memchr(src, '\r', k));
    if (!cr) {
        if (dst != src) memcpy(dst, src, k);
        return k;
    }
    size_t head = size_t(cr - src);
    if (dst != src) memcpy(dst, src, head);
    char *out = dst + head;
    const char *p = cr, *end = src + k;
    // On each pass p stands on a CR, which is skipped if a LF follows and otherwise moved with its
    // run. "a" CR LF "b" CR "c" becomes "a" LF "b" CR "c", 5 bytes from 6.
    while (p < end) {
        if (p + 1 < end && p[1] == '\n') ++p;
        const char *next = static_cast<const char *>(memchr(p + 1, '\r', size_t(end - p - 1)));
        if (!next) next = end;
        size_t len = size_t(next - p);
        memmove(out, p, len);
        out += len;
        p = next;
    }
    return uint32_t(out - dst);
}

// Input from a line-buffered device (a console) first shows what waits in a
// line-buffered stdout, such as a prompt without a line feed.
static void show_prompt(FCB *f) {
    FCB *out = stdout;
    if (f == out || out->buffering != BUF_LINE || out->state != ST_WRITE) return;
    // If the lock cannot be had, the prompt is skipped and the read goes ahead.
    if (_io_lock(&out->lock) != 0) return;
    // The state is tested again because another thread may have changed it before the lock was
    // taken.
    if (out->state == ST_WRITE && out->count > 0) _io_flush_buffer(out);
    _io_unlock(&out->lock, "_io_refill");
}

int32_t _io_refill(FCB *f) {
    if (f->buffering == BUF_LINE && (f->flags & FL_DEVICE)) show_prompt(f);
    // Raw bytes pass through the conversion buffer in text mode, hence the upper limit.
    // Translation does not lengthen them, so the result fits f->buffer.
    uint32_t n = f->bufsize < kConvReadMax ? f->bufsize : kConvReadMax;
    f->next = f->buffer;
    f->count = 0;
    uint32_t k;
    if (!f->text) {
        k = _io_host_read(f, f->buffer, n);
    } else {
        char *conv = _io_conv_buf();
        uint32_t raw = _io_host_read(f, conv, n);
        k = raw ? _io_translate_in(f, f->buffer, conv, raw) : 0;
    }
    f->count = int32_t(k);
    return int32_t(k);
}

int _io_read_byte(FCB *f) {
    char c;
    if (_io_host_read(f, &c, 1) == 0) return -1;
    if (f->text && f->kind != KIND_MEMORY) _io_translate_in(f, &c, &c, 1);
    // The cast keeps byte 0xFF as 255, distinct from the -1 that means no byte.
    return uint8_t(c);
}

// Fills dst without using the stream's buffer. In text mode piece limits each raw read and must
// fit the conversion buffer. Dropped CRs can leave a pass short, so the loop asks again for the
// remainder; a pass that yields nothing ends it with a partial count.
uint32_t _io_read_direct(FCB *f, char *dst, uint32_t n, uint32_t piece) {
    uint32_t got = 0;
    bool translate = f->text && f->kind != KIND_MEMORY;
    while (got < n) {
        uint32_t want = n - got;
        uint32_t k;
        if (!translate) {
            k = _io_host_read(f, dst + got, want);
        } else {
            if (want > piece) want = piece;
            char *conv = _io_conv_buf();
            uint32_t raw = _io_host_read(f, conv, want);
            k = raw ? _io_translate_in(f, dst + got, conv, raw) : 0;
        }
        if (k == 0) break;
        got += k;
    }
    return got;
}

int _io_get_byte(FCB *f) {
    int c;
    if (f->ungot_count) {
        // Pushed-back bytes come out last in, first out, ahead of the buffer and the file.
        c = f->ungot[--f->ungot_count];
    } else if (f->bufsize == 0) {
        c = _io_read_byte(f);
    } else {
        if (f->count <= 0 && _io_refill(f) <= 0) return -1;
        --f->count;
        c = uint8_t(*f->next++);
    }
    // A failed read leaves the state alone, so a stream that delivered nothing does not become a
    // reading one.
    if (c >= 0) f->state = ST_READ;
    return c;
}

// n may be 0, which gives 0. _io_tell uses the count as the number of CRs that text output will
// add.
uint32_t _io_count_lf(const char *p, uint32_t n) {
    uint32_t lf = 0;
    const char *end = p + n;
    while ((p = static_cast<const char *>(memchr(p, '\n', size_t(end - p)))) != nullptr) {
        ++lf;
        ++p;
    }
    return lf;
}
