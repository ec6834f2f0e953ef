/* _stat (zepcrt) or stat (glibc) of 100,000 names, half of them existing
 * files, half missing, in a directory of 64 files; the host's path mapping
 * is part of the measured work. */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#ifndef __ZEPCRT__
#include <unistd.h>
#define _stat stat
#endif

static volatile long checksum;

static void name_of(char *out, const char *prefix, int n) {
    size_t len = strlen(prefix);
    memcpy(out, prefix, len);
    char digits[12];
    int k = 0;
    do { digits[k++] = (char)('0' + n % 10); n /= 10; } while (n);
    while (k) out[len++] = digits[--k];
    out[len] = 0;
}

int main(void) {
    if (system("rm -rf bench_stat.d && mkdir bench_stat.d && cd bench_stat.d && "
               "for i in $(seq 0 63); do : > f$i; done") != 0)
        return 1;
    char names[128][40];
    for (int i = 0; i < 64; ++i) {
        name_of(names[2 * i], "bench_stat.d/f", i);
        name_of(names[2 * i + 1], "bench_stat.d/missing", i);
    }
    struct stat st;
    long found = 0;
    for (int i = 0; i < 100000; ++i)
        if (_stat(names[i & 127], &st) == 0) found += (long)st.st_size + 1;
    checksum = found;
    system("rm -rf bench_stat.d");
    return found == 50000 ? 0 : 2;
}
