// asprintf, vasprintf, dprintf, vdprintf: formatted output into a string
// of the right size from malloc, or onto a handle.  The text is the one
// vsnprintf makes.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" {

/* vasprintf */
int vasprintf(char **result, const char *format, va_list args) {
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    char *text = n >= 0 ? static_cast<char *>(malloc(size_t(n) + 1)) : nullptr;
    if (text) vsnprintf(text, size_t(n) + 1, format, again);
    va_end(again);
    *result = text;
    return text ? n : -1;
}

/* asprintf */
int asprintf(char **result, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vasprintf(result, format, args);
    va_end(args);
    return n;
}

/* vdprintf */
int vdprintf(int handle, const char *format, va_list args) {
    char *text;
    int n = vasprintf(&text, format, args);
    if (n < 0) return -1;
    int done = 0;
    while (done < n) {
        ssize_t w = write(handle, text + done, size_t(n - done));
        if (w <= 0) {
            done = -1;
            break;
        }
        done += int(w);
    }
    free(text);
    return done;
}

/* dprintf */
int dprintf(int handle, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vdprintf(handle, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
