// Positions and sizes of handles: _lseek, _tell, __eof, _filelength, _chsize.
#include <stdlib.h>
#include "io/handle_ops.h"
#include "runtime/guard.h"

namespace {

// DosSetFilePtr for the handle layer: the position, or -1 with errno.
long move(int h, long offset, uint32_t method, HandleOp op) {
    uint32_t pos;
    uint32_t rc = DosSetFilePtr(HFILE(h), int32_t(offset), method, &pos);
    if (rc == 0) return long(pos);
    // Remembered so that later appending writes skip their seek to the end.
    if (rc == ERROR_SEEK_ON_DEVICE) _io_hflags_add(h, HF_DEVICE);
    return _io_handle_error(rc, op);
}

// The zero-distance move leaves the position alone but fails on a handle that cannot seek, before
// any size is asked for. Buffers are then flushed ahead of the size query. Errors are reported
// under the query map, even when _chsize is the caller.
long file_length(int h) {
    if (move(h, 0, FILE_CURRENT, HandleOp::query) < 0) return -1;
    uint32_t rc = DosResetBuffer(HFILE(h));
    FILESTATUS3 info;
    if (rc == 0) rc = DosQueryFileInfo(HFILE(h), FIL_STANDARD, &info, sizeof info);
    if (rc != 0) return _io_handle_error(rc, HandleOp::query);
    return long(info.cbFile);
}

// Write size zero bytes at the position from a block of block bytes.
uint32_t write_zeros(int h, const char *zeros, uint32_t block, uint32_t size) {
    while (size > 0) {
        uint32_t n = size < block ? size : block, done;
        uint32_t rc = DosWrite(HFILE(h), zeros, n, &done);
        if (rc != 0) return rc;
        // Success with nothing written would loop forever, so it is turned into a code that the
        // resize map reports as 45.
        if (done == 0) return ERROR_DISK_FULL;
        size -= done;
    }
    return 0;
}

// Fills the file from its old length up to size with real zeros, because DosSetFileSize leaves
// added bytes undefined. Growing from 100 to 5000 writes 4900 bytes, as 4096 and then 804. The
// pointer is left moved; _chsize puts it back.
uint32_t extend(int h, uint32_t length, uint32_t size) {
    uint32_t pos;
    uint32_t rc = DosSetFilePtr(HFILE(h), int32_t(length), FILE_BEGIN, &pos);
    if (rc != 0) return rc;
    void *page;
    // Freshly committed pages are zero-filled. If memory is short, a 64-byte block and finally a
    // static 4-byte one serve instead: slower, but with the same result.
    if (DosAllocMem(&page, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE) == 0) {
        rc = write_zeros(h, static_cast<char *>(page), 4096, size - length);
        DosFreeMem(page);
    } else if (void *small = calloc(1, 64)) {
        rc = write_zeros(h, static_cast<char *>(small), 64, size - length);
        free(small);
    } else {
        static const char word[4] = {0, 0, 0, 0};
        rc = write_zeros(h, word, 4, size - length);
    }
    return rc;
}

}  // namespace

extern "C" {

/* _lseek */
long _lseek(int handle, long offset, int origin) {
    CrtGuard guard;
    if (origin < 0 || origin > 2) {
        _crt_set_errno(36);
        return -1;
    }
    return move(handle, offset, uint32_t(origin), HandleOp::seek);
}

/* _tell */
long _tell(int handle) {
    CrtGuard guard;
    return move(handle, 0, FILE_CURRENT, HandleOp::query);
}

/* __eof */
int __eof(int handle) {
    CrtGuard guard;
    long here = move(handle, 0, FILE_CURRENT, HandleOp::query);
    if (here < 0) return -1;
    long end = move(handle, 0, FILE_END, HandleOp::query);
    if (end < 0) return -1;
    // The pointer already stands where it began, so only the other case has to move it back.
    if (end == here) return 1;
    return move(handle, here, FILE_BEGIN, HandleOp::query) < 0 ? -1 : 0;
}

/* _filelength */
long _filelength(int handle) {
    CrtGuard guard;
    return file_length(handle);
}

/* _chsize */
int _chsize(int handle, long size) {
    CrtGuard guard;
    uint32_t here;
    uint32_t rc = DosSetFilePtr(HFILE(handle), 0, FILE_CURRENT, &here);
    if (rc != 0) return _io_handle_error(rc, HandleOp::resize);
    long length = file_length(handle);
    // file_length has set errno already.
    if (length < 0) return -1;
    uint32_t want = uint32_t(size);
    if (want <= uint32_t(length)) {
        rc = DosSetFileSize(HFILE(handle), want);
    } else {
        rc = extend(handle, uint32_t(length), want);
        uint32_t pos;
        // The caller's position is restored even after a failed extension, and the extension's
        // error takes precedence over one from this seek.
        uint32_t back = DosSetFilePtr(HFILE(handle), int32_t(here), FILE_BEGIN, &pos);
        if (rc == 0) rc = back;
    }
    return rc == 0 ? 0 : _io_handle_error(rc, HandleOp::resize);
}

}  // extern "C"
