// debug.h - the debugging heap's internal interface: argument checks, the
// verification every debugging call makes first, and the fault reporter.
//
// Every check and every report runs under the library-wide heap-check
// lock, taken after the lock of the heap being checked.
#pragma once
#include "heap/heap.h"

#pragma GCC visibility push(hidden)

enum class VerifyKind { Skippable, Explicit, Debugger };

// A fault: its messages, then the end of the process through abort (or,
// inside _qdbg_heap_check, the return into it).  in_verify: the fault was
// found by heap_verify, whose caller holds the checked heap's lock.
void debug_fault(int code, const void *first, const void *second, const DebugRecord *record, bool in_verify);

// The checks of a heap argument and of a block pointer (faults 8, 10, 11;
// 1, 14).  chk_arg_ptr returns the block's heap.
void chk_arg_heap(UserHeap *h, const char *file, uint32_t line);
UserHeap *chk_arg_ptr(void *ptr, const char *file, uint32_t line);

// The whole-heap verification (heap lock held by the caller).
void heap_verify(UserHeap *h, const char *file, uint32_t line, VerifyKind kind);
// The checks themselves, in verification mode (heap/traverse.cpp).
void heap_verify_checks(UserHeap *h);

// The debugger's report area of _qdbg_heap_check.
constexpr uint32_t kReportWords = 559;
constexpr uint32_t kReportFaultMark = 0x12344321u;
extern uint32_t _qdbg_report[kReportWords];

#pragma GCC visibility pop
