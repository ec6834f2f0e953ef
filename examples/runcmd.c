/* runcmd.c - run a command through the command processor and report how
 * it ended; then start one child of our own and wait for it.
 *
 *   ./zep run examples/runcmd.c "echo hello && exit 3"
 */
#include <errno.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

int main(int argc, char **argv) {
    const char *command = argc > 1 ? argv[1] : "echo hello from the command processor";
    if (!system(NULL)) {
        printf("no command processor (errno %d)\n", errno);
        return 1;
    }
    printf("COMSPEC=%s\n", getenv("COMSPEC"));
    fflush(stdout);                    /* our output before the command's */
    int code = system(command);
    if (code == -1) perror("system");
    else printf("\"%s\" ended with exit code %d\n", command, code);

    /* A child started without waiting, then waited for: the shell's
     * "exit 7" comes back as 7 << 8 in the status word. */
    RESULTCODES res;
    char failed[260];
    static const char args[] = "sh\0-c \"exit 7\"\0";
    if (DosExecPgm(failed, sizeof failed, EXEC_ASYNCRESULT, args, NULL, &res, "/bin/sh") == 0) {
        int status;
        int pid = _cwait(&status, (int)res.codeTerminate, WAIT_CHILD);
        printf("child %d ended with status 0x%04x (exit code %d)\n", pid, status, status >> 8);
    }
    return 0;
}
