/* zephost.h - the host services as the runtime library sees them.
 *
 * This header is shared by both compilation domains: libzephost.so (built
 * against glibc) and libzepcrt.so (built against the library's own headers).
 * It therefore uses only fixed-width integer types and plain structs.
 *
 * Every operation returns a 32-bit host return code, 0 on success.  The codes
 * are listed below; docs/architecture.md explains where each comes from.
 */
#ifndef ZEPHOST_H
#define ZEPHOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZEPHOST_BUILDING)
#define ZH_API __attribute__((visibility("default")))
#else
#define ZH_API
#endif

typedef uint32_t APIRET;
typedef uint32_t HEV;    /* event semaphore handle */
typedef uint32_t HFILE;  /* file handle */
typedef uint32_t HMODULE;

/* ---- return codes ---------------------------------------------------- */
enum {
    NO_ERROR = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_INVALID_ADDRESS = 9,   /* chosen: address not owned by the host memory service */
    ERROR_NOT_READY = 21,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INTERRUPT = 95,
    ERROR_OPEN_FAILED = 110,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_DISK_FULL = 112,
    ERROR_INVALID_NAME = 123,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_SEEK_ON_DEVICE = 132,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_MR_MSG_TOO_LONG = 316,
    ERROR_MR_MID_NOT_FOUND = 317,
    ERROR_MR_UN_ACC_MSGF = 318,
    ERROR_MR_INV_MSGF_FORMAT = 319,
    ERROR_MR_INV_IVCOUNT = 320,
    ERROR_TIMEOUT = 640,          /* chosen: a semaphore wait timed out */
    ERROR_ALREADY_RESET = 300,    /* chosen: DosResetEventSem on a reset event */
    ERROR_ALREADY_POSTED = 299,   /* chosen: DosPostEventSem on a posted event */
    ERROR_INVALID_HANDLE_SEM = 6, /* bad semaphore handles report 6 as well */
    ERROR_TOO_MANY_SEMAPHORES = 100,
    ERROR_NOT_OWNER = 288
};

/* ---- memory ----------------------------------------------------------- */
enum {
    PAG_READ = 0x0001,
    PAG_WRITE = 0x0002,
    PAG_EXECUTE = 0x0004,
    PAG_GUARD = 0x0008,
    PAG_COMMIT = 0x0010,
    PAG_DECOMMIT = 0x0020,
    OBJ_TILE = 0x0040,
    PAG_DEFAULT = 0x0400
};
enum { ZH_PAGE_SIZE = 4096 };
/* With PAG_COMMIT: the pages are made present at once rather than at their
 * first touch (for memory that will all be written soon). */
enum { ZH_PAG_PRESENT = 0x00010000 };

/* Reserve (and with PAG_COMMIT commit) cb bytes.  OBJ_TILE places the object
 * below 512 MiB so that flat/16:16 conversion holds for every byte of it. */
ZH_API APIRET DosAllocMem(void **ppb, uint32_t cb, uint32_t flags);
ZH_API APIRET DosFreeMem(void *pb);
/* Commit (PAG_COMMIT | access), decommit (PAG_DECOMMIT) or change the access
 * of whole pages inside an object obtained from DosAllocMem. */
ZH_API APIRET DosSetMem(void *pb, uint32_t cb, uint32_t flags);
ZH_API APIRET DosFlatToSel(uint32_t flat, uint32_t *sel16);
ZH_API APIRET DosSelToFlat(uint32_t sel16, uint32_t *flat);

/* ---- threads, information blocks -------------------------------------- */
typedef struct HostThreadInfo2 {   /* the system half of a thread block */
    uint32_t tid;                  /* host thread identifier, 1 = main thread */
    uint32_t priority;
    uint32_t version;
    uint16_t must_complete_count;
    uint16_t must_complete_force;
} HostThreadInfo2;

typedef struct HostThreadInfo {    /* thread information block */
    void *exception_chain;         /* head of the handler registration chain */
    void *stack_base;
    void *stack_limit;
    HostThreadInfo2 *sys;
    uint32_t version;
    uint32_t ordinal;
} HostThreadInfo;

typedef struct HostProcessInfo {   /* process information block */
    uint32_t pid;
    uint32_t parent_pid;
    uint32_t module;
    char *command;                 /* program name NUL, arguments NUL NUL */
    char *environment;             /* "NAME=value" NUL ... NUL NUL */
    uint32_t status;
    uint32_t type;
} HostProcessInfo;

ZH_API APIRET DosGetInfoBlocks(HostThreadInfo **ptib, HostProcessInfo **ppib);
/* Pointer to the calling thread's identifier word (creates the thread block
 * of a thread that the host did not start). */
ZH_API uint32_t *ZhThreadIdWord(void);

typedef void (*ZhThreadFn)(uint32_t arg);
enum { CREATE_READY = 0, CREATE_SUSPENDED = 1, STACK_SPARSE = 0, STACK_COMMITTED = 2 };
ZH_API APIRET DosCreateThread(uint32_t *ptid, ZhThreadFn fn, uint32_t arg,
                              uint32_t flags, uint32_t stack_size);
enum { EXIT_THREAD = 0, EXIT_PROCESS = 1 };
ZH_API void DosExit(uint32_t action, uint32_t result) __attribute__((noreturn));
ZH_API APIRET DosSleep(uint32_t ms);
ZH_API APIRET DosEnterCritSec(void);
ZH_API APIRET DosExitCritSec(void);
ZH_API APIRET DosEnterMustComplete(uint32_t *nesting);
ZH_API APIRET DosExitMustComplete(uint32_t *nesting);
/* 0 until a second thread has been given a thread block (by DosCreateThread
 * before the thread runs, or at a foreign thread's first host call); then 1
 * for the rest of the process.  While it is 0 only one thread runs. */
ZH_API extern volatile uint32_t ZhThreadsStarted;
/* Wait until thread tid has ended (used by tests and thread clean-up). */
ZH_API APIRET ZhWaitThread(uint32_t tid);
/* A memory fence on every thread of the process at once: when
 * ZhProcessBarrier returns, each other thread has passed a full fence, so
 * its stores before that point are visible to the caller and its loads after
 * it see the caller's earlier stores.  Lets a thread's own hot path use plain
 * stores where another thread must sometimes see them in order.
 * ZhProcessBarrierSetup arms it once: 0, or 1 when the system has none (or
 * the environment sets ZEPHOST_NO_PROCESS_BARRIER to a value other than 0). */
ZH_API APIRET ZhProcessBarrierSetup(void);
ZH_API void ZhProcessBarrier(void);

/* ---- event semaphores ------------------------------------------------- */
enum { DC_SEM_SHARED = 1 };
enum { SEM_INDEFINITE_WAIT = 0xFFFFFFFFu, SEM_IMMEDIATE_RETURN = 0 };
ZH_API APIRET DosCreateEventSem(const char *name, HEV *phev, uint32_t attr, uint32_t posted);
ZH_API APIRET DosOpenEventSem(const char *name, HEV *phev);
ZH_API APIRET DosCloseEventSem(HEV hev);
ZH_API APIRET DosPostEventSem(HEV hev);
ZH_API APIRET DosResetEventSem(HEV hev, uint32_t *post_count);
ZH_API APIRET DosWaitEventSem(HEV hev, uint32_t timeout_ms);

/* ---- system values, date and time, national language ------------------- */
enum {
    QSV_MAX_PATH_LENGTH = 1,
    QSV_MAX_TEXT_SESSIONS = 2,
    QSV_VERSION_MAJOR = 11,
    QSV_VERSION_MINOR = 12,
    QSV_VERSION_REVISION = 13,
    QSV_MS_COUNT = 14,
    QSV_TIME_LOW = 15,
    QSV_TIME_HIGH = 16,
    QSV_TOTPHYSMEM = 17,
    QSV_MAX = 26
};
ZH_API APIRET DosQuerySysInfo(uint32_t first, uint32_t last, void *buf, uint32_t cb);

typedef struct HostDateTime {
    uint8_t hours, minutes, seconds, hundredths;
    uint8_t day, month;
    uint16_t year;
    int16_t timezone;              /* minutes west of UTC, -1 when unknown */
    uint8_t weekday;               /* 0 = Sunday */
} HostDateTime;
ZH_API APIRET DosGetDateTime(HostDateTime *dt);

typedef struct HostCountryCode {
    uint32_t country;
    uint32_t codepage;
} HostCountryCode;
ZH_API APIRET DosQueryCp(uint32_t cb, uint32_t *code_pages, uint32_t *cb_out);
/* Fills buf with the lead-byte ranges (first, last pairs) ended by a 0,0
 * pair.  Code page 0 means the current one (setting ZEPHOST_CODEPAGE,
 * default 850). */
ZH_API APIRET DosQueryDBCSEnv(uint32_t cb, const HostCountryCode *cc, char *buf);

/* ---- files (standard handles for now) ----------------------------------- */
enum { HANDTYPE_FILE = 0, HANDTYPE_DEVICE = 1, HANDTYPE_PIPE = 2 };
ZH_API APIRET DosQueryHType(HFILE h, uint32_t *type, uint32_t *attr);
ZH_API APIRET DosWrite(HFILE h, const void *buf, uint32_t cb, uint32_t *written);
ZH_API APIRET DosRead(HFILE h, void *buf, uint32_t cb, uint32_t *read);

/* ---- messages --------------------------------------------------------- */
/* Fetch message msg_number from msg_file, fill %1..%9 from the inserts, copy
 * at most cb_buf bytes to buf (no terminator) and store the length in
 * *cb_msg.  Returns 0, 2 (no file), 316 (text cut to cb_buf), 317 (no such
 * message), 318 (file unreadable or truncated), 319 (format not valid),
 * 320 (more than 9 inserts) or 87.  File search and format:
 * docs/messages.md. */
ZH_API APIRET DosGetMessage(const char *const *inserts, uint32_t count, char *buf,
                            uint32_t cb_buf, uint32_t msg_number,
                            const char *msg_file, uint32_t *cb_msg);

/* ---- paths ------------------------------------------------------------ */
/* Map a host name (drive letter, "\" or "/") to a Linux path; see
 * docs/architecture.md.  Returns 0, ERROR_INVALID_NAME or
 * ERROR_FILENAME_EXCED_RANGE. */
ZH_API APIRET ZhMapPath(const char *host_name, char *linux_path, uint32_t cb);

/* ---- exceptions --------------------------------------------------------- */
/* Every thread has a chain of registration records, newest first, headed
 * by HostThreadInfo::exception_chain and ended by a null link.  The records
 * live in their owners' stack frames.  For every exception the host calls
 * the handlers from the head on with (report, registration, context,
 * dispatcher); a handler answers XCPT_CONTINUE_SEARCH (try the next one) or
 * XCPT_CONTINUE_EXECUTION (resume with the context as the handler left it).
 * An exception that no handler takes ends the process the way Linux ends it
 * for the matching signal, after an exit unwind of the thread's chain.
 * Records are unwound (called with EH_UNWINDING, then removed) by
 * DosUnwindException and, with EH_EXIT_UNWIND as well, by DosExit. */
#include "../../include/_xcptdefs.h"

typedef struct HostExceptionReport {
    uint32_t code;
    uint32_t flags;                      /* EH_* */
    struct HostExceptionReport *nested;  /* the report being handled when this one arose */
    void *address;                       /* where it happened */
    uint32_t param_count;
    uint32_t params[4];
} HostExceptionReport;

typedef struct HostFpRegister {          /* an 80-bit x87 register */
    uint16_t mantissa[4];                /* low word first */
    uint16_t exponent;                   /* bit 15: sign */
} HostFpRegister;

typedef struct HostFpState {             /* the x87 state in the FSAVE layout */
    uint32_t control;
    uint32_t status;                     /* bits 11..13: top of stack */
    uint32_t tag;                        /* two bits per physical register, 3 = empty */
    uint32_t ip_offset;                  /* last instruction */
    uint32_t ip_selector;                /* bits 0..15 selector, 16..26 opcode */
    uint32_t operand_offset;
    uint32_t operand_selector;
    HostFpRegister st[8];                /* ST(0) .. ST(7), in stack order */
} HostFpState;

typedef struct HostContext {
    uint32_t flags;                      /* CONTEXT_* */
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint32_t ebp, esp, eip, eflags, cs, ss;
    uint32_t ds, es, fs, gs;
    HostFpState fp;
} HostContext;

typedef struct HostRegistration HostRegistration;
typedef uint32_t (*HostExceptionHandler)(HostExceptionReport *report, HostRegistration *registration,
                                         HostContext *context, void *dispatcher);
struct HostRegistration {
    HostRegistration *prev;              /* the next older record, null at the end */
    HostExceptionHandler handler;
};

#ifdef __cplusplus
static_assert(sizeof(HostExceptionReport) == 36, "report record");
static_assert(sizeof(HostFpRegister) == 10, "x87 register");
static_assert(sizeof(HostFpState) == 108, "FSAVE image");
static_assert(sizeof(HostContext) == 4 + 16 * 4 + 108, "context record");
static_assert(sizeof(HostRegistration) == 8, "registration record");
#endif

enum { ERROR_NESTING_NOT_ALLOWED = 450 };  /* chosen: focus off without focus on */

/* Push a record (it must stay valid until it is removed) / remove it. */
ZH_API APIRET DosSetExceptionHandler(HostRegistration *registration);
ZH_API APIRET DosUnsetExceptionHandler(HostRegistration *registration);
/* Dispatch a software exception on the calling thread.  When a handler
 * continues, execution resumes from the context that the handlers saw (the
 * registers as at the call, EAX 0), with their changes. */
ZH_API APIRET DosRaiseException(HostExceptionReport *report);
/* Call every record above target (null: the whole chain) with EH_UNWINDING
 * (report null: an XCPT_UNWIND report), remove them, then continue at
 * resume with the stack and the registers EBX, ESI, EDI and EBP as they are
 * when the call would return (resume null: return normally).  Returns only
 * on success with resume null, or with ERROR_INVALID_PARAMETER (nothing
 * unwound) when target is not on the chain. */
ZH_API APIRET DosUnwindException(HostRegistration *target, void *resume, HostExceptionReport *report);
/* While the process holds the signal focus (on: count up; off: down),
 * SIGINT, SIGTERM and SIGQUIT arrive as XCPT_SIGNAL on thread 1; without it
 * they act as Linux makes them act. */
ZH_API APIRET DosSetSignalExceptionFocus(uint32_t on, uint32_t *times);
/* After an XCPT_SIGNAL of a kind, a later one of that kind is held back
 * until the dispatch of the first is over: its handler continued execution
 * (the later one arrives after the return), or left by a non-local jump
 * (it arrives when the jump calls ZhJumpLanded).  Never nested inside the
 * first's handler; several held ones merge into one.  The acknowledgement
 * (a valid kind gives 0) records that the program has seen the signal. */
ZH_API APIRET DosAcknowledgeSignalException(uint32_t kind);
/* Called by a non-local jump once it stands on its target's stack, before
 * it continues there: lets through the signals held back for the dispatches
 * that the jump has left. */
ZH_API void ZhJumpLanded(void);
/* Send the process the Linux signal of an XCPT_SIGNAL kind (tests, tools). */
ZH_API APIRET ZhRaiseSignal(uint32_t kind);
/* The calling thread's block (created on first use). */
ZH_API HostThreadInfo *ZhThreadInfo(void);
/* The same block for code that reads it on every call; null on a thread
 * that has not called the host yet (ask ZhThreadInfo then). */
#if defined(__GNUC__)
ZH_API extern __thread HostThreadInfo *ZhCurrentThreadInfo __attribute__((tls_model("initial-exec")));
#endif

/* ---- process start-up support ----------------------------------------- */
/* Hand over the dynamic loader's finaliser so that process exit runs it. */
ZH_API void ZhSetLoaderFini(void (*fini)(void));

/* ---- services declared by topic ---------------------------------------- */
#include "zephost_files.h"      /* file handles: open, read, write, share modes */
#include "zephost_fsys.h"       /* directories, names, attributes, time stamps */
#include "zephost_process.h"    /* child processes, command processor, modules */
#include "zephost_shmem.h"      /* shared memory and named semaphores */
#include "zephost_clock.h"      /* the local-time clock and its zone */
#include "zephost_console.h"    /* keyboard and video */
#include "zephost_modules.h"    /* locale and converter modules */

#ifdef __cplusplus
}
#endif
#endif
