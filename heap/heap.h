// heap.h - the allocator's internal interface: the heap record, segments,
// block headers, the free tree and the core operations that every heap of
// the library (default heap, user heaps, debugging and tiled heaps) runs on.
//
// The core operations (heap_allocate, heap_release, heap_reallocate,
// heap_add_segment, heap_minimize, pool_flush) expect the heap's lock to
// be held by their caller; the exported entry points take it.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <umalloc.h>
#include "runtime/crt.h"

// ---- records --------------------------------------------------------------
struct FreeBlock;

// A (size, pointer) pair; size 0 means empty.  The size of a free block is
// kept only in the link that points at it.
struct HeapLink {
    uint32_t size;
    FreeBlock *ptr;
};
static_assert(sizeof(HeapLink) == 8);

// A free block in the tree: left subtree (child[kLeft]) at lower
// addresses, right subtree at higher ones, neither child larger than the
// node.  When the block is larger than 16 bytes its byte 16 is the content
// mark.
enum : int { kLeft = 0, kRight = 1 };
struct FreeBlock {
    HeapLink child[2];
};
static_assert(sizeof(FreeBlock) == 16);

constexpr uint8_t kMarkClean = 'C';   // bytes from 17 on are zero
constexpr uint8_t kMarkDirty = 'D';

struct HeapSegment {
    uint16_t tag;           // kSegmentTag
    uint8_t size_slack;     // given length minus segment length
    uint8_t start_slack;    // segment start minus given address
    uint32_t usable;        // segment length minus the header
    HeapSegment *next;      // next older segment of the heap
    uint32_t trailer;       // kSegmentTrailer
};
static_assert(sizeof(HeapSegment) == 16);

// Every block a caller allocates: 16 bytes before the caller's pointer.
struct TrackedHeader {
    TrackedHeader *prev;    // newer block in the allocated list, null for the newest
    TrackedHeader *next;    // older block
    uint32_t size;          // requested size
    UserHeap *heap;
};
static_assert(sizeof(TrackedHeader) == 16);

// Blocks the heap allocates or frees on its own account: 8 bytes.
struct InternalHeader {
    uint32_t size;
    UserHeap *heap;
};
static_assert(sizeof(InternalHeader) == 8);

extern "C" UserHeap *_reg_heap;

// The record of a debugging block (an internal block of the same heap).
struct DebugRecord {
    uint32_t signature;         // kDebugRecordSig
    uint16_t line_low;          // the caller's line, cut to 24 bits
    uint8_t line_high;
    uint8_t status;             // 'N' when made, 'Y' once a dump listed it
    const char *file;
    char *block;                // the caller's pointer
    DebugRecord *newer;
    DebugRecord *older;
};
static_assert(sizeof(DebugRecord) == 24);

// An entry of a shared heap's file-name table (an internal block).
struct FileNameEntry {
    uint32_t signature;         // kFileNameSig
    FileNameEntry *next;
    char name[1];
};
constexpr uint32_t kFileNameSig = 0xBEEFDDDDu;

using HeapGetMoreFn = _heap_getmore_fn;
using HeapReleaseFn = _heap_release_fn;

// One 16-byte entry per pooled size class; word 0 heads its list of cells.
struct PoolClass {
    void *first;
    uint32_t reserved[3];
};
static_assert(sizeof(PoolClass) == 16);

struct HeapPool {
    uint32_t min_cell;      // block totals served by the pool
    uint32_t max_cell;
    uint32_t min_request;   // the requested sizes the pool was set up with
    uint32_t max_request;
    PoolClass *classes;
    uint32_t free_bytes;
    uint32_t allocs;
    uint32_t frees;
    uint32_t threshold;
    uint32_t flags;         // bit 0: keep cells when memory is given back
};
static_assert(sizeof(HeapPool) == 40);

struct UserHeap {
    uint32_t signature;
    uint32_t total_size;        // usable bytes of all segments
    uint32_t in_use;            // bytes of blocks outside the free tree
    char *lowest;               // lowest pointer a caller can hold
    char *highest;              // highest segment end
    uint32_t smallest_segment;
    HeapLink root;
    HeapLink work;              // scratch links of the tree operations
    HeapLink *work_parent;
    HeapLink *work_grandparent;
    LibSem lock;
    HeapLink split_low;
    HeapLink split_high;
    HeapSegment *segments;      // newest first
    HeapSegment *initial_segment;
    DebugRecord *debug_records;
    FileNameEntry *file_names;
    HeapGetMoreFn get_more;
    HeapReleaseFn release;
    uint8_t shared;
    uint8_t tiled;
    uint8_t internal_op;        // blocks use the internal header and are not counted
    uint8_t adding_segment;     // space entering the tree bypasses the pool
    TrackedHeader *allocated;   // newest allocated block
    const char *check_file;
    uint32_t check_line;
    uint8_t lock_in_free;
    uint8_t pad[3];
    HeapPool pool;
    uint32_t alloc_count;
    uint32_t free_count;
    uint32_t signature2;
    uint8_t reserved[88];
};
static_assert(sizeof(UserHeap) == 256);
static_assert(offsetof(UserHeap, root) == 24);
static_assert(offsetof(UserHeap, lock) == 48);
static_assert(offsetof(UserHeap, segments) == 72);
static_assert(offsetof(UserHeap, get_more) == 88);
static_assert(offsetof(UserHeap, shared) == 96);
static_assert(offsetof(UserHeap, allocated) == 100);
static_assert(offsetof(UserHeap, lock_in_free) == 112);
static_assert(offsetof(UserHeap, pool) == 116);
static_assert(offsetof(UserHeap, alloc_count) == 156);
static_assert(offsetof(UserHeap, signature2) == 164);

constexpr uint32_t kHeapAlive = 0xBEEFAAAAu;
constexpr uint32_t kHeapDead = 0xDEADBEEFu;
constexpr uint16_t kSegmentTag = 0xBEEF;
constexpr uint32_t kSegmentTrailer = 0xBEEFBBBBu;
constexpr uint32_t kDebugBlockWord = 0xFFFFFFFFu;   // heap word of a debugging block
constexpr uint32_t kTiledBig = 65536;               // tiled blocks above this own a segment
constexpr uint32_t kSentinelSize = 0xFFFFFFF0u;     // bound above the root
// Written behind the requested part of a tiled block that was given a whole
// new segment: {kWholeSegment, block}, so that its release gives the
// segment back.
constexpr uint32_t kWholeSegment = 0xBEEFCCCCu;

// ---- small helpers ----------------------------------------------------------
inline bool heap_alive(const UserHeap *h) {
    return h && (reinterpret_cast<uintptr_t>(h) & 15) == 0 && h->signature == kHeapAlive;
}

// The heap named by the header of a caller's pointer (not yet validated).
inline UserHeap *block_heap(const void *ptr) {
    const uint32_t *w = static_cast<const uint32_t *>(ptr);
    uint32_t word = w[-1];
    if (word == kDebugBlockWord) word = w[-3];
    return reinterpret_cast<UserHeap *>(word);
}

inline bool is_debug_block(const void *ptr) { return static_cast<const uint32_t *>(ptr)[-1] == kDebugBlockWord; }

// Starts loading the allocated-list neighbours of a tracked block that is
// about to be released, so that the misses overlap the locking.  The words
// are only hints: a prefetch never faults, whatever the pointer held.
inline void prefetch_list_neighbours(const void *ptr) {
    auto *t = static_cast<void *const *>(ptr) - 4;
    __builtin_prefetch(t[0], 1);
    __builtin_prefetch(t[1], 1);
}

// Block total for a request of n bytes behind a header of hdr bytes; false
// for 0 bytes or when the rounding wraps.
inline bool block_total(size_t n, uint32_t hdr, uint32_t *total) {
    if (n == 0 || n > 0xFFFFFFFFu - hdr - 15) return false;
    *total = (uint32_t(n) + hdr + 15) & ~15u;
    return true;
}

inline uint8_t *block_mark(void *block) { return static_cast<uint8_t *>(block) + 16; }

// Makes [block, block + total) an internal block of h: an 8-byte header
// with the stored size and the heap.
inline void write_internal_header(UserHeap *h, char *block, uint32_t total) {
    auto *ih = reinterpret_cast<InternalHeader *>(block);
    ih->size = total - sizeof(InternalHeader);
    ih->heap = h;
}

// Word-wise fill and copy (words, then the remaining 0 to 3 bytes).
inline void heap_zero(void *dst, size_t n) {
    uint32_t words = n >> 2;
    void *d = dst;
    __asm__ volatile("rep stosl" : "+D"(d), "+c"(words) : "a"(0) : "memory");
    auto *b = static_cast<uint8_t *>(d);
    for (n &= 3; n; --n) *b++ = 0;
}

inline void heap_copy(void *dst, const void *src, size_t n) {
    uint32_t words = n >> 2;
    void *d = dst;
    const void *s = src;
    __asm__ volatile("rep movsl" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
    auto *db = static_cast<uint8_t *>(d);
    auto *sb = static_cast<const uint8_t *>(s);
    for (n &= 3; n; --n) *db++ = *sb++;
}

// The functions below are internal to the library: calls bind directly.
#pragma GCC visibility push(hidden)

// ---- the page register (heap/pages.cpp) -------------------------------------------
// Creates the register (start-up, before the first heap).
bool heap_pages_startup();
// A heap record or segment now covers [start, start + length), or no
// longer does.
void heap_pages_add(const void *start, size_t length);
void heap_pages_remove(const void *start, size_t length);
// True when [start, start + length) can be read without a fault: both
// end pages are in the register, or the host says so.
extern uint16_t *g_heap_pages;
bool heap_readable_slow(const void *start, size_t length);
inline bool heap_readable(const void *start, size_t length) {
    uint32_t a = reinterpret_cast<uint32_t>(start), b = a + uint32_t(length) - 1;
    uint16_t *pages = g_heap_pages;
    if (__builtin_expect(pages && b >= a && pages[a >> 12] && pages[b >> 12], 1)) return true;
    return heap_readable_slow(start, length);
}

// The live heap that the header of a caller's pointer names, or null when
// the pointer cannot be a block's: misaligned, header unreadable, heap word
// not a live heap, pointer outside the heap.  Nothing is read before it is
// known to be readable.
// The runtime's heap is checked against a copy of its address range kept
// apart from its record, whose cache line every locked operation writes.
struct HeapRange {
    UserHeap *heap;   // the runtime's heap while it lives, else null
    const char *lowest, *highest;
};
extern HeapRange g_runtime_range;

__attribute__((always_inline)) inline UserHeap *heap_of_pointer(const void *ptr) {
    auto *p = static_cast<const char *>(ptr);
    if (!p || (reinterpret_cast<uintptr_t>(p) & 15) || !heap_readable(p - 16, 16)) return nullptr;
    UserHeap *h = block_heap(p);
    if (h == g_runtime_range.heap && h) {
        if (p < g_runtime_range.lowest || p > g_runtime_range.highest) return nullptr;
        return h;
    }
    if (h != _reg_heap && ((reinterpret_cast<uintptr_t>(h) & 15) || !heap_readable(h, sizeof(UserHeap))))
        return nullptr;
    if (h->signature != kHeapAlive || p < h->lowest || p > h->highest) return nullptr;
    return h;
}

// ---- locking (heap/lock.cpp) ----------------------------------------------------
// errno 60 with the host's code.
void heap_host_error(uint32_t rc);
// Takes the heap's lock; a failure sets errno 60 and the host code.
inline bool heap_lock(UserHeap *h) {
    uint32_t rc = _crt_lock(&h->lock, SEM_INDEFINITE_WAIT);
    if (__builtin_expect(rc == 0, 1)) return true;
    heap_host_error(rc);
    return false;
}
// Releases it; a failure is an internal error naming the operation.
inline void heap_unlock(UserHeap *h, const char *operation, int line) {
    if (__builtin_expect(_crt_unlock(&h->lock) != 0, 0)) _internal_err(operation, line);
}

// ---- free tree (heap/tree.cpp) ------------------------------------------------
// Joins two subtrees (every node of a below every node of b) into *dst,
// the larger root on top, ties to the left.
void tree_join(HeapLink *dst, HeapLink a, HeapLink b);
// The link of the lowest-addressed free block of at least size bytes;
// the root's size must be at least size.
HeapLink *tree_first_fit(UserHeap *h, uint32_t size);
// Takes size bytes from the front of the node at link (all of it when
// whole is set or it fits exactly) and returns the block.
char *tree_take(HeapLink *link, uint32_t size, bool whole);
// Inserts the free block [block, block + size), merging free neighbours;
// false (tree unchanged) when it overlaps free space.
bool tree_insert(UserHeap *h, char *block, uint32_t size);
// The link of the free block that starts at block and is exactly size
// bytes long, or null.
HeapLink *tree_find_exact(UserHeap *h, char *block, uint32_t size);
// Removes the node at link from the tree.
void tree_remove(HeapLink *link);

// ---- core operations ----------------------------------------------------------
void *heap_allocate(UserHeap *h, size_t size);                 // heap/allocate.cpp
void heap_release(void *ptr);                                  // heap/release.cpp
// Tracked blocks of one total, held on the heap's behalf, back into the
// tree: sorted by address, each run of neighbours inserted at once; counts
// no frees.
void heap_release_batch(UserHeap *h, void **ptrs, uint32_t n, uint32_t total);   // heap/release.cpp
// count tracked blocks of one total cut from one free block (first fit of
// their sum), linked as allocated and counted in bytes in use but not as
// allocations; 0 (nothing changed) when no free block is large enough.
uint32_t heap_allocate_run(UserHeap *h, uint32_t total, uint32_t count, void **out);   // heap/allocate.cpp
// A tracked block for n bytes followed by an internal block of room bytes,
// cut from one free block (first fit of their sum); the internal block's
// header goes to *room_block.  Counts one allocation.  Null (nothing
// changed) when no free block is large enough.
void *heap_allocate_with_room(UserHeap *h, size_t n, uint32_t room, char **room_block);   // heap/allocate.cpp
// The region [block, block + total) goes back to the free tree: out of
// bytes in use, no free counted (heap lock held).
void heap_release_region(UserHeap *h, char *block, uint32_t total);   // heap/release.cpp
// A tracked block leaves the allocated list (a free is counted) but its
// bytes stay in use, for the caller to keep; false when it is not linked.
bool heap_unlink_block(UserHeap *h, void *ptr);   // heap/release.cpp
// A tracked block for n bytes at block, inside bytes already in use; counts
// an allocation.
void *heap_place_tracked(UserHeap *h, char *block, size_t n);   // heap/allocate.cpp
void *heap_reallocate(UserHeap *h, void *ptr, size_t size);    // heap/reallocate.cpp
// The same for a tracked block of h that its caller has validated.
void *heap_resize_tracked(UserHeap *h, void *ptr, size_t size);
// Growth in place of the default heap's tracked block into the free block
// behind it, taking up to room bytes more as an internal block at
// *room_block (null when none was left).  0 (nothing changed) when no free
// block follows; else the room's total, or 1 when it got none.
uint32_t heap_grow_with_room(UserHeap *h, void *ptr, size_t size, uint32_t room, char **room_block);
UserHeap *heap_add_segment(UserHeap *h, void *addr, size_t length, int clean);  // heap/segments.cpp
int heap_minimize(UserHeap *h);                                // heap/segments.cpp
int pool_flush(UserHeap *h, size_t size);                      // heap/pool.cpp

// True when ptr is the caller's pointer of a live tracked block of h:
// aligned, inside the heap, and linked in its allocated list.
bool tracked_block_valid(UserHeap *h, const void *ptr);
// The size a caller requested for a block of h (a debugging block: the
// caller's size), or 0 when ptr is not a live block of h.
size_t heap_block_size(UserHeap *h, const void *ptr);

// A debugging block's record: its signature while the block lives.
constexpr uint32_t kDebugRecordSig = 0xBEEFCCCCu;
// True when ptr is a live debugging block of h (its record points back).
bool debug_block_valid(UserHeap *h, const void *ptr);

// Zeroes n bytes of a fresh block from heap_allocate, trusting its content
// mark (heap/allocate.cpp).  internal_header: the block has the 8-byte header.
void heap_clear_block(void *ptr, size_t n, bool internal_header);

// Segment bookkeeping shared by the release paths (heap/segments.cpp):
// unlink the segment at *link, take it off the total size and hand it to
// the release function; then recompute the heap's address range.
inline char *segment_area(HeapSegment *s) { return reinterpret_cast<char *>(s) + sizeof(HeapSegment); }
void segment_give_back(UserHeap *h, HeapSegment **link);
void heap_recompute_bounds(UserHeap *h);

// The locking entry points behind malloc/_umalloc (inline: the hot path)
// and calloc/_ucalloc (heap/user_heap.cpp).
inline void *heap_locked_allocate(UserHeap *h, size_t size) {
    if (!heap_alive(h) || !heap_lock(h)) return nullptr;
    void *p = heap_allocate(h, size);
    heap_unlock(h, "malloc", __LINE__);
    return p;
}
void *heap_locked_calloc(UserHeap *h, size_t count, size_t size);
int heap_locked_minimize(UserHeap *h);

// _ucreate's work.  `fresh` says the block came from the host this moment
// (committed, never written, so zero-filled already): the runtime's own
// heaps skip the fill, which would make every page of the block resident.
UserHeap *heap_create(void *block, size_t size, int clean, int memtype, _heap_getmore_fn getmore,
                      _heap_release_fn release, bool fresh);

// The debug record of a debugging block that is being released through
// the ordinary path leaves with it, after a check of the heap
// (heap/debug_alloc.cpp; heap lock held).
void heap_debug_detach(UserHeap *h, void *ptr);

// The tiled heap (heap/tiled_heap.cpp), its start-up and shutdown.
extern UserHeap *_tiled_heap;
int _tiled_heap_startup(void);
void _tiled_heap_shutdown(void);

// The library-wide heap-check lock (created with the default heap).
extern LibSem _heap_check_lock;

#pragma GCC visibility pop
