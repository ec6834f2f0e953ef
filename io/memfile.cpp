// Memory files: the records and their blocks, _CheckIfMem, opening, and the
// data transfers of memory streams.
#include <stdlib.h>
#include <string.h>
#include "io/io.h"
#include "runtime/guard.h"

namespace {

// Keeps named files in memory as doubly linked chains of blocks, with the files themselves on a
// list whose head is a slot in _crt_globals. _OpenMemory finds its file already looked up by
// _CheckIfMem or creates one; the stream then carries its own block and offset, which reads and
// writes advance. Only the last block can be partly filled, and used counts its bytes, so size,
// end of data and growth all depend on last, used and block_count staying in step.
MemFile *&list_head() { return *reinterpret_cast<MemFile **>(&_crt_globals.memfile_list); }

// Return every block after the first to the host; the file is then empty.
// The kept block is cleared: a truncated file never shows its old bytes.
uint32_t truncate_file(MemFile *m) {
    // The successor is read before the block goes back, because its page is decommitted then. A
    // block is unlinked only after the pool accepts it, so on failure the chain still holds the
    // blocks not yet returned.
    MemBlock *b = m->first->next;
    while (b) {
        MemBlock *next = b->next;
        uint32_t rc = _io_block_put(b);
        if (rc != 0) return rc;
        m->first->next = next;
        if (next) next->prev = m->first;
        --m->block_count;
        b = next;
    }
    m->first->next = nullptr;
    m->last = m->first;
    m->used = 0;
    m->block_count = 1;
    memset(m->first->data, 0, kMemData);
    return 0;
}

}  // namespace

// Blocks before the last count as full: three blocks with used at 10 give 2 * kMemData + 10.
uint32_t _io_mem_size(const MemFile *m) { return uint32_t(m->block_count - 1) * kMemData + uint32_t(m->used); }

int _io_mem_add_block(MemFile *m) {
    MemBlock *b = _io_block_get();
    if (!b) {
        _crt_set_errno(13);
        return 1;
    }
    b->next = nullptr;
    b->prev = m->last;
    // The first block starts the chain and resets the count, which then becomes 1. Since used
    // describes the last block, it drops to 0 whenever a block is added, so the previous last
    // block must already count as full.
    if (m->last && m->first) {
        m->last->next = b;
    } else {
        m->first = b;
        m->block_count = 0;
    }
    m->last = b;
    ++m->block_count;
    m->used = 0;
    return 0;
}

// The caller must hold the file's lock, which is released here just before it is closed. No stream
// may use the file afterwards, as its blocks, name and record are all gone.
void _io_mem_delete(MemFile *m) {
    MemFile *&head = list_head();
    if (m->prev) m->prev->next = m->next;
    else if (head == m) head = m->next;
    if (m->next) m->next->prev = m->prev;
    for (MemBlock *b = m->first; b;) {
        MemBlock *next = b->next;
        _io_block_put(b);
        b = next;
    }
    _io_unlock(&m->lock, "_OpenMem");
    _CloseSem(&m->lock);
    free(m->name);
    free(m);
}

int _OpenMemory(FCB *f, MemFile *m) {
    if (m) {
        uint32_t rc = _io_lock(&m->lock);
        if (rc != 0) {
            _crt_set_host_error(rc);
            return 1;
        }
        int result = 0;
        if (f->access & ACC_W) {
            // Writing from scratch needs the file to itself, since truncation would pull blocks
            // from under another stream's position. Reading and appending may share an open file.
            if (m->open_count > 0) {
                _crt_set_errno(9);
                result = 1;
            } else if ((rc = truncate_file(m)) != 0) {
                _crt_set_host_error(rc);
                result = 1;
            }
        }
        if (result == 0) ++m->open_count;
        _io_unlock(&m->lock, "_OpenMem");
        if (result == 0) f->mem = m;
        return result;
    }
    // Only a file that already exists can be opened for reading; the other modes create it.
    if (f->access & ACC_R) {
        _crt_set_errno(10);
        return 1;
    }
    m = static_cast<MemFile *>(calloc(1, sizeof(MemFile)));
    if (!m) {
        _crt_set_errno(13);
        return 1;
    }
    if (_io_mem_add_block(m) != 0) {
        free(m);
        return 1;
    }
    m->name = strdup(f->filename);
    uint32_t rc = m->name ? _CreateSem(&m->lock, false) : 0;
    if (!m->name || rc != 0) {
        if (m->name) _crt_set_host_error(rc);
        else _crt_set_errno(13);
        _io_block_put(m->first);
        free(m->name);
        free(m);
        return 1;
    }
    m->open_count = 1;
    // The file joins the list only when it is complete, so the failure paths above have nothing to
    // unlink.
    MemFile *&head = list_head();
    m->next = head;
    m->prev = nullptr;
    if (head) head->prev = m;
    head = m;
    f->mem = m;
    return 0;
}

uint32_t _io_mem_write(FCB *f, const char *src, uint32_t n) {
    MemFile *m = f->mem;
    // Appending returns to the current end on every call, wherever the stream was positioned or
    // another stream has written since.
    if (f->access & ACC_A) {
        f->mem_block = m->last;
        f->mem_offset = uint32_t(m->used);
    }
    uint32_t done = 0;
    while (done < n) {
        // The move to the next block waits until there is a byte to store. A write that exactly
        // fills the last block leaves the offset at kMemData and adds no empty block.
        if (f->mem_offset == kMemData) {
            if (!f->mem_block->next && _io_mem_add_block(m) != 0) {
                f->ind |= IND_ERR;
                break;
            }
            f->mem_block = f->mem_block->next;
            f->mem_offset = 0;
        }
        uint32_t room = kMemData - f->mem_offset, take = n - done < room ? n - done : room;
        memcpy(f->mem_block->data + f->mem_offset, src + done, take);
        f->mem_offset += take;
        done += take;
        // Only writing past the old end of the last block lengthens the file; overwriting earlier
        // bytes leaves used alone.
        if (f->mem_block == m->last && f->mem_offset > uint32_t(m->used)) m->used = int32_t(f->mem_offset);
    }
    return done;
}

uint32_t _io_mem_read(FCB *f, char *dst, uint32_t n) {
    if (n == 0) return 0;
    MemFile *m = f->mem;
    uint32_t got = 0;
    while (got < n) {
        bool last = f->mem_block == m->last;
        uint32_t end = last ? uint32_t(m->used) : kMemData;
        // A full inner block leads on to its successor, while reaching used in the last block is
        // the end of the data.
        if (f->mem_offset >= end) {
            if (last) break;
            f->mem_block = f->mem_block->next;
            f->mem_offset = 0;
            continue;
        }
        uint32_t avail = end - f->mem_offset, take = n - got < avail ? n - got : avail;
        memcpy(dst + got, f->mem_block->data + f->mem_offset, take);
        f->mem_offset += take;
        got += take;
    }
    // Any short read raises end of file, even when some bytes were delivered. A request for 0
    // bytes returned earlier and leaves the indicators alone.
    if (got < n) {
        f->oflags |= OF_END_OF_DATA;
        f->ind |= IND_EOF;
        _crt_set_errno(29);
    }
    return got;
}

extern "C" {

/* _CheckIfMem */
MemFile *_CheckIfMem(const char *name) {
    CrtGuard guard;
    if (!name || !*name) return nullptr;
    // Names are compared exactly, case included, and the list is walked without taking a lock
    // here; _OpenStream holds the directory lock around its call.
    for (MemFile *m = list_head(); m; m = m->next)
        if (strcmp(m->name, name) == 0) return m;
    return nullptr;
}

}  // extern "C"
