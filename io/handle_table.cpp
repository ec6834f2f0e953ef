// The handle flag table: a 16-bit flag word per host file handle 0-65535,
// in one reserved region whose pages are committed as handle numbers grow.
#include "io/io.h"

namespace {

constexpr uint32_t kRegionSize = 0x41000;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kMaxHandle = 0xFFFF;
constexpr uint32_t kFirstEntries = (4096 - kHeaderSize) / 4;   // 1008

char *volatile g_table;   // the region, null until created

int32_t &entry_count(char *t) { return *reinterpret_cast<int32_t *>(t + kHeaderSize - 4); }
uint32_t *entries(char *t) { return reinterpret_cast<uint32_t *>(t + kHeaderSize); }

// Create the table or commit the pages up to handle, with the rest of the
// process held off.  False when the host refuses.
bool prepare(uint32_t handle) {
    uint32_t nesting;
    DosEnterMustComplete(&nesting);
    DosEnterCritSec();
    bool ok = true;
    char *t = g_table;
    if (!t) {
        void *region;
        ok = DosAllocMem(&region, kRegionSize, PAG_READ | PAG_WRITE) == 0;
        if (ok && DosSetMem(region, 4096, PAG_COMMIT | PAG_DEFAULT | PAG_READ | PAG_WRITE) != 0) {
            DosFreeMem(region);
            ok = false;
        }
        if (ok) {
            t = static_cast<char *>(region);
            entry_count(t) = kFirstEntries;
            __atomic_store_n(&g_table, t, __ATOMIC_RELEASE);
        }
    }
    if (ok && handle >= uint32_t(entry_count(t))) {
        uint32_t count = uint32_t(entry_count(t));
        uint32_t bytes = (((handle + 1 - count) * 4 - 1) & ~4095u) + 4096;
        char *at = reinterpret_cast<char *>(&entries(t)[count]);
        ok = DosSetMem(at, bytes, PAG_COMMIT | PAG_DEFAULT | PAG_READ | PAG_WRITE) == 0;
        if (ok) entry_count(t) = int32_t(count + bytes / 4);
    }
    DosExitCritSec();
    DosExitMustComplete(&nesting);
    return ok;
}

// The entry of handle, or null when it has none.
uint32_t *lookup(int handle) {
    if (handle < 0 || uint32_t(handle) > kMaxHandle) return nullptr;
    char *t = __atomic_load_n(&g_table, __ATOMIC_ACQUIRE);
    if (!t || uint32_t(handle) >= uint32_t(__atomic_load_n(&entry_count(t), __ATOMIC_ACQUIRE))) {
        if (!prepare(uint32_t(handle))) return nullptr;
        t = g_table;
    }
    return &entries(t)[handle];
}

}  // namespace

uint32_t _io_hflags_get(int handle) {
    uint32_t *e = lookup(handle);
    return e ? (*e & 0xFFFF) : 0;
}

int _io_hflags_set(int handle, uint32_t word) {
    uint32_t *e = lookup(handle);
    if (!e) return -1;
    *e = word & 0xFFFF;
    return int(*e);
}

int _io_hflags_add(int handle, uint32_t bits) {
    uint32_t *e = lookup(handle);
    if (!e) return -1;
    *e = (*e | bits) & 0xFFFF;
    return int(*e);
}

int _io_hflags_test(int handle, uint32_t bits) {
    uint32_t *e = lookup(handle);
    return e && (*e & bits) ? 1 : 0;
}
