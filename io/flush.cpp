// Flushing: _Flush, fflush and _flushall.
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// A reading stream gives back to the host what it read ahead.
int unread(FCB *f) {
    // Devices have no position to restore, and with no bytes buffered or held the host position is
    // already right.
    if ((f->count > 0 || f->held != -1) && !(f->flags & FL_DEVICE)) {
        uint32_t pos, back;
        // Moving by 0 changes nothing and just reports where the read-ahead ended.
        uint32_t rc = DosSetFilePtr(f->handle, 0, FILE_CURRENT, &pos);
        if (rc != 0) {
            _crt_set_host_error(rc);
            return 1;
        }
        if (!_io_unread_raw(f, pos, &back)) return 1;
        // back counts host bytes, which in a text stream can exceed count. With pos 4096 and back
        // 1000, the handle moves to 3096, and that is cached.
        rc = back ? DosSetFilePtr(f->handle, -int32_t(back), FILE_CURRENT, &pos) : 0;
        if (rc != 0) {
            _crt_set_host_error(rc);
            return 1;
        }
        f->cached_pos = pos;
        // Having stepped back, the stream has data ahead of it again.
        f->oflags &= ~OF_END_OF_DATA;
    }
    f->held = -1;
    return 0;
}

int flush_locked(FCB *f, const char *who) {
    uint32_t rc = _io_lock(&f->lock);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    int r = _Flush(f);
    _io_unlock(&f->lock, who);
    return r ? -1 : 0;
}

}  // namespace

extern "C" {

/* _Flush */
int _Flush(FILE *f) {
    CrtGuard guard;
    if (f->ind & IND_ERR) {
        _crt_set_errno(8);
        return 1;
    }
    if (f->state != ST_NONE) {
        if (f->bufsize == 0) {
            f->ungot_count = 0;
        } else if (f->state == ST_READ) {
            // Pushed-back bytes are dropped even if unread then fails; in that case count, next
            // and the state stay as they were.
            f->ungot_count = 0;
            if (unread(f) != 0) return 1;
            f->count = 0;
            f->next = f->buffer;
        } else if (f->state == ST_WRITE) {
            if (!_io_flush_buffer(f)) {
                // Output that could not be written is discarded, so a later flush does not try it
                // again.
                f->count = 0;
                f->next = f->buffer;
                return 1;
            }
        }
    }
    // The stream now counts as neither reading nor writing, so ungetc, which refuses a stream in
    // ST_WRITE, can work on an update stream after a flush.
    f->state = ST_FLUSHED;
    return 0;
}

/* fflush */
int fflush(FILE *stream) {
    CrtGuard guard;
    LibSem *list = _io_lock_list();
    if (!list) return -1;
    int result = 0;
    if (stream) {
        result = flush_locked(stream, "fflush");
    } else {
        // One failing stream does not stop the walk; the rest are still flushed and -1 is returned
        // at the end.
        for (FCB *f = _crt_globals.stream_list; f; f = f->next_stream)
            if (flush_locked(f, "fflush") != 0) result = -1;
    }
    _io_unlock(list, "fflush");
    return result;
}

/* _flushall */
int _flushall(void) {
    CrtGuard guard;
    LibSem *list = _io_lock_list();
    if (!list) return -1;
    int count = 0;
    for (FCB *f = _crt_globals.stream_list; f; f = f->next_stream) {
        uint32_t rc = _io_lock(&f->lock);
        if (rc != 0) {
            _crt_set_host_error(rc);
            count = -1;
            break;
        }
        // The count is of streams visited, whatever _Flush returns; only a failed lock ends the
        // walk early with -1.
        _Flush(f);
        _io_unlock(&f->lock, "_flushall");
        ++count;
    }
    _io_unlock(list, "_flushall");
    return count;
}

}  // extern "C"
