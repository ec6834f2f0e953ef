// Internal declarations shared by the host layer's source files.
#pragma once
#define ZEPHOST_BUILDING 1
#include "zephost.h"
#include <errno.h>

namespace zh {

// Turn a Linux errno value into the host return code.  Every host service
// reports failures through this one helper.
APIRET from_errno(int err);

// Thread blocks: the calling thread's block, created on first use.
HostThreadInfo *current_tib();
// Claim the lowest free thread identifier (1 for the first caller).
uint32_t claim_thread_id();
void release_thread_id(uint32_t tid);

// The process block, built once from the Linux process.
HostProcessInfo *process_info();

// Directory holding the library's data files (…/share/zepcrt), found from
// where libzephost.so lives.  Empty string when it cannot be found.
const char *data_dir();

// Exceptions (exception_threads.cpp).  A thread block that becomes a thread's own
// is attached (alternate signal stack, asynchronous signals routed to
// thread 1) and detached when the thread ends.
void exceptions_attach(HostThreadInfo *tib);
void exceptions_detach();
// Exit unwind of the calling thread's chain before it or the process ends.
void exit_unwind();
// Before the process ends: every other thread sees an asynchronous process
// termination; waits (bounded) until each has dispatched it.
void end_other_threads();
// Blocking services: take a mark before waiting; after an EINTR,
// interrupted_since(mark) says whether a handler took an asynchronous
// exception on this thread meanwhile (the call then returns 95).
uint32_t interrupt_mark();
bool interrupted_since(uint32_t mark);

}  // namespace zh
