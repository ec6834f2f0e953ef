// The main thread's stack range, found without the threads library's
// query.  That query reads /proc/self/maps through stdio and sscanf, which
// would make a large part of the C library resident in every program for
// one start-up step; this reads the same file with plain reads and gives
// the same answer.
#include "host_internal.h"
#include "raw_calls.h"

#include <stdint.h>
#include <sys/resource.h>

extern "C" void *__libc_stack_end;  // the dynamic loader's: the start-up stack pointer

namespace {

constexpr uintptr_t kPage = 4096;

// One hexadecimal number; p moves past it.
uintptr_t hex(const char *&p, const char *end) {
    uintptr_t v = 0;
    for (; p < end; ++p) {
        char c = *p;
        unsigned d = c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10) : 16u;
        if (d > 15) break;
        v = v * 16 + d;
    }
    return v;
}

struct MapsScan {
    uintptr_t addr;
    uintptr_t last_to = 0;  // end of the mapping on the line before
    uintptr_t to = 0;       // end of the mapping that holds addr
    bool found = false;

    // The start of one line: "from-to ...".
    void line(const char *p, const char *end) {
        uintptr_t from = hex(p, end);
        uintptr_t line_to = p < end && *p == '-' ? hex(++p, end) : 0;
        if (from <= addr && addr < line_to) {
            to = line_to;
            found = true;
        }
        if (!found) last_to = line_to;
    }
};

// The end of the mapping that holds addr and the end of the one before it,
// from the maps file read line by line.  Plain loops and system calls: the
// C library's string and file functions are not otherwise used at start-up.
__attribute__((optimize("no-tree-loop-distribute-patterns")))
bool find_mapping(uintptr_t addr, uintptr_t *to_out, uintptr_t *last_to_out) {
    int fd = zh::raw_open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    MapsScan scan{addr};
    char buf[2048];
    size_t have = 0, start = 0;  // unread bytes: buf[start, have)
    bool at_eof = false, in_line = false;  // in_line: the start of the current line is taken
    while (!scan.found) {
        size_t nl = start;
        while (nl < have && buf[nl] != '\n') ++nl;
        if (nl == have && !at_eof) {  // no whole line: move the part to the front, read more
            size_t rest = have - start;
            for (size_t i = 0; i < rest; ++i) buf[i] = buf[start + i];
            start = 0;
            have = rest;
            if (have == sizeof buf) {  // a line longer than the buffer: take its start
                if (!in_line) scan.line(buf, buf + have);
                in_line = true;
                have = 0;
            }
            long n = zh::raw_read(fd, buf + have, sizeof buf - have);
            if (n <= 0) at_eof = true;
            else have += size_t(n);
            continue;
        }
        if (nl == have && start == have) break;  // end of the file
        if (!in_line) scan.line(buf + start, buf + nl);
        in_line = false;
        start = nl < have ? nl + 1 : have;
    }
    zh::raw_close(fd);
    *to_out = scan.to;
    *last_to_out = scan.last_to;
    return scan.found;
}

}  // namespace

namespace zh {

bool main_thread_stack(void **limit, void **base) {
    struct rlimit rl;
    if (getrlimit(RLIMIT_STACK, &rl) != 0) return false;
    // The stack ends with the page that holds the start-up stack pointer
    // (the arguments and environment above it are not stack).
    uintptr_t stack_end = (reinterpret_cast<uintptr_t>(__libc_stack_end) & ~(kPage - 1)) + kPage;
    uintptr_t to, last_to;
    if (!find_mapping(reinterpret_cast<uintptr_t>(__libc_stack_end), &to, &last_to)) return false;
    uint64_t size = uint64_t(rl.rlim_cur) - (to - stack_end);
    size &= ~uint64_t(kPage - 1);
    if (size > stack_end - last_to) size = stack_end - last_to;  // as far as the mapping below
    *limit = reinterpret_cast<void *>(stack_end - uintptr_t(size));
    *base = reinterpret_cast<void *>(stack_end);
    return true;
}

}  // namespace zh
