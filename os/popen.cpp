// popen and pclose over system: the host has no pipes between processes,
// so a command read from ("r") runs to its end with its output sent to a
// temporary file that the stream then reads, and a command written to
// ("w") runs at pclose with its input taken from the file the stream
// wrote.  pclose gives the command's exit status as system does.  The
// temporary file is made in the current directory, under a name without
// separators that both the command processor and the library understand.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "runtime/crt.h"

namespace {
struct Pipe {
    Pipe *next;
    FILE *stream;
    bool writing;
    int status;                 // the exit status of a read command
    char *command;              // a write command, run at pclose
    char name[32];
};

Pipe *g_pipes;                  // guarded by the host's critical section

void link(Pipe *p) {
    DosEnterCritSec();
    p->next = g_pipes;
    g_pipes = p;
    DosExitCritSec();
}

Pipe *unlink_stream(FILE *stream) {
    DosEnterCritSec();
    Pipe **at = &g_pipes;
    while (*at && (*at)->stream != stream) at = &(*at)->next;
    Pipe *p = *at;
    if (p) *at = p->next;
    DosExitCritSec();
    return p;
}

// "(command) < name" or "(command) > name" in malloc'd memory: the whole
// command line, several commands too, reads or writes the file.
char *redirected(const char *command, char how, const char *name) {
    size_t n = strlen(command), m = strlen(name);
    char *line = static_cast<char *>(malloc(n + m + 8));
    if (!line) return nullptr;
    line[0] = '(';
    memcpy(line + 1, command, n);
    memcpy(line + 1 + n, ") ", 2);
    line[n + 3] = how;
    line[n + 4] = ' ';
    memcpy(line + n + 5, name, m + 1);
    return line;
}

// A fresh empty file for the pipe: its name in p->name.
bool make_file(Pipe *p) {
    strcpy(p->name, "zeppipe_XXXXXX");
    int fd = mkstemp(p->name);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// The mode: "r" or "w", optionally with 'b' or 't'; -1 when not valid.
int parse_mode(const char *mode) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w')) return -1;
    for (const char *m = mode + 1; *m; ++m)
        if (*m != 'b' && *m != 't') return -1;
    return mode[0] == 'w';
}

void discard(Pipe *p) {
    remove(p->name);
    free(p->command);
    free(p);
}

int run(const char *command, char how, const char *name) {
    char *line = redirected(command, how, name);
    if (!line) return -1;
    int status = system(line);
    free(line);
    return status;
}
}  // namespace

extern "C" {

/* popen */
FILE *popen(const char *command, const char *mode) {
    int writing = parse_mode(mode);
    if (!command || writing < 0) {
        errno = EINVAL;
        return nullptr;
    }
    Pipe *p = static_cast<Pipe *>(calloc(1, sizeof(Pipe)));
    if (!p) return nullptr;
    if (!make_file(p)) {
        free(p);
        return nullptr;
    }
    p->writing = writing;
    if (writing) {
        p->command = strdup(command);
        p->stream = p->command ? fopen(p->name, mode) : nullptr;
    } else {
        p->status = run(command, '>', p->name);
        p->stream = p->status == -1 ? nullptr : fopen(p->name, mode);
    }
    if (!p->stream) {
        discard(p);
        return nullptr;
    }
    link(p);
    return p->stream;
}

/* pclose */
int pclose(FILE *stream) {
    Pipe *p = stream ? unlink_stream(stream) : nullptr;
    if (!p) {
        errno = ECHILD;  // not a stream of popen
        return -1;
    }
    int closed = fclose(stream);
    int status = p->writing ? run(p->command, '<', p->name) : p->status;
    discard(p);
    return closed == 0 ? status : -1;
}

}  // extern "C"
