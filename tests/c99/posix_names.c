/* The POSIX names of the handle, file-system and process functions, as a
 * portable program uses them: a file made, written, read back, looked at
 * and removed; a directory made, entered and removed; the names give what
 * the library's own functions give. */
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>
#include "harness.h"

static const char kFile[] = "posix_names.tmp";
static const char kDir[] = "posix_names.dir";

static void handles(void)
{
    unlink(kFile);
    int fd = open(kFile, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0644);
    CHECK(fd >= 0);
    CHECK_EQ(write(fd, "line one\nline two\n", 18), 18);
    CHECK_EQ(lseek(fd, 0, SEEK_CUR), 18);
    int copy = dup(fd);
    CHECK(copy >= 0 && copy != fd);
    CHECK_EQ(close(copy), 0);
    CHECK_EQ(dup2(fd, 17), 17);
    CHECK_EQ(close(17), 0);
    CHECK_EQ(isatty(fd), 0);
    CHECK_EQ(close(fd), 0);
    CHECK_EQ(close(fd), -1);                 /* closed already */

    char buf[32];
    fd = open(kFile, O_RDONLY | O_BINARY);
    CHECK(fd >= 0);
    CHECK_EQ(lseek(fd, 5, SEEK_SET), 5);
    CHECK_EQ(read(fd, buf, 3), 3);
    CHECK(memcmp(buf, "one", 3) == 0);
    FILE *f = fdopen(fd, "rb");
    CHECK(f != NULL);
    if (f) {
        CHECK_EQ(fileno(f), fd);
        /* a stream made on a handle reads from the start of the file */
        CHECK(fgets(buf, sizeof buf, f) != NULL && strcmp(buf, "line one\n") == 0);
        CHECK(fgets(buf, sizeof buf, f) != NULL && strcmp(buf, "line two\n") == 0);
        fclose(f);
    }
    CHECK_EQ(open("no/such/dir/file", O_RDONLY), -1);
}

static void file_system(void)
{
    struct stat st;
    CHECK_EQ(stat(kFile, &st), 0);
    CHECK_EQ(st.st_size, 18);
    CHECK(S_ISREG(st.st_mode));
    CHECK_EQ(access(kFile, F_OK), 0);
    CHECK_EQ(access(kFile, R_OK | W_OK), 0);
    CHECK_EQ(chmod(kFile, 0444), 0);
    CHECK_EQ(access(kFile, W_OK), -1);       /* read-only now */
    CHECK_EQ(chmod(kFile, 0644), 0);
    CHECK_EQ(access(kFile, W_OK), 0);
    struct utimbuf t = {1000000000, 1000000000};
    CHECK_EQ(utime(kFile, &t), 0);
    CHECK_EQ(stat(kFile, &st), 0);
    CHECK_EQ(st.st_mtime, 1000000000);
    CHECK_EQ(unlink(kFile), 0);
    CHECK_EQ(access(kFile, F_OK), -1);
    CHECK_EQ(stat(kFile, &st), -1);

    char here[260], there[260];
    CHECK(getcwd(here, sizeof here) != NULL);
    rmdir(kDir);
    CHECK_EQ(mkdir(kDir, 0755), 0);
    CHECK_EQ(mkdir(kDir, 0755), -1);         /* exists */
    CHECK_EQ(stat(kDir, &st), 0);
    CHECK(S_ISDIR(st.st_mode));
    CHECK_EQ(chdir(kDir), 0);
    CHECK(getcwd(there, sizeof there) != NULL);
    CHECK(strlen(there) > strlen(here) && strstr(there, kDir) != NULL);
    CHECK_EQ(chdir(".."), 0);
    CHECK(getcwd(there, sizeof there) != NULL && strcmp(there, here) == 0);
    CHECK_EQ(rmdir(kDir), 0);
    CHECK_EQ(rmdir(kDir), -1);
}

static void process(void)
{
    CHECK_EQ(getpid(), _getpid());
    CHECK(getpid() > 0);
    CHECK_EQ(putenv("POSIX_NAMES_TEST=yes"), 0);
    CHECK(getenv("POSIX_NAMES_TEST") && strcmp(getenv("POSIX_NAMES_TEST"), "yes") == 0);
}

int main(void)
{
    handles();
    file_system();
    process();
    return TEST_DONE();
}
