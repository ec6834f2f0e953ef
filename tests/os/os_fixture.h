/* os_fixture.h - a fresh scratch directory for the file-system tests and a
 * way to make files in it without the library's streams: /bin/sh does it. */
#ifndef OS_FIXTURE_H
#define OS_FIXTURE_H
#include <direct.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

/* Run /bin/sh -c command; its exit code, or -1 when it did not run. */
static int fx_sh(const char *command) {
    char args[1024];
    size_t n = strlen(command);
    if (n + 16 > sizeof args) return -1;  /* (quoting may need more: checked below) */
    memcpy(args, "sh\0-c \"", 7);
    char *o = args + 7;
    /* One argument: backslashes count only before a quote. */
    for (const char *p = command;;) {
        size_t k = 0;
        while (p[k] == '\\') ++k;
        size_t copies = !p[k] ? 2 * k : p[k] == '"' ? 2 * k + 1 : k;
        if (o + copies + 2 > args + sizeof args - 4) return -1;
        for (size_t i = 0; i < copies; ++i) *o++ = '\\';
        if (!p[k]) break;
        *o++ = p[k];
        p += k + 1;
    }
    *o++ = '"';
    *o++ = 0;
    *o = 0;
    RESULTCODES res;
    char fail[260];
    if (DosExecPgm(fail, sizeof fail, EXEC_SYNC, args, 0, &res, "C:/bin/sh") != 0) return -1;
    return res.codeTerminate == TC_EXIT ? (int)res.codeResult : -1;
}

static char fx_dir[260];

/* Make the scratch directory (under the test's working directory, named
 * after the test and the process) and change into it. */
static void fx_enter(const char *test) {
    char *p = fx_dir;
    strcpy(p, "scratch-");
    strcat(p, test);
    strcat(p, "-");
    char num[16];
    int pid = _getpid(), k = 0;
    do { num[k++] = (char)('0' + pid % 10); pid /= 10; } while (pid);
    size_t len = strlen(p);
    while (k) p[len++] = num[--k];
    p[len] = 0;
    char cmd[400] = "rm -rf ";
    strcat(cmd, fx_dir);
    fx_sh(cmd);
    _mkdir(fx_dir);
    _chdir(fx_dir);
}

/* Back out of the scratch directory and remove it. */
static void fx_leave(void) {
    _chdir("..");
    char cmd[400] = "chmod -R u+w ";
    strcat(cmd, fx_dir);
    strcat(cmd, "; rm -rf ");
    strcat(cmd, fx_dir);
    fx_sh(cmd);
}

/* A file holding text (printf's format is not used: the text is plain). */
static __attribute__((unused)) int fx_file(const char *name, const char *text) {
    char cmd[600] = "printf '%s' '";
    strcat(cmd, text);
    strcat(cmd, "' > '");
    strcat(cmd, name);
    strcat(cmd, "'");
    return fx_sh(cmd);
}
#endif
