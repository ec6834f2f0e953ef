// Reading and writing handles: _read and _write with text translation.
#include <string.h>
#include "io/handle_ops.h"
#include "runtime/guard.h"

namespace {

// Moves bytes between callers and host handles, translating line ends and Ctrl-Z when the handle's
// flag word says text. Reads translate in place in the caller's buffer, so the result can be
// shorter than what the host delivered. Writes expand into a scratch block of this size, yet
// report source bytes, not expanded ones.
constexpr uint32_t kScratch = 4096;

// One DosRead of n bytes: the count, or -1 with errno.
int read_once(int h, char *buf, uint32_t n) {
    uint32_t got;
    uint32_t rc = DosRead(HFILE(h), buf, n, &got);
    if (rc != 0) return _io_handle_error(rc, HandleOp::transfer);
    return int(got);
}

// Step back one byte, keeping the caller's errno; false when that fails.
bool step_back(int h) {
    int saved = *_errno();
    uint32_t pos;
    uint32_t rc = DosSetFilePtr(HFILE(h), -1, FILE_CURRENT, &pos);
    *_errno() = saved;
    return rc == 0;
}

int read_text(int h, char *buf, uint32_t count, uint32_t word) {
    // An earlier read met Ctrl-Z on this device, so it stays at end of file while the flag is set.
    if (word & HF_DEV_CTRLZ) return 0;
    bool device = word & HF_DEVICE;
    for (;;) {
        int n = read_once(h, buf, count);
        if (n <= 0) return n;
        // On a disk file Ctrl-Z counts as the end only when it is the very last byte. A short read
        // is taken as proof of that; a full one needs a one-byte probe, which is stepped back over
        // if it finds data. If open has already cut a Ctrl-Z, another one is data.
        if (buf[n - 1] == 0x1A && !device && !(word & HF_CTRLZ_CUT)) {
            if (uint32_t(n) < count) {
                --n;
            } else {
                char extra;
                int more = read_once(h, &extra, 1);
                if (more < 0) return -1;
                if (more == 0) --n;
                else if (!step_back(h)) return -1;
            }
            if (n == 0) return 0;
        }
        if (device) {
            // On a device the first Ctrl-Z ends the input wherever it stands: "ab", Ctrl-Z, "cd"
            // delivers 2 bytes.
            char *z = static_cast<char *>(memchr(buf, 0x1A, uint32_t(n)));
            if (z) {
                _io_hflags_add(h, HF_DEV_CTRLZ);
                n = int(z - buf);
                if (n == 0) return 0;
            }
        }
        char *cr = static_cast<char *>(memchr(buf, '\r', uint32_t(n)));
        if (!cr) return n;
        bool last_cr = buf[n - 1] == '\r';
        char *out = cr;
        // Drops every CR, whether or not a LF follows: "a\r\nb" shrinks from 4 bytes to 3.
        for (char *p = cr; p < buf + n; ++p)
            if (*p != '\r') *out++ = *p;
        int kept = int(out - buf);
        // A piece holding nothing but CRs must not return 0, which would look like end of file, so
        // the loop reads on. Otherwise a final CR on a disk file is handed back, to be read again
        // together with what follows it.
        if (kept > 0) {
            if (last_cr && !device) step_back(h);
            return kept;
        }
    }
}

// One DosWrite of all n bytes: 0, or -1 with errno (45 for a short write).
int write_all(int h, const char *buf, uint32_t n) {
    uint32_t done;
    uint32_t rc = DosWrite(HFILE(h), buf, n, &done);
    if (rc != 0) return _io_handle_error(rc, HandleOp::transfer);
    if (done < n) {
        _crt_set_errno(45);
        return -1;
    }
    return 0;
}

int write_text(int h, const char *src, uint32_t count) {
    void *area;
    uint32_t rc = DosAllocMem(&area, kScratch, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != 0) return _io_handle_error(rc, HandleOp::transfer);
    char *buf = static_cast<char *>(area);
    uint32_t fill = 0;
    int result = int(count);
    bool pending_lf = false;   // a LF whose CR ended the previous filling
    uint32_t i = 0;
    // pending_lf keeps the loop alive when the last source byte is a LF whose CR took the final
    // slot: 4095 letters and a LF fill the block with the CR, and the LF goes out in a second
    // write.
    while (i < count || pending_lf) {
        if (pending_lf) {
            buf[fill++] = '\n';
            pending_lf = false;
        } else {
            char c = src[i++];
            if (c == '\n') {
                buf[fill++] = '\r';
                if (fill == kScratch) pending_lf = true;
                else buf[fill++] = '\n';
            } else {
                buf[fill++] = c;
            }
        }
        if (fill == kScratch) {
            if (write_all(h, buf, fill) != 0) {
                result = -1;
                break;
            }
            fill = 0;
        }
    }
    // After a failed write fill is still 4096, so the result test stops the same block from being
    // sent again.
    if (result >= 0 && fill > 0 && write_all(h, buf, fill) != 0) result = -1;
    DosFreeMem(area);
    return result;
}

}  // namespace

extern "C" {

/* _read */
int _read(int handle, void *buffer, unsigned int count) {
    CrtGuard guard;
    uint32_t word = _io_hflags_get(handle);
    char *buf = static_cast<char *>(buffer);
    if (word & HF_TEXT) return read_text(handle, buf, count, word);
    return read_once(handle, buf, count);
}

/* _write */
int _write(int handle, const void *buffer, unsigned int count) {
    CrtGuard guard;
    uint32_t word = _io_hflags_get(handle);
    // The seek comes before the zero-count return, so even an empty append moves the pointer to
    // the end. A handle that turns out to be a device is marked and the write goes ahead.
    if ((word & HF_APPEND) && !(word & HF_DEVICE)) {
        uint32_t pos;
        uint32_t rc = DosSetFilePtr(HFILE(handle), 0, FILE_END, &pos);
        if (rc == ERROR_SEEK_ON_DEVICE) _io_hflags_add(handle, HF_DEVICE);
        else if (rc != 0) return _io_handle_error(rc, HandleOp::transfer);
    }
    // As an int, 0xFFFFFFFF would be the -1 that signals failure.
    if (count == 0xFFFFFFFFu) count = 0xFFFFFFFEu;
    if (count == 0) return 0;
    const char *src = static_cast<const char *>(buffer);
    if (word & HF_TEXT) return write_text(handle, src, count);
    return write_all(handle, src, count) == 0 ? int(count) : -1;
}

}  // extern "C"
