// Module start-up and shutdown: the entry routine, _CRT_init, _CRT_term and
// the static initialisation list.
#include "runtime/crt.h"
#include "runtime/exceptions.h"
#include "heap/heap.h"
#include "io/io.h"

#include <stdlib.h>

namespace {

// One link field serves both lists, so an entry is on the start list or the termination list,
// never on both.
struct StaticInitEntry {
    void (*term)(void);
    void (*init)(void);
    uint32_t priority;
    StaticInitEntry *link;
};
static_assert(sizeof(StaticInitEntry) == 16);

// This library's own table is empty; the mechanism runs all the same.
StaticInitEntry g_static_init[1] = {{nullptr, nullptr, 0, nullptr}};
constexpr uint32_t kStaticInitCount = 0;
StaticInitEntry *g_init_head;   // ordered list
StaticInitEntry *g_term_head;   // reversed list, run at detach

// Raised by every _CRT_init and lowered by _CRT_term; only the call that brings it to zero tears
// the library down.
uint32_t g_attach_count;

void run_static_init() {
    g_init_head = nullptr;
    for (uint32_t i = 0; i < kStaticInitCount; ++i) {
        StaticInitEntry *e = &g_static_init[i];
        if (!g_init_head || e->priority < g_init_head->priority) {
            e->link = g_init_head;
            g_init_head = e;
            continue;
        }
        // Lower priorities run first, but equal ones need not keep table order: priorities 20, 10,
        // 20 end up as 10, the second 20, the first 20.
        StaticInitEntry *n = g_init_head;
        while (n->link && n->link->priority < e->priority) n = n->link;
        e->link = n->link;
        n->link = e;
    }
    g_term_head = nullptr;
    // Each entry moves to the front of the termination list after its init has run, so what
    // started last ends first. The successor is read beforehand because the move overwrites link.
    for (StaticInitEntry *e = g_init_head; e;) {
        StaticInitEntry *next = e->link;
        if (e->init) e->init();
        e->link = g_term_head;
        g_term_head = e;
        e = next;
    }
}

void run_static_term() {
    if (_crt_flag(RG_ABNORMAL)) return;
    for (StaticInitEntry *e = g_term_head; e; e = e->link)
        if (e->term) e->term();
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "on" in any case, followed by nothing but blanks and tabs.
bool tempmem_selected(const char *v) {
    // OR with 0x20 folds case ('O' 0x4F becomes 'o' 0x6F). An empty value fails at v[0], so v[1]
    // is not read past the terminator. "ON " is accepted, "one" is not.
    if (!v || (v[0] | 0x20) != 'o' || (v[1] | 0x20) != 'n') return false;
    for (v += 2; *v; ++v)
        if (!is_blank(*v)) return false;
    return true;
}

void print_startup_failure() { _PrintErrMsg(100, nullptr, 0); }

}  // namespace

extern "C" {

void _fpreset(void);

/* _CRT_init */
int _CRT_init(void) {
    RuntimeGlobals &g = _crt_globals;
    __atomic_add_fetch(&g_attach_count, 1, __ATOMIC_SEQ_CST);
    // The fetch returns the flags as they were, so exactly one caller does the work below. Later
    // callers have only added to the attach count, which their own _CRT_term takes off again.
    if (__atomic_fetch_or(&g.flags, RG_INITIALISED, __ATOMIC_SEQ_CST) & RG_INITIALISED) return 0;

    LibSem *first_locks[] = {&g.tmpname_lock, &g.env_lock, &g.stream_list_lock, &g.memfile_dir_lock};
    LibSem *later_locks[] = {&g.thread_list_lock, &g.console_lock, &g.mode_mask_lock, &_crt_exit_table.lock};
    for (LibSem *l : first_locks)
        if (_CreateSem(l, false) != 0) {
            print_startup_failure();
            return -1;
        }
    if (_io_startup_locks() != 0) {  // the locks of stdin, stdout and stderr
        print_startup_failure();
        return -1;
    }
    for (LibSem *l : later_locks)
        if (_CreateSem(l, false) != 0) {
            print_startup_failure();
            return -1;
        }

    void *slots;
    // Taken straight from the host because the heap is not up yet. _CrtGetLocalData reads a null
    // slot as "no record so far", so the table has to start zeroed.
    if (DosAllocMem(&slots, kThreadSlots * sizeof(void *), PAG_COMMIT | PAG_READ | PAG_WRITE) != 0) {
        print_startup_failure();
        return -1;
    }
    g.thread_slots = static_cast<CrtLocalData **>(slots);

    if (_heap_startup() != 0) return -1;
    // The tiled heap starts here once it exists.

    HostThreadInfo *tib;
    DosGetInfoBlocks(&tib, &g.process_info);

    if (_setupenv(&g) != 0) {
        print_startup_failure();
        return -1;
    }
    int _ctype_startup(void), _locale_startup(void);
    if (_ctype_startup() != 0 || _locale_startup() != 0) {
        print_startup_failure();
        return -1;
    }

    HostCountryCode cc = {0, 0};
    // A failed query does not stop the start; it only leaves the library without a DBCS table.
    if (DosQueryDBCSEnv(sizeof _crt_dbcs_buffer, &cc, reinterpret_cast<char *>(_crt_dbcs_buffer)) != 0)
        g.dbcs_table = nullptr;

    if (tempmem_selected(getenv("TEMPMEM"))) _crt_set_flag(RG_TEMPMEM);

    // The standard streams: _test_handle, the list links, 4096-byte buffers.
    if (_io_startup_streams() != 0) {
        print_startup_failure();
        return -1;
    }

    extern char *_tzname[2];
    _tzname[0] = const_cast<char *>("EST");
    _tzname[1] = const_cast<char *>("EDT");

    uint32_t values[5];
    // The host fills one value for each index in the inclusive range: major, minor, revision,
    // millisecond count, time. The revision, values[2], is not used.
    if (DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_TIME_LOW, values, sizeof values) == 0) {
        _osmajor = static_cast<unsigned char>(values[0]);
        _osminor = static_cast<unsigned char>(values[1]);
        g.start_ms = values[3];
        g.start_time = values[4];
    }

    // Set only after every step has succeeded; until then _CRT_term returns without touching
    // anything.
    _crt_startup_complete = 1;
    return 0;
}

/* _CRT_term */
void _CRT_term(void) {
    RuntimeGlobals &g = _crt_globals;
    if (_crt_startup_complete != 1 || _crt_flag(RG_ABNORMAL)) return;
    // Every normal detach flushes, even when others remain: with a count of 2 the first call
    // flushes and returns, the second also closes and frees.
    _io_shutdown_flush();
    if (__atomic_sub_fetch(&g_attach_count, 1, __ATOMIC_SEQ_CST) != 0) return;
    _crt_set_flag(RG_TERMINATING);
    _io_shutdown_close();

    for (uint32_t i = 1; i < kThreadSlots; ++i) {
        CrtLocalData *d = g.thread_slots[i];
        if (!d) continue;
        _CrtDestroyLocalData(d);
        free(d);
        g.thread_slots[i] = nullptr;
    }
    DosFreeMem(g.thread_slots);
    // _crt_peek_local_data tests for this null, but _CrtGetLocalData indexes the table unchecked,
    // so code added below must not need a thread record.
    g.thread_slots = nullptr;
    // The head is a sentinel that holds no thread's record, so it is kept and only the nodes
    // behind it are freed.
    ThreadNode *n = g.overflow_list->next;
    g.overflow_list->next = nullptr;
    while (n) {
        ThreadNode *next = n->next;
        if (n->data) {
            _CrtDestroyLocalData(n->data);
            free(n->data);
        }
        free(n);
        n = next;
    }
    _io_shutdown_release();
    _freeenv(&g);
    void _ctype_shutdown(void);
    int _locale_shutdown(void);
    _ctype_shutdown();
    _locale_shutdown();
    // Thread records and overflow nodes come from this heap, so they must be freed before it is
    // trimmed and shut down.
    _uheapmin(_reg_heap);
    _heap_shutdown();
    LibSem *locks[] = {&g.tmpname_lock, &g.env_lock, &g.stream_list_lock, &g.memfile_dir_lock,
                       &g.thread_list_lock, &g.console_lock, &g.mode_mask_lock,
                       &_crt_exit_table.lock};
    for (LibSem *l : locks) _CloseSem(l);
    _crt_startup_complete = 0;
}

}  // extern "C"

// The module entry routine: flag 0 attaches, flag 1 detaches.
static uint32_t module_entry(uint32_t module, uint32_t flag) {
    if (flag == 0) {
        _fpreset();
        if (_CRT_init() == -1) return 0;
        // The library's own _matherr (null until math/ provides it).
        _exception_dllinit(_crt_library_matherr());
        run_static_init();
        return 1;
    }
    // Termination routines run first, while the heap, streams and locks they may use still exist.
    run_static_term();
    _CRT_term();
    return 1;
}

// On failure RG_ABNORMAL is set before the exit, so that a detach run by it skips both the
// termination routines and _CRT_term.
__attribute__((constructor)) static void zepcrt_attach() {
    if (module_entry(0, 0) == 0) {
        // The host refuses to load a program whose library failed to attach.
        _crt_set_flag(RG_ABNORMAL);
        DosExit(EXIT_PROCESS, 99);
    }
}

__attribute__((destructor)) static void zepcrt_detach() { module_entry(0, 1); }
