/* zephost_process.h - host services: child processes, the command processor, loadable modules.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_PROCESS_H
#define ZEPHOST_PROCESS_H

enum {
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_WAIT_NO_CHILDREN = 128,
    ERROR_CHILD_NOT_COMPLETE = 129,
    ERROR_NO_CHILD_PROCESS = 184,  /* the process named is not a child */
    ERROR_BAD_EXE_FORMAT = 193
};

/* How a child ended (codeTerminate), and its result code (codeResult: the
 * exit code, or for an abnormal end the Linux signal number). */
enum { TC_EXIT = 0, TC_HARDERROR = 1, TC_TRAP = 2, TC_KILLPROCESS = 3, TC_EXCEPTION = 4 };
typedef struct RESULTCODES {
    uint32_t codeTerminate;        /* TC_*; for an asynchronous start: the child's identifier */
    uint32_t codeResult;
} RESULTCODES;

/* Run program.  args: the child's name, NUL, its argument line, NUL, NUL;
 * the argument line is split into the child's arguments at blanks and tabs,
 * "..." keeping blanks, \" a quote and 2n backslashes before a quote n
 * backslashes (a child built with this runtime reads the line itself
 * through its process block).  env: "NAME=value" NUL ... NUL NUL, the
 * child's whole environment (null: this process's).  EXEC_SYNC waits and
 * fills *res; EXEC_ASYNC and EXEC_ASYNCRESULT return at once with the
 * child's identifier in res->codeTerminate, its ending kept for
 * DosWaitChild.  On failure the program's name goes to fail_name.
 * Codes: 2 or 3 (no such program), 5 (not executable), 193 (not a program),
 * 8, 87. */
enum { EXEC_SYNC = 0, EXEC_ASYNC = 1, EXEC_ASYNCRESULT = 2 };
ZH_API APIRET DosExecPgm(char *fail_name, int32_t cb_fail, uint32_t flags, const char *args, const char *env,
                         RESULTCODES *res, const char *program);

/* Wait for child pid (0: any child) to end.  DCWA_PROCESSTREE waits for the
 * child itself as DCWA_PROCESS does (Linux keeps no tree of descendants to
 * wait for).  DCWW_NOWAIT answers 129 while the child runs.  Codes: 128 no
 * children at all, 184 pid is not a child, 87. */
enum { DCWA_PROCESS = 0, DCWA_PROCESSTREE = 1 };
enum { DCWW_WAIT = 0, DCWW_NOWAIT = 1 };
ZH_API APIRET DosWaitChild(uint32_t action, uint32_t option, RESULTCODES *res, uint32_t *pid_out, uint32_t pid);

/* Modules: ELF shared objects.  A name without a directory is searched in
 * the program's directory, then along LIBPATH (";"-separated host
 * directories), then in the data directory; a name without an extension
 * gets ".dll".  Codes: 2 (not found), 193 (not a loadable module; its name
 * in fail_name), 127 (no such entry), 6 (not a module handle). */
ZH_API APIRET DosLoadModule(char *fail_name, uint32_t cb_fail, const char *name, HMODULE *module);
ZH_API APIRET DosQueryProcAddr(HMODULE module, uint32_t ordinal, const char *name, void **entry);
ZH_API APIRET DosFreeModule(HMODULE module);

/* The full Linux path of the command processor that ships with the runtime
 * (COMSPEC names it in host form when the process did not get one). */
ZH_API const char *ZhCommandProcessor(void);

#endif
