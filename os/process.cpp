// Running commands and waiting for children: system, _cwait, _wait, _getpid.
#include <stdlib.h>
#include <string.h>
#include <process.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

// Host codes after which COMSPEC is passed over for the PATH search.
bool comspec_unusable(uint32_t rc) {
    return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || rc == ERROR_INVALID_NAME ||
           rc == ERROR_FILENAME_EXCED_RANGE || rc == 161;
}

// The command processor's path into program (260 bytes); comspec tells
// whether it came from COMSPEC.  0, or -1 with errno.
int find_processor(char *program, bool *comspec) {
    const char *value = getenv("COMSPEC");
    if (value) {
        FILESTATUS3 info;
        uint32_t rc = DosQueryPathInfo(value, FIL_STANDARD, &info, sizeof info);
        // A directory or a value of 260 bytes or more is not an error: it falls through to the
        // PATH search. The length limit leaves room for the NUL in program.
        if (rc == 0 && !(info.attrFile & FILE_DIRECTORY) && strlen(value) < size_t(kPathMax)) {
            strcpy(program, value);
            *comspec = true;
            return 0;
        }
        // Only the codes listed in comspec_unusable allow the PATH search; another failure ends
        // the call here.
        if (rc != 0 && !comspec_unusable(rc)) return os_host_fail(rc);
    }
    *comspec = false;
    const char *path = getenv("PATH");
    if (!path) return os_fail(26);
    uint32_t rc = DosSearchPath(SEARCH_CUR_DIRECTORY, path, "CMD.EXE", program, kPathMax);
    if (rc == ERROR_FILE_NOT_FOUND) return os_fail(26);
    if (rc != 0) return os_host_fail(rc);
    return 0;
}

// name NUL "/c " command NUL NUL, from malloc.
char *argument_block(const char *name, const char *command) {
    size_t n = strlen(name), c = strlen(command);
    // The 6 extra bytes are the NUL after name, the three of "/c " and the two closing NULs. For
    // "cmd.exe" and "dir" that is 7 + 3 + 6 = 16, the last NUL at index 15.
    auto *block = static_cast<char *>(malloc(n + c + 6));
    if (!block) return nullptr;
    memcpy(block, name, n + 1);
    memcpy(block + n + 1, "/c ", 3);
    memcpy(block + n + 4, command, c + 1);
    block[n + c + 5] = 0;
    return block;
}

// Every environment string with its NUL, then a final NUL; null with errno.
char *environment_copy() {
    RuntimeGlobals &g = _crt_globals;
    // The lock is held from reading env_size until the last string is copied, so size and strings
    // belong to the same state. env_size must cover every string with its NUL.
    uint32_t rc = _RequestSem(&g.env_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return nullptr;
    }
    auto *block = static_cast<char *>(malloc(size_t(g.env_size) + 1));
    if (block) {
        char *p = block;
        for (int i = 0; i < g.env_count; ++i) {
            size_t n = strlen(g.env_vector[i]) + 1;
            memcpy(p, g.env_vector[i], n);
            p += n;
        }
        *p = 0;
    } else {
        _crt_set_errno(13);
    }
    if (_ReleaseSem(&g.env_lock) != 0) _internal_err("system", 1);
    return block;
}

// A null command runs nothing and only asks whether a processor can be found: 1 if so, else 0.
int run_processor(const char *command) {
    char program[kPathMax];
    bool comspec;
    if (find_processor(program, &comspec) != 0) return command ? -1 : 0;
    if (!command) return 1;
    char *args = argument_block(comspec ? program : "cmd.exe", command);
    if (!args) return os_fail(13);
    char *env = environment_copy();
    if (!env) {
        free(args);
        return -1;
    }
    char fail[kPathMax];
    RESULTCODES res;
    // EXEC_SYNC returns after the child has ended, so res already holds its result and both blocks
    // can be freed at once.
    uint32_t rc = DosExecPgm(fail, sizeof fail, EXEC_SYNC, args, env, &res, program);
    free(args);
    free(env);
    if (rc != 0) return os_host_fail(rc);
    // A child that did not exit normally gives 99, which an ordinary exit code of 99 also gives.
    return res.codeTerminate != TC_EXIT ? 99 : int(res.codeResult);
}

}  // namespace

extern "C" {

/* system */
int system(const char *command) {
    CrtGuard guard;
    return run_processor(command);
}

/* _cwait */
int _cwait(int *status, int pid, int action) {
    CrtGuard guard;
    if (action != DCWA_PROCESS && action != DCWA_PROCESSTREE) return os_fail(36);
    RESULTCODES res;
    uint32_t ended = 0;
    // DCWW_WAIT blocks until a child ends; pid 0, as _wait passes, accepts any child.
    uint32_t rc = DosWaitChild(uint32_t(action), DCWW_WAIT, &res, &ended, uint32_t(pid));
    if (rc == ERROR_WAIT_NO_CHILDREN || rc == ERROR_NO_CHILD_PROCESS) return os_fail(34);
    if (rc != 0) return os_host_fail(rc);
    if (res.codeTerminate != TC_EXIT) {
        // An abnormal end puts its termination code in the low byte and still returns -1, so
        // status is meaningful with errno 35.
        if (status) *status = int(res.codeTerminate & 0xFF);
        return os_fail(35);
    }
    // A normal exit code goes in the second byte with the low byte zero: code 3 is stored as
    // 0x300.
    if (status) *status = int((res.codeResult & 0xFF) << 8);
    return int(ended);
}

/* _wait */
int _wait(int *status) { return _cwait(status, 0, DCWA_PROCESS); }

/* _getpid */
int _getpid(void) {
    CrtGuard guard;
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    DosGetInfoBlocks(&tib, &pib);
    return int(pib->pid);
}

}  // extern "C"
