/* messages_sys.h - the message tests' fixtures: scratch directories, files
 * with given bytes, and child runs of the test program with a chosen
 * environment and working directory.
 *
 * The library has no file or process services for the tests to use yet, so
 * these call the Linux kernel directly (32-bit x86 system calls).  A host
 * file handle is a Linux descriptor, so the descriptors made here are valid
 * host handles.
 */
#ifndef MESSAGES_SYS_H
#define MESSAGES_SYS_H
#include <string.h>

static inline long ms_sys(long nr, long a, long b, long c) {
    long r;
    __asm__ volatile("int $0x80" : "=a"(r) : "a"(nr), "b"(a), "c"(b), "d"(c) : "memory");
    return r;
}

enum { MS_EXIT = 1, MS_FORK = 2, MS_READ = 3, MS_WRITE = 4, MS_OPEN = 5, MS_CLOSE = 6,
       MS_WAITPID = 7, MS_UNLINK = 10, MS_EXECVE = 11, MS_CHDIR = 12, MS_LSEEK = 19,
       MS_GETPID = 20, MS_MKDIR = 39, MS_RMDIR = 40, MS_GETCWD = 183 };
enum { MS_O_RDONLY = 0, MS_O_RDWR = 2, MS_O_CREAT_TRUNC = 0x40 | 0x200 };

/* Append s to the string dst; returns dst. */
static inline char *ms_append(char *dst, const char *s) {
    size_t n = strlen(dst), m = strlen(s);
    memcpy(dst + n, s, m + 1);
    return dst;
}

/* Build dst = a + b (+ c); returns dst. */
static inline char *ms_join(char *dst, const char *a, const char *b, const char *c) {
    dst[0] = 0;
    ms_append(ms_append(dst, a), b);
    return c ? ms_append(dst, c) : dst;
}

static inline void ms_decimal(unsigned long v, char *out) {
    char tmp[12];
    int n = 0;
    do tmp[n++] = (char)('0' + v % 10); while (v /= 10);
    while (n) *out++ = tmp[--n];
    *out = 0;
}

/* A fresh scratch directory /tmp/zepmsg-<pid>-<tag>; returns 0 on success. */
static inline int ms_scratch_dir(char *path, const char *tag) {
    char pid[12];
    ms_decimal((unsigned long)ms_sys(MS_GETPID, 0, 0, 0), pid);
    ms_join(path, "/tmp/zepmsg-", pid, "-");
    ms_append(path, tag);
    return ms_sys(MS_MKDIR, (long)path, 0755, 0) == 0 ? 0 : -1;
}

/* Write n bytes to the file path (created or emptied); 0 on success. */
static inline int ms_write_file(const char *path, const void *bytes, unsigned n) {
    long fd = ms_sys(MS_OPEN, (long)path, MS_O_RDWR | MS_O_CREAT_TRUNC, 0644);
    if (fd < 0) return -1;
    long w = n ? ms_sys(MS_WRITE, fd, (long)bytes, (long)n) : 0;
    ms_sys(MS_CLOSE, fd, 0, 0);
    return w == (long)n ? 0 : -1;
}

/* A new empty scratch file for reading back what the library writes;
 * returns its descriptor (a host handle) or -1. */
static inline int ms_capture_open(const char *path) {
    return (int)ms_sys(MS_OPEN, (long)path, MS_O_RDWR | MS_O_CREAT_TRUNC, 0644);
}

/* The whole content of descriptor fd as a string (at most cb - 1 bytes). */
static inline const char *ms_capture_read(int fd, char *buf, unsigned cb) {
    ms_sys(MS_LSEEK, fd, 0, 0);
    long n = ms_sys(MS_READ, fd, (long)buf, (long)(cb - 1));
    buf[n > 0 ? n : 0] = 0;
    return buf;
}

/* Empty a capture file again. */
static inline void ms_capture_reset(const char *path, int fd) {
    long fd2 = ms_sys(MS_OPEN, (long)path, MS_O_RDWR | MS_O_CREAT_TRUNC, 0644);
    if (fd2 >= 0) ms_sys(MS_CLOSE, fd2, 0, 0);
    ms_sys(MS_LSEEK, fd, 0, 0);
}

static inline void ms_remove(const char *path) { ms_sys(MS_UNLINK, (long)path, 0, 0); }
static inline void ms_remove_dir(const char *path) { ms_sys(MS_RMDIR, (long)path, 0, 0); }
static inline int ms_chdir(const char *path) { return (int)ms_sys(MS_CHDIR, (long)path, 0, 0); }
static inline void ms_getcwd(char *buf, unsigned cb) {
    if (ms_sys(MS_GETCWD, (long)buf, (long)cb, 0) < 0) buf[0] = 0;
}

/* Run this program again as argv[0..] with exactly the environment env
 * (null-terminated), in directory cwd; returns its exit code, or -1. */
static inline int ms_run_child(char *const *argv, char *const *env, const char *cwd) {
    long pid = ms_sys(MS_FORK, 0, 0, 0);
    if (pid < 0) return -1;
    if (pid == 0) {
        if (ms_chdir(cwd) == 0) ms_sys(MS_EXECVE, (long)"/proc/self/exe", (long)argv, (long)env);
        ms_sys(MS_EXIT, 127, 0, 0);
    }
    int status = 0;
    if (ms_sys(MS_WAITPID, pid, (long)&status, 0) != pid) return -1;
    return (status & 0x7F) ? -1 : (status >> 8) & 0xFF;
}

/* A message file holding one message (5013 = text) in the library's format;
 * returns its size.  f must hold 28 + strlen(text) bytes. */
static inline void ms_put32(unsigned char *p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

static inline unsigned ms_one_message(unsigned char *f, const char *text) {
    unsigned n = (unsigned)strlen(text);
    memcpy(f, "ZMSG\1\0\0\0", 8);
    ms_put32(f + 8, 1);
    ms_put32(f + 12, 28 + n);
    ms_put32(f + 16, 5013);
    ms_put32(f + 20, 28);
    ms_put32(f + 24, n);
    memcpy(f + 28, text, n);
    return 28 + n;
}

#endif
