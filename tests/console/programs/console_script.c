/* console_script - makes the console calls named by its arguments and
 * reports each result on stderr, one line per call ("getch=97"); the
 * screen is stdout.  Driven by tests/console/pty_driver through a
 * pseudo-terminal or pipes.
 *
 *   getch getche kbhit ungetch:N putch:N cputs:TEXT cgets:N cputs64k cprintf cscanf
 */
#include <conio.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <zephost.h>

/* Splits each argument at its first colon into a call name and an operand, and runs the calls in
   argument order within one process, so a key pushed back by one call is there for the next.
   Results go to handle 2, apart from the console output, so the two streams can be compared
   separately. The SIGINT handler only leaves a mark, which the next report prints and clears. An
   unknown name stops the run with status 2. */
static volatile int signals_seen;

/* Reading stops at the first character that is not a digit: "-12x" gives -12, and a text without
   digits gives 0. */
static int number(const char *s)
{
    int n = 0, neg = *s == '-';
    for (s += neg; *s >= '0' && *s <= '9'; ++s) n = n * 10 + (*s - '0');
    return neg ? -n : n;
}
/* Installs itself again because a delivery resets the handler to the default, and a second signal
   would then end the process. */
static void on_signal(int sig) { signals_seen = sig; signal(sig, on_signal); }

static void say(const char *text)
{
    uint32_t n;
    DosWrite(2, text, strlen(text), &n);
}

/* Must directly follow the call it describes, since errno and _doserrno are read here. They are
   printed only for a failure, as a successful call may leave old values in them. */
static void report(const char *name, long value, int failed)
{
    char line[400], num[16];
    strcpy(line, name);
    strcat(line, "=");
    _ltoa(value, num, 10);
    strcat(line, num);
    if (failed) {
        strcat(line, " errno=");
        _ltoa(errno, num, 10);
        strcat(line, num);
        strcat(line, " host=");
        _ltoa(_doserrno, num, 10);
        strcat(line, num);
    }
    if (signals_seen) {
        strcat(line, signals_seen == SIGINT ? " signal=INT" : " signal=other");
        signals_seen = 0;
    }
    strcat(line, "\n");
    say(line);
}

int main(int argc, char **argv)
{
    signal(SIGINT, on_signal);
    for (int i = 1; i < argc; ++i) {
        char *a = argv[i], *arg = strchr(a, ':');
        if (arg) *arg++ = 0;
        if (!strcmp(a, "getch")) { int c = _getch(); report(a, c, c == -1); }
        else if (!strcmp(a, "getche")) { int c = _getche(); report(a, c, c == -1); }
        else if (!strcmp(a, "kbhit")) report(a, _kbhit(), 0);
        else if (!strcmp(a, "ungetch")) report(a, _ungetch(number(arg)), 0);
        else if (!strcmp(a, "putch")) { int c = _putch(number(arg)); report(a, c, c == -1); }
        else if (!strcmp(a, "cputs")) { int r = _cputs(arg); report(a, r, r != 0); }
        else if (!strcmp(a, "cputs64k")) {
            /* a text that crosses a 64 KiB address boundary: 100 bytes before it, 60 after */
            char *block = malloc(3 * 65536);
            unsigned long at = ((unsigned long)block + 65536) & ~0xFFFFul;
            char *text = (char *)at - 100;
            memset(text, 'x', 160);
            text[160] = 0;
            int r = _cputs(text);
            report(a, r, r != 0);
            free(block);
        } else if (!strcmp(a, "cprintf")) {
            report(a, _cprintf("[%5.2f|%d|%s|%x]", 3.14159, 42, "ok", 255), 0);
        } else if (!strcmp(a, "cscanf")) {
            /* These starting values show which fields were stored: when nothing matches, the
               second line still reads "-7,". */
            int n = -7;
            char word[16] = "";
            int r = _cscanf("%d %15s", &n, word);
            report(a, r, r < 0);
            char line[64] = "cscanf.values=";
            char num[16];
            strcat(line, _itoa(n, num, 10));
            strcat(line, ",");
            strcat(line, word);
            strcat(line, "\n");
            say(line);
        } else if (!strcmp(a, "cgets")) {
            char buf[260];
            /* The first byte carries the limit in, the second brings the length back. A limit of
               255 needs 2 + 255 + 1 = 258 bytes. */
            buf[0] = (char)number(arg);
            char *s = _cgets(buf);
            if (!s) { report(a, -1, 1); continue; }
            char line[300] = "cgets.text=";
            strcat(line, s);
            strcat(line, "\n");
            /* Without the cast a length of 255 could print as -1 where char is signed. */
            report(a, (unsigned char)buf[1], 0);
            say(line);
        } else {
            say("unknown call\n");
            return 2;
        }
    }
    return 0;
}
