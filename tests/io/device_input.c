/* Text input from a device or pipe: the first Ctrl-Z ends the data, for the
 * stream layer and for _read.  The program is its own child, reading a
 * pipe that a shell fills. */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include "harness.h"

static char self[260];

/* Child: 0 when the input reads as expected. */
static int child(const char *how) {
    if (strcmp(how, "stream") == 0) {
        char line[32];
        if (!fgets(line, sizeof line, stdin) || strcmp(line, "ab\n") != 0) return 3;
        if (fgetc(stdin) != 'c') return 4;
        if (fgetc(stdin) != EOF || !feof(stdin)) return 5;   /* the Ctrl-Z */
        clearerr(stdin);
        return fgetc(stdin) == EOF ? 0 : 6;                 /* and everything after it */
    }
    /* _read of a text handle on a pipe */
    _setmode(0, O_TEXT);
    char buf[32];
    int n = _read(0, buf, sizeof buf);
    if (n != 4 || memcmp(buf, "ab\nc", 4) != 0) return 7;
    if (_read(0, buf, sizeof buf) != 0) return 8;
    return 0;
}

static int run_piped(const char *how) {
    char args[600] = "sh";
    size_t n = strlen(args) + 1;
    strcpy(args + n, "-c \"printf 'ab\\r\\nc\\032de\\n' | ");
    strcat(args + n, self);
    strcat(args + n, " child ");
    strcat(args + n, how);
    strcat(args + n, "\"");
    args[n + strlen(args + n) + 1] = 0;
    char fail[260];
    RESULTCODES res;
    if (DosExecPgm(fail, sizeof fail, EXEC_SYNC, args, 0, &res, "/bin/sh") != 0) return -1;
    return res.codeTerminate == TC_EXIT ? (int)res.codeResult : -1;
}

int main(int argc, char **argv) {
    if (argc > 2 && strcmp(argv[1], "child") == 0) return child(argv[2]);
    if (DosQueryPathInfo(argv[0], FIL_QUERYFULLNAME, self, sizeof self) != 0) return 1;
    /* the shell gets a Linux path */
    char *p = self;
    if (p[1] == ':') memmove(p, p + 2, strlen(p + 2) + 1);
    for (; *p; ++p) if (*p == '\\') *p = '/';
    CHECK_EQ(run_piped("stream"), 0);
    CHECK_EQ(run_piped("read"), 0);
    return TEST_DONE();
}
