// Shared memory objects, and the readability probe that lets the library
// validate a pointer before it trusts what lies behind it.
//
// A shared object is a POSIX shared memory file: a header page with the
// address and size, then the object, mapped at that same address in every
// process.
#include "host_internal.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// ---- shared memory objects ------------------------------------------------------
constexpr uint32_t kObjectMagic = 0x5A534D31u;   // "ZSM1"
constexpr APIRET kErrorAlreadyExists = 183;

struct ObjectHeader {
    uint32_t magic;
    uint32_t address;
    uint32_t size;
};

struct Mapping {
    uintptr_t base;
    uint32_t size;
    bool creator;
    char name[64];
};

constexpr int kMaxMappings = 32;
Mapping g_maps[kMaxMappings];
pthread_mutex_t g_map_lock = PTHREAD_MUTEX_INITIALIZER;

bool object_name(const char *name, char *out, size_t cap) {
    if (!name || !*name) return false;
    int n = snprintf(out, cap, "/zephost-mem-%u-", unsigned(getuid()));
    for (const char *s = name; *s && size_t(n) < cap - 1; ++s)
        out[n++] = (*s == '/' || *s == '\\') ? '_' : *s;
    out[n] = 0;
    return true;
}

bool remember(uintptr_t base, uint32_t size, bool creator, const char *name) {
    zh::lock(&g_map_lock);
    for (Mapping &m : g_maps) {
        if (m.base) continue;
        m = Mapping{base, size, creator, {}};
        strncpy(m.name, name, sizeof m.name - 1);
        zh::unlock(&g_map_lock);
        return true;
    }
    zh::unlock(&g_map_lock);
    return false;
}

int prot_of(uint32_t flags) {
    int prot = 0;
    if (flags & PAG_READ) prot |= PROT_READ;
    if (flags & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
    return prot ? prot : PROT_READ | PROT_WRITE;
}

}  // namespace

namespace zh {

// A new object's address, which every process must also have free: first
// the middle of the address space, far from where Linux places libraries
// and mappings (from the top down, at random offsets) and the data segment
// (from the bottom up); else wherever Linux puts it.
void *map_shared_object(uint32_t size, int prot, int fd) {
    constexpr uintptr_t kFirst = 0x60000000u, kEnd = 0xA0000000u, kStep = 0x01000000u;
    for (uintptr_t at = kFirst; at + size <= kEnd && at + size > at; at += kStep) {
        void *want = reinterpret_cast<void *>(at);
        void *p = mmap(want, size, prot, MAP_SHARED | MAP_FIXED_NOREPLACE, fd, ZH_PAGE_SIZE);
        if (p == want) return p;
        if (p != MAP_FAILED) munmap(p, size);
    }
    return mmap(nullptr, size, prot, MAP_SHARED, fd, ZH_PAGE_SIZE);
}

}  // namespace zh

extern "C" {

/* DosAllocSharedMem */
APIRET DosAllocSharedMem(void **ppb, const char *name, uint32_t cb, uint32_t flags) {
    char shm[128];
    if (!ppb || cb == 0 || !object_name(name, shm, sizeof shm)) return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    uint32_t size = (cb + ZH_PAGE_SIZE - 1) & ~uint32_t(ZH_PAGE_SIZE - 1);
    int fd = shm_open(shm, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return errno == EEXIST ? kErrorAlreadyExists : zh::from_errno(errno);
    APIRET rc = ERROR_NOT_ENOUGH_MEMORY;
    void *p = MAP_FAILED;
    if (ftruncate(fd, off_t(size) + ZH_PAGE_SIZE) == 0)
        p = zh::map_shared_object(size, prot_of(flags), fd);
    void *head = p == MAP_FAILED ? MAP_FAILED : mmap(nullptr, ZH_PAGE_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (head != MAP_FAILED) {
        auto *h = static_cast<ObjectHeader *>(head);
        h->address = uint32_t(reinterpret_cast<uintptr_t>(p));
        h->size = size;
        __atomic_store_n(&h->magic, kObjectMagic, __ATOMIC_RELEASE);
        munmap(head, ZH_PAGE_SIZE);
        if (remember(reinterpret_cast<uintptr_t>(p), size, true, shm)) {
            *ppb = p;
            rc = NO_ERROR;
        }
    }
    close(fd);
    if (rc != NO_ERROR) {
        if (p != MAP_FAILED) munmap(p, size);
        shm_unlink(shm);
    }
    return rc;
}

/* DosGetNamedSharedMem */
APIRET DosGetNamedSharedMem(void **ppb, const char *name, uint32_t flags) {
    char shm[128];
    if (!ppb || !object_name(name, shm, sizeof shm)) return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    int fd = shm_open(shm, O_RDWR, 0600);
    if (fd < 0) return ERROR_FILE_NOT_FOUND;
    APIRET rc = ERROR_NOT_ENOUGH_MEMORY;
    void *head = mmap(nullptr, ZH_PAGE_SIZE, PROT_READ, MAP_SHARED, fd, 0);
    if (head != MAP_FAILED) {
        ObjectHeader h = *static_cast<ObjectHeader *>(head);
        munmap(head, ZH_PAGE_SIZE);
        if (h.magic != kObjectMagic) {
            rc = ERROR_FILE_NOT_FOUND;
        } else {
            void *want = reinterpret_cast<void *>(uintptr_t(h.address));
            void *p = mmap(want, h.size, prot_of(flags), MAP_SHARED | MAP_FIXED_NOREPLACE, fd, ZH_PAGE_SIZE);
            if (p == want && remember(uintptr_t(h.address), h.size, false, shm)) {
                *ppb = p;
                rc = NO_ERROR;
            } else if (p != MAP_FAILED) {
                munmap(p, h.size);
            }
        }
    }
    close(fd);
    return rc;
}

/* DosFreeSharedMem */
APIRET DosFreeSharedMem(void *pb) {
    zh::lock(&g_map_lock);
    for (Mapping &m : g_maps) {
        if (m.base != reinterpret_cast<uintptr_t>(pb) || !m.base) continue;
        munmap(pb, m.size);
        if (m.creator) shm_unlink(m.name);
        m = Mapping{};
        zh::unlock(&g_map_lock);
        return NO_ERROR;
    }
    zh::unlock(&g_map_lock);
    return ERROR_INVALID_ADDRESS;
}

/* ZhMemReadable */
uint32_t ZhMemReadable(const void *pb, uint32_t cb) {
    if (cb == 0) return 1;
    if (cb > 4096 || reinterpret_cast<uintptr_t>(pb) + cb < reinterpret_cast<uintptr_t>(pb)) return 0;
    // The kernel copies from our own address space and reports a fault as
    // EFAULT instead of delivering a signal.
    char buf[4096];
    struct iovec local = {buf, cb};
    struct iovec remote = {const_cast<void *>(pb), cb};
    long n = syscall(SYS_process_vm_readv, getpid(), &local, 1, &remote, 1, 0);
    return n == long(cb) ? 1 : 0;
}

}  // extern "C"
