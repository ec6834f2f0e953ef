// basename and dirname as POSIX has them, for host names: "/" and "\"
// both separate components, and a drive prefix ("C:") stays with the
// directory.  Trailing separators are removed in place; "" and a null
// pointer give ".".
#include <libgen.h>
#include <string.h>

namespace {
bool separator(char c) { return c == '/' || c == '\\'; }

// Where the name proper starts: past a drive prefix.
char *after_drive(char *path) {
    return (path[0] && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) ? path + 2 : path;
}

char g_dot[] = ".";

// Remove trailing separators, keeping one when the name is only those;
// returns the new end.
char *trim(char *start, char *end) {
    while (end > start + 1 && separator(end[-1])) --end;
    *end = 0;
    return end;
}
}  // namespace

extern "C" {

/* basename */
char *basename(char *path) {
    if (!path || !*path) return g_dot;
    char *start = after_drive(path);
    if (!*start) return path;  // "C:"
    char *end = trim(start, start + strlen(start));
    if (end - start == 1 && separator(*start)) return start;
    char *p = end;
    while (p > start && !separator(p[-1])) --p;
    return p;
}

/* dirname */
char *dirname(char *path) {
    if (!path || !*path) return g_dot;
    char *start = after_drive(path);
    if (!*start) return path;  // "C:"
    char *end = trim(start, start + strlen(start));
    char *p = end;
    while (p > start && !separator(p[-1])) --p;  // drop the last component
    if (p == start) {
        if (separator(*start)) {                  // "/" itself
            start[1] = 0;
            return path;
        }
        if (start != path) {                      // "C:name": the drive
            *start = 0;
            return path;
        }
        return g_dot;
    }
    while (p > start + 1 && separator(p[-1])) --p;  // and the separators before it
    *p = 0;
    return path;
}

}  // extern "C"
