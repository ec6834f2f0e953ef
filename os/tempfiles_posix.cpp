// mkstemp and mkdtemp: a file or directory made under a name of the
// caller's pattern whose last six characters "XXXXXX" become letters and
// digits, tried until a name is free.  The file is opened read-write in
// binary mode, made anew (O_EXCL), with owner read and write.
#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <process.h>
#include <stdlib.h>
#include <stdint.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {
constexpr int kTries = 1000;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
uint32_t g_calls;

// The six pattern characters of name, or null with errno EINVAL.
char *pattern_tail(char *name) {
    size_t n = name ? strlen(name) : 0;
    if (n < 6 || strcmp(name + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    return name + n - 6;
}

// A fresh set of six characters; the state mixes time, process and call.
void fill(char *tail, uint32_t &state) {
    for (int i = 0; i < 6; ++i) {
        state = state * 1664525u + 1013904223u;
        tail[i] = kLetters[(state >> 16) % (sizeof kLetters - 1)];
    }
}

uint32_t first_state(const void *where) {
    uint32_t call = __atomic_fetch_add(&g_calls, 1, __ATOMIC_RELAXED);
    return uint32_t(time(nullptr)) ^ (uint32_t(getpid()) << 16) ^ (call * 2654435761u) ^
           uint32_t(reinterpret_cast<uintptr_t>(where));
}
}  // namespace

extern "C" {

/* mkstemp */
int mkstemp(char *name) {
    char *tail = pattern_tail(name);
    if (!tail) return -1;
    uint32_t state = first_state(name);
    for (int i = 0; i < kTries; ++i) {
        fill(tail, state);
        int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_BINARY, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

/* mkdtemp */
char *mkdtemp(char *name) {
    char *tail = pattern_tail(name);
    if (!tail) return nullptr;
    uint32_t state = first_state(name);
    for (int i = 0; i < kTries; ++i) {
        fill(tail, state);
        if (access(name, F_OK) == 0) continue;
        if (_mkdir(name) == 0) return name;
        if (errno != EEXIST && errno != EACCES) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

}  // extern "C"
