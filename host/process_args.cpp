// The command line of a process: the argument-line rules shared by
// DosExecPgm and the start of a child; at start the process block's
// command line in host form and COMSPEC.
//
// A child built with this runtime finds the line its parent wrote in
// ZEPHOST_CMDLINE ("<parent pid>:<line>") and takes it into its process
// block when its parent is that pid and its arguments are the line's
// split; it removes the variable.  A process started otherwise gets its
// Linux arguments joined by blanks, quoted where the split would not give
// them back.
#include "host_internal.h"
#include "raw_calls.h"
#include "text_out.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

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


// The host name of a Linux path below drive C.
void host_form(const char *path, char *out, size_t cb) {
    zh::TextOut(out, cb).put("C:").put(path);
    for (char *p = out; *p; ++p)
        if (*p == '/') *p = '\\';
}


}  // namespace

namespace zh {

const char kLineVar[16] = "ZEPHOST_CMDLINE";

// Split an argument line into words; returns the count and fills words
// (each NUL-terminated, one after the other in out, which needs
// strlen(line) + 1 bytes).
int split_arguments(const char *line, char *out, char **words, int max_words) {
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
    const char *var = env_value(kLineVar);
    char *split_buf = nullptr;
    if (var) {
        char *colon;
        long ppid = strtol(var, &colon, 10);
        if (*colon == ':' && ppid == zh::raw_getppid()) {
            const char *raw = colon + 1;
            split_buf = static_cast<char *>(malloc(strlen(raw) + 1));
            char *words[256];
            int n = split_buf ? split_arguments(raw, split_buf, words, 256) : -1;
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
    // As with "TZ", an empty environment stays empty.
    const char *cp = !has_comspec && env[0] ? ZhCommandProcessor() : nullptr;
    if (cp && zh::raw_access(cp, X_OK) == 0) {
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

}  // extern "C"
