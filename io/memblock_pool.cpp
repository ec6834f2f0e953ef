// Memory-file blocks from the host in runs of 64 blocks.
//
// One DosAllocMem per block costs a host call and a host bookkeeping entry
// for every 4088 bytes of data, so blocks come from runs of 64 committed
// pages.  A block given back is decommitted (its memory returns to the
// host) and its address kept for reuse; committing it again gives a
// zero-filled page.  Blocks therefore always arrive zero-filled.
#include <stdlib.h>
#include "io/io.h"

namespace {

constexpr uint32_t kRunBlocks = 64;

volatile int g_pool_lock;
char *g_run;              // the current run
uint32_t g_run_left;      // blocks of it not yet handed out
MemBlock **g_spare;       // decommitted blocks
uint32_t g_spare_count, g_spare_cap;

void lock() {
    while (__atomic_exchange_n(&g_pool_lock, 1, __ATOMIC_ACQUIRE)) DosSleep(0);
}
void unlock() { __atomic_store_n(&g_pool_lock, 0, __ATOMIC_RELEASE); }

}  // namespace

MemBlock *_io_block_get(void) {
    MemBlock *b = nullptr;
    lock();
    if (g_spare_count > 0) {
        b = g_spare[g_spare_count - 1];
        if (DosSetMem(b, kMemBlockSize, PAG_COMMIT | PAG_READ | PAG_WRITE) == 0) --g_spare_count;
        else b = nullptr;
    } else {
        if (g_run_left == 0) {
            void *p;
            if (DosAllocMem(&p, kRunBlocks * kMemBlockSize, PAG_COMMIT | PAG_READ | PAG_WRITE | ZH_PAG_PRESENT) == 0) {
                g_run = static_cast<char *>(p);
                g_run_left = kRunBlocks;
            }
        }
        if (g_run_left > 0) {
            b = reinterpret_cast<MemBlock *>(g_run);
            g_run += kMemBlockSize;
            --g_run_left;
        }
    }
    unlock();
    return b;
}

uint32_t _io_block_put(MemBlock *b) {
    lock();
    uint32_t rc = 0;
    if (g_spare_count == g_spare_cap) {
        uint32_t cap = g_spare_cap ? g_spare_cap * 2 : 256;
        auto *p = static_cast<MemBlock **>(realloc(g_spare, cap * sizeof(MemBlock *)));
        if (p) {
            g_spare = p;
            g_spare_cap = cap;
        } else {
            rc = ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    if (rc == 0) rc = DosSetMem(b, kMemBlockSize, PAG_DECOMMIT);
    if (rc == 0) g_spare[g_spare_count++] = b;
    unlock();
    return rc;
}
