/* The compiler's start-up code: runs on the main thread before main. */
#include <stdlib.h>
#include "zephost.h"

extern int main(int argc, char **argv, char **envp);
int _CRT_init(void);
void _CRT_term(void);
void _exception_procinit(void *matherr_routine);
uint32_t _EXE_Exception(HostExceptionReport *report, HostRegistration *registration, HostContext *context,
                        void *dispatcher);
/* The program's own matherr routine, when it has one. */
extern int matherr(void *record) __attribute__((weak));

/* The program's own reference to the library ends with the program. */
static void program_term(void) { _CRT_term(); }
__attribute__((section(".fini_array"), used)) static void (*const program_fini)(void) = program_term;

void _zep_program_start(int argc, char **argv, char **envp, void (*loader_fini)(void))
    __attribute__((noreturn, used));

void _zep_program_start(int argc, char **argv, char **envp, void (*loader_fini)(void)) {
    /* The main thread's outermost handler; this frame lasts as long as the
     * thread, since the function never returns. */
    HostRegistration outermost = {0, _EXE_Exception};
    (void)envp;
    ZhSetLoaderFini(loader_fini);
    DosSetExceptionHandler(&outermost);
    if (_CRT_init() != 0) _exit(99);
    _exception_procinit((void *)matherr);
    exit(main(argc, argv, _environ));
}
