// The heap's one path from host failures to errno (the lock itself is
// inline in heap.h).
#include "heap/heap.h"

void heap_host_error(uint32_t rc) { _crt_set_host_error(rc); }
