/* bench-cases: putch cprintf */
/* Console output to a pseudo-terminal: _putch and _cprintf against glibc's
 * putchar and printf to the same kind of terminal.  The program runs itself
 * again under script(1), which gives it a terminal and drains it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef __ZEPCRT__
#include <conio.h>
#define PUT_CHAR(c) _putch(c)
#define PRINT _cprintf
#else
#define PUT_CHAR(c) putchar(c)
#define PRINT printf
#endif

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    if (!getenv("ZEP_BENCH_PTY")) {
        char command[1024];
        if (strlen(argv[0]) + strlen(argv[1]) > 900) return 2;
        sprintf(command, "ZEP_BENCH_PTY=1 script -qfec '%s %s' /dev/null >/dev/null", argv[0], argv[1]);
        return system(command) == 0 ? 0 : 1;
    }
    if (strcmp(argv[1], "putch") == 0) {
        for (long i = 0; i < 10000000; ++i) PUT_CHAR(i % 80 == 79 ? '\n' : 'a' + (int)(i % 26));
    } else {
        for (long i = 0; i < 1000000; ++i) PRINT("line %ld of %s: %8.2f\n", i, "the bench", (double)i * 0.5);
    }
    return 0;
}
