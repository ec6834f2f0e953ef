// Child processes: DosExecPgm, DosWaitChild; the process block's command
// line and the command processor's COMSPEC.
//
// A child is started with posix_spawn.  Its argument line is split into
// Linux arguments by the usual rules (blanks and tabs separate, "..."
// groups, backslashes count only before a quote); the line itself travels
// in ZEPHOST_CMDLINE ("<parent pid>:<line>"), so that a child built with
// this runtime sees it unchanged in its process block (it takes the line
// only when it was started by that parent and its arguments are the line's
// split, and removes the variable).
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

constexpr char kLineVar[] = "ZEPHOST_CMDLINE";

// Split an argument line into words; returns the count and fills words
// (each NUL-terminated, one after the other in out, which needs
// strlen(line) + 1 bytes).
int split_line(const char *line, char *out, char **words, int max_words) {
    int n = 0;
    const char *p = line;
    char *o = out;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        if (words && n < max_words) words[n] = o;
        ++n;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t k = 0;
                while (p[k] == '\\') ++k;
                if (p[k] == '"') {
                    for (size_t i = 0; i < k / 2; ++i) *o++ = '\\';
                    p += k;
                    if (k % 2) *o++ = *p++;   // \" is a quote
                } else {
                    for (size_t i = 0; i < k; ++i) *o++ = '\\';
                    p += k;
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    *o++ = '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                *o++ = *p++;
            }
        }
        *o++ = 0;
    }
    return n;
}

// Write a as one word of an argument line (quoted when it holds blanks or
// quotes or is empty); the end of what was written.
char *quote_argument(char *o, const char *a) {
    if (*a && !strpbrk(a, " \t\"")) {
        size_t n = strlen(a);
        memcpy(o, a, n);
        return o + n;
    }
    *o++ = '"';
    for (;;) {
        size_t k = 0;
        while (a[k] == '\\') ++k;
        if (!a[k]) {
            for (size_t i = 0; i < 2 * k; ++i) *o++ = '\\';
            break;
        }
        size_t copies = a[k] == '"' ? 2 * k + 1 : k;
        for (size_t i = 0; i < copies; ++i) *o++ = '\\';
        *o++ = a[k];
        a += k + 1;
    }
    *o++ = '"';
    return o;
}

uint32_t termination_of(int sig) {
    switch (sig) {
    case SIGSEGV: case SIGBUS: case SIGILL: case SIGFPE: case SIGTRAP: return TC_TRAP;
    case SIGKILL: case SIGTERM: case SIGINT: case SIGQUIT: case SIGHUP: return TC_KILLPROCESS;
    default: return TC_EXCEPTION;
    }
}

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
    auto **vec = static_cast<char **>(malloc((count + 2) * sizeof(char *)));
    if (!vec) return nullptr;
    size_t i = 0;
    size_t var_len = sizeof kLineVar - 1;
    for (const char *p = block; p && *p; p += strlen(p) + 1)
        if (!(strncmp(p, kLineVar, var_len) == 0 && p[var_len] == '=')) vec[i++] = const_cast<char *>(p);
    vec[i++] = const_cast<char *>(line_entry);
    vec[i] = nullptr;
    return vec;
}

APIRET wait_for(pid_t pid, int options, int *status, pid_t *ended) {
    uint32_t mark = zh::interrupt_mark();
    for (;;) {
        pid_t r = waitpid(pid, status, options);
        if (r >= 0) {
            *ended = r;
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

// The host name of a Linux path below drive C.
void host_form(const char *path, char *out, size_t cb) {
    snprintf(out, cb, "C:%s", path);
    for (char *p = out; *p; ++p)
        if (*p == '/') *p = '\\';
}

}  // namespace

namespace zh {

int split_arguments(const char *line, char *out, char **words, int max_words) {
    return split_line(line, out, words, max_words);
}

// Start of the process: the command line in host form (name NUL line NUL
// NUL) and COMSPEC when Linux gave none.
void process_start(HostProcessInfo *pib) {
    // Linux arguments from the block read at start (NUL-separated).
    const char *linux_args = pib->command;
    if (!linux_args) return;
    size_t total = 0;
    int argc = 0;
    for (const char *p = linux_args; *p; p += strlen(p) + 1) total += strlen(p) + 1, ++argc;
    const char *line = nullptr;
    const char *var = getenv(kLineVar);
    char *split_buf = nullptr;
    if (var) {
        char *colon;
        long ppid = strtol(var, &colon, 10);
        if (*colon == ':' && ppid == long(getppid())) {
            const char *raw = colon + 1;
            split_buf = static_cast<char *>(malloc(strlen(raw) + 1));
            char *words[256];
            int n = split_buf ? split_line(raw, split_buf, words, 256) : -1;
            bool same = n == argc - 1 && n <= 256;
            const char *a = linux_args + strlen(linux_args) + 1;
            for (int i = 0; same && i < n; ++i, a += strlen(a) + 1) same = strcmp(words[i], a) == 0;
            if (same) line = raw;
        }
    }
    // Without a line from the parent: the arguments joined by blanks,
    // quoted where the split would not give them back.
    size_t line_len = line ? strlen(line) : 2 * total + size_t(argc) * 3;
    auto *cmd = static_cast<char *>(malloc(strlen(linux_args) + 1 + line_len + 4));
    if (cmd) {
        size_t n0 = strlen(linux_args) + 1;
        memcpy(cmd, linux_args, n0);
        char *o = cmd + n0;
        if (line) {
            memcpy(o, line, strlen(line));
            o += strlen(line);
        } else {
            const char *a = linux_args + n0;
            for (int i = 1; i < argc; ++i, a += strlen(a) + 1) {
                if (i > 1) *o++ = ' ';
                o = quote_argument(o, a);
            }
        }
        *o++ = 0;
        *o = 0;
        free(pib->command);
        pib->command = cmd;
    }
    free(split_buf);
    if (var) unsetenv(kLineVar);

    // The environment block without the line variable, with COMSPEC.
    const char *env = pib->environment;
    if (!env) return;
    size_t size = 1;
    bool has_comspec = false;
    for (const char *p = env; *p; p += strlen(p) + 1) {
        size += strlen(p) + 1;
        if (strncmp(p, "COMSPEC=", 8) == 0) has_comspec = true;
    }
    char comspec[ZH_MAX_PATH + 16] = "";
    const char *cp = ZhCommandProcessor();
    // As with "TZ", an empty environment stays empty.
    if (!has_comspec && env[0] && cp && access(cp, X_OK) == 0) {
        strcpy(comspec, "COMSPEC=");
        host_form(cp, comspec + 8, sizeof comspec - 8);
    }
    auto *block = static_cast<char *>(malloc(size + strlen(comspec) + 2));
    if (!block) return;
    char *o = block;
    size_t var_len = sizeof kLineVar - 1;
    for (const char *p = env; *p; p += strlen(p) + 1) {
        if (strncmp(p, kLineVar, var_len) == 0 && p[var_len] == '=') continue;
        size_t n = strlen(p) + 1;
        memcpy(o, p, n);
        o += n;
    }
    if (comspec[0]) {
        memcpy(o, comspec, strlen(comspec) + 1);
        o += strlen(comspec) + 1;
    }
    *o++ = 0;
    if (o == block + 1) *o = 0;
    free(pib->environment);
    pib->environment = block;
}

}  // namespace zh

extern "C" {

/* ZhCommandProcessor */
const char *ZhCommandProcessor(void) {
    static char path[PATH_MAX];
    static bool done;
    if (!done) {
        const char *data = zh::data_dir();   // <prefix>/share/zepcrt
        size_t n = strlen(data);
        const char suffix[] = "/share/zepcrt";
        if (n > sizeof suffix - 1 && strcmp(data + n - (sizeof suffix - 1), suffix) == 0 &&
            n - (sizeof suffix - 1) + 12 < sizeof path) {
            memcpy(path, data, n - (sizeof suffix - 1));
            strcpy(path + n - (sizeof suffix - 1), "/bin/zepcmd");
        }
        done = true;
    }
    return path[0] ? path : nullptr;
}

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
    if (rc != NO_ERROR) {
        fail_name_copy(fail_name, cb_fail, program);
        return rc;
    }
    // Arguments: the child's name, then the split line.
    const char *name = args && *args ? args : program;
    const char *line = args && *args ? args + strlen(args) + 1 : "";
    size_t line_len = strlen(line);
    char *words_buf = static_cast<char *>(malloc(line_len + 1));
    int n = words_buf ? split_line(line, words_buf, nullptr, 0) : 0;
    auto **argv = static_cast<char **>(malloc((size_t(n) + 2) * sizeof(char *)));
    size_t entry_len = sizeof kLineVar + 12 + line_len + 1;
    char *line_entry = static_cast<char *>(malloc(entry_len));
    char **envp = nullptr;
    if (words_buf && argv && line_entry) {
        argv[0] = const_cast<char *>(name);
        split_line(line, words_buf, argv + 1, n);
        argv[n + 1] = nullptr;
        snprintf(line_entry, entry_len, "%s=%ld:%s", kLineVar, long(getpid()), line);
        envp = environment_vector(env ? env : zh::process_info()->environment, line_entry);
    }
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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid;
    int err = posix_spawn(&pid, path, nullptr, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    free(words_buf);
    free(argv);
    free(line_entry);
    free(envp);
    if (err != 0) {
        fail_name_copy(fail_name, cb_fail, program);
        if (err == ENOEXEC) return ERROR_BAD_EXE_FORMAT;
        return zh::path_error(err, path);
    }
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
    APIRET rc = wait_for(pid ? pid_t(pid) : pid_t(-1), option == DCWW_NOWAIT ? WNOHANG : 0, &status, &ended);
    if (rc != NO_ERROR) return rc;
    decode(status, res);
    if (pid_out) *pid_out = uint32_t(ended);
    return NO_ERROR;
}

}  // extern "C"
