/* zepcmd - the command processor that ships with the runtime.
 *
 *   zepcmd /c command      run one command and end with its exit code
 *   zepcmd                 run each line of standard input
 *
 * Internal commands: echo text, exit [n], set [name[=value]], cd [dir].
 * Every other command line, and every line with | & ; ` ( ), goes to
 * /bin/sh -c unchanged (ZEPCMD_SH names another shell).  The command line
 * is read from the process block, as the parent wrote it; a command in one
 * pair of quotes after /c is taken without them. */
#include <direct.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

static void out(int handle, const char *s, size_t n) {
    uint32_t done;
    DosWrite((HFILE)handle, s, (uint32_t)n, &done);
}

static void say(const char *s) { out(1, s, strlen(s)); }
static void complain(const char *s) { out(2, s, strlen(s)); }

static int is_blank(char c) { return c == ' ' || c == '\t'; }

static int number(const char *p) {
    int sign = 1, v = 0;
    if (*p == '-') sign = -1, ++p;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    return sign * v;
}

static const char *skip_blanks(const char *p) {
    while (is_blank(*p)) ++p;
    return p;
}

/* The word at p matches name (case-insensitively) and ends there. */
static const char *keyword(const char *p, const char *name) {
    size_t n = strlen(name);
    for (size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != name[i]) return 0;
    }
    if (p[n] && !is_blank(p[n]) && !(p[n] == '.' && name[0] == 'e' && n == 4)) return 0;
    return p + n;
}

static int do_echo(const char *rest) {
    if (*rest == '.') ++rest;           /* "echo." prints an empty line */
    else rest = skip_blanks(rest);
    say(rest);
    say("\n");
    return 0;
}

static int do_set(const char *rest) {
    rest = skip_blanks(rest);
    if (strchr(rest, '=')) {
        char *copy = malloc(strlen(rest) + 1);
        if (!copy) return 1;
        strcpy(copy, rest);
        return _putenv(copy) == 0 ? 0 : 1;
    }
    size_t n = strlen(rest);
    int shown = 0;
    for (char **e = _environ; *e; ++e) {
        if (n && strnicmp(*e, rest, n) != 0) continue;
        say(*e);
        say("\n");
        ++shown;
    }
    if (n && !shown) {
        complain("Environment variable not defined\n");
        return 1;
    }
    return 0;
}

static int do_cd(const char *rest) {
    rest = skip_blanks(rest);
    if (!*rest) {
        char dir[260];
        if (!_getcwd(dir, sizeof dir)) return 1;
        say(dir);
        say("\n");
        return 0;
    }
    char path[260];
    size_t n = strlen(rest);
    while (n && is_blank(rest[n - 1])) --n;
    if (n >= sizeof path) n = sizeof path - 1;
    memcpy(path, rest, n);
    path[n] = 0;
    if (_chdir(path) != 0) {
        complain("The system cannot find the path specified.\n");
        return 1;
    }
    return 0;
}

/* Quote s as one argument of the host's argument-line rules. */
static char *quote(char *o, const char *s) {
    *o++ = '"';
    for (;;) {
        size_t k = 0;
        while (s[k] == '\\') ++k;
        if (!s[k]) {
            for (size_t i = 0; i < 2 * k; ++i) *o++ = '\\';
            break;
        }
        if (s[k] == '"') {
            for (size_t i = 0; i < 2 * k + 1; ++i) *o++ = '\\';
            *o++ = '"';
        } else {
            for (size_t i = 0; i < k; ++i) *o++ = '\\';
            *o++ = s[k];
        }
        s += k + 1;
    }
    *o++ = '"';
    *o = 0;
    return o;
}

/* The environment as a host block, from the library's vector. */
static char *environment_block(void) {
    size_t size = 1;
    for (char **e = _environ; *e; ++e) size += strlen(*e) + 1;
    char *block = malloc(size + 1);
    if (!block) return 0;
    char *p = block;
    for (char **e = _environ; *e; ++e) {
        size_t n = strlen(*e) + 1;
        memcpy(p, *e, n);
        p += n;
    }
    *p++ = 0;
    *p = 0;
    return block;
}

static int run_shell(const char *command) {
    size_t n = strlen(command);
    char *args = malloc(3 + 4 + 2 * n + 8);
    char *env = environment_block();
    if (!args || !env) {
        complain("zepcmd: not enough memory\n");
        free(args);
        free(env);
        return 1;
    }
    memcpy(args, "sh\0-c ", 6);
    char *end = quote(args + 6, command);
    end[1] = 0;
    RESULTCODES res;
    char fail[260];
    uint32_t rc = DosExecPgm(fail, sizeof fail, EXEC_SYNC, args, env, &res, getenv("ZEPCMD_SH") ? getenv("ZEPCMD_SH") : "C:/bin/sh");
    free(args);
    free(env);
    if (rc != 0) {
        complain("zepcmd: cannot run /bin/sh\n");
        return 127;
    }
    if (res.codeTerminate != TC_EXIT) return 128 + (int)res.codeResult;
    return (int)res.codeResult;
}

/* Lines that only the shell can run: pipes, lists, groups, substitutions. */
static int for_shell(const char *p) { return strpbrk(p, "|&;`()<>") != 0; }

/* Run one command line; *leave is set by exit. */
static int run(const char *line, int *leave) {
    const char *p = skip_blanks(line);
    const char *rest;
    if (!*p) return 0;
    if (for_shell(p)) return run_shell(p);
    if ((rest = keyword(p, "exit")) != 0) {
        *leave = 1;
        return number(skip_blanks(rest));
    }
    if ((rest = keyword(p, "echo")) != 0) return do_echo(rest);
    if ((rest = keyword(p, "set")) != 0) return do_set(rest);
    if ((rest = keyword(p, "cd")) != 0 || (rest = keyword(p, "chdir")) != 0) return do_cd(rest);
    return run_shell(p);
}

/* Lines of standard input, one command each. */
static int interactive(void) {
    char line[4096];
    size_t len = 0;
    int code = 0, leave = 0;
    for (;;) {
        char c;
        uint32_t got;
        if (DosRead(0, &c, 1, &got) != 0 || got == 0) {
            if (len) {
                line[len] = 0;
                code = run(line, &leave);
            }
            return code;
        }
        if (c == '\r') continue;
        if (c != '\n' && len + 1 < sizeof line) {
            line[len++] = c;
            continue;
        }
        if (c != '\n') continue;
        line[len] = 0;
        len = 0;
        code = run(line, &leave);
        if (leave) return code;
    }
}

int main(void) {
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    DosGetInfoBlocks(&tib, &pib);
    const char *line = pib->command + strlen(pib->command) + 1;
    line = skip_blanks(line);
    if (line[0] == '/' && (line[1] == 'c' || line[1] == 'C') && (!line[2] || is_blank(line[2]))) {
        int leave = 0;
        line = skip_blanks(line + 2);
        /* /c "command": a command in one pair of quotes is the command. */
        size_t n = strlen(line);
        if (n >= 2 && line[0] == '"' && line[n - 1] == '"' && !memchr(line + 1, '"', n - 2)) {
            char *inner = malloc(n);
            if (inner) {
                memcpy(inner, line + 1, n - 2);
                inner[n - 2] = 0;
                line = inner;
            }
        }
        return run(line, &leave);
    }
    return interactive();
}
