// The locale subsystem's host pieces: the check that a module file is
// whole before the loader maps it, and the host's locale directory.
#include "host_internal.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace {

bool read_at(int fd, void *buf, size_t n, off_t at) {
    return pread(fd, buf, n, at) == ssize_t(n);
}

}  // namespace

namespace zh {

// Whether the file is a whole 32-bit i386 shared object: the loader maps
// the segments straight from the file, so one cut short must be refused
// before it is mapped.
bool whole_module(const char *path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    Elf32_Ehdr eh;
    bool ok = fstat(fd, &st) == 0 && read_at(fd, &eh, sizeof eh, 0) &&
              memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS32 &&
              eh.e_type == ET_DYN && eh.e_machine == EM_386 && eh.e_phentsize == sizeof(Elf32_Phdr) &&
              eh.e_phnum > 0 && eh.e_phnum < 64;
    uint64_t size = ok ? uint64_t(st.st_size) : 0;
    ok = ok && uint64_t(eh.e_phoff) + uint64_t(eh.e_phnum) * sizeof(Elf32_Phdr) <= size;
    ok = ok && uint64_t(eh.e_shoff) + uint64_t(eh.e_shnum) * eh.e_shentsize <= size;
    for (uint32_t i = 0; ok && i < eh.e_phnum; ++i) {
        Elf32_Phdr ph;
        ok = read_at(fd, &ph, sizeof ph, off_t(eh.e_phoff + i * sizeof ph));
        if (ok && (ph.p_type == PT_LOAD || ph.p_type == PT_DYNAMIC))
            ok = uint64_t(ph.p_offset) + ph.p_filesz <= size && ph.p_filesz <= ph.p_memsz;
    }
    close(fd);
    return ok;
}

}  // namespace zh

extern "C" {

/* ZhLocalePath */
const char *ZhLocalePath(void) {
    static char dir[PATH_MAX + 16];
    static bool done;
    if (!done) {
        const char *data = zh::data_dir();
        struct stat st;
        if (data && *data) {
            snprintf(dir, sizeof dir, "%s/locale", data);
            if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) dir[0] = 0;
        }
        done = true;
    }
    return dir[0] ? dir : nullptr;
}

}  // extern "C"
