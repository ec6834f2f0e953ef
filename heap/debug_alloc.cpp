// The debugging allocator: blocks that record where they came from, carry
// a guard word behind the caller's bytes and are filled with known
// patterns; every call verifies the heap first.  _debug_malloc and its
// companions, for a given heap, the default heap and the tiled heap.
#include <stdlib.h>
#include <string.h>
#include "heap/debug.h"
#include "heap/thread_cache.h"
#include "runtime/guard.h"

namespace {

// Hands out heap blocks that have a guard word behind the caller's bytes and a separate record of
// file and line, linked from the heap with the newest first. The entry points take the CRT guard
// and pass to shared helpers, which check the heap or pointer argument, verify the heap and then
// allocate or release. Blocks, records and stored file names are themselves internal blocks of the
// same heap, so one debugging allocation makes at least two heap allocations.
constexpr uint32_t kGuard = 0xBADDBEEFu;
constexpr uint8_t kFillAlloc = 0xAA;
constexpr uint8_t kFillFree = 0xFB;

// Allocation and release of the heap's own blocks (internal headers, not
// counted).
void *internal_allocate(UserHeap *h, size_t n) {
    uint8_t internal = h->internal_op;
    // The flag makes heap_allocate use the short internal header and leave alloc_count alone. It
    // belongs to the heap, not to the thread, so the heap lock must cover the time it is changed;
    // the old value is put back for nested use.
    h->internal_op = 1;
    void *p = heap_allocate(h, n);
    h->internal_op = internal;
    return p;
}

void internal_release(UserHeap *h, void *p) {
    uint8_t internal = h->internal_op;
    h->internal_op = 1;
    heap_release(p);
    h->internal_op = internal;
}

// A shared heap keeps the file names in its own memory, sorted, each once.
const char *file_entry(UserHeap *h, const char *file) {
    if (!h->shared || !file) return file;
    FileNameEntry **link = &h->file_names;
    // The walk stops at the first name not below file: an equal one is shared, otherwise link is
    // the place where a new entry keeps the list sorted.
    int order = 1;
    while (*link && (order = strcmp((*link)->name, file)) < 0) link = &(*link)->next;
    if (*link && order == 0) return reinterpret_cast<const char *>(*link);
    size_t n = strlen(file);
    if (n == 0 || n > 260) return nullptr;
    // The 9 extra bytes cover the signature, the link and the terminating zero.
    auto *entry = static_cast<FileNameEntry *>(internal_allocate(h, n + 9));
    if (!entry) return nullptr;
    entry->signature = kFileNameSig;
    entry->next = *link;
    memcpy(entry->name, file, n + 1);
    *link = entry;
    // The result points to the entry, not to its text; record_file in the dump code steps from one
    // to the other.
    return reinterpret_cast<const char *>(entry);
}

void unlink_record(UserHeap *h, DebugRecord *r) {
    // A record without a newer neighbour is the list head, so the heap's pointer moves instead.
    if (r->newer) r->newer->older = r->older;
    else h->debug_records = r->older;
    if (r->older) r->older->newer = r->newer;
}

// Heap lock held, heap verified.
void *debug_allocate(UserHeap *h, size_t n, const char *file, uint32_t line, uint8_t fill) {
    // The 12 bytes are 8 in front of the caller's and 4 for the guard; the upper limit keeps n +
    // 12 from wrapping to a small number.
    if (n == 0 || n > 0xFFFFFFFFu - 12) return nullptr;
    // For n = 20 this takes 32 bytes: the record pointer at base, the block word at base + 4, the
    // caller's bytes from base + 8 and the guard at base + 28.
    auto *base = static_cast<char *>(internal_allocate(h, n + 12));
    if (!base) return nullptr;
    char *p = base + 8;
    auto *r = static_cast<DebugRecord *>(internal_allocate(h, sizeof(DebugRecord)));
    const char *name = r ? file_entry(h, file) : nullptr;
    // A null name is a failure only where a shared heap was given a file; the allocation is then
    // undone as a whole, since nothing is linked yet.
    if (!r || (file && h->shared && !name)) {
        if (r) internal_release(h, r);
        internal_release(h, base);
        return nullptr;
    }
    uint32_t guard = kGuard;
    // Copied bytewise because p + n need not be a multiple of 4.
    memcpy(p + n, &guard, 4);
    reinterpret_cast<uint32_t *>(p)[-1] = kDebugBlockWord;
    reinterpret_cast<DebugRecord **>(p)[-2] = r;
    r->signature = kDebugRecordSig;
    // The line is kept in 24 bits: 70000 is stored as low 4464 and high 1.
    r->line_low = uint16_t(line);
    r->line_high = uint8_t(line >> 16);
    // A delta dump lists records until dump_record changes this to 'Y'.
    r->status = 'N';
    r->file = name;
    r->block = p;
    r->newer = nullptr;
    r->older = h->debug_records;
    if (r->older) r->older->newer = r;
    h->debug_records = r;
    memset(p, fill, n);
    // The internal allocations above were not counted, so the caller's block is counted once here.
    h->alloc_count++;
    return p;
}

// Release with the 0xFB fill (heap lock held, heap verified).
void debug_release(UserHeap *h, char *p) {
    auto *w = reinterpret_cast<uint32_t *>(p);
    if (w[-1] == kDebugBlockWord) {
        auto *r = reinterpret_cast<DebugRecord *>(w[-2]);
        // The record must be readable, signed and point back to p before its links are followed.
        if (heap_readable(r, sizeof *r) && r->signature == kDebugRecordSig && r->block == p) {
            unlink_record(h, r);
            internal_release(h, r);
        }
        h->free_count++;
        // w[-4] is the size in the internal header, 16 bytes before p. It includes the 12 extra
        // bytes, so the fill also wipes the record pointer, the block word and the guard, while
        // the header stays intact for the release.
        memset(p - 8, kFillFree, w[-4]);
        internal_release(h, p - 8);
        return;
    }
    size_t n = heap_block_size(h, p);
    if (!n) return;   // not a live block: refused, as free refuses it
    memset(p, kFillFree, n);
    heap_release(p);
}

void lock_or_die(UserHeap *h, const char *operation) {
    if (_crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err(operation, __LINE__);
}
void unlock_or_die(UserHeap *h, const char *operation) {
    if (_crt_unlock(&h->lock) != 0) _internal_err(operation, __LINE__);
}

// The prologue of a call with a heap argument, then the allocation.
void *umalloc(UserHeap *h, size_t n, const char *file, size_t line, uint8_t fill, const char *operation) {
    chk_arg_heap(h, file, uint32_t(line));
    lock_or_die(h, operation);
    heap_verify(h, file, uint32_t(line), VerifyKind::Skippable);
    void *p = debug_allocate(h, n, file, uint32_t(line), fill);
    unlock_or_die(h, operation);
    return p;
}

void *ucalloc(UserHeap *h, size_t count, size_t size, const char *file, size_t line) {
    uint64_t product = uint64_t(count) * size;
    if (product > 0xFFFFFFFFu) {
        // A product beyond 32 bits fails, but a bad heap argument is still reported first.
        chk_arg_heap(h, file, uint32_t(line));
        return nullptr;
    }
    return umalloc(h, size_t(product), file, line, 0, "_debug_ucalloc");
}

void ufree(void *ptr, const char *file, size_t line) {
    if (!ptr) return;
    UserHeap *h = chk_arg_ptr(ptr, file, uint32_t(line));
    // The heap decides whether freeing locks; the answer is kept in a local so that lock and
    // unlock agree.
    bool lock = h->lock_in_free;
    if (lock) lock_or_die(h, "_debug_ufree");
    heap_verify(h, file, uint32_t(line), VerifyKind::Skippable);
    debug_release(h, static_cast<char *>(ptr));
    if (lock) unlock_or_die(h, "_debug_ufree");
}

void *urealloc(UserHeap *fallback, void *ptr, size_t size, const char *file, size_t line) {
    // The fallback heap serves a null pointer only; an existing block is reallocated in its own
    // heap.
    if (!ptr) return umalloc(fallback, size, file, line, kFillAlloc, "_debug_urealloc");
    if (size == 0) {
        ufree(ptr, file, line);
        return nullptr;
    }
    UserHeap *h = chk_arg_ptr(ptr, file, uint32_t(line));
    lock_or_die(h, "_debug_urealloc");
    heap_verify(h, file, uint32_t(line), VerifyKind::Skippable);
    size_t old = heap_block_size(h, ptr);
    // Shrinking takes a new block as well. If none is to be had, the old block stays as it was and
    // the caller gets null.
    void *moved = old ? debug_allocate(h, size, file, uint32_t(line), kFillAlloc) : nullptr;
    if (moved) {
        // With old 20 and size 50, 20 bytes are copied and the other 30 keep the 0xAA fill.
        memcpy(moved, ptr, old < size ? old : size);
        debug_release(h, static_cast<char *>(ptr));
    }
    unlock_or_die(h, "_debug_urealloc");
    return moved;
}

int uheapmin(UserHeap *h, const char *file, size_t line) {
    chk_arg_heap(h, file, uint32_t(line));
    heap_cache_drain(h);
    lock_or_die(h, "_debug_uheapmin");
    heap_verify(h, file, uint32_t(line), VerifyKind::Skippable);
    int result = heap_minimize(h);
    unlock_or_die(h, "_debug_uheapmin");
    return result;
}

UserHeap *default_heap() { return heap_thread_default(); }

}  // namespace

// Drops the record of a debugging block and leaves the block allocated. The caller holds the heap
// lock, and ptr must be a debugging block, since the word 8 bytes before it is taken as the record
// without a test.
void heap_debug_detach(UserHeap *h, void *ptr) {
    heap_verify(h, nullptr, 0, VerifyKind::Skippable);
    auto *r = static_cast<DebugRecord **>(ptr)[-2];
    unlink_record(h, r);
    internal_release(h, r);
}

extern "C" {

/* _debug_umalloc */
void *_debug_umalloc(Heap_t heap, size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return umalloc(heap, size, file, line, kFillAlloc, "_debug_umalloc");
}

/* _debug_ucalloc */
void *_debug_ucalloc(Heap_t heap, size_t count, size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return ucalloc(heap, count, size, file, line);
}

/* _debug_uheapmin */
int _debug_uheapmin(Heap_t heap, const char *file, size_t line) {
    CrtGuard guard;
    return uheapmin(heap, file, line);
}

/* _debug_malloc */
void *_debug_malloc(size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return umalloc(default_heap(), size, file, line, kFillAlloc, "_debug_umalloc");
}

/* _debug_calloc */
void *_debug_calloc(size_t count, size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return ucalloc(default_heap(), count, size, file, line);
}

/* _debug_realloc */
void *_debug_realloc(void *ptr, size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return urealloc(default_heap(), ptr, size, file, line);
}

/* _debug_free */
void _debug_free(void *ptr, const char *file, size_t line) {
    CrtGuard guard;
    ufree(ptr, file, line);
}

/* _debug_heapmin */
int _debug_heapmin(const char *file, size_t line) {
    CrtGuard guard;
    return uheapmin(default_heap(), file, line);
}

/* _debug_tmalloc */
void *_debug_tmalloc(size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return umalloc(_tiled_heap, size, file, line, kFillAlloc, "_debug_umalloc");
}

/* _debug_tcalloc */
void *_debug_tcalloc(size_t count, size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return ucalloc(_tiled_heap, count, size, file, line);
}

/* _debug_trealloc */
void *_debug_trealloc(void *ptr, size_t size, const char *file, size_t line) {
    CrtGuard guard;
    return urealloc(_tiled_heap, ptr, size, file, line);
}

/* _debug_tfree */
void _debug_tfree(void *ptr, const char *file, size_t line) {
    CrtGuard guard;
    // The heap is found from the block, so this does the same as _debug_free.
    ufree(ptr, file, line);
}

/* _debug_theapmin */
int _debug_theapmin(const char *file, size_t line) {
    CrtGuard guard;
    return uheapmin(_tiled_heap, file, line);
}

}  // extern "C"
