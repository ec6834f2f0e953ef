// The standard streams and the stream steps of start-up and shutdown; the
// exported data words of the stream layer.
#include <stdlib.h>
#include "io/io.h"

// The index is also the host handle number. The records are static storage, and FL_STATIC keeps
// freopen's cleanup from passing them to free.
_FCB _crt_std_fcb[3];

extern "C" {
/* stdin */
FILE *stdin = &_crt_std_fcb[0];
/* stdout */
FILE *stdout = &_crt_std_fcb[1];
/* stderr */
FILE *stderr = &_crt_std_fcb[2];
/* _fopenused */
int _fopenused = 1;
/* _ddused */
int _ddused = 1;
/* _MemoryFileUsed */
int _MemoryFileUsed = 1;
}

namespace {
constexpr uint32_t kStdAccess[3] = {ACC_R, ACC_W, ACC_W};
constexpr uint32_t kStdBuffering[3] = {BUF_FULL, BUF_FULL, BUF_LINE};
}  // namespace

// Must run before _io_startup_streams, because it resets each record and would wipe the list links
// set there. It stops at the first semaphore that fails, leaving the later records unprepared.
int _io_startup_locks(void) {
    // One shared empty string serves as the name of all three; freopen frees a name only when it
    // is not empty, so this one is not passed to free.
    static char empty[1];
    for (int i = 0; i < 3; ++i) {
        FCB *f = &_crt_std_fcb[i];
        *f = FCB{};
        f->flags = FL_STATIC;
        f->oflags = OF_LRECL_DEF | OF_BLKSIZE_DEF | OF_RECFM_DEF;
        f->text = 1;
        f->kind = KIND_HANDLE;
        f->held = -1;
        f->bufsize = kStreamBufSize;
        f->handle = uint32_t(i);
        f->access = kStdAccess[i];
        f->buffering = kStdBuffering[i];
        f->filename = empty;
        uint32_t rc = _CreateSem(&f->lock, false);
        if (rc != 0) return int(rc);
    }
    return 0;
}

int _io_startup_streams(void) {
    FCB *in = &_crt_std_fcb[0], *out = &_crt_std_fcb[1], *err = &_crt_std_fcb[2];
    // Every handle is tested before the first _InitBuf call, the same order that freopen follows
    // when it changes a standard stream in place.
    for (FCB &f : _crt_std_fcb) _test_handle(&f);
    // From the head: stderr, stdout, stdin.
    err->prev_stream = nullptr;
    err->next_stream = out;
    out->prev_stream = err;
    out->next_stream = in;
    in->prev_stream = out;
    in->next_stream = nullptr;
    // The list is published once all its links are set, with stderr at its head.
    _crt_globals.stream_list = err;
    for (FCB &f : _crt_std_fcb)
        if (_InitBuf(&f) != 0) return -1;
    return 0;
}

void _io_shutdown_flush(void) {
    fflush(stdout);
    fflush(stderr);
}

void _io_shutdown_close(void) { _fcloseall(); }

void _io_shutdown_release(void) {
    for (FCB &f : _crt_std_fcb) _FreeFCB(&f, 0);
}
