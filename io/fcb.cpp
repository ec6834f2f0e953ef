// Stream control blocks: _InitFCB, _FreeFCB, _InitBuf, _test_handle, and
// the list of open streams.
#include <stdlib.h>
#include "io/io.h"
#include "runtime/guard.h"

// Sets up and tears down stream control blocks and keeps them in a doubly linked list headed in
// _crt_globals. _InitFCB fills a new or reused block from the name and mode specs, creates its
// lock and links it only if new; _FreeFCB undoes this, but leaves kept and static blocks linked
// for reuse. The list functions take no lock themselves, so callers such as fclose hold the list
// lock around them.
bool _io_in_list(FCB *f) {
    for (FCB *p = _crt_globals.stream_list; p; p = p->next_stream)
        if (p == f) return true;
    return false;
}

void _io_link_head(FCB *f) {
    RuntimeGlobals &g = _crt_globals;
    f->prev_stream = nullptr;
    f->next_stream = g.stream_list;
    if (g.stream_list) g.stream_list->prev_stream = f;
    g.stream_list = f;
}

void _io_unlink(FCB *f) {
    RuntimeGlobals &g = _crt_globals;
    // A block with no predecessor moves the head only if it is the head, so unlinking a block that
    // was never linked leaves the list intact.
    if (f->prev_stream) f->prev_stream->next_stream = f->next_stream;
    else if (g.stream_list == f) g.stream_list = f->next_stream;
    if (f->next_stream) f->next_stream->prev_stream = f->prev_stream;
    f->next_stream = f->prev_stream = nullptr;
}

extern "C" {

/* _InitFCB */
int _InitFCB(FILE **slot, NameSpec *ns, ModeSpec *ms) {
    CrtGuard guard;
    FCB *f = *slot;
    bool fresh = f == nullptr;
    if (fresh) {
        f = static_cast<FCB *>(calloc(1, sizeof(FCB)));
        if (!f) {
            _crt_set_errno(13);
            return 1;
        }
    } else {
        // A reused block keeps only its static mark; the other flags belonged to the previous
        // file.
        f->flags &= FL_STATIC;
        f->oflags = 0;
        f->orientation = 0;
        f->ind = 0;
        f->ungot_count = 0;
    }
    if (ns->flags & NS_WRITETHRU) f->flags |= FL_WRITETHRU;
    if (ms->flags & MS_VARREC) f->flags |= FL_VARREC;
    if ((ns->flags & NS_LRECL_DEF) && (ms->flags & MS_LRECL_DEF)) f->oflags |= OF_LRECL_DEF;
    if ((ns->flags & NS_BLKSIZE_DEF) && (ms->flags & MS_BLKSIZE_DEF)) f->oflags |= OF_BLKSIZE_DEF;
    if (ms->flags & MS_RECFM_DEF) f->oflags |= OF_RECFM_DEF;
    f->ddname = ns->ddname;
    f->filename = ns->filename;
    f->text = ms->text;
    f->kind = ms->kind;
    f->held = -1;
    if (ms->kind == KIND_MEMORY || (ns->flags & NS_MEMORY)) {
        f->kind = KIND_MEMORY;
        f->buffering = BUF_NONE;
        f->bufsize = 0;
    } else {
        f->buffering = BUF_FULL;
        f->bufsize = kStreamBufSize;
        // An explicit block size in the mode spec wins over one in the name spec; with both left
        // at default, kStreamBufSize stays.
        if (!(ms->flags & MS_BLKSIZE_DEF)) f->bufsize = ms->blksize;
        else if (!(ns->flags & NS_BLKSIZE_DEF)) f->bufsize = ns->blksize;
    }
    f->access = ms->access;
    f->state = ST_NONE;
    f->count = 0;
    // The lock is made before the block is published, so on failure a new block can simply be
    // freed, with *slot and the list unchanged.
    uint32_t rc = _CreateSem(&f->lock, false);
    if (rc != 0) {
        _crt_set_host_error(rc);
        if (fresh) free(f);
        return 1;
    }
    if (fresh) {
        *slot = f;
        _io_link_head(f);
    }
    return 0;
}

/* _FreeFCB */
void _FreeFCB(FILE *f, int keep) {
    CrtGuard guard;
    if (f->buffer && !(f->flags & FL_USERBUF)) free(f->buffer);
    f->buffer = f->next = nullptr;
    f->count = 0;
    f->flags &= ~FL_USERBUF;
    // The caller enters with the stream's lock held; it is released here, before the semaphore is
    // closed.
    _io_unlock(&f->lock, "_FreeFCB");
    _CloseSem(&f->lock);
    if (keep) return;
    if (f->flags & FL_STATIC) {
        // A closed standard stream refuses reading and writing from now on
        // (its handle may soon belong to another file).
        f->access = 0;
        f->bufsize = 0;
        f->buffering = BUF_NONE;
        return;
    }
    free(f->ddname);
    if (f->filename && *f->filename) free(f->filename);
    _io_unlink(f);
    f->kind = KIND_CLOSED;
    f->state = KIND_CLOSED;
    f->access = 0;
    f->bufsize = 0;
    f->count = 0;
    __asm__ volatile("" : : "r"(f) : "memory");   // the marks must reach memory before the free
    free(f);
}

/* _InitBuf */
int _InitBuf(FILE *f) {
    CrtGuard guard;
    // Asks for at least one byte, because malloc(0) may return null and would then look like a
    // lack of memory.
    char *b = static_cast<char *>(malloc(f->bufsize ? f->bufsize : 1));
    if (!b) {
        _crt_set_errno(13);
        return 1;
    }
    f->buffer = f->next = b;
    f->count = 0;
    return 0;
}

/* _test_handle */
void _test_handle(FILE *f) {
    CrtGuard guard;
    uint32_t type, attr;
    if (DosQueryHType(f->handle, &type, &attr) != 0) return;
    // Only the low byte holds the handle type. A pipe, for instance, counts as a device for
    // flushing but stays fully buffered; only HANDTYPE_DEVICE becomes line buffered.
    if ((type & 0xFF) != HANDTYPE_FILE) f->flags |= FL_DEVICE;
    if ((type & 0xFF) == HANDTYPE_DEVICE) f->buffering = BUF_LINE;
}

}  // extern "C"
