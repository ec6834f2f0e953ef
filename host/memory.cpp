// Memory services: DosAllocMem, DosFreeMem, DosSetMem and the 16:16 tiling
// arithmetic of DosFlatToSel / DosSelToFlat.
//
// Objects are whole pages reserved with mmap.  Uncommitted pages are
// PROT_NONE; committing gives them the requested access, decommitting
// discards their contents.  Every object is remembered in a small table so
// that DosFreeMem and DosSetMem can refuse addresses the service never gave.
#include "host_internal.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

namespace {

constexpr uint32_t kTileLimit = 512u << 20;  // tiled memory lives below 512 MiB
constexpr uint32_t kTileStart = 0x10000000u; // first address tried for tiles

struct MemObject {
    uintptr_t base;
    uint32_t size;
};

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
MemObject *g_objects;      // sorted by base
uint32_t g_count, g_capacity;
uintptr_t g_tile_cursor = kTileStart;

uint32_t round_pages(uint32_t cb) { return (cb + ZH_PAGE_SIZE - 1) & ~uint32_t(ZH_PAGE_SIZE - 1); }

int prot_of(uint32_t flags) {
    int prot = PROT_NONE;
    if (flags & (PAG_READ | PAG_EXECUTE)) prot |= PROT_READ;
    if (flags & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
    if (flags & PAG_EXECUTE) prot |= PROT_EXEC;
    return prot;
}

// Index of the object containing addr, or -1.  Caller holds g_lock.
long find_object(uintptr_t addr) {
    uint32_t lo = 0, hi = g_count;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (g_objects[mid].base + g_objects[mid].size <= addr) lo = mid + 1;
        else hi = mid;
    }
    if (lo < g_count && g_objects[lo].base <= addr) return lo;
    return -1;
}

bool remember(uintptr_t base, uint32_t size) {
    if (g_count == g_capacity) {
        uint32_t cap = g_capacity ? g_capacity * 2 : 64;
        void *p = realloc(g_objects, cap * sizeof(MemObject));
        if (!p) return false;
        g_objects = static_cast<MemObject *>(p);
        g_capacity = cap;
    }
    uint32_t i = g_count;
    while (i > 0 && g_objects[i - 1].base > base) { g_objects[i] = g_objects[i - 1]; --i; }
    g_objects[i] = MemObject{base, size};
    ++g_count;
    return true;
}

// Reserve size bytes below the tile limit.  Caller holds g_lock.
void *map_tiled(uint32_t size, int prot) {
    for (int pass = 0; pass < 2; ++pass) {
        uintptr_t addr = pass == 0 ? g_tile_cursor : 0x00400000u;
        while (addr + size <= kTileLimit && addr + size > addr) {
            void *p = mmap(reinterpret_cast<void *>(addr), size, prot,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
            if (p != MAP_FAILED) {
                if (reinterpret_cast<uintptr_t>(p) == addr) {
                    g_tile_cursor = addr + size;
                    return p;
                }
                munmap(p, size);  // an old kernel ignored the no-replace flag
            }
            addr += 0x10000;  // next 64 KiB tile
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

/* DosAllocMem */
APIRET DosAllocMem(void **ppb, uint32_t cb, uint32_t flags) {
    if (!ppb) return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    if (cb == 0) return ERROR_INVALID_PARAMETER;
    if (flags & ~uint32_t(PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_GUARD | PAG_COMMIT | OBJ_TILE | ZH_PAG_PRESENT))
        return ERROR_INVALID_PARAMETER;
    if (!(flags & (PAG_READ | PAG_WRITE | PAG_EXECUTE))) return ERROR_INVALID_PARAMETER;
    uint32_t size = round_pages(cb);
    if (size < cb) return ERROR_NOT_ENOUGH_MEMORY;
    int prot = (flags & PAG_COMMIT) ? prot_of(flags) : PROT_NONE;
    zh::lock(&g_lock);
    void *p;
    if (flags & OBJ_TILE) {
        p = map_tiled(size, prot);
    } else {
        int populate = (flags & PAG_COMMIT) && (flags & ZH_PAG_PRESENT) ? MAP_POPULATE : 0;
        p = mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | populate, -1, 0);
        if (p == MAP_FAILED) p = nullptr;
    }
    if (!p || !remember(reinterpret_cast<uintptr_t>(p), size)) {
        if (p) munmap(p, size);
        zh::unlock(&g_lock);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    zh::unlock(&g_lock);
    *ppb = p;
    return NO_ERROR;
}

/* DosFreeMem */
APIRET DosFreeMem(void *pb) {
    uintptr_t addr = reinterpret_cast<uintptr_t>(pb);
    zh::lock(&g_lock);
    long i = find_object(addr);
    if (i < 0 || g_objects[i].base != addr) {
        zh::unlock(&g_lock);
        return ERROR_INVALID_ADDRESS;
    }
    uint32_t size = g_objects[i].size;
    memmove(&g_objects[i], &g_objects[i + 1], (g_count - i - 1) * sizeof(MemObject));
    --g_count;
    munmap(pb, size);
    zh::unlock(&g_lock);
    return NO_ERROR;
}

/* DosSetMem */
APIRET DosSetMem(void *pb, uint32_t cb, uint32_t flags) {
    uintptr_t addr = reinterpret_cast<uintptr_t>(pb) & ~uintptr_t(ZH_PAGE_SIZE - 1);
    uintptr_t end = reinterpret_cast<uintptr_t>(pb) + cb;
    if (cb == 0 || end < addr) return ERROR_INVALID_PARAMETER;
    if ((flags & PAG_COMMIT) && (flags & PAG_DECOMMIT)) return ERROR_INVALID_PARAMETER;
    uint32_t size = round_pages(uint32_t(end - addr));
    zh::lock(&g_lock);
    long i = find_object(addr);
    bool inside = i >= 0 && addr + size <= g_objects[i].base + g_objects[i].size;
    zh::unlock(&g_lock);
    if (!inside) return ERROR_INVALID_ADDRESS;
    void *p = reinterpret_cast<void *>(addr);
    if (flags & PAG_DECOMMIT) {
        // Drop the pages' contents and make them inaccessible again.
        if (mmap(p, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED)
            return zh::from_errno(errno);
        return NO_ERROR;
    }
    if (!(flags & (PAG_READ | PAG_WRITE | PAG_EXECUTE)) && !(flags & PAG_DEFAULT))
        return ERROR_INVALID_PARAMETER;
    int prot = (flags & PAG_DEFAULT) ? PROT_READ | PROT_WRITE : prot_of(flags);
    if (mprotect(p, size, prot) != 0) return zh::from_errno(errno);
    return NO_ERROR;
}

/* DosFlatToSel: selector from the 64 KiB tile number, offset the low 16 bits. */
APIRET DosFlatToSel(uint32_t flat, uint32_t *sel16) {
    if (!sel16) return ERROR_INVALID_PARAMETER;
    if (flat >= kTileLimit) return ERROR_INVALID_ADDRESS;
    uint32_t selector = ((flat >> 16) << 3) | 7;  // local table, ring 3
    *sel16 = (selector << 16) | (flat & 0xFFFF);
    return NO_ERROR;
}

/* DosSelToFlat */
APIRET DosSelToFlat(uint32_t sel16, uint32_t *flat) {
    if (!flat) return ERROR_INVALID_PARAMETER;
    uint32_t selector = sel16 >> 16;
    if ((selector & 7) != 7) return ERROR_INVALID_ADDRESS;
    uint32_t tile = selector >> 3;
    if (tile >= (kTileLimit >> 16)) return ERROR_INVALID_ADDRESS;
    *flat = (tile << 16) | (sel16 & 0xFFFF);
    return NO_ERROR;
}

}  // extern "C"
