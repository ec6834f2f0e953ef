// Indicators and handles of streams: feof, ferror, clearerr, _fileno.
#include "io/io.h"
#include "runtime/guard.h"

extern "C" {

/* feof */
int feof(FILE *stream) {
    CrtGuard guard;
    if (!_io_hold_arg(stream)) return 0;
    int r = (stream->ind & IND_EOF) ? 1 : 0;
    _io_unlock(&stream->lock, "feof");
    return r;
}

/* ferror */
int ferror(FILE *stream) {
    CrtGuard guard;
    // A null stream gives 0, while a stream that could not be held counts as being in error.
    if (!_io_hold_arg(stream)) return _io_is_null(stream) ? 0 : 1;
    // The result is the indicator bit itself, so callers should test for nonzero.
    int r = int(stream->ind & IND_ERR);
    _io_unlock(&stream->lock, "ferror");
    return r;
}

/* clearerr */
void clearerr(FILE *stream) {
    CrtGuard guard;
    if (_io_is_null(stream)) {
        _crt_set_errno(12);
        return;
    }
    if (_io_lock(&stream->lock) != 0) _internal_err("clearerr", 1);
    stream->ind = 0;
    _io_unlock(&stream->lock, "clearerr");
}

/* _fileno */
int _fileno(FILE *stream) {
    CrtGuard guard;
    if (!_io_hold_arg(stream)) return -1;
    int h = -1;
    if (stream->kind == KIND_MEMORY) {
        _crt_set_errno(39);
    } else {
        // Asking for the handle also has an effect: the stream's append, text and Ctrl-Z settings
        // are stored as the flags of that handle, replacing the word given to _io_hflags_set
        // earlier. A memory stream is refused above with -1.
        uint32_t word = 0;
        if (stream->access & ACC_A) word |= HF_APPEND;
        if (stream->text) word |= HF_TEXT;
        if (stream->oflags & OF_CTRLZ_CUT) word |= HF_CTRLZ_CUT;
        h = int(stream->handle);
        _io_hflags_set(h, word);
    }
    _io_unlock(&stream->lock, "_fileno");
    return h;
}

}  // extern "C"
