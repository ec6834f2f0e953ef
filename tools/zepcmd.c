/* zepcmd - the command processor that ships with the runtime.
 *
 *   zepcmd /c command      run one command and end with its exit code
 *   zepcmd                 run each line of standard input
 *
 * Internal commands: echo text, exit [n], set [name[=value]], cd [dir],
 * type file..., each with "> file", ">> file" and "< file" redirection.
 * Every other command line, and every line with | & ; ` ( ), goes to
 * /bin/sh -c unchanged (ZEPCMD_SH names another shell).  The command line
 * is read from the process block, as the parent wrote it; a command in one
 * pair of quotes after /c is taken without them. */
#include <direct.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

/* Where the internal commands read and write (redirection changes them). */
static FILE *g_out, *g_in;

static void say(const char *s) { fputs(s, g_out); }
static void complain(const char *s) { fputs(s, stderr); }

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

/* The next word of p (quotes group blanks) into word; p after it. */
static const char *next_word(const char *p, char *word, size_t cb) {
    size_t n = 0;
    int quoted = 0;
    p = skip_blanks(p);
    for (; *p && (quoted || !is_blank(*p)); ++p) {
        if (*p == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (*p == '<' || *p == '>')) break;
        if (n + 1 < cb) word[n++] = *p;
    }
    word[n] = 0;
    return p;
}

static int copy_stream(FILE *from) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, from)) > 0)
        if (fwrite(buf, 1, n, g_out) != n) return 1;
    return ferror(from) ? 1 : 0;
}

static int do_type(const char *rest) {
    char name[260];
    int code = 0, files = 0;
    for (rest = next_word(rest, name, sizeof name); name[0]; rest = next_word(rest, name, sizeof name)) {
        ++files;
        FILE *f = fopen(name, "rb");
        if (!f) {
            complain("The system cannot find the file specified.\n");
            code = 1;
            continue;
        }
        if (copy_stream(f) != 0) code = 1;
        fclose(f);
    }
    if (!files) return copy_stream(g_in);   /* type < file */
    return code;
}

/* Take "> file", ">> file" and "< file" out of line into command; the
 * streams are opened.  0, or 1 when a file does not open. */
static int redirect(const char *line, char *command, size_t cb, FILE **out, FILE **in) {
    size_t n = 0;
    int quoted = 0;
    for (const char *p = line; *p;) {
        if (*p == '"') quoted = !quoted;
        if (quoted || (*p != '>' && *p != '<')) {
            if (n + 1 < cb) command[n++] = *p;
            ++p;
            continue;
        }
        const char *mode = *p == '<' ? "rb" : p[1] == '>' ? "ab" : "wb";
        p += (*p == '>' && p[1] == '>') ? 2 : 1;
        char name[260];
        p = next_word(p, name, sizeof name);
        FILE *f = name[0] ? fopen(name, mode) : 0;
        if (!f) {
            complain(name[0] ? "The system cannot find the file specified.\n" : "The syntax of the command is incorrect.\n");
            return 1;
        }
        FILE **slot = mode[0] == 'r' ? in : out;
        if (*slot) fclose(*slot);
        *slot = f;
    }
    while (n && is_blank(command[n - 1])) --n;
    command[n] = 0;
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
    fflush(stdout);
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
static int for_shell(const char *p) { return strpbrk(p, "|&;`()") != 0; }

static int internal(const char *p, int *leave) {
    const char *rest;
    if ((rest = keyword(p, "exit")) != 0) {
        *leave = 1;
        return number(skip_blanks(rest));
    }
    if ((rest = keyword(p, "echo")) != 0) return do_echo(rest);
    if ((rest = keyword(p, "set")) != 0) return do_set(rest);
    if ((rest = keyword(p, "cd")) != 0 || (rest = keyword(p, "chdir")) != 0) return do_cd(rest);
    if ((rest = keyword(p, "type")) != 0) return do_type(rest);
    return -1;
}

static int is_internal(const char *p) {
    static const char *const names[] = {"exit", "echo", "set", "cd", "chdir", "type"};
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (keyword(p, names[i])) return 1;
    return 0;
}

/* Run one command line; *leave is set by exit. */
static int run(const char *line, int *leave) {
    const char *p = skip_blanks(line);
    if (!*p) return 0;
    if (for_shell(p) || !is_internal(p)) return run_shell(p);
    char *command = malloc(strlen(p) + 1);
    if (!command) return 1;
    FILE *out = 0, *in = 0;
    int code = redirect(p, command, strlen(p) + 1, &out, &in);
    if (code == 0) {
        g_out = out ? out : stdout;
        g_in = in ? in : stdin;
        code = internal(command, leave);
        fflush(g_out);
    }
    if (out) fclose(out);
    if (in) fclose(in);
    g_out = stdout;
    g_in = stdin;
    free(command);
    return code;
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

int main(int argc, char **argv) {
    g_out = stdout;
    g_in = stdin;
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    DosGetInfoBlocks(&tib, &pib);
    const char *line = pib->command + strlen(pib->command) + 1;
    line = skip_blanks(line);
    if (line[0] == '/' && (line[1] == 'c' || line[1] == 'C') && (!line[2] || is_blank(line[2]))) {
        int leave = 0;
        line = skip_blanks(line + 2);
        /* /c "command": a command given as one quoted argument is that
         * argument (its quotes and escapes as the argument rules take them). */
        if (line[0] == '"' && argc == 3) line = argv[2];
        return run(line, &leave);
    }
    return interactive();
}
