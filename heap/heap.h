// heap.h - the allocator's internal interface (records and entry points
// used by the rest of the library).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "runtime/crt.h"

struct UserHeap;

extern "C" {
extern UserHeap *_reg_heap;
void *_umalloc(UserHeap *heap, size_t size);
void *_ucalloc(UserHeap *heap, size_t count, size_t size);
int _uheapmin(UserHeap *heap);
}
