// Positions in memory files: _SeekMem, _tellMem, _rewindMem, and the
// fgetpos and fsetpos of memory streams.  Each takes the memory file's lock
// (the caller holds the stream's).
#include <string.h>
#include "io/io.h"

namespace {

// Blocks before b, counted from the first.
uint32_t index_of(const MemFile *m, const MemBlock *b) {
    uint32_t i = 0;
    for (const MemBlock *p = m->first; p && p != b; p = p->next) ++i;
    return i;
}

uint32_t position_of(const FCB *f) { return index_of(f->mem, f->mem_block) * kMemData + f->mem_offset; }

bool lock_file(MemFile *m) {
    uint32_t rc = _io_lock(&m->lock);
    if (rc != 0) _crt_set_host_error(rc);
    return rc == 0;
}

// Make the file target bytes long (target beyond its size): blocks are
// added, and the bytes between the old end and target read as zeros.
int grow(MemFile *m, uint32_t target) {
    uint32_t old_used = uint32_t(m->used);
    MemBlock *old_last = m->last;
    uint32_t blocks = target == 0 ? 1 : (target + kMemData - 1) / kMemData;
    while (uint32_t(m->block_count) < blocks)
        if (_io_mem_add_block(m) != 0) return 1;
    memset(old_last->data + old_used, 0, kMemData - old_used);
    m->used = int32_t(target - (blocks - 1) * kMemData);
    return 0;
}

// The block and offset of position target (not beyond the size).
void locate(MemFile *m, uint32_t target, MemBlock **block, uint32_t *off) {
    if (target == 0) {
        *block = m->first;
        *off = 0;
        return;
    }
    if (target == _io_mem_size(m)) {
        *block = m->last;
        *off = uint32_t(m->used);
        return;
    }
    uint32_t n = target / kMemData, o = target % kMemData;
    if (o == 0) {
        --n;
        o = kMemData;
    }
    MemBlock *b = m->first;
    while (n-- > 0 && b->next) b = b->next;
    *block = b;
    *off = o;
}

}  // namespace

int _SeekMem(FCB *f, int origin, long offset, MemBlock **block, uint32_t *off) {
    _io_drop_pushback(f);
    f->state = ST_FLUSHED;
    bool extend = !f->text && f->access != ACC_R;
    MemFile *m = f->mem;
    if (!lock_file(m)) return 1;
    uint32_t size = _io_mem_size(m);
    int64_t target = origin == SEEK_SET ? int64_t(offset)
                   : origin == SEEK_CUR ? int64_t(position_of(f)) + offset
                                        : int64_t(size) + offset;
    int result = 1;
    if (target < 0 || target > 0x7FFFFFFF || (uint64_t(target) > size && !extend)) {
        _crt_set_errno(22);
    } else if (uint64_t(target) > size && grow(m, uint32_t(target)) != 0) {
        // errno 13 from the block allocation
    } else {
        locate(m, uint32_t(target), block, off);
        result = 0;
    }
    _io_unlock(&m->lock, "_SeekMem");
    return result;
}

long _tellMem(FCB *f) {
    if (!lock_file(f->mem)) return -1;
    long p = long(position_of(f)) - long(f->ungot_count);
    _io_unlock(&f->mem->lock, "_tellMem");
    if (p < 0) {
        _crt_set_errno(20);
        return -1;
    }
    return p;
}

int _rewindMem(FCB *f) {
    if (!lock_file(f->mem)) return 0;
    f->mem_block = f->mem->first;
    f->mem_offset = 0;
    _io_unlock(&f->mem->lock, "_rewindMem");
    return 1;
}

int _io_mem_getpos(FCB *f, fpos_t *pos) {
    MemBlock *b = f->mem_block;
    long off = long(f->mem_offset) - long(f->ungot_count);
    if (off < 0) {
        if (!b->prev) {
            _crt_set_errno(20);
            return 1;
        }
        b = b->prev;
        off += kMemData;
    }
    // The end of a full block is the start of the next one: hand out the
    // form that fsetpos takes back.
    if (off == long(kMemData) && b->next) {
        b = b->next;
        off = 0;
    }
    pos->_fpos1 = long(reinterpret_cast<uintptr_t>(b));
    pos->_fpos2 = off;
    return 0;
}

int _io_mem_setpos(FCB *f, const fpos_t *pos) {
    _io_drop_pushback(f);
    f->state = ST_FLUSHED;
    MemFile *m = f->mem;
    if (!lock_file(m)) return 1;
    auto *want = reinterpret_cast<MemBlock *>(uintptr_t(pos->_fpos1));
    MemBlock *b = m->first;
    while (b && b != want) b = b->next;
    // Offset kMemData (the end of a full last block) is a position this
    // library gives out, so it is taken back as well.
    bool ok = b && pos->_fpos2 >= 0 && pos->_fpos2 <= long(kMemData) &&
              (b != m->last || pos->_fpos2 <= long(m->used));
    if (ok) {
        f->mem_block = b;
        f->mem_offset = uint32_t(pos->_fpos2);
    }
    _io_unlock(&m->lock, "fsetpos");
    if (!ok) _crt_set_errno(20);
    return ok ? 0 : 1;
}
