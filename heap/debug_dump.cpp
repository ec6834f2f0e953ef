// Listing the debugging blocks that are still allocated (the dumps),
// checking a heap on demand (_heap_check and its forms) and the debugger's
// entry _qdbg_heap_check.
#include <stdlib.h>
#include <string.h>
#include "heap/debug.h"
#include "heap/thread_cache.h"
#include "runtime/guard.h"

// Lists the debugging blocks still allocated and verifies heaps on demand. dump and check both
// test the heap argument, drain the thread cache, lock the heap and verify it; dump then walks the
// records from newest to oldest before unlocking. Printing marks a record, and the delta forms
// pass over marked ones. _qdbg_heap_check instead leaves its outcome in _qdbg_report and sets a
// resume point, so that a fault comes back to it rather than ending the process.
uint32_t _crt_fetch_message(int n, char *dst, uint32_t capacity, const char *prefix, const char *const *inserts,
                            uint32_t count);
// The five words that __builtin_setjmp fills.
extern void *g_qdbg_resume[5];
extern bool g_in_qdbg;

namespace {

// Handle 2 is standard error.
constexpr uint32_t kDumpHandle = 2;

void hex8(char *out, uint32_t v) {
    // The highest digit comes first: i = 0 shifts by 28, i = 7 by 0. No terminating zero is
    // written; dump_record adds its own at index 10, behind "0x" and 8 digits.
    for (int i = 0; i < 8; ++i) out[i] = "0123456789ABCDEF"[(v >> (28 - 4 * i)) & 15];
}

void print(int number, const char *a = nullptr, const char *b = nullptr, const char *c = nullptr) {
    const char *inserts[3] = {a, b, c};
    // The count follows from the last insert that is not null, so inserts must be filled from the
    // left without gaps.
    _PrintErrMsg(number, inserts, c ? 3 : b ? 2 : a ? 1 : 0);
}

// k bytes of a block in lines of 16: a prefix (message 167, then as many
// blanks), 4 groups of 8 hex digits, 4 blanks, the bytes as characters.
void dump_bytes(const uint8_t *p, uint32_t k) {
    char prefix[160];
    uint32_t plen = _crt_fetch_message(167, prefix, sizeof prefix, nullptr, nullptr, 0);
    for (uint32_t at = 0; at < k; at += 16) {
        // Room for the longest line: 160 of prefix, 58 of field and 2 for the line end make 220.
        char line[240];
        uint32_t n = 0;
        for (uint32_t i = 0; i < plen; ++i) line[n++] = at == 0 ? prefix[i] : ' ';
        uint32_t count = k - at < 16 ? k - at : 16;
        char *field = line + n;
        // The 58 columns are four groups of 9, 4 blanks, and 16 characters between brackets at
        // columns 40 and 57. Blanks laid down first keep a short last line aligned.
        memset(field, ' ', 58);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t group = i / 4, digit = (i % 4) * 2;
            // Byte 5 is in group 1 at digit 2, so it starts at column 9 + 1 + 2 = 12.
            char *d = field + group * 9 + 1 + digit;
            d[0] = "0123456789ABCDEF"[p[at + i] >> 4];
            d[1] = "0123456789ABCDEF"[p[at + i] & 15];
        }
        field[40] = '[';
        // Control characters become dots, so that a block's contents cannot break up the listing.
        for (uint32_t i = 0; i < 16; ++i) field[41 + i] = i < count ? (p[at + i] < 32 ? '.' : char(p[at + i])) : ' ';
        field[57] = ']';
        n += 58;
        // DosWrite passes bytes through unchanged, so the carriage return has to be written out.
        line[n++] = '\r';
        line[n++] = '\n';
        uint32_t written;
        DosWrite(kDumpHandle, line, n, &written);
    }
}

const char *record_file(const UserHeap *h, const DebugRecord *r) {
    if (h->shared && r->file) return reinterpret_cast<const FileNameEntry *>(r->file)->name;
    return r->file ? r->file : "";
}

void dump_record(const UserHeap *h, DebugRecord *r, long nbytes) {
    // The internal header's size word, less the 12 bytes that debug_allocate adds: 32 there means
    // 20 for the caller.
    uint32_t size = reinterpret_cast<uint32_t *>(r->block)[-4] - 12;
    char address[12] = "0x", hexsize[12] = "0x", decimal[12], line[12];
    hex8(address + 2, reinterpret_cast<uint32_t>(r->block));
    address[10] = 0;
    hex8(hexsize + 2, size);
    hexsize[10] = 0;
    _ultoa(size, decimal, 10);
    // Joins the two parts of the line number again: 4464 and 1 give 70000.
    _ultoa(r->line_low | uint32_t(r->line_high) << 16, line, 10);
    print(162);
    print(165, address, hexsize, decimal);
    print(166, line, record_file(h, r));
    // A negative nbytes, or one above the size, shows the whole block; 0 shows no bytes at all.
    uint32_t k = nbytes < 0 || uint32_t(nbytes) > size ? size : uint32_t(nbytes);
    if (k) dump_bytes(reinterpret_cast<uint8_t *>(r->block), k);
    // Full dumps mark records too, so a delta dump after one lists just the blocks allocated
    // since.
    r->status = 'Y';
}

void dump(UserHeap *h, long nbytes, const char *file, size_t line, bool delta, const char *operation) {
    chk_arg_heap(h, file, uint32_t(line));
    heap_cache_drain(h);
    if (_crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err(operation, __LINE__);
    heap_verify(h, file, uint32_t(line), VerifyKind::Skippable);
    print(162);
    print(163);
    // Runs under the same hold of the lock as the verification, so the list just checked is the
    // list walked.
    for (DebugRecord *r = h->debug_records; r; r = r->older)
        if (!delta || r->status != 'Y') dump_record(h, r, nbytes);
    print(162);
    print(164);
    print(162);
    if (_crt_unlock(&h->lock) != 0) _internal_err(operation, __LINE__);
}

void check(UserHeap *h, const char *file, size_t line) {
    chk_arg_heap(h, file, uint32_t(line));
    heap_cache_drain(h);
    if (_crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("_uheap_verify", __LINE__);
    heap_verify(h, file, uint32_t(line), VerifyKind::Explicit);
    if (_crt_unlock(&h->lock) != 0) _internal_err("_uheap_verify", __LINE__);
}

UserHeap *default_heap() { return heap_thread_default(); }

}  // namespace

extern "C" {

/* __udump_allocated */
void __udump_allocated(Heap_t heap, long nbytes, const char *file, size_t line) {
    CrtGuard guard;
    dump(heap, nbytes, file, line, false, "_udump_allocated");
}

/* _udump_allocated */
void _udump_allocated(Heap_t heap, long nbytes) {
    CrtGuard guard;
    dump(heap, nbytes, nullptr, 0, false, "_udump_allocated");
}

/* __udump_allocated_delta */
void __udump_allocated_delta(Heap_t heap, long nbytes, const char *file, size_t line) {
    CrtGuard guard;
    dump(heap, nbytes, file, line, true, "_udump_allocated_delta");
}

/* _udump_allocated_delta */
void _udump_allocated_delta(Heap_t heap, long nbytes) {
    CrtGuard guard;
    dump(heap, nbytes, nullptr, 0, true, "_udump_allocated_delta");
}

/* __dump_allocated */
void __dump_allocated(long nbytes, const char *file, size_t line) {
    CrtGuard guard;
    dump(default_heap(), nbytes, file, line, false, "_udump_allocated");
}

/* _dump_allocated */
void _dump_allocated(long nbytes) {
    CrtGuard guard;
    dump(default_heap(), nbytes, nullptr, 0, false, "_udump_allocated");
}

/* __dump_allocated_delta */
void __dump_allocated_delta(long nbytes, const char *file, size_t line) {
    CrtGuard guard;
    dump(default_heap(), nbytes, file, line, true, "_udump_allocated_delta");
}

/* _dump_allocated_delta */
void _dump_allocated_delta(long nbytes) {
    CrtGuard guard;
    dump(default_heap(), nbytes, nullptr, 0, true, "_udump_allocated_delta");
}

/* __tdump_allocated */
void __tdump_allocated(long nbytes, const char *file, size_t line) {
    CrtGuard guard;
    dump(_tiled_heap, nbytes, file, line, false, "_udump_allocated");
}

/* _tdump_allocated */
void _tdump_allocated(long nbytes) {
    CrtGuard guard;
    dump(_tiled_heap, nbytes, nullptr, 0, false, "_udump_allocated");
}

/* __tdump_allocated_delta */
void __tdump_allocated_delta(long nbytes, const char *file, size_t line) {
    CrtGuard guard;
    dump(_tiled_heap, nbytes, file, line, true, "_udump_allocated_delta");
}

/* _tdump_allocated_delta */
void _tdump_allocated_delta(long nbytes) {
    CrtGuard guard;
    dump(_tiled_heap, nbytes, nullptr, 0, true, "_udump_allocated_delta");
}

/* __uheap_check */
void __uheap_check(Heap_t heap, const char *file, size_t line) {
    CrtGuard guard;
    check(heap, file, line);
}

/* _uheap_check */
void _uheap_check(Heap_t heap) {
    CrtGuard guard;
    check(heap, nullptr, 0);
}

/* __heap_check */
void __heap_check(const char *file, size_t line) {
    CrtGuard guard;
    check(default_heap(), file, line);
}

/* _heap_check */
void _heap_check(void) {
    CrtGuard guard;
    check(default_heap(), nullptr, 0);
}

/* __theap_check */
void __theap_check(const char *file, size_t line) {
    CrtGuard guard;
    check(_tiled_heap, file, line);
}

/* _theap_check */
void _theap_check(void) {
    CrtGuard guard;
    check(_tiled_heap, nullptr, 0);
}

/* _qdbg_heap_check */
void *_qdbg_heap_check(void) {
    CrtGuard guard;
    UserHeap *h = default_heap();
    // A count other than -1 on either lock ends the call before a lock is requested, so it does
    // not wait here. Words 10 and 11 are set, and the rest of the report keeps what an earlier
    // call left.
    if (!heap_alive(h) || h->lock.count != -1 || _heap_check_lock.count != -1) {
        _qdbg_report[11] = 1;
        _qdbg_report[10] = 0;
        return _qdbg_report;
    }
    memset(_qdbg_report, 0, sizeof _qdbg_report);
    // Word 1 is 1 while the check runs and goes back to 0 at the end.
    _qdbg_report[1] = 1;
    HostThreadInfo *tib = _crt_tib();
    // Read before the resume point and not changed after it, so the value still holds when a fault
    // jumps back.
    void *chain = tib->exception_chain;
    if (__builtin_setjmp(g_qdbg_resume) == 0) {
        // Raised after the resume buffer is filled, so a fault cannot jump through an old one.
        g_in_qdbg = true;
        if (_crt_lock(&h->lock, SEM_INDEFINITE_WAIT) != 0) _internal_err("_uheap_verify", __LINE__);
        heap_verify(h, nullptr, 0, VerifyKind::Debugger);
        if (_crt_unlock(&h->lock) != 0) _internal_err("_uheap_verify", __LINE__);
        // Word 10 tells the outcome: 1 when the verification ran to its end, 0 after a fault.
        _qdbg_report[10] = 1;
    } else {
        // Handlers registered in the abandoned frames would otherwise stay in the thread's chain
        // and point into dead stack.
        tib->exception_chain = chain;   // the fault's frames are gone
        _qdbg_report[10] = 0;
    }
    g_in_qdbg = false;
    // Words 2 to 6 receive the resume buffer, on both paths.
    __builtin_memcpy(&_qdbg_report[2], g_qdbg_resume, sizeof g_qdbg_resume);
    _qdbg_report[1] = 0;
    return _qdbg_report;
}

}  // extern "C"
