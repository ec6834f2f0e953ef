// Temporary files and names: tmpfile, tmpnam, _tempnam, _rmtmp.
//
// Names are made in the directory that "TMP" names (else ".\"): the
// process tag (three hexadecimal digits of the process identifier), five
// digits of the process's sequence counter and ".CTN" (tmpnam) or ".CTF"
// (tmpfile); _tempnam makes a prefix and random letters and digits with
// ".C2T".  A name is free when neither a memory file nor a disk file has it.
// With the TEMPMEM setting tmpfile makes an unnamed memory file instead.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <direct.h>
#include <process.h>
#include <time.h>
#include "io/io.h"
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

constexpr uint32_t kCounterWrap = 100000;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_separator(char c) { return c == '\\' || c == '/'; }

// The host's answer for the directory: true when it exists.  "Too many
// open files" raises the handle limit once.
bool is_directory(const char *path) {
    FILESTATUS3 info;
    uint32_t rc = DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info);
    if (rc == ERROR_TOO_MANY_OPEN_FILES && os_raise_handle_limit() == 0)
        rc = DosQueryPathInfo(path, FIL_STANDARD, &info, sizeof info);
    return rc == 0 && (info.attrFile & FILE_DIRECTORY);
}

// The directory prefix from "TMP" into buffer (kPathMax bytes): its length.
size_t tmp_directory(char *buffer) {
    const char *value = getenv("TMP");
    while (value && is_space(*value)) ++value;
    size_t n = value ? strlen(value) : 0;
    while (n > 0 && is_space(value[n - 1])) --n;
    if (n > 0 && value[n - 1] == ';') --n;
    bool separator = false;
    if (n > 1 && is_separator(value[n - 1])) {
        if (is_separator(value[n - 2])) n = 0;                // two separators: not used
        else if (value[n - 2] != ':') --n, separator = true;   // ignored, put back below
    }
    // The name needs the text, a separator, twelve characters and a NUL.
    if (n > 0 && n + 14 <= size_t(kPathMax)) {
        memcpy(buffer, value, n);
        buffer[n] = 0;
        if (is_directory(buffer)) {
            if (separator || !is_separator(buffer[n - 1])) buffer[n++] = '\\';
            buffer[n] = 0;
            return n;
        }
    }
    strcpy(buffer, ".\\");
    return 2;
}

// Three lower-case hexadecimal digits of the process identifier.
const char *process_tag() {
    static char tag[4];
    if (!tag[0]) {
        char digits[12];
        _ultoa(uint32_t(_getpid()) & 0xFFF, digits, 16);
        size_t n = strlen(digits);
        char made[4] = {'0', '0', '0', 0};
        memcpy(made + 3 - n, digits, n);
        for (char &c : made)
            if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
        memcpy(tag, made, 4);
    }
    return tag;
}

// The host has no file of that name: 0 free, 1 taken, else the host code.
uint32_t disk_state(const char *name) {
    FILESTATUS3 info;
    uint32_t rc = DosQueryPathInfo(name, FIL_STANDARD, &info, sizeof info);
    if (rc == ERROR_TOO_MANY_OPEN_FILES) {
        if (os_raise_handle_limit() != 0) return ERROR_TOO_MANY_OPEN_FILES;
        rc = DosQueryPathInfo(name, FIL_STANDARD, &info, sizeof info);
    }
    if (rc == ERROR_FILE_NOT_FOUND) return 0;
    return rc == 0 ? 1 : rc;
}

// Append a free name to the directory prefix in buffer: 0, or 1 with errno.
int new_name(char *buffer, const char *extension) {
    RuntimeGlobals &g = _crt_globals;
    uint32_t rc = _io_lock(&g.memfile_dir_lock);
    if (rc != 0) {
        os_host_fail(rc);
        return 1;
    }
    rc = _io_lock(&g.tmpname_lock);
    if (rc != 0) {
        _io_unlock(&g.memfile_dir_lock, "_NewName");
        os_host_fail(rc);
        return 1;
    }
    char *tail = buffer + strlen(buffer);
    uint32_t counter = g.tmpname_counter % kCounterWrap, start = counter;
    int result = 1;
    for (;;) {
        memcpy(tail, process_tag(), 3);
        for (int i = 4, v = int(counter); i >= 0; --i, v /= 10) tail[3 + i] = char('0' + v % 10);
        strcpy(tail + 8, extension);
        uint32_t state = _CheckIfMem(buffer) ? 1 : disk_state(buffer);
        counter = (counter + 1) % kCounterWrap;
        if (state == 0) {
            result = 0;
            break;
        }
        if (state != 1) {
            os_host_fail(state);
            break;
        }
        if (counter == start) {
            os_fail(17);
            break;
        }
    }
    g.tmpname_counter = counter;
    _io_unlock(&g.tmpname_lock, "_NewName");
    _io_unlock(&g.memfile_dir_lock, "_NewName");
    return result;
}

char *make_tmpnam(char *buffer) {
    if (!buffer) {
        CrtLocalData *d = _crt_local_data();
        if (!d->tmpnam_buf) d->tmpnam_buf = static_cast<char *>(malloc(kPathMax));
        if (!d->tmpnam_buf) {
            os_fail(13);
            return nullptr;
        }
        buffer = d->tmpnam_buf;
    }
    tmp_directory(buffer);
    return new_name(buffer, ".CTN") == 0 ? buffer : nullptr;
}

// The stream-list lock is held.
FILE *open_temporary() {
    ModeSpec ms;
    if (_Fmprs("w+b", &ms) != 0) return nullptr;
    if (_crt_flag(RG_TEMPMEM)) {
        ms.kind = KIND_MEMORY;
        return _OpenStream("", &ms, 1, nullptr);
    }
    char dir[kPathMax];
    size_t n = tmp_directory(dir);
    char *name = static_cast<char *>(malloc(n + 13));
    if (!name) {
        os_fail(13);
        return nullptr;
    }
    memcpy(name, dir, n + 1);
    FILE *f = new_name(name, ".CTF") == 0 ? _OpenStream(name, &ms, 1, nullptr) : nullptr;
    free(name);
    return f;
}

uint32_t lcg_step(uint32_t x) { return ((x * 1103515245u + 12345u) / 65536u) % 32768u; }

uint32_t g_tempnam_calls;

uint32_t random_seed() {
    DosEnterCritSec();
    uint32_t counter = g_tempnam_calls++;
    DosExitCritSec();
    return lcg_step(uint32_t(time(nullptr))) + ((counter * 1103515245u + 1103527590u) / 65536u) % 32768u +
           lcg_step(uint32_t(_getpid()));
}

// The directory _tempnam uses (a kPathMax buffer); false when there is none.
bool tempnam_directory(const char *arg, char *dir) {
    const char *tmp = getenv("TMP");
    const char *choice = nullptr;
    if (tmp && *tmp && strlen(tmp) < size_t(kPathMax) && is_directory(tmp)) choice = tmp;
    else if (arg && *arg && strlen(arg) < size_t(kPathMax) && is_directory(arg)) choice = arg;
    else if (is_directory("\\")) choice = "\\";
    if (choice) {
        strcpy(dir, choice);
        return true;
    }
    return _getcwd(dir, kPathMax) != nullptr;
}

// Whether name is free: 0 free, 1 taken, 2 failed (errno set).
int tempnam_state(const char *name) {
    LibSem *lock = &_crt_globals.memfile_dir_lock;
    uint32_t rc = _io_lock(lock);
    if (rc != 0) {
        os_host_fail(rc);
        return 2;
    }
    bool memory = _CheckIfMem(name) != nullptr;
    _io_unlock(lock, "tempnam");
    if (memory) return 1;
    uint32_t state = disk_state(name);
    if (state > 1) {
        os_host_fail(state);
        return 2;
    }
    return int(state);
}

char *make_tempnam(const char *arg, const char *prefix) {
    if (!prefix) prefix = "";
    char dir[kPathMax];
    if (!tempnam_directory(arg, dir)) return nullptr;
    size_t plen = strlen(prefix);
    size_t size = (plen < 8 ? 8 : plen) + strlen(dir) + 6;
    char *result = static_cast<char *>(malloc(size));
    if (!result) {
        os_fail(13);
        return nullptr;
    }
    if (plen >= 8) {
        _makepath(result, nullptr, dir, prefix, ".C2T");
        if (tempnam_state(result) == 0) return result;
        free(result);
        return nullptr;
    }
    _makepath(result, nullptr, dir, prefix, nullptr);
    char *fill = result + strlen(result);
    uint32_t state = random_seed();
    for (int attempt = 0; attempt < 32; ++attempt) {
        for (size_t i = plen; i < 8; ++i) {
            state = lcg_step(state);
            fill[i - plen] = kAlphabet[state % 36];
        }
        strcpy(fill + (8 - plen), ".C2T");
        int taken = tempnam_state(result);
        if (taken == 0) return result;
        if (taken == 2) break;
    }
    free(result);
    return nullptr;
}

}  // namespace

extern "C" {

/* tmpnam */
char *tmpnam(char *buffer) {
    CrtGuard guard;
    return make_tmpnam(buffer);
}

/* tmpfile */
FILE *tmpfile(void) {
    CrtGuard guard;
    LibSem *list = &_crt_globals.stream_list_lock;
    uint32_t rc = _io_lock(list);
    if (rc != 0) {
        os_host_fail(rc);
        return nullptr;
    }
    FILE *f = open_temporary();
    _io_unlock(list, "tmpfile");
    return f;
}

/* _tempnam */
char *_tempnam(const char *directory, const char *prefix) {
    CrtGuard guard;
    return make_tempnam(directory, prefix);
}

/* _rmtmp */
int _rmtmp(void) {
    CrtGuard guard;
    LibSem *list = &_crt_globals.stream_list_lock;
    uint32_t rc = _io_lock(list);
    if (rc != 0) return os_host_fail(rc);
    int closed = 0;
    for (FCB *f = _crt_globals.stream_list; f;) {
        FCB *next = f->next_stream;
        if ((f->flags & FL_TEMP) && _CloseStream(f, 0) == 0) ++closed;
        f = next;
    }
    _io_unlock(list, "_rmtmp");
    return closed;
}

}  // extern "C"
