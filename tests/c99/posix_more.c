/* More POSIX names: popen and pclose in both directions with the command's
 * status, dlopen/dlsym/dlclose/dlerror on a module beside the program,
 * asprintf and dprintf, strsep, strlcpy, strlcat, basename and dirname
 * over a table, the owner functions on a host without owners, lstat and
 * fchmod, environ; fcntl, sched_yield, uname and kill. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <limits.h>
#include <setjmp.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include "harness.h"

/* Tests process, module, string, ownership and handle functions, one group to a function, with
   files named posix_more that are removed again. The groups share no files, but modules expects no
   pending dlerror message when it starts, so nothing that runs before it may leave a failed dl
   call behind. In pipes, pclose both waits for the command and yields its status, so the file
   written by cat is opened only after it. The handler's variable and the jump buffer are at file
   scope because code outside a single call has to reach them. */
static void pipes(void)
{
    char line[64] = "";
    FILE *f = popen("echo first; echo second; exit 3", "r");
    CHECK(f != NULL);
    if (f) {
        CHECK(fgets(line, sizeof line, f) != NULL);
        CHECK_STR(line, "first\n");
        CHECK(fgets(line, sizeof line, f) != NULL);
        CHECK_STR(line, "second\n");
        CHECK(fgets(line, sizeof line, f) == NULL);
        int status = pclose(f);
        CHECK(WIFEXITED(status));
        CHECK_EQ(WEXITSTATUS(status), 3);
    }
    f = popen("cat > posix_more.out", "w");
    CHECK(f != NULL);
    if (f) {
        CHECK(fputs("to the command\n", f) >= 0);
        CHECK_EQ(pclose(f), 0);
        FILE *r = fopen("posix_more.out", "r");
        CHECK(r != NULL && fgets(line, sizeof line, r) != NULL);
        CHECK_STR(line, "to the command\n");
        if (r) fclose(r);
        remove("posix_more.out");
    }
    errno = 0;
    CHECK(popen("true", "rw") == NULL);
    CHECK_EQ(errno, EINVAL);
    CHECK(popen(NULL, "r") == NULL);
    errno = 0;
    CHECK_EQ(pclose(stdout), -1);                /* not a stream of popen */
    CHECK_EQ(errno, ECHILD);
    /* no file is left behind */
    f = popen("ls zeppipe_* 2>/dev/null | wc -l", "r");
    /* The pattern is listed while this command is still running, so a file left by an earlier
       popen would raise the count above 1. */
    CHECK(f && fgets(line, sizeof line, f) != NULL);
    CHECK_EQ(atoi(line), 1);                     /* only this command's own */
    if (f) pclose(f);
}

/* dlsym returns an untyped pointer, so nothing verifies that this signature matches the function
   in the module. */
typedef int (*twice_fn)(int);

static void modules(void)
{
    CHECK(dlerror() == NULL);
    void *m = dlopen("c99mod", RTLD_NOW);
    CHECK(m != NULL);
    if (m) {
        /* ISO C defines no direct conversion from an object pointer to a function pointer, hence
           the step through an integer. It relies on unsigned long being wide enough for a pointer. */
        twice_fn twice = (twice_fn)(unsigned long)dlsym(m, "c99mod_twice");
        CHECK(twice && twice(21) == 42);
        CHECK(dlsym(m, "no_such_entry") == NULL);
        /* The text belongs to the library and may be overwritten by a later dl call, so it is
           examined before the next one. */
        const char *e = dlerror();
        CHECK(e && strstr(e, "no_such_entry") != NULL);
        CHECK(dlerror() == NULL);                /* handed out once */
        CHECK_EQ(dlclose(m), 0);
    }
    CHECK(dlopen("no_such_module", RTLD_LAZY) == NULL);
    const char *e = dlerror();
    CHECK(e && strstr(e, "no_such_module") != NULL);
    /* A null name, which POSIX uses for the program itself, is expected to fail here and to leave
       a message. */
    CHECK(dlopen(NULL, RTLD_NOW) == NULL);
    CHECK(dlerror() != NULL);
}

static void formatting(void)
{
    char *s = NULL;
    /* "%05.1f" rounds to 3.1 and pads with zeros to width 5, giving "003.1"; 2 + 1 + 1 + 1 + 5
       makes 10. */
    CHECK_EQ(asprintf(&s, "%d-%s-%05.1f", 42, "x", 3.14159), 10);
    CHECK(s && strcmp(s, "42-x-003.1") == 0);
    free(s);
    static char big[3000];
    /* The last byte of the static array stays 0, leaving 2999 letters; the two brackets make 3001. */
    memset(big, 'b', sizeof big - 1);
    CHECK_EQ(asprintf(&s, "<%s>", big), 3001);
    CHECK(s && s[0] == '<' && s[3000] == '>' && s[3001] == 0);
    free(s);
    /* An empty result is still an allocated string holding its terminator, and has to be freed. */
    CHECK_EQ(asprintf(&s, "%s", ""), 0);
    CHECK(s && s[0] == 0);
    free(s);

    int fd = open("posix_more.dp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    CHECK_EQ(dprintf(fd, "n=%d %s\n", 7, "seven"), 10);
    close(fd);
    FILE *f = fopen("posix_more.dp", "r");
    char line[32] = "";
    CHECK(f && fgets(line, sizeof line, f));
    CHECK_STR(line, "n=7 seven\n");
    if (f) fclose(f);
    remove("posix_more.dp");
    CHECK_EQ(dprintf(-1, "x"), -1);
}

static void strings(void)
{
    /* strsep overwrites each separator with a null byte, so the text must be writable. Two commas
       in a row give an empty token, and p becomes NULL with the last one. */
    char text[] = "a,b,,c";
    char *p = text, *tok;
    static const char *expect[] = {"a", "b", "", "c"};
    int n = 0;
    while ((tok = strsep(&p, ",")) != NULL) {
        /* Keeps the index inside the table while n goes on counting, so surplus tokens show up in
           the check after the loop. */
        if (n < 4) CHECK_STR(tok, expect[n]);
        n++;
    }
    CHECK_EQ(n, 4);
    CHECK(p == NULL);

    char buf[8];
    /* The result is the length of the source, so 10 against a size of 8 reports truncation; 7
       characters and the terminator were stored. */
    CHECK_EQ(strlcpy(buf, "0123456789", sizeof buf), 10);
    CHECK_STR(buf, "0123456");
    CHECK_EQ(strlcpy(buf, "ab", sizeof buf), 2);
    /* Returns the length it tried to make, 2 + 8 = 10, though only five more characters fit. */
    CHECK_EQ(strlcat(buf, "cdefghij", sizeof buf), 10);
    CHECK_STR(buf, "abcdefg");
    /* None of the first 3 bytes is a terminator, so the old length counts as 3; 3 + 1 gives 4 and
       the buffer stays as it was. */
    CHECK_EQ(strlcat(buf, "x", 3), 4);           /* no terminator within size */
    CHECK_EQ(strlcpy(buf, "zz", 0), 2);
    CHECK_STR(buf, "abcdefg");                   /* size 0: nothing written */

    /* Trailing separators do not count: "//a//b//" gives "b", and the separators before it are
       dropped too, leaving "//a". Backslashes and a drive prefix also divide a path. */
    static const struct { const char *path, *base, *dir; } names[] = {
        {"/usr/lib", "lib", "/usr"},
        {"/usr/", "usr", "/"},
        {"usr", "usr", "."},
        {"/", "/", "/"},
        {"//a//b//", "b", "//a"},
        {"", ".", "."},
        {"C:\\dir\\file.txt", "file.txt", "C:\\dir"},
        {"C:file", "file", "C:"},
        {"a/b", "b", "a"},
    };
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        /* Each function gets its own copy, because both may write into their argument. */
        char x[64], y[64];
        strcpy(x, names[i].path);
        strcpy(y, names[i].path);
        CHECK_STR(basename(x), names[i].base);
        CHECK_STR(dirname(y), names[i].dir);
    }
    CHECK_STR(basename(NULL), ".");
    CHECK_STR(dirname(NULL), ".");
}

static void owners(void)
{
    FILE *f = fopen("posix_more.own", "w");
    fputs("x", f);
    fclose(f);
    CHECK_EQ(getuid(), 0);
    CHECK_EQ(geteuid(), 0);
    CHECK_EQ(getgid(), 0);
    CHECK_EQ(getegid(), 0);
    CHECK_EQ(chown("posix_more.own", 0, 0), 0);
    /* An id of -1 means leave that one unchanged, so no other owner is being asked for. */
    CHECK_EQ(chown("posix_more.own", (uid_t)-1, (gid_t)-1), 0);
    errno = 0;
    CHECK_EQ(chown("posix_more.own", 1000, 0), -1);
    CHECK_EQ(errno, EPERM);
    errno = 0;
    CHECK_EQ(chown("posix_more.none", 0, 0), -1);
    CHECK_EQ(errno, ENOENT);
    CHECK_EQ(lchown("posix_more.own", 0, 0), 0);

    struct stat a, b;
    CHECK_EQ(lstat("posix_more.own", &a), 0);
    CHECK_EQ(stat("posix_more.own", &b), 0);
    CHECK(a.st_size == b.st_size && a.st_mode == b.st_mode);

    int fd = open("posix_more.own", O_RDONLY);
    CHECK_EQ(fchown(fd, 0, 0), 0);
    CHECK_EQ(fchmod(fd, 0444), 0);
    CHECK_EQ(stat("posix_more.own", &b), 0);
    CHECK((b.st_mode & S_IWRITE) == 0);
    /* Writing is allowed again before the unlink below, since Windows refuses to remove a
       read-only file. */
    CHECK_EQ(fchmod(fd, 0644), 0);
    CHECK_EQ(stat("posix_more.own", &b), 0);
    CHECK((b.st_mode & S_IWRITE) != 0);
    close(fd);
    /* fd keeps its old number after close, and nothing is opened in between that could take it
       over. */
    errno = 0;
    CHECK_EQ(fchmod(fd, 0644), -1);
    CHECK_EQ(errno, EBADF);
    errno = 0;
    CHECK_EQ(fchown(fd, 0, 0), -1);
    CHECK_EQ(errno, EBADF);
    CHECK_EQ(unlink("posix_more.own"), 0);

    CHECK(environ == _environ);
    setenv("ZEP_AUDIT_ENV", "1", 1);
    int seen = 0;
    /* environ is read after setenv, which may move the array. A sum of 1 rules out both a missing
       and a doubled entry. */
    for (char **e = environ; *e; ++e) seen += strcmp(*e, "ZEP_AUDIT_ENV=1") == 0;
    CHECK_EQ(seen, 1);
}

/* volatile sig_atomic_t is the type the C standard lets a handler store to. */
static volatile sig_atomic_t got_signal;
static void on_usr1(int sig) { got_signal = sig; }

static void handles_and_system(void)
{
    int fd = open("posix_more.fc", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CHECK(fd >= 0);
    CHECK_EQ(fcntl(fd, F_GETFD), FD_CLOEXEC);
    CHECK_EQ(fcntl(fd, F_SETFD, FD_CLOEXEC), 0);       /* what it has */
    errno = 0;
    CHECK_EQ(fcntl(fd, F_SETFD, 0), -1);               /* the host cannot change it */
    CHECK_EQ(errno, ENOTSUP);
    CHECK_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_WRONLY);
    CHECK_EQ(fcntl(fd, F_GETFL) & O_APPEND, 0);
    CHECK_EQ(fcntl(fd, F_SETFL, O_APPEND), 0);
    CHECK_EQ(fcntl(fd, F_GETFL) & O_APPEND, O_APPEND);
    CHECK_EQ(write(fd, "ab", 2), 2);
    /* With O_APPEND set, the move to 0 does not affect where the next write lands. Without it "cd"
       would replace "ab" and the size checked below would be 2, not 4. */
    lseek(fd, 0, SEEK_SET);
    CHECK_EQ(write(fd, "cd", 2), 2);                   /* appended all the same */
    /* Asks for the lowest free number that is at least 40. Closing the copy leaves fd open. */
    int copy = fcntl(fd, F_DUPFD, 40);
    CHECK(copy >= 40);
    CHECK_EQ(close(copy), 0);
    errno = 0;
    CHECK_EQ(fcntl(fd, 999), -1);
    CHECK_EQ(errno, EINVAL);
    close(fd);
    errno = 0;
    CHECK_EQ(fcntl(fd, F_GETFL), -1);
    CHECK_EQ(errno, EBADF);
    struct stat st;
    CHECK(stat("posix_more.fc", &st) == 0 && st.st_size == 4);
    fd = open("posix_more.fc", O_RDWR);
    CHECK_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDWR);
    /* This open had no O_CLOEXEC, so the flag reads as 0, unlike on the first handle. */
    CHECK_EQ(fcntl(fd, F_GETFD), 0);
    close(fd);
    unlink("posix_more.fc");

    CHECK(getppid() > 0 && getppid() != getpid());
    CHECK_EQ(sched_yield(), 0);
    struct utsname u;
    CHECK_EQ(uname(&u), 0);
    CHECK_STR(u.sysname, "ZEP");
    CHECK(u.release[0] >= '0' && u.release[0] <= '9' && strchr(u.release, '.'));
    CHECK(u.nodename[0] != 0);

    /* The handler has to be in place before the kill, as the default action would end the program.
       A signal sent to itself is handled before kill returns, so the result can be read at once. */
    signal(SIGUSR1, on_usr1);
    CHECK_EQ(kill(getpid(), SIGUSR1), 0);
    CHECK_EQ(got_signal, SIGUSR1);
    /* Signal 0 delivers nothing and only asks whether sending would be possible. */
    CHECK_EQ(kill(0, 0), 0);
    errno = 0;
    CHECK_EQ(kill(getpid() + 1, SIGTERM), -1);
    CHECK_EQ(errno, EPERM);
    errno = 0;
    CHECK_EQ(kill(getpid(), 77), -1);
    CHECK_EQ(errno, EINVAL);
}

/* Filled by sigsetjmp, and valid for a jump only while the function that called it has not
   returned. */
static sigjmp_buf jump;

static void no_links(void)
{
    FILE *f = fopen("posix_more.ln", "w");
    fputs("0123456789", f);
    fclose(f);
    char buf[64];
    errno = 0;
    CHECK_EQ(readlink("posix_more.ln", buf, sizeof buf), -1);
    CHECK_EQ(errno, EINVAL);                    /* not a link */
    errno = 0;
    CHECK_EQ(readlink("posix_more.none", buf, sizeof buf), -1);
    CHECK_EQ(errno, ENOENT);
    errno = 0;
    CHECK_EQ(link("posix_more.ln", "posix_more.ln2"), -1);
    CHECK_EQ(errno, EPERM);
    /* The refused link must not have created the new name. */
    CHECK(access("posix_more.ln2", F_OK) != 0);
    errno = 0;
    CHECK_EQ(symlink("posix_more.ln", "posix_more.ln2"), -1);
    CHECK_EQ(errno, EPERM);
    CHECK_EQ(truncate("posix_more.ln", 3), 0);
    struct stat st;
    CHECK(stat("posix_more.ln", &st) == 0 && st.st_size == 3);
    errno = 0;
    CHECK_EQ(truncate("posix_more.none", 0), -1);
    CHECK_EQ(errno, ENOENT);
    CHECK_EQ(pathconf("posix_more.ln", _PC_NAME_MAX), NAME_MAX);
    CHECK_EQ(pathconf(".", _PC_PATH_MAX), PATH_MAX);
    /* A link limit of 1 agrees with link being refused above: a file has just its one name. */
    CHECK_EQ(fpathconf(1, _PC_LINK_MAX), 1);
    errno = 0;
    CHECK_EQ(fpathconf(999, _PC_NAME_MAX), -1);
    CHECK_EQ(errno, EBADF);
    errno = 0;
    CHECK_EQ(pathconf(".", 12345), -1);
    CHECK_EQ(errno, EINVAL);
    unlink("posix_more.ln");

    char host[256];
    CHECK_EQ(gethostname(host, sizeof host), 0);
    CHECK(host[0] != 0);
    errno = 0;
    /* One byte holds only the terminator, so the name cannot fit. */
    CHECK_EQ(gethostname(host, 1), -1);
    CHECK_EQ(errno, ENAMETOOLONG);

    /* volatile because it changes between sigsetjmp and siglongjmp; otherwise its value after the
       jump would be indeterminate. The jump makes sigsetjmp return 5, so the block is not entered
       again and rounds stays 1. */
    volatile int rounds = 0;
    if (sigsetjmp(jump, 1) == 0) {
        rounds++;
        siglongjmp(jump, 5);
    }
    CHECK_EQ(rounds, 1);
}

int main(void)
{
    no_links();
    handles_and_system();
    pipes();
    modules();
    formatting();
    strings();
    owners();
    return TEST_DONE();
}
