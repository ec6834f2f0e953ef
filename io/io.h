// io.h - the files-and-streams subsystem's records and internal interfaces:
// the handle flag table, the stream control block, parsed modes and names,
// memory files, and the routines the stream functions share.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <errno.h>
#include <stdio.h>
#include "runtime/crt.h"

// ---- handle flag table ---------------------------------------------------
enum : uint32_t {
    HF_DEVICE = 0x01,      // a device or pipe, not a disk file
    HF_TEXT = 0x02,
    HF_APPEND = 0x04,
    HF_DEV_CTRLZ = 0x08,   // a text read on a device met Ctrl-Z
    HF_CTRLZ_CUT = 0x10    // the trailing Ctrl-Z was removed at open
};
uint32_t _io_hflags_get(int handle);               // 0 when the handle has no entry
int _io_hflags_set(int handle, uint32_t word);     // the word, or -1
int _io_hflags_add(int handle, uint32_t bits);     // the new word, or -1
int _io_hflags_test(int handle, uint32_t bits);    // 1 if any bit is set

// ---- memory files -----------------------------------------------------------
constexpr uint32_t kMemBlockSize = 4096;
constexpr uint32_t kMemData = 4088;

struct MemBlock {
    MemBlock *next;
    MemBlock *prev;
    char data[kMemData];
};
static_assert(sizeof(MemBlock) == 4096);

struct MemFile {
    MemFile *next;
    MemFile *prev;
    int32_t open_count;
    char *name;
    MemBlock *first;
    MemBlock *last;
    int32_t used;          // bytes used in the last block
    LibSem lock;
    int32_t block_count;
};
static_assert(sizeof(MemFile) == 40);

// ---- stream control block -----------------------------------------------------
enum : uint32_t { IND_EOF = 1, IND_ERR = 2 };
enum : uint8_t { ST_NONE = 0, ST_READ = 1, ST_WRITE = 2, ST_POSITIONED = 3, ST_FLUSHED = 4 };
enum : uint32_t { ACC_R = 1, ACC_W = 2, ACC_A = 4, ACC_PLUS = 8 };
enum : uint32_t { BUF_FULL = 1, BUF_LINE = 2, BUF_NONE = 3 };
enum : uint8_t { KIND_HANDLE = 0, KIND_MEMORY = 1, KIND_UNDECIDED = 3 };
enum : uint8_t {
    FL_TEMP = 0x01, FL_USERBUF = 0x02, FL_WRITETHRU = 0x04, FL_VARREC = 0x10,
    FL_STATIC = 0x20, FL_DEVICE = 0x80
};
enum : uint8_t {
    OF_LRECL_DEF = 0x02, OF_BLKSIZE_DEF = 0x04, OF_RECFM_DEF = 0x08,
    OF_END_OF_DATA = 0x10, OF_CTRLZ_CUT = 0x20
};

struct _FCB {
    char *next;              // next byte to take or store in the buffer
    int32_t count;           // reading: unread bytes; writing: bytes waiting
    uint32_t ind;            // IND_*
    uint32_t bufsize;        // 0 when unbuffered
    uint32_t ungot_count;    // 0 to 2
    uint8_t ungot[2];        // the last pushed is read first
    uint8_t state;           // ST_*
    LibSem lock;
    union {
        uint32_t handle;     // host file handle
        MemFile *mem;        // memory streams: the memory file
    };
    _FCB *next_stream;
    _FCB *prev_stream;
    char *ddname;            // owned, or null
    char *filename;          // owned, or a non-owned empty string
    uint8_t text;
    uint8_t kind;            // KIND_*
    int16_t held;            // a byte read ahead by text translation, -1 none
    uint32_t access;         // ACC_*
    uint32_t buffering;      // BUF_*
    uint8_t flags;           // FL_*
    uint8_t oflags;          // OF_*
    int8_t orientation;      // fwide: 0 none yet, 1 wide, -1 byte (in the padding)
    uint32_t cached_pos;
    char *buffer;
    MemBlock *mem_block;     // memory streams: the block of the position
    uint32_t mem_offset;     // and the offset in it (0 to 4088)
};
static_assert(offsetof(_FCB, state) == 22);
static_assert(offsetof(_FCB, lock) == 24);
static_assert(offsetof(_FCB, handle) == 32);
static_assert(offsetof(_FCB, text) == 52);
static_assert(offsetof(_FCB, access) == 56);
static_assert(offsetof(_FCB, flags) == 64);
static_assert(offsetof(_FCB, cached_pos) == 68);
static_assert(sizeof(_FCB) == 84);

struct ModeSpec {
    uint8_t text;            // 1, or 0 for "b"
    uint8_t kind;            // KIND_UNDECIDED, or KIND_MEMORY for type=memory
    uint32_t access;
    uint32_t lrecl;
    uint32_t blksize;
    uint32_t flags;          // MS_*
};
static_assert(sizeof(ModeSpec) == 20);
enum : uint32_t { MS_VARREC = 1, MS_LRECL_DEF = 2, MS_BLKSIZE_DEF = 4, MS_RECFM_DEF = 8 };

struct NameSpec {
    char *ddname;            // owned copy of the whole "dd:" name, or null
    uint32_t blksize;
    uint32_t lrecl;
    uint8_t sharing;         // SHARE_*
    uint32_t flags;          // NS_*
    char *filename;          // owned copy
};
static_assert(sizeof(NameSpec) == 24);
enum : uint8_t { SHARE_NONE = 0, SHARE_READ = 1, SHARE_ALL = 3 };
enum : uint32_t { NS_WRITETHRU = 1, NS_MEMORY = 4, NS_LRECL_DEF = 8, NS_BLKSIZE_DEF = 0x10 };

constexpr uint32_t kStreamBufSize = 4096;

extern "C" {
extern FILE *stdin, *stdout, *stderr;
int _Fmprs(const char *mode, ModeSpec *parsed);
int _Fnprs(const char *name, NameSpec *parsed, int parse_options);
int _InitFCB(FILE **slot, NameSpec *name_spec, ModeSpec *mode_spec);
void _FreeFCB(FILE *fcb, int keep);
int _InitBuf(FILE *fcb);
int _Flush(FILE *fcb);
void _test_handle(FILE *fcb);
MemFile *_CheckIfMem(const char *name);
}

// ---- the static standard streams and start-up ----------------------------------
extern _FCB _crt_std_fcb[3];     // stdin, stdout, stderr
int _io_startup_locks(void);     // creates the standard streams' locks; 0 or a host code
int _io_startup_streams(void);   // _test_handle, list links, buffers; 0 or -1
void _io_shutdown_flush(void);   // flushes stdout and stderr
void _io_shutdown_close(void);   // _fcloseall
void _io_shutdown_release(void); // releases the standard streams

// ---- locks -------------------------------------------------------------------
// While the process has a single thread no other thread can take a lock,
// so the stream functions skip the locked steps; the first second thread
// is created by that one thread between its calls, so a call never spans
// the change.
inline bool _io_single_thread() { return __builtin_expect(ZhThreadsStarted == 0, 1); }
inline uint32_t _io_lock(LibSem *l) { return _io_single_thread() ? 0 : _crt_lock(l, SEM_INDEFINITE_WAIT); }
inline void _io_unlock(LibSem *l, const char *who) {
    if (!_io_single_thread() && _crt_unlock(l) != 0) _internal_err(who, 1);
}

// ---- the stream core (callers hold the stream's lock) --------------------------------
// errno 60 with the host code; with a stream, its error indicator too.
void _io_host_error(FCB *f, uint32_t rc);
// Entry checks: 0 when the stream may be read / written, else the errno
// (the error indicator is set when mark is true).
int _io_check_read(FCB *f, bool mark);
int _io_check_write(FCB *f, bool mark);
// Raw host read of up to n bytes into dst (held byte first, Ctrl-Z rules).
uint32_t _io_host_read(FCB *f, char *dst, uint32_t n);
// Translate k raw bytes in src to dst (may fetch one more raw byte).
uint32_t _io_translate_in(FCB *f, char *dst, char *src, uint32_t k);
// Refill the buffer; the bytes now in it (0 at end of file or on error).
int32_t _io_refill(FCB *f);
// Read one byte through translation, unbuffered; -1 at the end.
int _io_read_byte(FCB *f);
// Read up to n delivered bytes unbuffered (pieces through translation).
uint32_t _io_read_direct(FCB *f, char *dst, uint32_t n, uint32_t piece);
// The stream writer: source bytes written.
uint32_t _io_write_out(FCB *f, const char *src, uint32_t n);
// Write the buffer out (count bytes): true when all of them went.
bool _io_flush_buffer(FCB *f);
// The buffered block writer: bytes accepted.
uint32_t _io_block_write(FCB *f, const char *src, uint32_t n);
// Store one byte in a buffered stream / write it unbuffered: 0 or -1.
int _io_put_byte(FCB *f, uint8_t c);
// One byte for fgetc: a pushed-back one, the buffer, or a read.
int _io_get_byte(FCB *f);
// Write n bytes as fputs/fwrite do (no entry checks); bytes written.
uint32_t _io_write_bytes(FCB *f, const char *src, uint32_t n);
// The ftell computation; -1 with errno.
long _io_tell(FCB *f);
// Drop pushed-back characters and the held byte.
inline void _io_drop_pushback(FCB *f) {
    f->ungot_count = 0;
    f->held = -1;
}
// Count line feeds in n bytes.
uint32_t _io_count_lf(const char *p, uint32_t n);
// The thread's 8192-byte conversion buffer.
inline char *_io_conv_buf() { return static_cast<char *>(*__conv_buf()); }

// ---- stream opening and closing (callers hold the stream-list lock) --------------------
// Also for the temporary-file functions: _OpenStream("", parsed, 1, null)
// with parsed.kind KIND_MEMORY makes a new unnamed memory file; with a name
// and the temporary switch the file is removed when the stream closes;
// _CloseStream(f, 0) closes and frees a stream.
FCB *_OpenStream(const char *name, ModeSpec *parsed, int temporary, FCB *fcb);
int _OpenByte(FCB *fcb, uint8_t sharing);
FCB *_Verify_Handle(uint32_t handle, ModeSpec *parsed);
int _CloseStream(FCB *fcb, int keep);
bool _io_in_list(FCB *f);
void _io_unlink(FCB *f);
void _io_link_head(FCB *f);

// ---- memory files ------------------------------------------------------------------
int _OpenMemory(FCB *fcb, MemFile *record);
uint32_t _io_mem_write(FCB *f, const char *src, uint32_t n);
uint32_t _io_mem_read(FCB *f, char *dst, uint32_t n);
int _SeekMem(FCB *f, int origin, long offset, MemBlock **block, uint32_t *off);
long _tellMem(FCB *f);
int _rewindMem(FCB *f);
int _io_mem_getpos(FCB *f, fpos_t *pos);
int _io_mem_setpos(FCB *f, const fpos_t *pos);
int _io_mem_add_block(MemFile *m);
// Unlink a memory file from the list and free it; the caller holds the
// memory-file directory lock and the file's own lock (which this releases
// and closes).  For remove: delete only a file whose open count is 0.
void _io_mem_delete(MemFile *m);
uint32_t _io_mem_size(const MemFile *m);

// ---- holding a stream for a data transfer ------------------------------------------
// The stream's lock and, for a memory stream, its memory file's lock after
// it.  0, or the host code with errno 60 set and nothing held.
// A closed stream's record is marked before it is freed: calls that still
// reach it (while its memory is not reused) fail with errno 12.
constexpr uint8_t KIND_CLOSED = 0xEE;
inline bool _io_bad_kind(const FCB *f) { return f->kind != KIND_HANDLE && f->kind != KIND_MEMORY; }

// The stream's lock alone (positioning, indicators, buffers): 0, or non-zero
// with errno set (60 and the host code, or 12 for a closed stream).
inline uint32_t _io_hold(FCB *f) {
    uint32_t rc = _io_lock(&f->lock);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return rc;
    }
    if (_io_bad_kind(f)) {
        _io_unlock(&f->lock, "_io_hold");
        _crt_set_errno(12);
        return 1;
    }
    return 0;
}

inline uint32_t _io_enter(FCB *f) {
    uint32_t rc = _io_lock(&f->lock);
    if (rc == 0 && _io_bad_kind(f)) {
        _io_unlock(&f->lock, "_io_enter");
        _crt_set_errno(12);
        return 1;
    }
    if (rc == 0 && f->kind == KIND_MEMORY) {
        rc = _io_lock(&f->mem->lock);
        if (rc != 0) _io_unlock(&f->lock, "_io_enter");
    }
    if (rc != 0) _crt_set_host_error(rc);
    return rc;
}
inline void _io_leave(FCB *f, const char *who) {
    if (f->kind == KIND_MEMORY) _io_unlock(&f->mem->lock, who);
    _io_unlock(&f->lock, who);
}

// Null tests of arguments that the compiler would otherwise assume non-null
// (it knows several stream functions as built-ins).
template <typename T> inline bool _io_is_null(T *p) {
    __asm__("" : "+r"(p));
    return p == nullptr;
}

// _io_hold for a stream argument: true when its lock is held; false with
// errno set (12 for a null or closed stream, 60 for a host failure).
inline bool _io_hold_arg(FCB *f) {
    if (_io_is_null(f)) {
        _crt_set_errno(12);
        return false;
    }
    return _io_hold(f) == 0;
}

// The stream-list lock for the opening, closing and flushing entry points:
// the lock when taken, or null with errno 60 and the host code.
inline LibSem *_io_lock_list() {
    LibSem *list = &_crt_globals.stream_list_lock;
    uint32_t rc = _io_lock(list);
    if (rc != 0) {
        _crt_set_host_error(rc);
        return nullptr;
    }
    return list;
}

// Memory-file blocks (memblock_pool.cpp): a zero-filled block or null; give
// one back (0, or the host code).
MemBlock *_io_block_get(void);
uint32_t _io_block_put(MemBlock *b);

// Bytes of the file behind a reading stream's unconsumed buffer and held
// byte, the host being at host_pos (read_back.cpp); false with errno 60.
bool _io_unread_raw(FCB *f, uint32_t host_pos, uint32_t *raw);
