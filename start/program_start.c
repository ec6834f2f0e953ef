/* The compiler's start-up code: runs on the main thread before main. */
#include <stdlib.h>
#include "zephost.h"

extern int main(int argc, char **argv, char **envp);
int _CRT_init(void);
void _CRT_term(void);

/* The program's own reference to the library ends with the program. */
static void program_term(void) { _CRT_term(); }
__attribute__((section(".fini_array"), used)) static void (*const program_fini)(void) = program_term;

void _zep_program_start(int argc, char **argv, char **envp, void (*loader_fini)(void))
    __attribute__((noreturn, used));

void _zep_program_start(int argc, char **argv, char **envp, void (*loader_fini)(void)) {
    (void)envp;
    ZhSetLoaderFini(loader_fini);
    if (_CRT_init() != 0) _exit(99);
    exit(main(argc, argv, _environ));
}
