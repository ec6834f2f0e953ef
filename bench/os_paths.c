/* 1,000,000 rounds of making a path absolute, splitting it into drive,
 * directory, name and extension, and joining the parts again: _fullpath,
 * _splitpath and _makepath (zepcrt) against the same work written plainly
 * over getcwd (glibc). */
#include <stdlib.h>
#include <string.h>
#ifndef __ZEPCRT__
#include <unistd.h>

/* The current directory, then the relative path with "." and ".." resolved. */
static char *_fullpath(char *out, const char *path, size_t size) {
    char buf[4096];
    size_t n;
    /* An absolute path starts from an empty buffer, any other from the current directory. */
    if (path[0] == '/') {
        buf[0] = 0;
        n = 0;
    } else {
        if (!getcwd(buf, sizeof buf)) return 0;
        n = strlen(buf);
    }
    const char *p = path;
    while (*p) {
        while (*p == '/') ++p;
        const char *e = p;
        while (*e && *e != '/') ++e;
        size_t len = (size_t)(e - p);
        /* A "." component adds nothing. */
        if (len == 1 && p[0] == '.') {
        } else if (len == 2 && p[0] == '.' && p[1] == '.') {
            while (n > 0 && buf[n - 1] != '/') --n;
            /* The loop above stops just after a slash, which goes too: ".." turns "/a/b" into
               "/a". At the root n is already 0 and stays there. */
            if (n > 0) --n;
        } else if (len) {
            buf[n++] = '/';
            memcpy(buf + n, p, len);
            n += len;
        }
        p = e;
    }
    /* When no component is left, the result is the root itself. */
    if (n == 0) buf[n++] = '/';
    buf[n] = 0;
    /* The size must cover the terminator as well; if it does not, out is left untouched and null
       is returned. */
    if (n + 1 > size) return 0;
    memcpy(out, buf, n + 1);
    return out;
}

static void _splitpath(const char *path, char *drive, char *dir, char *name, char *ext) {
    const char *slash = strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    /* Searching from the base name keeps dots in directories out of it: "/x.y/z" has no extension.
       Only the last dot counts, so "f.tar.gz" splits into "f.tar" and ".gz". */
    const char *dot = strrchr(base, '.');
    if (!dot) dot = base + strlen(base);
    drive[0] = 0;
    /* The directory keeps its trailing slash and the extension its dot, which lets _makepath
       rebuild the path by plain joining. */
    memcpy(dir, path, (size_t)(base - path));
    dir[base - path] = 0;
    memcpy(name, base, (size_t)(dot - base));
    name[dot - base] = 0;
    strcpy(ext, dot);
}

static void _makepath(char *out, const char *drive, const char *dir, const char *name, const char *ext) {
    (void)drive;
    strcpy(out, dir);
    strcat(out, name);
    strcat(out, ext);
}
#endif

static volatile unsigned long checksum;

int main(void) {
    static const char *const paths[] = {
        "src/module/file.c", "../other/./name.txt", "a/b/c/d/e/f.tar.gz", "plain", "dir/sub/../leaf.h",
        "x.y/z", "./deep/deeper/deepest/file.name.ext", "n",
    };
    char full[260], drive[8], dir[260], name[260], ext[260], joined[260];
    unsigned long sum = 0;
    for (int i = 0; i < 1000000; ++i) {
        if (!_fullpath(full, paths[i & 7], sizeof full)) return 1;
        _splitpath(full, drive, dir, name, ext);
        _makepath(joined, drive, dir, name, ext);
        /* Using the joined length and a byte of the name makes the sum depend on both splitting
           and joining. */
        sum += strlen(joined) + (unsigned char)name[0];
    }
    checksum = sum;
    return 0;
}
