/* dirtree.c - list a directory tree with sizes and modification times.
 *
 *   ./zep run examples/dirtree.c [directory]
 *
 * Walks the tree with the host's directory search (DosFindFirst and
 * DosFindNext), builds each entry's name with _makepath, and takes size
 * and time from _stat. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include "zephost.h"

static long total_files, total_bytes;

static void list(const char *dir, int depth) {
    char pattern[_MAX_PATH];
    _makepath(pattern, NULL, dir, "*", NULL);
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 found;
    uint32_t count = 1;
    uint32_t rc = DosFindFirst(pattern, &h, FILE_DIRECTORY, &found, sizeof found, &count, FIL_STANDARD);
    while (rc == 0) {
        if (strcmp(found.achName, ".") != 0 && strcmp(found.achName, "..") != 0) {
            char path[_MAX_PATH];
            _makepath(path, NULL, dir, found.achName, NULL);
            struct stat st;
            if (_stat(path, &st) == 0) {
                char when[32];
                strftime(when, sizeof when, "%Y-%m-%d %H:%M", localtime(&st.st_mtime));
                if (S_ISDIR(st.st_mode)) {
                    printf("%*s%s\\  %s\n", depth * 2, "", found.achName, when);
                    list(path, depth + 1);
                } else {
                    printf("%*s%-30s %10ld  %s\n", depth * 2, "", found.achName, st.st_size, when);
                    ++total_files;
                    total_bytes += st.st_size;
                }
            }
        }
        count = 1;
        rc = DosFindNext(h, &found, sizeof found, &count);
    }
    DosFindClose(h);
}

int main(int argc, char **argv) {
    char full[_MAX_PATH];
    if (!_fullpath(full, argc > 1 ? argv[1] : ".", sizeof full)) {
        perror("dirtree");
        return 1;
    }
    printf("%s\n", full);
    list(full, 1);
    printf("%ld files, %ld bytes\n", total_files, total_bytes);
    return 0;
}
