/* free on a heap whose lock cannot be taken: the library's own bookkeeping
 * failed, which is an internal error naming free. */
// zeptest: name=internal_error exit=99 stderr=function.free
#include <stdlib.h>
#include <umalloc.h>
#include "heap_view.h"

static char arena[4096] __attribute__((aligned(16)));

int main(void) {
    Heap_t h = _ucreate(arena, sizeof arena, 1, _HEAP_REGULAR, NULL, NULL);
    void *p = _umalloc(h, 10);
    HV(h)->lock.count = 0;            /* looks held */
    HV(h)->lock.event = 0x7FFFFFF0u;  /* by a semaphore that does not exist */
    free(p);
    return 0;
}
