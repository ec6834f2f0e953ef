/* hello.c - a tour of the runtime: printf and sscanf, a runtime message
 * fetched from the message file, a heap round trip, a thread, character
 * classes, sorting, a signal handler, and the exit code. */
#include <ctype.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "zephost.h"

static volatile int thread_done;
static void worker(void *arg) {
    printf("hello from a second thread (%s)\n", (const char *)arg);
    thread_done = 1;
}

static int by_char(const void *a, const void *b) {
    return *(const char *)a - *(const char *)b;
}

static void on_signal(int sig) {
    printf(sig == SIGINT ? "interrupt signal handled\n" : "unexpected signal\n");
}

int main(void) {
    printf("hello, world: %d + %d = %d, pi is about %.5f, 1/3 is %.17g\n", 2, 2, 2 + 2, 3.14159265358979,
           1.0 / 3.0);
    printf("zepcrt says: %s\n", strerror(ENOMEM)); /* the text of errno 13, from VRTA.MSG */

    int count;
    double price;
    char item[16];
    if (sscanf("12 2.50 apples", "%d %lf %15s", &count, &price, item) == 3)
        printf("%d %s at %.2f cost %8.2f\n", count, item, price, count * price);

    char *block = malloc(64);
    strcpy(block, "heap round trip ok");
    block = realloc(block, 4096);
    printf("%s\n", block);
    free(block);

    _beginthread(worker, 0, 65536, "started with _beginthread");
    while (!thread_done) DosSleep(1);

    char word[] = "runtime";
    qsort(word, strlen(word), 1, by_char);
    for (char *p = word; *p; ++p) *p = (char)toupper(*p);
    printf("sorted and upper-cased: %s\n", word);

    signal(SIGINT, on_signal);
    raise(SIGINT);
    return 7; /* the exit code the example ends with */
}
