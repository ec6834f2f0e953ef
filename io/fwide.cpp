// fwide: the library's streams take byte and wide calls alike, so a
// stream never has an orientation and fwide reports none.
#include <errno.h>
#include <stdio.h>
#include <wchar.h>

extern "C" {

/* fwide */
int fwide(FILE *stream, int mode) {
    (void)mode;
    if (!stream) errno = EBADFILE;
    return 0;
}

}  // extern "C"
