/* _internal_err ends the process with code 99 after message 99 on the
 * message handle, without running the exit routines. */
// zeptest: name=fputc exit=99 stderr=^Internal.library.error.in.function.fputc.at.line.123\. stdout=^before$
// zeptest: name=nofile exit=99 stderr=^Message.file.not.found\. env=DPATH= env=ZEPHOST_MSGDIR=/nonexistent-zepmsg
#include <stdlib.h>
#include "zephost.h"

void _internal_err(const char *function, int line);

static void after(void) {
    uint32_t n;
    DosWrite(1, "after\n", 6, &n);
}

int main(void) {
    uint32_t n;
    atexit(after);
    DosWrite(1, "before", 6, &n); /* "after" would join this line */
    _internal_err("fputc", 123);
    DosWrite(1, "returned", 8, &n);
    return 0;
}
