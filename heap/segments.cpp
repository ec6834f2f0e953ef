// Segments: adding memory to a heap (heap_add_segment), giving wholly free
// segments back (heap_minimize), and the heap's address range.
#include "heap/heap.h"

namespace {

char *given_address(const HeapSegment *s) { return reinterpret_cast<char *>(const_cast<HeapSegment *>(s)) - s->start_slack; }
// The slack counts both the bytes skipped at the start and those cut from the end. For 4096 bytes
// at 0x1004, the start moves 12 bytes to 0x1010, d is 4080 and size_slack 16, which adds up to
// 4096 again.
uint32_t given_length(const HeapSegment *s) { return s->size_slack + s->usable + sizeof(HeapSegment); }
bool segment_sound(const HeapSegment *s) { return s->tag == kSegmentTag && s->trailer == kSegmentTrailer; }

void publish_range(const UserHeap *h) {
    g_runtime_range.lowest = h->lowest;
    g_runtime_range.highest = h->highest;
}

// Bounds only grow here, so after a segment leaves, heap_recompute_bounds must rebuild them.
void widen_bounds(UserHeap *h, const HeapSegment *s) {
    char *start = reinterpret_cast<char *>(const_cast<HeapSegment *>(s));
    char *end = start + sizeof(HeapSegment) + s->usable;
    if (start + 24 < h->lowest) h->lowest = start + 24;
    if (end > h->highest) h->highest = end;
    if (s->usable < h->smallest_segment) h->smallest_segment = s->usable;
    if (h == g_runtime_range.heap) publish_range(h);
}

}  // namespace

HeapRange g_runtime_range;

void heap_recompute_bounds(UserHeap *h) {
    h->lowest = reinterpret_cast<char *>(0xFFFFFFFFu);
    h->highest = reinterpret_cast<char *>(1);
    h->smallest_segment = 0xFFFFFFFFu;
    for (HeapSegment *s = h->segments; s; s = s->next) widen_bounds(h, s);
    // With no segments left, widen_bounds never ran, and this publishes the empty range.
    if (h == g_runtime_range.heap) publish_range(h);
}

// Afterwards *link names the successor, so a loop must not advance. The caller recomputes the
// bounds.
void segment_give_back(UserHeap *h, HeapSegment **link) {
    HeapSegment *s = *link;
    *link = s->next;
    h->total_size -= s->usable;
    heap_pages_remove(s, s->usable + sizeof(HeapSegment));
    h->release(h, given_address(s), given_length(s));
}

UserHeap *heap_add_segment(UserHeap *h, void *addr, size_t length, int clean) {
    if (!h || !addr) return nullptr;
    uint32_t given = reinterpret_cast<uint32_t>(addr);
    uint32_t start = (given + 15) & ~15u;
    // Rounding up may wrap past zero, or use up the whole length.
    if (start < given || length <= start - given) return nullptr;
    uint32_t slack = start - given;
    uint32_t d = (length - slack) & ~15u;
    // The second test keeps start + d from wrapping.
    if (d <= 32 || d > ~start) return nullptr;

    auto *s = reinterpret_cast<HeapSegment *>(start);
    s->tag = kSegmentTag;
    s->size_slack = uint8_t(length - d);
    s->start_slack = uint8_t(slack);
    s->usable = d - sizeof(HeapSegment);
    s->next = h->segments;
    s->trailer = kSegmentTrailer;
    h->segments = s;
    h->total_size += s->usable;
    // Counted as in use first, because the release below subtracts the same amount.
    h->in_use += s->usable;
    // Must precede the release, which ignores pointers outside the bounds.
    widen_bounds(h, s);

    // The block area enters the free tree as one internal block.
    char *area = segment_area(s);
    auto *ih = reinterpret_cast<InternalHeader *>(area);
    ih->size = s->usable - sizeof(InternalHeader);
    ih->heap = h;
    uint32_t in_use = h->in_use;
    uint8_t adding = h->adding_segment;
    // Makes heap_release expect an internal header, bypass the pool and leave free_count alone.
    h->adding_segment = 1;
    heap_release(area + sizeof(InternalHeader));
    h->adding_segment = adding;
    // heap_release returns nothing; an unchanged in_use is the sign that the block was not
    // inserted.
    if (h->in_use == in_use) {   // overlaps memory the heap already has: refuse it
        h->segments = s->next;
        h->total_size -= s->usable;
        h->in_use -= s->usable;
        heap_recompute_bounds(h);
        return nullptr;
    }
    if (s->usable > 16) *block_mark(area) = clean == 1 ? kMarkClean : kMarkDirty;
    // Registered only once accepted, so the refusal above has nothing to undo.
    heap_pages_add(s, d);
    return h;
}

int heap_minimize(UserHeap *h) {
    if (h->signature != kHeapAlive) return -1;
    // Pooled cells must rejoin the tree first, or their segments would not look wholly free.
    if (!(h->pool.flags & 1) && pool_flush(h, 0) != 0) return -1;
    // When even the largest free block is smaller than the smallest segment, no segment can be
    // wholly free.
    if (!h->release || h->root.size < h->smallest_segment) return 0;
    int result = 0;
    bool released = false;
    for (HeapSegment **link = &h->segments; *link;) {
        HeapSegment *s = *link;
        if (!segment_sound(s)) {
            result = -1;
            break;
        }
        // A segment is wholly free when one free block covers its entire area.
        HeapLink *free_link = s == h->initial_segment ? nullptr : tree_find_exact(h, segment_area(s), s->usable);
        if (!free_link) {
            link = &s->next;
            continue;
        }
        tree_remove(free_link);
        segment_give_back(h, link);
        released = true;
    }
    // Also reached after a damaged segment stops the loop, as earlier ones may be gone.
    if (released) heap_recompute_bounds(h);
    return result;
}
