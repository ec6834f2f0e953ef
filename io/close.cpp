// Closing streams: fclose, _fcloseall and _CloseStream.
#include "io/io.h"
#include "runtime/guard.h"

int _CloseStream(FCB *f, int keep) {
    uint32_t rc = _io_lock(&f->lock);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return -1;
    }
    // Buffered output goes out even from a stream in the error state, and
    // the stream is closed whatever the flush gives: a stream that could
    // not be written is reported (-1), not kept open for ever.
    int result = 0;
    bool writer = f->access & (ACC_W | ACC_A | ACC_PLUS);
    if (writer && (f->ind & IND_ERR)) {
        _crt_set_errno(8);
        result = -1;
    }
    if (f->bufsize && f->state == ST_WRITE && !(f->flags & FL_TEMP) && !_io_flush_buffer(f)) result = -1;
    if (f->kind == KIND_HANDLE) {
        rc = DosClose(f->handle);
        if (rc == 0 && (f->flags & FL_TEMP)) rc = DosForceDelete(f->filename);
        if (rc != 0) {
            _io_host_error(f, rc);
            _io_unlock(&f->lock, "_CloseStream");
            return -1;
        }
    } else {
        MemFile *m = f->mem;
        bool temp = f->flags & FL_TEMP;
        LibSem *dir = &_crt_globals.memfile_dir_lock;
        rc = temp ? _io_lock(dir) : 0;
        if (rc == 0) {
            rc = _io_lock(&m->lock);
            if (rc != 0 && temp) _io_unlock(dir, "_CloseStream");
        }
        if (rc != 0) {
            _crt_set_host_error(rc);
            _io_unlock(&f->lock, "_CloseStream");
            return -1;
        }
        if (temp) {
            _io_mem_delete(m);   // releases and closes the file's lock
            _io_unlock(dir, "_CloseStream");
        } else {
            --m->open_count;
            _io_unlock(&m->lock, "_CloseStream");
        }
    }
    _FreeFCB(f, keep);
    return result;
}

extern "C" {

/* fclose */
int fclose(FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return -1;
    }
    LibSem *list = _io_lock_list();
    if (!list) return -1;
    int result = _io_in_list(stream) ? _CloseStream(stream, 0) : -1;
    _io_unlock(list, "fclose");
    return result;
}

/* _fcloseall */
int _fcloseall(void) {
    CrtGuard guard;
    LibSem *list = _io_lock_list();
    if (!list) return -1;
    // A stream that cannot be closed does not keep the others open: every
    // stream is tried, and the failure is reported at the end.
    int closed = 0;
    bool failed = false;
    for (FCB *f = _crt_globals.stream_list; f;) {
        FCB *next = f->next_stream;
        if (!(f->flags & FL_STATIC)) {
            if (_CloseStream(f, 0) == 0) ++closed;
            else failed = true;
        }
        f = next;
    }
    _io_unlock(list, "_fcloseall");
    return failed ? -1 : closed;
}

}  // extern "C"
