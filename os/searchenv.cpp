// Searching a file along a path variable: _searchenv.
#include <stdlib.h>
#include <string.h>
#include "os/os_internal.h"
#include "runtime/guard.h"

namespace {

// The next element of a ";" list: its start and length; null at the end.
const char *next_element(const char *p, size_t *len) {
    while (p && *p == ';') ++p;           // an empty element stands for nothing
    if (!p || !*p) return nullptr;
    const char *end = strchr(p, ';');
    *len = end ? size_t(end - p) : strlen(p);
    return p;
}

// Each candidate is built in result itself, so result needs room for kPathMax bytes; it ends up
// holding the first match or an empty string. An unset variable yields no elements and so the
// empty string.
void search_variable(const char *file, const char *variable, char *result) {
    const char *value = variable ? getenv(variable) : nullptr;
    size_t flen = strlen(file), len;
    for (const char *p = value; (p = next_element(p, &len)) != nullptr; p += len) {
        // The 1 is for the separator, and the strict limit leaves a byte for the closing null.
        if (len + 1 + flen >= size_t(kPathMax)) continue;   // would not fit
        memcpy(result, p, len);
        size_t n = len;
        char last = result[n - 1];
        // A bare drive such as C: gets no backslash, since that would name its root instead.
        if (last != '/' && last != ':' && last != '\\') result[n++] = '\\';
        memcpy(result + n, file, flen + 1);
        HDIR dir = HDIR_SYSTEM;
        FILEFINDBUF3 found;
        uint32_t count = 1;
        uint32_t rc = DosFindFirst(result, &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD);
        if (rc == 0) {
            DosFindClose(dir);
            return;
        }
        // These three mean only that this element lacks the file; any other error is recorded and
        // ends the search.
        if (rc != ERROR_PATH_NOT_FOUND && rc != ERROR_NO_MORE_FILES && rc != ERROR_FILENAME_EXCED_RANGE) {
            _crt_set_host_error(rc);
            break;
        }
    }
    result[0] = 0;
}

}  // namespace

extern "C" {

/* _searchenv */
void _searchenv(const char *file, const char *variable, char *result) {
    CrtGuard guard;
    if (!result) return;
    if (!file || !*file) {
        result[0] = 0;
        return;
    }
    char found[kPathMax];
    uint32_t rc = DosSearchPath(SEARCH_CUR_DIRECTORY, "", file, found, sizeof found);
    if (rc == 0) {
        strcpy(result, found);
        return;
    }
    // Only a plain "not found" goes on to the variable; other errors are recorded and leave result
    // empty.
    if (rc != ERROR_FILE_NOT_FOUND) {
        _crt_set_host_error(rc);
        result[0] = 0;
        return;
    }
    search_variable(file, variable, result);
}

}  // extern "C"
