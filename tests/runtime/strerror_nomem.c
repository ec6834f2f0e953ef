/* strerror, _strerror and _GetErrMsg when the thread's result buffer
 * cannot be allocated: a string of the library's own, never a null
 * pointer; once memory is there again, the message texts. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <umalloc.h>
#include "harness.h"

char *_GetErrMsg(int *number, const char *prefix);
char *_strerror(const char *prefix);

static const char kFallback[] = "Error text not available: not enough memory.";

/* A heap with no way to grow, allocated until it is full. */
static Heap_t full_heap(void) {
    static _Alignas(16) char arena[1024];
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    CHECK(h != NULL);
    while (_umalloc(h, 16) != NULL) {}
    return h;
}

int main(void) {
    Heap_t h = full_heap();
    Heap_t saved = _udefault(h);
    CHECK(malloc(1) == NULL);   /* the failure is real */

    int e = ENOENT;
    const char *results[] = {strerror(ENOMEM), strerror(ENOENT), _GetErrMsg(&e, NULL),
                             _GetErrMsg(NULL, "prefix")};
    for (unsigned i = 0; i < sizeof results / sizeof results[0]; ++i) {
        CHECK(results[i] != NULL);
        if (results[i]) CHECK_STR(results[i], kFallback);
    }
    const char *line = _strerror("prefix");
    CHECK(line != NULL);
    if (line) {
        size_t n = strlen(line);
        CHECK(n > 0 && line[n - 1] == '\n');
        CHECK(strncmp(line, kFallback, sizeof kFallback - 1) == 0);
    }

    /* memory again: the real texts, in the thread's own buffers */
    CHECK(_udefault(saved) == h);
    CHECK_STR(strerror(ENOMEM), "Not enough memory.");
    errno = ENOENT;
    CHECK_STR(_strerror("x"), "x: No such file or directory.\n");
    return TEST_DONE();
}
