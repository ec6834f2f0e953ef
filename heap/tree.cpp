// The free tree: one tree of free blocks, in address order from left to
// right and with no child larger than its parent, so that the root holds
// the largest block.  First fit, taking, removal and coalescing insertion
// each walk one path of it.  The walks are the allocator's hot path.  A
// walk that follows one child per level decides by a branch, so that the
// processor can fetch the next node before the comparison is resolved; the
// split of a subtree, which writes to either side, picks the side by index.
#include "heap/heap.h"

namespace {

constexpr HeapLink kEmpty = {0, nullptr};
constexpr int kMaxAbsorbed = 2;   // a freed block has one neighbour on each side
constexpr int kMaxPath = 64;

inline char *addr(const HeapLink &l) { return reinterpret_cast<char *>(l.ptr); }

// True when [block, block + size] and [n, n + n_size] meet: the block ends
// at or after n and starts at or before n's end.  One unsigned comparison
// (below n the difference wraps past any sum of two sizes in the address
// space), so that walks by address do not branch on the block's side.
inline bool touches(const char *block, uint32_t size, const char *n, uint32_t n_size) {
    return uint32_t(block + size - n) <= size + n_size;
}

// The links from the root down to the current position of a descent.  A
// deeper path than the record holds wraps around: the newest links stay.
struct Path {
    HeapLink *links[kMaxPath];
    int depth = 0;
    void push(HeapLink *l) { links[depth++ & (kMaxPath - 1)] = l; }
    bool lost() const { return depth > kMaxPath; }
    HeapLink *parent() const { return links[(depth - 1) & (kMaxPath - 1)]; }
};
static_assert((kMaxPath & (kMaxPath - 1)) == 0);

// The neighbours merged into a block while its subtree is split, kept so
// that an abandoned insertion can put them back.
struct Absorbed {
    HeapLink nodes[kMaxAbsorbed];
    int count = 0;
};

// Ordinary insertion of a block that is known to neighbour no free block:
// descend by address while the link is larger, then split the subtree
// there into the parts below and above the block.
void insert_plain(UserHeap *h, char *block, uint32_t size) {
    HeapLink *link = &h->root;
    while (link->size > size) link = &link->ptr->child[block > addr(*link)];
    HeapLink parts[2];
    HeapLink *tail[2] = {&parts[kLeft], &parts[kRight]};
    HeapLink cur = *link;
    while (cur.size) {
        int side = addr(cur) > block;
        *tail[side] = cur;
        tail[side] = &cur.ptr->child[!side];
        cur = cur.ptr->child[!side];
    }
    *tail[kLeft] = kEmpty;
    *tail[kRight] = kEmpty;
    auto *node = reinterpret_cast<FreeBlock *>(block);
    node->child[kLeft] = parts[kLeft];
    node->child[kRight] = parts[kRight];
    *link = {size, node};
}

void put_back(UserHeap *h, const Absorbed &absorbed) {
    for (int i = 0; i < absorbed.count; ++i)
        insert_plain(h, addr(absorbed.nodes[i]), absorbed.nodes[i].size);
}

// The node at link has grown: rotate it above every ancestor that is now
// smaller (rotations keep the address order).
void rotate_up(UserHeap *h, HeapLink *link, Path &path) {
    if (__builtin_expect(path.lost(), 0)) {   // rare: take it out and insert it again from the root
        if (link->size <= path.parent()->size) return;
        HeapLink node = *link;
        tree_remove(link);
        insert_plain(h, addr(node), node.size);
        return;
    }
    while (path.depth > 0) {
        HeapLink *parent_link = path.parent();
        if (link->size <= parent_link->size) return;
        FreeBlock *parent = parent_link->ptr;
        int side = link == &parent->child[kRight];
        HeapLink x = *link;
        parent->child[side] = x.ptr->child[!side];
        x.ptr->child[!side] = *parent_link;
        *parent_link = x;
        link = parent_link;
        path.depth--;
    }
}

// Mostly the grown node is still no larger than its parent.
inline void sift_up(UserHeap *h, HeapLink *link, Path &path) {
    if (path.depth > 0 && link->size > path.parent()->size) rotate_up(h, link, path);
}

// The node at link ends where the freed block [.., block_end) begins: it
// grows over the block and over the free block that follows, if any (the
// lowest node of its right subtree).
bool absorb_into_lower(UserHeap *h, HeapLink *link, char *block_end, uint32_t size, Path &path) {
    FreeBlock *node = link->ptr;
    HeapLink *next = &node->child[kRight];
    if (next->size) {
        while (next->ptr->child[kLeft].size) next = &next->ptr->child[kLeft];
        char *n = addr(*next);
        if (n < block_end) return false;   // overlap
        if (n == block_end) {
            size += next->size;
            *next = next->ptr->child[kRight];
        }
    }
    link->size += size;
    *block_mark(node) = kMarkDirty;
    sift_up(h, link, path);
    return true;
}

// The node at link begins where the freed block [block, ..) ends: the
// block takes the node's place, grown over it and over the free block that
// precedes it, if any (the highest node of the node's left subtree).
bool absorb_into_upper(UserHeap *h, HeapLink *link, char *block, uint32_t size, Path &path) {
    FreeBlock *node = link->ptr;
    uint32_t total = link->size + size;
    HeapLink *prev = &node->child[kLeft];
    if (prev->size) {
        while (prev->ptr->child[kRight].size) prev = &prev->ptr->child[kRight];
        char *p = addr(*prev), *end = p + prev->size;
        if (end > block) return false;   // overlap
        if (end == block) {
            block = p;
            total += prev->size;
            *prev = prev->ptr->child[kLeft];
        }
    }
    auto *merged = reinterpret_cast<FreeBlock *>(block);
    HeapLink left = node->child[kLeft], right = node->child[kRight];
    merged->child[kLeft] = left;
    merged->child[kRight] = right;
    *link = {total, merged};
    *block_mark(merged) = kMarkDirty;
    sift_up(h, link, path);
    return true;
}

}  // namespace

void tree_join(HeapLink *dst, HeapLink a, HeapLink b) {
    for (;;) {
        if (a.size == 0) {
            *dst = b;
            return;
        }
        if (b.size == 0) {
            *dst = a;
            return;
        }
        if (a.size >= b.size) {
            *dst = a;
            dst = &a.ptr->child[kRight];
            a = *dst;
        } else {
            *dst = b;
            dst = &b.ptr->child[kLeft];
            b = *dst;
        }
    }
}

void tree_remove(HeapLink *link) {
    FreeBlock *n = link->ptr;
    tree_join(link, n->child[kLeft], n->child[kRight]);
}

HeapLink *tree_first_fit(UserHeap *h, uint32_t size) {
    HeapLink *cur = &h->root;
    HeapLink node = *cur;
    for (;;) {
        HeapLink left = node.ptr->child[kLeft];
        // A left child of the same size takes its parent's place, so that
        // the node finally taken has a strictly smaller left child.
        while (left.size == node.size) {
            node.ptr->child[kLeft] = left.ptr->child[kRight];
            left.ptr->child[kRight] = node;
            *cur = left;
            node = left;
            left = node.ptr->child[kLeft];
        }
        if (left.size < size) return cur;
        cur = &node.ptr->child[kLeft];
        node = left;
    }
}

char *tree_take(HeapLink *link, uint32_t size, bool whole) {
    FreeBlock *n = link->ptr;
    uint32_t s = link->size;
    if (whole || s == size) {
        tree_remove(link);
        return reinterpret_cast<char *>(n);
    }
    uint32_t rest = s - size;
    uint8_t mark = *block_mark(n);   // read before the remainder's links may cover it
    // Sift the node down below every child that is larger than what remains
    // (the larger child, ties to the left, is promoted).  The node's links
    // are kept here and written once, into the remainder; the link above
    // the node is written only when the remainder's place is known.
    HeapLink low = n->child[kLeft], high = n->child[kRight];
    for (;;) {
        if (high.size > low.size) {
            if (high.size <= rest) break;
            *link = high;
            link = &high.ptr->child[kLeft];
            high = *link;
        } else {
            if (low.size <= rest) break;
            *link = low;
            link = &low.ptr->child[kRight];
            low = *link;
        }
    }
    auto *remainder = reinterpret_cast<FreeBlock *>(reinterpret_cast<char *>(n) + size);
    remainder->child[kLeft] = low;
    remainder->child[kRight] = high;
    if (rest > 16) *block_mark(remainder) = mark;
    *link = {rest, remainder};
    return reinterpret_cast<char *>(n);
}

HeapLink *tree_find_exact(UserHeap *h, char *block, uint32_t size) {
    HeapLink *link = &h->root;
    while (link->size >= size) {
        if (addr(*link) == block) return link->size == size ? link : nullptr;
        link = &link->ptr->child[block > addr(*link)];
    }
    return nullptr;
}

bool tree_insert(UserHeap *h, char *block, uint32_t size) {
    // Descent: nodes larger than the block.  A neighbour met here absorbs
    // the block in place; one comparison tells whether block and node
    // touch or overlap (touches()).
    Path path;
    HeapLink *link = &h->root;
    HeapLink cur = *link;
    char *block_end = block + size;
    while (cur.size > size) {
        char *n = addr(cur), *end = n + cur.size;
        if (__builtin_expect(touches(block, size, n, cur.size), 0)) {
            if (block == end) return absorb_into_lower(h, link, block_end, size, path);
            if (block_end == n) return absorb_into_upper(h, link, block, size, path);
            return false;   // overlaps free space
        }
        path.push(link);
        link = block > n ? &cur.ptr->child[kRight] : &cur.ptr->child[kLeft];
        cur = *link;
    }

    // Split the subtree at link (cur) by the block's address into the parts
    // below and above it, merging the neighbours met on the way (a side
    // whose neighbour was merged is closed).
    Absorbed absorbed;
    HeapLink parts[2];
    HeapLink *tail[2] = {&parts[kLeft], &parts[kRight]};
    bool overlap = false;
    while (cur.size) {
        char *n = addr(cur);
        int side = n >= block;
        HeapLink *t = tail[side];
        if (__builtin_expect(touches(block, size, n, cur.size) || !t, 0)) {
            bool neighbour = side ? n == block_end : n + cur.size == block;
            if (!neighbour || !t || absorbed.count == kMaxAbsorbed) {
                overlap = true;
                break;
            }
            absorbed.nodes[absorbed.count++] = cur;
            *t = cur.ptr->child[side];   // its outer subtree stays on this side
            tail[side] = nullptr;
            if (side) block_end += cur.size;
            else block = n;              // a lower neighbour: the block starts there
            size += cur.size;
            cur = cur.ptr->child[!side];
            continue;
        }
        *t = cur;
        tail[side] = &cur.ptr->child[!side];
        cur = cur.ptr->child[!side];
    }
    for (HeapLink *t : tail)
        if (t) *t = kEmpty;
    if (overlap) {
        // Every part lies in address order: low, what was left, high.
        HeapLink mid;
        tree_join(&mid, parts[kLeft], cur);
        tree_join(link, mid, parts[kRight]);
        put_back(h, absorbed);
        return false;
    }
    auto *node = reinterpret_cast<FreeBlock *>(block);
    node->child[kLeft] = parts[kLeft];
    node->child[kRight] = parts[kRight];
    *link = {size, node};
    if (size > 16) *block_mark(node) = kMarkDirty;
    // Only a merge can have made the block larger than its parent.
    if (absorbed.count) sift_up(h, link, path);
    return true;
}
