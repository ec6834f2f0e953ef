// Child processes: DosExecPgm, DosWaitChild.
//
// A child is started with posix_spawn (no signal blocked).  Its argument
// line is split into Linux arguments (process_args.cpp) and also travels in
// ZEPHOST_CMDLINE, so that a child built with this runtime sees it
// unchanged in its process block.
#include "host_internal.h"

#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zh::kLineVar;

// Maps a signal number to a termination code. decode passes 0 when the status shows neither an
// exit nor a signal, and that takes the default branch, as SIGABRT does.
uint32_t termination_of(int sig) {
    switch (sig) {
    case SIGSEGV: case SIGBUS: case SIGILL: case SIGFPE: case SIGTRAP: return TC_TRAP;
    case SIGKILL: case SIGTERM: case SIGINT: case SIGQUIT: case SIGHUP: return TC_KILLPROCESS;
    default: return TC_EXCEPTION;
    }
}

// Turns a waitpid status into the result pair. A child that exits with 3 gives TC_EXIT and 3, one
// ended by SIGKILL gives TC_KILLPROCESS and 9. Linux keeps only the low 8 bits of an exit code, so
// codeResult is at most 255 here.
void decode(int status, RESULTCODES *res) {
    if (WIFEXITED(status)) {
        res->codeTerminate = TC_EXIT;
        res->codeResult = uint32_t(WEXITSTATUS(status));
    } else {
        int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        res->codeTerminate = termination_of(sig);
        res->codeResult = uint32_t(sig);
    }
}

// Cuts the name to fit and always ends it with NUL: "hello" into 4 bytes becomes "hel". cb is
// signed, so it must be tested before the conversion to size_t.
void fail_name_copy(char *fail, int32_t cb, const char *name) {
    if (!fail || cb <= 0) return;
    size_t n = strlen(name);
    if (n >= size_t(cb)) n = size_t(cb) - 1;
    memcpy(fail, name, n);
    fail[n] = 0;
}

// The environment as a Linux vector, with the argument-line variable added.
char **environment_vector(const char *block, const char *line_entry) {
    size_t count = 0;
    for (const char *p = block; p && *p; p += strlen(p) + 1) ++count;
    // Two slots beyond the block's strings: the line entry and the closing null. The strings are
    // not copied, so block and line_entry must stay valid until the spawn is done; the caller
    // frees only the vector.
    auto **vec = static_cast<char **>(malloc((count + 2) * sizeof(char *)));
    if (!vec) return nullptr;
    size_t i = 0;
    size_t var_len = sizeof kLineVar - 1;
    // An inherited line variable is dropped so that the child finds just the new one. The test for
    // "=" keeps variables whose longer names merely start the same way.
    for (const char *p = block; p && *p; p += strlen(p) + 1)
        if (!(strncmp(p, kLineVar, var_len) == 0 && p[var_len] == '=')) vec[i++] = const_cast<char *>(p);
    vec[i++] = const_cast<char *>(line_entry);
    vec[i] = nullptr;
    return vec;
}

// Waits through waitpid and starts again after a signal, unless zh::interrupted_since reports an
// interrupt since the mark. The mark is taken before the first wait, so an interrupt arriving
// early still counts.
APIRET wait_for(pid_t pid, int options, int *status, pid_t *ended) {
    uint32_t mark = zh::interrupt_mark();
    for (;;) {
        pid_t r = waitpid(pid, status, options);
        if (r >= 0) {
            *ended = r;
            // waitpid returns 0 only under WNOHANG, when children exist but none has ended yet.
            return r == 0 ? APIRET(ERROR_CHILD_NOT_COMPLETE) : APIRET(NO_ERROR);
        }
        if (errno == EINTR) {
            if (zh::interrupted_since(mark)) return ERROR_INTERRUPT;
            continue;
        }
        if (errno == ECHILD) return pid > 0 ? ERROR_NO_CHILD_PROCESS : ERROR_WAIT_NO_CHILDREN;
        return zh::from_errno(errno);
    }
}

}  // namespace

extern "C" {

/* DosExecPgm */
APIRET DosExecPgm(char *fail_name, int32_t cb_fail, uint32_t flags, const char *args, const char *env,
                  RESULTCODES *res, const char *program) {
    if (!program || !res || flags > EXEC_ASYNCRESULT) return ERROR_INVALID_PARAMETER;
    char path[PATH_MAX];
    APIRET rc = zh::map_name(program, path, sizeof path, true);
    if (rc == NO_ERROR) {
        struct stat st;
        if (stat(path, &st) != 0) rc = zh::path_error(errno, path);
        else if (S_ISDIR(st.st_mode)) rc = ERROR_ACCESS_DENIED;
    }
    // The caller gets back the name it passed in, not the mapped Linux path.
    if (rc != NO_ERROR) {
        fail_name_copy(fail_name, cb_fail, program);
        return rc;
    }
    // Arguments: the child's name, then the split line.
    const char *name = args && *args ? args : program;
    // args holds two strings in a row: "prog", NUL, "a b", NUL gives the name "prog" and the line
    // "a b". A non-empty args therefore needs its second string, even if that is empty.
    const char *line = args && *args ? args + strlen(args) + 1 : "";
    size_t line_len = strlen(line);
    char *words_buf = static_cast<char *>(malloc(line_len + 1));
    // The first pass only counts the words, the second fills in their pointers. For 2 words argv
    // has 4 slots: name, both words and the closing null.
    int n = words_buf ? zh::split_arguments(line, words_buf, nullptr, 0) : 0;
    auto **argv = static_cast<char **>(malloc((size_t(n) + 2) * sizeof(char *)));
    // sizeof kLineVar counts a NUL, whose place the "=" takes; the 12 bytes hold the pid and the
    // colon, and the last 1 is the closing NUL.
    size_t entry_len = sizeof kLineVar + 12 + line_len + 1;
    char *line_entry = static_cast<char *>(malloc(entry_len));
    char **envp = nullptr;
    if (words_buf && argv && line_entry) {
        argv[0] = const_cast<char *>(name);
        zh::split_arguments(line, words_buf, argv + 1, n);
        argv[n + 1] = nullptr;
        // The pid is this process's own: process_start in the child takes the line only if the pid
        // equals its parent's.
        snprintf(line_entry, entry_len, "%s=%ld:%s", kLineVar, long(getpid()), line);
        envp = environment_vector(env ? env : zh::process_info()->environment, line_entry);
    }
    // envp stays null if any of the allocations failed, so this one test covers them all, and free
    // accepts the null ones.
    if (!envp) {
        free(words_buf);
        free(argv);
        free(line_entry);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // The child starts with no signal blocked, whichever thread starts it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Without this flag posix_spawn ignores the mask set above and the child inherits the calling
    // thread's.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    int err = posix_spawn(&pid, path, nullptr, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    free(words_buf);
    free(argv);
    free(line_entry);
    free(envp);
    // posix_spawn returns the error number itself, so err is tested here and not errno.
    if (err != 0) {
        fail_name_copy(fail_name, cb_fail, program);
        if (err == ENOEXEC) return ERROR_BAD_EXE_FORMAT;
        return zh::path_error(err, path);
    }
    // Without EXEC_SYNC the pid goes back in codeTerminate, and a later DosWaitChild can collect
    // the child by it.
    if (flags != EXEC_SYNC) {
        res->codeTerminate = uint32_t(pid);
        res->codeResult = 0;
        return NO_ERROR;
    }
    int status;
    pid_t ended;
    rc = wait_for(pid, 0, &status, &ended);
    if (rc != NO_ERROR) return rc;
    decode(status, res);
    return NO_ERROR;
}

/* DosWaitChild */
APIRET DosWaitChild(uint32_t action, uint32_t option, RESULTCODES *res, uint32_t *pid_out, uint32_t pid) {
    if (action > DCWA_PROCESSTREE || option > DCWW_NOWAIT || !res) return ERROR_INVALID_PARAMETER;
    int status;
    pid_t ended;
    // A pid of 0 stands for any child and becomes the -1 that waitpid expects.
    APIRET rc = wait_for(pid ? pid_t(pid) : pid_t(-1), option == DCWW_NOWAIT ? WNOHANG : 0, &status, &ended);
    // This also returns ERROR_CHILD_NOT_COMPLETE, before decode could read a status that waitpid
    // has not filled.
    if (rc != NO_ERROR) return rc;
    decode(status, res);
    if (pid_out) *pid_out = uint32_t(ended);
    return NO_ERROR;
}

}  // extern "C"
