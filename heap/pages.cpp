// The page register: for every 4 KiB page of the address space, how many
// heap records and segments of this process cover it.  A pointer handed to
// free, realloc, _msize or _mheap is checked against it before any header
// word is read, so that a wild pointer is refused instead of faulting.
// Memory the register does not know (a shared heap's segment that another
// process added) is probed through the host, which is slower but safe.
#include "heap/heap.h"

// One 16-bit count per page: 2 MiB of address space, of which only the
// pages that cover heap memory are ever touched.
uint16_t *g_heap_pages;

namespace {

constexpr uint32_t kPageShift = 12;
constexpr uint32_t kPages = 1u << (32 - kPageShift);


void adjust(const void *start, size_t length, int delta) {
    if (!g_heap_pages || length == 0) return;
    uint32_t first = reinterpret_cast<uint32_t>(start) >> kPageShift;
    uint32_t last = (reinterpret_cast<uint32_t>(start) + uint32_t(length) - 1) >> kPageShift;
    for (uint32_t page = first; page <= last && page < kPages; ++page)
        __atomic_add_fetch(&g_heap_pages[page], uint16_t(delta), __ATOMIC_RELAXED);
}

bool registered(uint32_t page) { return __atomic_load_n(&g_heap_pages[page], __ATOMIC_RELAXED) != 0; }

}  // namespace

bool heap_pages_startup() {
    if (g_heap_pages) return true;
    void *table;
    if (DosAllocMem(&table, kPages * sizeof(uint16_t), PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) return false;
    g_heap_pages = static_cast<uint16_t *>(table);
    return true;
}

void heap_pages_add(const void *start, size_t length) { adjust(start, length, 1); }
void heap_pages_remove(const void *start, size_t length) { adjust(start, length, -1); }

bool heap_readable_slow(const void *start, size_t length) {
    uint32_t a = reinterpret_cast<uint32_t>(start);
    if (length == 0) return true;
    if (a + length - 1 < a) return false;
    uint32_t first = a >> kPageShift, last = (a + uint32_t(length) - 1) >> kPageShift;
    if (g_heap_pages && registered(first) && registered(last)) return true;
    // Not heap memory this process knows of: ask the host, page by page.
    for (uint32_t page = first; page <= last; ++page) {
        uint32_t lo = page == first ? a : page << kPageShift;
        uint32_t hi = page == last ? a + uint32_t(length) : (page + 1) << kPageShift;
        if (!ZhMemReadable(reinterpret_cast<void *>(lo), hi - lo)) return false;
    }
    return true;
}
