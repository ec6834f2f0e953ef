// Internal declarations shared by the host layer's source files.
#pragma once
#define ZEPHOST_BUILDING 1
#include "zephost.h"
#include <errno.h>
#include <pthread.h>
#include <stddef.h>
#include <string.h>
#include <time.h>

namespace zh {

// Event semaphores shared between processes (shmem.cpp): their handles
// carry a bit of their own, and the Dos*EventSem services hand them over.
bool is_shared_sem(HEV h);
APIRET shared_sem_create(HEV *phev, uint32_t posted);
APIRET shared_sem_open(HEV h);
APIRET shared_sem_close(HEV h);
APIRET shared_sem_post(HEV h);
APIRET shared_sem_reset(HEV h, uint32_t *post_count);
APIRET shared_sem_wait(HEV h, uint32_t timeout_ms);

// Turn a Linux errno value into the host return code.  Every host service
// reports failures through this one helper.
APIRET from_errno(int err);

// Thread blocks: the calling thread's block, created on first use.
HostThreadInfo *current_tib();
// Claim the lowest free thread identifier (1 for the first caller).
uint32_t claim_thread_id();
void release_thread_id(uint32_t tid);

// The main thread's stack, [limit, base), as the threads library reports
// it (main_stack.cpp); false when it cannot be found.
bool main_thread_stack(void **limit, void **base);

// The Linux environment (linux_env.cpp): a variable's value or null, and
// setting one (start-up only: no other thread may read the environment).
const char *env_value(const char *name);
bool env_set(const char *name, const char *value);

// The process block, built once from the Linux process.
HostProcessInfo *process_info();

// Directory holding the library's data files (…/share/zepcrt), found from
// where libzephost.so lives.  Empty string when it cannot be found.
const char *data_dir();

// Whether a file is a whole 32-bit i386 shared object, every segment inside
// the file (the loader maps segments straight from the file, so one cut
// short must be refused before it is mapped).
bool whole_module(const char *path);

// Exceptions (exception_threads.cpp).  A thread block that becomes a thread's own
// is attached (alternate signal stack, asynchronous signals routed to
// thread 1) and detached when the thread ends.
void exceptions_attach(HostThreadInfo *tib);
void exceptions_detach();
// A thread that DosCreateThread starts is counted from before its creation
// until it is attached; end_other_threads waits for the count to drain, so
// that no thread runs on unseen.  thread_starting is false once the process
// has begun to end: no more threads start then.
bool thread_starting();
void thread_started();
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
// The absolute CLOCK_MONOTONIC time timeout_ms from now, for the timed
// semaphore waits (semaphores.cpp).
struct timespec deadline_after(uint32_t timeout_ms);

// ---- file system: drives, names, directories (drives.cpp, paths.cpp) ----
// A host name as a Linux path: drive letter and colon, "\" or "/", the
// current directory of each drive.  fold: replace components that do not
// exist by a case-insensitive match.  *drive (when asked) receives the
// name's drive, 1 = A.  Fails with 123 (forbidden character, unmapped
// drive, empty name) or 206 (259 characters or more).
APIRET map_name(const char *name, char *out, size_t cb, bool fold, uint32_t *drive = nullptr);
// The checks of map_name alone: 0 with the name's drive, or its code.
APIRET check_name(const char *name, uint32_t *drive);
// Case-insensitive matching of the components of a Linux path that does
// not exist as it stands; true when something was replaced.
bool fold_missing(char *path);
// The Linux directory of drive 1..26 (false when unmapped).
bool drive_root(uint32_t drive, char *out, size_t cb);
uint32_t current_drive();
// Host code of a failed operation on a Linux path: a missing name is 2
// when its directory exists, 3 when a directory on the way is missing.
APIRET path_error(int err, const char *linux_path);
// The full host name of a host name ("C:\\DIR\\NAME", "." and ".."
// resolved); ERROR_BUFFER_OVERFLOW when it does not fit in cb bytes.
APIRET full_name(const char *name, char *out, size_t cb);
// Local time stamps of the host and Linux times.
void to_stamp(int64_t t, uint16_t *date, uint16_t *time);
// The standard information of an open descriptor (DosQueryFileInfo).
APIRET handle_status(int fd, FILESTATUS3 *fs);
int64_t from_stamp(uint16_t date, uint16_t time);
// True when this process has a handle open on the file (dev, ino).
bool file_is_open(uint64_t dev, uint64_t ino);
// Whether a DosOpen handle of any process has the file open (files_io.cpp):
// 1 or 0, or -1 when the file cannot be opened to look.
int opened_through_host(const char *linux_path);

// The directories of a ";"-separated search list (DosSearchPath, LIBPATH):
// visit(dir, length) for each non-empty one in order until it returns true;
// whether one did.  An element without a drive may be a Linux list
// ("/bin:/usr/bin").
template <class Visit> bool each_search_dir(const char *list, Visit visit) {
    for (const char *p = list; p && *p;) {
        const char *end = strchr(p, ';');
        size_t n = end ? size_t(end - p) : strlen(p);
        bool has_drive = n >= 2 && p[1] == ':';
        for (size_t i = 0; i < n;) {
            size_t j = i;
            while (j < n && (has_drive || p[j] != ':')) ++j;
            if (j > i && visit(p + i, j - i)) return true;
            i = j + 1;
        }
        p = end ? end + 1 : nullptr;
    }
    return false;
}

// ---- processes (process.cpp, process_args.cpp) ------------------------------
// At start: the process block's command line in host form and COMSPEC.
void process_start(HostProcessInfo *pib);
// The variable that carries a child's argument line ("<parent pid>:<line>").
extern const char kLineVar[16];
// Split an argument line into words (blanks separate, "..." groups, \"
// a quote, 2n backslashes before a quote n); the count, with the words
// NUL-terminated one after the other in out (strlen(line) + 1 bytes) and,
// when words is not null, the first max_words of them in words.
int split_arguments(const char *line, char *out, char **words, int max_words);

// Locks of the host's own services.  While a thread holds one, the signal
// that ends the thread at process end waits until the last is released:
// parking the thread with a lock held would leave the threads that finish
// the process waiting for it (exception_threads.cpp).
void lock(pthread_mutex_t *m);
void unlock(pthread_mutex_t *m);

// Write out what the console's screen buffer holds (console.cpp); done
// before other writes to standard output and standard error.
APIRET console_flush();

}  // namespace zh
