/* hello.c - what the runtime does so far: a runtime message fetched from
 * the message file, a heap round trip, and the exit code. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

static void say(const char *s) {
    uint32_t n;
    DosWrite(1, s, (uint32_t)strlen(s), &n);
}

int main(void) {
    say("zepcrt says: ");
    say(strerror(ENOMEM));   /* the text of errno 13, from VRTA.MSG */
    say("\n");

    char *block = malloc(64);
    strcpy(block, "heap round trip ok\n");
    block = realloc(block, 4096);
    say(block);
    free(block);
    return 7;                /* the exit code the example ends with */
}
