// freopen: a stream closed and opened again on another file or mode, or a
// standard stream changed in place.
#include <stdlib.h>
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// freopen("", mode, standard stream): new mode on the same handle.
FCB *change_in_place(FCB *f, const ModeSpec &ms) {
    if (ms.kind != KIND_UNDECIDED || (ms.access & (ACC_R | ACC_W | ACC_A | ACC_PLUS)) != f->access) {
        _crt_set_errno(3);
        return nullptr;
    }
    uint32_t rc = _io_lock(&f->lock);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return nullptr;
    }
    if (f->state == ST_WRITE && _Flush(f) != 0) {
        _io_unlock(&f->lock, "freopen");
        return nullptr;
    }
    if (f->buffer && !(f->flags & FL_USERBUF)) free(f->buffer);
    f->buffer = f->next = nullptr;
    f->flags = uint8_t((f->flags & FL_STATIC) | ((ms.flags & MS_VARREC) ? FL_VARREC : 0));
    f->oflags = uint8_t(((ms.flags & MS_LRECL_DEF) ? OF_LRECL_DEF : 0) | ((ms.flags & MS_BLKSIZE_DEF) ? OF_BLKSIZE_DEF : 0) |
                        ((ms.flags & MS_RECFM_DEF) ? OF_RECFM_DEF : 0));
    f->text = ms.text;
    f->kind = KIND_HANDLE;
    f->held = -1;
    f->buffering = BUF_FULL;
    _test_handle(f);
    f->bufsize = (ms.flags & MS_BLKSIZE_DEF) ? kStreamBufSize : ms.blksize;
    f->state = ST_NONE;
    f->cached_pos = 0;
    f->ind = 0;
    f->ungot_count = 0;
    f->count = 0;
    FCB *result = f;
    if (_InitBuf(f) != 0) {
        _FreeFCB(f, 0);
        result = nullptr;
    }
    if (result) _io_unlock(&f->lock, "freopen");
    return result;
}

// A failed reopen leaves no stream: what is still open is closed, the
// names are freed and the record leaves the list.
void drop_stream(FCB *f, bool still_open) {
    if (still_open) _CloseStream(f, 1);
    free(f->ddname);
    if (f->filename && *f->filename) free(f->filename);
    f->ddname = f->filename = nullptr;
    f->access = 0;
    _io_unlink(f);
    if (!(f->flags & FL_STATIC)) free(f);
}

FCB *reopen(const char *name, const char *mode, FCB *f) {
    ModeSpec ms;
    if (_Fmprs(mode, &ms) != 0) {
        drop_stream(f, true);
        return nullptr;
    }
    if (!*name && (f->flags & FL_STATIC) && !f->ddname && !(f->filename && *f->filename))
        return change_in_place(f, ms);
    char *old_dd = f->ddname, *old_name = f->filename;
    bool temp = f->flags & FL_TEMP;
    const char *again = *name ? name : old_dd ? old_dd : old_name;
    if (!again || !*again) {
        _crt_set_errno(4);
        drop_stream(f, true);
        return nullptr;
    }
    if (!*name && ms.kind != KIND_UNDECIDED && ms.kind != f->kind) {
        _crt_set_errno(3);
        drop_stream(f, true);
        return nullptr;
    }
    if (!*name && ms.kind == KIND_UNDECIDED) ms.kind = f->kind;
    // A flush that failed is not a reason to keep the old file: the close
    // went ahead and the new one is opened all the same.
    _CloseStream(f, 1);
    if (*name) f->flags &= ~FL_TEMP;
    f->ddname = f->filename = nullptr;
    FCB *result = _OpenStream(again, &ms, *name ? 0 : temp, f);
    free(old_dd);
    if (old_name && *old_name) free(old_name);
    if (!result) {
        drop_stream(f, false);
        return nullptr;
    }
    result->ind = 0;
    result->ungot_count = 0;
    return result;
}

}  // namespace

extern "C" {

/* freopen */
FILE *freopen(const char *name, const char *mode, FILE *stream) {
    CrtGuard guard;
    int e = _io_is_null(stream) ? 12 : _io_is_null(name) ? 4 : _io_is_null(mode) ? 3 : 0;
    if (e) {
        _crt_set_errno(e);
        return nullptr;
    }
    LibSem *list = _io_lock_list();
    if (!list) return nullptr;
    FCB *f = _io_in_list(stream) ? reopen(name, mode, stream) : nullptr;
    _io_unlock(list, "freopen");
    return f;
}

}  // extern "C"
