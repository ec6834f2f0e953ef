// perror: the text of errno after a prefix, as one line on stderr.
#include <string.h>
#include "io/io.h"
#include "runtime/guard.h"

extern "C" {

/* perror */
void perror(const char *prefix) {
    CrtGuard guard;
    const char *text = _GetErrMsg(nullptr, prefix);
    if (!text) text = "(null)";
    FCB *f = stderr;
    if (_io_enter(f) != 0) return;
    // One stream call for the whole line, so threads never split it.
    if (_io_check_write(f, false) == 0) {
        _io_write_bytes(f, text, uint32_t(strlen(text)));
        _io_put_byte(f, '\n');
    }
    _io_leave(f, "perror");
}

}  // extern "C"
