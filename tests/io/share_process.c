/* Share modes between processes: the program is its own child, and the
 * child's opens meet the parent's handles and the parent's streams. */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <stdlib.h>
#include "harness.h"
#include "io_util.h"

static char self[260];

/* Child: the result of one open, as its exit code (0 opened, 1 refused
 * with the sharing errno, 2 anything else). */
static int child(const char *how) {
    errno = 0;
    if (strcmp(how, "write") == 0) {
        int h = _sopen("share_proc.tmp", O_WRONLY, SH_DENYNO, 0);
        return h >= 0 ? 0 : errno == 24 ? 1 : 2;
    }
    if (strcmp(how, "read") == 0) {
        int h = _sopen("share_proc.tmp", O_RDONLY, SH_DENYNO, 0);
        return h >= 0 ? 0 : errno == 24 ? 1 : 2;
    }
    FILE *f = fopen("share_proc.tmp", "r");     /* deny write, read access */
    return f ? 0 : errno == 9 ? 1 : 2;
}

static int run_child(const char *how) {
    char args[400];
    size_t n = strlen(self) + 1;
    memcpy(args, self, n);
    strcpy(args + n, "child ");
    strcat(args + n, how);
    args[n + strlen(args + n) + 1] = 0;
    char fail[260];
    RESULTCODES res;
    if (DosExecPgm(fail, sizeof fail, EXEC_SYNC, args, 0, &res, self) != 0) return -1;
    return res.codeTerminate == TC_EXIT ? (int)res.codeResult : -1;
}

int main(int argc, char **argv) {
    if (argc > 2 && strcmp(argv[1], "child") == 0) return child(argv[2]);
    if (DosQueryPathInfo(argv[0], FIL_QUERYFULLNAME, self, sizeof self) != 0) return 1;
    put_file("share_proc.tmp", "data", 4);

    int h = _sopen("share_proc.tmp", O_RDONLY, SH_DENYWR, 0);   /* deny writing */
    CHECK(h >= 0);
    CHECK_EQ(run_child("write"), 1);
    CHECK_EQ(run_child("read"), 0);
    CHECK_EQ(run_child("stream"), 0);
    _close(h);
    CHECK_EQ(run_child("write"), 0);

    FILE *f = fopen("share_proc.tmp", "a");     /* a writer that denies writing */
    CHECK(f != NULL);
    CHECK_EQ(run_child("stream"), 1);           /* it wants to deny writing: refused */
    CHECK_EQ(run_child("read"), 0);
    CHECK_EQ(run_child("write"), 1);
    fclose(f);
    CHECK_EQ(run_child("stream"), 0);
    drop_file("share_proc.tmp");
    return TEST_DONE();
}
