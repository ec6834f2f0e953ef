/* err.h: warn and warnx go on, err and errx end the process with their
 * status; every line starts with the program's name, and warn/err end with
 * the text of errno. */
// zeptest: name=warn exit=0 args=warn stderr=^err_messages:.value.7:.No.such.file
// zeptest: name=warnx exit=0 args=warnx stderr=^err_messages:.plain.only.?$
// zeptest: name=err exit=3 args=err stderr=^err_messages:.fatal.9:.Access.denied
// zeptest: name=errx exit=4 args=errx stderr=^err_messages:.bare.fatal.?$
// zeptest: name=noformat exit=0 args=noformat stderr=^err_messages:.No.such.file
#include <err.h>
#include <errno.h>
#include <string.h>
#include <sys/param.h>

int main(int argc, char **argv)
{
    const char *which = argc > 1 ? argv[1] : "";
    char path[MAXPATHLEN];
    (void)path;
    if (strcmp(which, "warn") == 0) {
        errno = ENOENT;
        warn("value %d", 7);
        return errno == ENOENT ? 0 : 1;         /* errno left alone */
    }
    if (strcmp(which, "warnx") == 0) {
        warnx("plain %s", "only");
        return 0;
    }
    if (strcmp(which, "err") == 0) {
        errno = EACCES;
        err(3, "fatal %d", 9);
    }
    if (strcmp(which, "errx") == 0) errx(4, "bare %s", "fatal");
    if (strcmp(which, "noformat") == 0) {
        errno = ENOENT;
        warn(NULL);
        return 0;
    }
    return 2;
}
