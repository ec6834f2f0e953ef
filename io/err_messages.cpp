// err, errx, warn, warnx and their va_list forms: "program: message: error
// text" (the x forms without the error text) on stderr, the program being
// the last component of the process's program name.
#include <err.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/crt.h"

namespace {
const char *program_name() {
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    if (DosGetInfoBlocks(&tib, &pib) != 0 || !pib || !pib->command) return "program";
    const char *name = pib->command;
    for (const char *p = pib->command; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    return *name ? name : "program";
}

// The whole line is made first and written with one fputs, so lines of
// several threads do not mix.
void say(const char *format, va_list args, bool with_error, int error) {
    char *text = nullptr;
    if (format && vasprintf(&text, format, args) < 0) text = nullptr;
    const char *message = text ? text : "";
    char *line = nullptr;
    int n = with_error ? asprintf(&line, "%s: %s%s%s\n", program_name(), message, format ? ": " : "", strerror(error))
                       : asprintf(&line, "%s: %s\n", program_name(), message);
    if (n >= 0) fputs(line, stderr);
    free(line);
    free(text);
}
}  // namespace

extern "C" {

/* vwarn */
void vwarn(const char *format, va_list args) { say(format, args, true, errno); }

/* vwarnx */
void vwarnx(const char *format, va_list args) { say(format, args, false, 0); }

/* warn */
void warn(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vwarn(format, args);
    va_end(args);
}

/* warnx */
void warnx(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vwarnx(format, args);
    va_end(args);
}

/* verr */
void verr(int status, const char *format, va_list args) {
    vwarn(format, args);
    exit(status);
}

/* verrx */
void verrx(int status, const char *format, va_list args) {
    vwarnx(format, args);
    exit(status);
}

/* err */
void err(int status, const char *format, ...) {
    va_list args;
    va_start(args, format);
    verr(status, format, args);
}

/* errx */
void errx(int status, const char *format, ...) {
    va_list args;
    va_start(args, format);
    verrx(status, format, args);
}

}  // extern "C"
