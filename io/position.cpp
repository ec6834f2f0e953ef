// Positions: fseek, ftell, fgetpos, fsetpos, rewind.
#include "io/io.h"
#include "runtime/guard.h"

namespace {

constexpr uint32_t kZeroBlock = 4096;

// Write zero bytes from the end of the file up to target.
uint32_t extend_to(FCB *f, uint32_t end, uint32_t target) {
    // Freshly committed pages read as zero, so the block is written out without being filled
    // first.
    void *zeros;
    uint32_t rc = DosAllocMem(&zeros, kZeroBlock, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != 0) return rc;
    uint32_t pos;
    rc = DosSetFilePtr(f->handle, int32_t(end), FILE_BEGIN, &pos);
    for (uint32_t left = target - end; rc == 0 && left > 0;) {
        uint32_t n = left < kZeroBlock ? left : kZeroBlock, done;
        rc = DosWrite(f->handle, zeros, n, &done);
        // A short write that reports no error is turned into one, which ends the loop; a host that
        // kept accepting 0 bytes would otherwise hold it here forever.
        if (rc == 0 && done < n) rc = 29;
        left -= done;
    }
    DosFreeMem(zeros);
    return rc;
}

// The host part of fseek on a stream of kind 0 (after _Flush): 0 or errno.
int seek_handle(FCB *f, long offset, int origin) {
    uint32_t end, cur, pos;
    uint32_t rc;
    // fseek lets a text stream through with SEEK_CUR or SEEK_END only when offset is 0. So
    // SEEK_CUR has nothing to move, and for SEEK_END the first call is already the whole job.
    if (f->text) {
        if (origin == SEEK_CUR) return 0;
        rc = DosSetFilePtr(f->handle, 0, FILE_END, &end);
        if (rc == 0 && origin == SEEK_SET) {
            // A text file is not extended: an offset past its end is refused. An offset equal to
            // the end needs no second call, since the pointer is already there.
            if (uint32_t(offset) > end) return 22;
            if (uint32_t(offset) < end) rc = DosSetFilePtr(f->handle, int32_t(offset), FILE_BEGIN, &pos);
        }
    } else {
        if (origin == SEEK_CUR && offset == 0) return 0;
        rc = DosSetFilePtr(f->handle, 0, FILE_CURRENT, &cur);
        if (rc == 0) rc = DosSetFilePtr(f->handle, 0, FILE_END, &end);
        if (rc != 0) {
            _crt_set_host_error(rc);
            // 60 tells fseek that errno has been set from the host code and must not be
            // overwritten; other nonzero results are errno values it still has to store.
            return 60;
        }
        // The sum is made in 64 bits so that it cannot wrap: a position of 0x7FFFFFF0 plus 0x20 is
        // seen as too large and gives 22, not a negative target.
        int64_t target = origin == SEEK_SET ? int64_t(offset)
                       : origin == SEEK_CUR ? int64_t(cur) + offset
                                            : int64_t(end) + offset;
        if (target < 0 || target > 0x7FFFFFFF) return 22;
        if (uint64_t(target) <= end) {
            rc = DosSetFilePtr(f->handle, int32_t(target), FILE_BEGIN, &pos);
        } else if (f->access != ACC_R) {
            // The gap is filled with zeros, and the writing leaves the pointer at the target. With
            // end 100 and target 5000, blocks of 4096 and 804 bytes are written.
            rc = extend_to(f, end, uint32_t(target));
        } else {
            rc = 0;  // read-only: left at the end
        }
    }
    if (rc != 0) {
        _crt_set_host_error(rc);
        return 60;
    }
    return 0;
}

// ftell's checks and computation; the position or -1 with errno.
long tell_locked(FCB *f) {
    if (f->ind & IND_ERR) {
        _crt_set_errno(8);
        return -1;
    }
    if (f->flags & FL_DEVICE) {
        _crt_set_errno(19);
        return -1;
    }
    if (f->kind == KIND_MEMORY) return _tellMem(f);
    // _io_tell asks the host through f->handle, so other kinds must be turned away before it.
    if (f->kind != KIND_HANDLE) {
        _crt_set_errno(12);
        return -1;
    }
    return _io_tell(f);
}

// Called after a successful move. Pushed-back bytes belonged to the old position, so they go.
// ST_POSITIONED is neither reading nor writing, which is what lets _io_check_read and
// _io_check_write accept a change of direction. IND_ERR is left as it is.
void positioned(FCB *f) {
    f->ind &= ~IND_EOF;
    _io_drop_pushback(f);
    f->state = ST_POSITIONED;
}

}  // namespace

// Starts from the host pointer and corrects it for what the stream holds. Pending output is added,
// with one more byte for each LF in text mode because it goes out as CR LF: host position 100 and
// a buffer of "ab" plus LF give 104. For input, undelivered raw bytes and pushed-back bytes are
// subtracted.
long _io_tell(FCB *f) {
    uint32_t pos;
    uint32_t rc = DosSetFilePtr(f->handle, 0, (f->access & ACC_A) && f->state == ST_WRITE ? FILE_END : FILE_CURRENT, &pos);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    long p = long(pos);
    if (f->bufsize && f->state == ST_WRITE) {
        p += f->count;
        if (f->text && f->count > 0) p += long(_io_count_lf(f->buffer, uint32_t(f->count)));
        return p;
    }
    // A buffered stream that is neither reading nor writing holds no bytes to correct for.
    if (f->bufsize && f->state != ST_READ) return p;
    uint32_t unread = 0;
    if (f->state == ST_READ && !_io_unread_raw(f, pos, &unread)) return -1;
    p -= long(unread);
    // More bytes pushed back than lie before the position would give a negative result: one byte
    // read and two pushed back is an error, not -1 as a position.
    if (p < long(f->ungot_count)) {
        _crt_set_errno(20);
        return -1;
    }
    return p - long(f->ungot_count);
}

extern "C" {

/* fseek */
int fseek(FILE *stream, long offset, int origin) {
    CrtGuard guard;
    if (_io_is_null(stream) || origin < 0 || origin > 2 || (origin == SEEK_SET && offset < 0)) {
        _crt_set_errno(!_io_is_null(stream) ? 22 : 12);
        return 1;
    }
    FCB *f = stream;
    uint32_t rc = _io_hold(f);
    if (rc != 0) {
        return 1;
    }
    int e = 0;
    if (f->ind & IND_ERR) e = 8;
    else if (f->flags & FL_DEVICE) e = 19;
    else if (f->text && origin != SEEK_SET && offset != 0) e = 22;
    // A refusal found up to here leaves the stream untouched. A failure after this point also sets
    // IND_ERR, even a bad offset that seek_handle reports after the flush, and later reads and
    // writes are then refused with 8.
    bool refused = e != 0;
    int result = 1;
    if (refused) {
        _crt_set_errno(e);
    } else if (f->kind == KIND_MEMORY) {
        MemBlock *block;
        uint32_t off;
        if (_SeekMem(f, origin, offset, &block, &off) == 0) {
            // _SeekMem hands back the target through block and off, so the stream keeps its old
            // place when the seek fails.
            f->mem_block = block;
            f->mem_offset = off;
            result = 0;
        }
    } else if (_Flush(f) == 0) {
        e = seek_handle(f, offset, origin);
        if (e == 0) result = 0;
        else if (e != 60) _crt_set_errno(e);
    }
    if (result == 0) positioned(f);
    else if (!refused) f->ind |= IND_ERR;
    _io_unlock(&f->lock, "fseek");
    return result;
}

/* ftell */
long ftell(FILE *stream) {
    CrtGuard guard;
    if (!_io_hold_arg(stream)) return -1;
    long p = tell_locked(stream);
    _io_unlock(&stream->lock, "ftell");
    return p;
}

/* fgetpos */
int fgetpos(FILE *stream, fpos_t *pos) {
    CrtGuard guard;
    if (!_io_hold_arg(stream)) return 1;
    int result;
    // A memory stream in error takes the other branch, where tell_locked supplies errno 8 and the
    // failure result.
    if (stream->kind == KIND_MEMORY && !(stream->ind & IND_ERR)) {
        result = _io_mem_getpos(stream, pos);
    } else {
        long p = tell_locked(stream);
        // pos is filled in on failure too; fsetpos refuses the resulting -1 on a handle stream
        // with errno 20.
        pos->_fpos1 = p;
        pos->_fpos2 = 0;
        result = p < 0 ? 1 : 0;
    }
    _io_unlock(&stream->lock, "fgetpos");
    return result;
}

/* fsetpos */
int fsetpos(FILE *stream, const fpos_t *pos) {
    CrtGuard guard;
    FCB *f = stream;
    if (!_io_hold_arg(f)) return 1;
    int result = 1;
    if (f->ind & IND_ERR) {
        _crt_set_errno(8);
    } else if (f->flags & FL_DEVICE) {
        _crt_set_errno(19);
    } else if (f->kind == KIND_MEMORY) {
        result = _io_mem_setpos(f, pos);
    } else if (_Flush(f) == 0) {
        uint32_t at, rc;
        if (pos->_fpos1 < 0) _crt_set_errno(20);
        else if ((rc = DosSetFilePtr(f->handle, int32_t(pos->_fpos1), FILE_BEGIN, &at)) != 0) _crt_set_host_error(rc);
        else result = 0;
    }
    if (result == 0) positioned(f);
    else if (!(f->flags & FL_DEVICE)) f->ind |= IND_ERR;
    _io_unlock(&f->lock, "fsetpos");
    return result;
}

/* rewind */
void rewind(FILE *stream) {
    CrtGuard guard;
    FCB *f = stream;
    if (!_io_hold_arg(f)) return;
    bool ok = true;
    if (f->flags & FL_DEVICE) {
        _crt_set_errno(19);
        ok = false;
    } else if (f->kind == KIND_MEMORY) {
        ok = _rewindMem(f) == 1;
    } else {
        if (f->bufsize && _Flush(f) != 0) {   // a failed flush only empties the buffer
            // Bytes left over from the failed flush would otherwise still count as buffered after
            // the pointer has moved to 0.
            f->count = 0;
            f->next = f->buffer;
        }
        uint32_t at;
        uint32_t rc = DosSetFilePtr(f->handle, 0, FILE_BEGIN, &at);
        if (rc != 0) {
            _io_host_error(f, rc);
            ok = false;
        }
    }
    if (ok) {
        // Unlike fseek, this function does not refuse a stream in error, and clearing every
        // indicator here makes that stream usable again.
        f->ind = 0;
        positioned(f);
    }
    _io_unlock(&f->lock, "rewind");
}

}  // extern "C"
