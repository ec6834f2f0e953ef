// The debugging heap's checks: its settings (VRTA_HEAP_SKIP, VRTAQDBG),
// the checks of heap and pointer arguments, the whole-heap verification
// and the fault reporter with its messages.
#include <stdlib.h>
#include <string.h>
#include "heap/debug.h"

// Validates heap handles and block pointers and runs whole-heap verification for debugging calls.
// Each entry point loads the settings, takes _heap_check_lock and records the heap and the
// caller's place in g_state before it tests anything. A failed test goes to debug_fault, which
// reads g_state to build the messages and does not return, so each test may rely on those before
// it. Messages go into _qdbg_report when g_debugger is set and are printed otherwise.
uint32_t _qdbg_report[kReportWords];

namespace {

// ---- settings --------------------------------------------------------------
bool g_settings_read;
bool g_debugger;            // VRTAQDBG is set: faults go to the report area
uint32_t g_skip_every;      // VRTA_HEAP_SKIP's N (0: verify every call)
uint32_t g_skip_first;      // and its M
uint32_t g_skip_count;

// Leaves *s at the first non-digit, which is how read_settings finds the comma: "3,10" yields 3
// and stops at ','. No digits yield 0, and larger values wrap at 32 bits.
uint32_t parse_decimal(const char **s) {
    uint32_t v = 0;
    while (**s >= '0' && **s <= '9') v = v * 10 + uint32_t(*(*s)++ - '0');
    return v;
}

void read_settings() {
    if (g_settings_read) return;
    g_settings_read = true;
    g_debugger = getenv("VRTAQDBG") != nullptr;
    if (const char *skip = getenv("VRTA_HEAP_SKIP")) {
        g_skip_every = parse_decimal(&skip);
        if (*skip == ',') {
            ++skip;
            g_skip_first = parse_decimal(&skip);
        }
    }
}

// ---- check state -------------------------------------------------------------
struct CheckState {
    UserHeap *heap;
    char file[260];
    uint32_t line;
};
CheckState g_state;

// g_state is shared, so callers hold the check lock. The name is copied, cut to 259 characters
// plus the terminator; a null file becomes an empty string.
void set_state(UserHeap *h, const char *file, uint32_t line) {
    g_state.heap = h;
    g_state.file[0] = 0;
    if (file) {
        size_t n = strlen(file);
        if (n > sizeof g_state.file - 1) n = sizeof g_state.file - 1;
        memcpy(g_state.file, file, n);
        g_state.file[n] = 0;
    }
    g_state.line = line;
}

void check_lock(const char *operation) {
    if (_crt_lock(&_heap_check_lock, SEM_INDEFINITE_WAIT) != 0) _internal_err(operation, __LINE__);
}
void check_unlock(const char *operation) {
    if (_crt_unlock(&_heap_check_lock) != 0) _internal_err(operation, __LINE__);
}

// ---- message inserts -----------------------------------------------------------
struct Insert {
    char text[24];
};

// Fixed width, top nibble first: for 0x0012ab00, i = 2 shifts by 20 and gives '1'. The text takes
// 11 bytes with its terminator.
Insert address_insert(const void *p) {
    Insert in;
    uint32_t v = reinterpret_cast<uint32_t>(p);
    in.text[0] = '0';
    in.text[1] = 'x';
    for (int i = 0; i < 8; ++i) in.text[2 + i] = "0123456789abcdef"[(v >> (28 - 4 * i)) & 15];
    in.text[10] = 0;
    return in;
}

Insert decimal_insert(uint32_t v) {
    Insert in;
    _ultoa(v, in.text, 10);
    return in;
}

Insert bytes_insert(const void *p) {
    Insert in;
    auto *b = static_cast<const uint8_t *>(p);
    // The address may be the very thing that failed a check, so it is probed first; unreadable
    // memory shows as sixteen zeros.
    bool readable = heap_readable(p, 8);
    for (int i = 0; i < 8; ++i) {
        uint8_t v = readable ? b[i] : 0;
        in.text[2 * i] = "0123456789ABCDEF"[v >> 4];
        in.text[2 * i + 1] = "0123456789ABCDEF"[v & 15];
    }
    in.text[16] = 0;
    return in;
}

// A message record of the report area: number, insert count, inserts of
// 64, 260, 16 and 16 bytes (91 words).
void store_message(int number, const char *const *inserts, int count) {
    uint32_t &stored = _qdbg_report[12];
    // Word 12 counts the stored messages. Record 0 starts at word 13 and record 1 at 104; after
    // six records further messages are dropped.
    if (stored >= 6) return;
    uint32_t *rec = &_qdbg_report[13 + stored * 91];
    memset(rec, 0, 91 * 4);
    rec[0] = uint32_t(number);
    rec[1] = uint32_t(count);
    static const uint32_t kSizes[4] = {64, 260, 16, 16};
    char *field = reinterpret_cast<char *>(rec + 2);
    for (int i = 0; i < 4; ++i) {
        // The record was zeroed, so copying at most size - 1 bytes keeps every field terminated.
        // Testing i < count first also keeps the fourth pass from reading past message's
        // three-element array.
        if (i < count && inserts[i]) strncpy(field, inserts[i], kSizes[i] - 1);
        field += kSizes[i];
    }
    stored++;
}

void message(int number, const char *a = nullptr, const char *b = nullptr, const char *c = nullptr) {
    const char *inserts[3] = {a, b, c};
    int count = c ? 3 : b ? 2 : a ? 1 : 0;
    if (g_debugger) store_message(number, inserts, count);
    else _PrintErrMsg(number, inserts, count);
}

const char *record_file_name(const UserHeap *h, const DebugRecord *r) {
    if (!heap_readable(r, sizeof *r)) return nullptr;
    const char *file = r->file;
    if (h && h->shared && file) {
        auto *entry = reinterpret_cast<const FileNameEntry *>(file);
        // In a shared heap the record's file field points at a table entry, not at text. Nine
        // bytes cover the entry's signature, its next pointer and the first character of the name.
        file = heap_readable(entry, 9) ? entry->name : nullptr;
    }
    return file && heap_readable(file, 1) ? file : nullptr;
}

void origin_message(const UserHeap *h, const DebugRecord *r) {
    if (!r) return;
    const char *file = record_file_name(h, r);
    // Rebuilds the 24-bit line: 70000 is kept as low 4464 and high 1, and 4464 + 65536 gives it
    // back.
    uint32_t line = r->line_low | uint32_t(r->line_high) << 16;
    if (file && line) message(166, decimal_insert(line).text, file);
}

// Reports the specific fault first, then the place of the heap's last recorded verification, then
// the current call. What first and second mean depends on the code: code 11, for example, carries
// the heap handle in second.
void fault_messages(int code, const void *first, const void *second, const DebugRecord *record) {
    UserHeap *h = g_state.heap;
    Insert a = address_insert(first), b = address_insert(second);
    switch (code) {
    case 1: message(72, a.text); break;
    case 2:
        message(73, a.text, b.text);
        message(156, bytes_insert(first).text);
        origin_message(h, record);
        break;
    case 8: message(76, a.text); break;
    case 9: message(70); break;
    case 11: message(75, b.text); break;
    case 12:
    case 24: message(77, a.text); break;
    case 13: message(78, a.text, b.text); break;
    case 14: message(79, a.text, b.text); break;
    case 15:
    case 16:
    case 17:
    case 18:
        message(80, a.text, b.text);
        message(156, bytes_insert(first).text);
        origin_message(h, record);
        break;
    case 19:
    case 25: message(71); break;
    case 23:
        message(80, a.text, b.text);
        message(156, bytes_insert(first).text);
        break;
    default: message(74, a.text); break;   // 3 to 7, 10, 20, 21
    }
    // h may itself be the bad argument, so it is probed before its fields are read. During a fault
    // in heap_verify these fields still name an earlier call, because they are updated only after
    // the checks return.
    if (h && heap_readable(h, sizeof *h) && h->check_file && h->check_line)
        message(82, decimal_insert(h->check_line).text, h->check_file);
    if (g_state.line) message(81, decimal_insert(g_state.line).text, g_state.file);
}

}  // namespace

// Set by _qdbg_heap_check while it runs: where a fault resumes.
void *g_qdbg_resume[5];
bool g_in_qdbg;

// Expects the check lock to be held, and the heap's lock too when in_verify is set. It ends in a
// jump to g_qdbg_resume or in abort.
void debug_fault(int code, const void *first, const void *second, const DebugRecord *record, bool in_verify) {
    // Must precede fault_messages, which appends to this area. Inside a _qdbg_heap_check run the
    // area is left as it is.
    if (g_debugger && !g_in_qdbg) memset(_qdbg_report, 0, sizeof _qdbg_report);
    fault_messages(code, first, second, record);
    UserHeap *h = g_state.heap;
    if (in_verify && h && _crt_unlock(&h->lock) != 0) _internal_err("_mem_error", __LINE__);
    _qdbg_report[0] = kReportFaultMark;
    if (g_in_qdbg) {
        // The jump bypasses the unlock at the end of the interrupted check, so the lock has to be
        // released here.
        check_unlock("_mem_error");
        __builtin_longjmp(g_qdbg_resume, 1);
    }
    // The breakpoint hands over the report's address in eax; if execution continues, the process
    // still aborts.
    if (g_debugger) __asm__ volatile("int3" : : "a"(_qdbg_report));
    check_unlock("_mem_error");
    abort();
}

void chk_arg_heap(UserHeap *h, const char *file, uint32_t line) {
    read_settings();
    check_lock("chk_arg_heap");
    set_state(h, file, line);
    if (!h) debug_fault(11, nullptr, h, nullptr, false);
    // Alignment and readability come before the first read of the record, so a wild handle is
    // reported instead of causing an access fault.
    if ((reinterpret_cast<uintptr_t>(h) & 15) || !heap_readable(h, sizeof *h)) debug_fault(11, nullptr, h, nullptr, false);
    // Tested before the comparisons with kHeapAlive, so that a destroyed heap gets its own code 8
    // and not the general code 10.
    if (h->signature == kHeapDead || h->signature2 == kHeapDead) debug_fault(8, h, nullptr, nullptr, false);
    if (h->signature != kHeapAlive) debug_fault(10, &h->signature, nullptr, nullptr, false);
    if (h->signature2 != kHeapAlive) debug_fault(10, &h->signature2, nullptr, nullptr, false);
    if (h->shared > 1) debug_fault(10, &h->shared, nullptr, nullptr, false);
    auto in_range = [h](const void *p) {
        auto *c = static_cast<const char *>(p);
        // lowest is the lowest pointer behind a 16-byte header. An internal block has an 8-byte
        // header, so its contents can begin 8 bytes lower.
        return c >= h->lowest - 8 && c < h->highest;
    };
    auto list_bad = [&](const void *head) {
        // An empty list is valid. Otherwise the head lies 8 bytes past a 16-byte boundary: a block
        // at 0x20010 has its contents at 0x20018.
        return head && (!in_range(head) || (reinterpret_cast<uintptr_t>(head) & 15) != 8);
    };
    if (h->shared && list_bad(h->file_names)) debug_fault(10, &h->file_names, nullptr, nullptr, false);
    if (list_bad(h->debug_records)) debug_fault(10, &h->debug_records, nullptr, nullptr, false);
    // allocated points at the header, so the range test uses allocated + 1, the caller's pointer.
    if (h->allocated && ((reinterpret_cast<uintptr_t>(h->allocated) & 15) || !in_range(h->allocated + 1)))
        debug_fault(10, &h->allocated, nullptr, nullptr, false);
    check_unlock("chk_arg_heap");
}

UserHeap *chk_arg_ptr(void *ptr, const char *file, uint32_t line) {
    read_settings();
    check_lock("chk_arg_ptr");
    // The heap is unknown until the block header has been checked; with null here, an early fault
    // reports no last verification.
    set_state(nullptr, file, line);
    auto *p = static_cast<char *>(ptr);
    bool readable = !(reinterpret_cast<uintptr_t>(p) & 15) && heap_readable(p - 16, 16);
    if (!readable) debug_fault(1, p, nullptr, nullptr, false);
    auto *w = reinterpret_cast<uint32_t *>(p);
    bool debug = w[-1] == kDebugBlockWord;
    // An ordinary block keeps its heap in the word before the pointer. A debugging block has
    // kDebugBlockWord there and its heap two words earlier.
    auto *h = reinterpret_cast<UserHeap *>(debug ? w[-3] : w[-1]);
    uint32_t *heap_word = debug ? &w[-3] : &w[-1];
    if (!h || (reinterpret_cast<uintptr_t>(h) & 15) || !heap_readable(h, sizeof *h) || h->signature != kHeapAlive)
        debug_fault(14, p, heap_word, nullptr, false);
    g_state.heap = h;
    // Tests only that the pointer lies within the heap's bounds, not that the block is still
    // allocated.
    if (p < h->lowest || p > h->highest) debug_fault(1, p, nullptr, nullptr, false);
    check_unlock("chk_arg_ptr");
    return h;
}

void heap_verify(UserHeap *h, const char *file, uint32_t line, VerifyKind kind) {
    read_settings();
    if (kind == VerifyKind::Skippable && g_skip_every) {
        // Atomic because the check lock is not held yet. With "3,10" the first 10 skippable calls
        // return at once, then calls 13, 16, 19 and so on verify; other kinds neither count nor
        // skip.
        uint32_t count = __atomic_add_fetch(&g_skip_count, 1, __ATOMIC_RELAXED);
        if (count <= g_skip_first || (count - g_skip_first) % g_skip_every != 0) return;
    }
    check_lock("heap_verify");
    set_state(h, file, line);
    heap_verify_checks(h);
    g_state.heap = nullptr;
    if (file) {
        // Keeps the pointer and not a copy, unlike g_state, so the string must stay valid for
        // later fault messages.
        h->check_file = file;
        h->check_line = line;
    }
    check_unlock("heap_check");
}
