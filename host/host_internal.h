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

}  // namespace zh
