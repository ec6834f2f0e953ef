// fwide: a stream's orientation, for C99 programs.  The library's streams
// carry bytes either way (wide functions convert through the current
// character map), so the orientation is only recorded: the first fwide
// that asks for one fixes it until the stream is opened again.
#include <stdio.h>
#include <wchar.h>
#include "io/io.h"
#include "runtime/crt.h"
#include "runtime/guard.h"

extern "C" {

/* fwide */
int fwide(FILE *stream, int mode) {
    CrtGuard guard;
    if (!stream) {
        _crt_set_errno(12);
        return 0;
    }
    FCB *f = stream;
    if (f->orientation == 0 && mode != 0) f->orientation = int8_t(mode > 0 ? 1 : -1);
    return f->orientation;
}

}  // extern "C"
