/* tmpfile, a 4 KiB write and fclose, 10,000 times: on disk (both in /tmp),
 * and with zepcrt's memory temporaries (TEMPMEM) against glibc's tmpfile. */
/* bench-cases: disk memory */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static volatile long checksum;

static int run(void) {
    static char block[4096];
    memset(block, 'x', sizeof block);
    long sum = 0;
    for (int i = 0; i < 10000; ++i) {
        FILE *f = tmpfile();
        if (!f) return 1;
        sum += (long)fwrite(block, 1, sizeof block, f);
        if (fclose(f) != 0) return 1;
    }
    checksum = sum;
    return sum == 10000L * 4096 ? 0 : 1;
}

int main(int argc, char **argv) {
    int memory = argc > 1 && strcmp(argv[1], "memory") == 0;
#ifdef __ZEPCRT__
    _putenv("TMP=C:\\tmp");
    const char *tempmem = getenv("TEMPMEM");
    if (memory && !(tempmem && strcmp(tempmem, "on") == 0)) {
        /* The setting is read at start-up: run again with it. */
        char command[600] = "TEMPMEM=on '";
        if (strlen(argv[0]) > 500) return 1;
        strcat(command, argv[0]);
        strcat(command, "' memory");
        return system(command);
    }
#else
    (void)memory;
#endif
    return run();
}
