// files_internal.h - what the file-service sources share: the handle
// table with its share locks (files_table.cpp), the handle limit
// (files_io.cpp) and names (files_info.cpp).
#pragma once
#define _FILE_OFFSET_BITS 64
#include "host_internal.h"

namespace zh::files {

constexpr uint32_t kPathMax = 4096;

// The share locks of a handle and its duplicates.
struct ShareLocks;
// Apply the share mode of a new handle fd on a regular file: 0, or 32 on a
// conflict; *out receives the lock record (null when unprotected).
APIRET claim_share(int fd, uint32_t access, uint32_t share, ShareLocks **out);
void drop_share(ShareLocks *s);
// Record a handle opened by DosOpen (replacing whatever fd was).
void record_open(int fd, uint32_t open_mode, bool regular, ShareLocks *locks);
// Whether fd is a regular file; false with *rc set when fd is bad.
bool is_regular(int fd, APIRET *rc);

// The soft descriptor limit brought under the ceiling (the hard limit, or
// ZEPHOST_MAX_FH) once; the ceiling.
void init_limits();
uint64_t limit_ceiling();

// The Linux path of a host name; 2 (no such file) or 3 (no such directory)
// for a missing path; the code of a failed open or stat.
APIRET map_name(const char *name, char *path);
APIRET missing_code(const char *path);
APIRET open_failure(int err, const char *path);

}  // namespace zh::files
