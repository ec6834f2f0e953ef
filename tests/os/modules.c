/* Loadable modules: _loadmod, _freemod and the host's entry lookup, with
 * zepmod.dll (tests/os/modules/zepmod.c) beside the program, and a copy of
 * it under another name in a directory of LIBPATH. */
// zeptest: name=libpath env=LIBPATH=/nowhere:libdir
#include <errno.h>
#include <process.h>
#include <string.h>
#include "harness.h"
#include "zephost.h"

typedef int (*answer_fn)(const char *);

int main(void) {
    unsigned long h = 0, h2 = 0;
    RESULTCODES res;
    char fail[260];
    /* A bare name: the program's directory, the default extension, any case. */
    CHECK_EQ(_loadmod("ZEPMOD", &h), 0);
    CHECK(h != 0);
    void *entry = 0;
    CHECK_EQ(DosQueryProcAddr(h, 0, "zepmod_answer", &entry), 0);
    CHECK(entry && ((answer_fn)entry)("ab") == 42);
    CHECK_EQ(DosQueryProcAddr(h, 0, "no_such_entry", &entry), ERROR_PROC_NOT_FOUND);
    /* Loaded twice: one module, freed twice. */
    CHECK_EQ(_loadmod("zepmod.dll", &h2), 0);
    CHECK_EQ(h2, h);
    CHECK_EQ(_freemod(h2), 0);
    CHECK_EQ(DosQueryProcAddr(h, 0, "zepmod_answer", &entry), 0);
    CHECK_EQ(_freemod(h), 0);
    errno = 0;
    CHECK_EQ(_freemod(h), -1);                       /* no longer a module handle */
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, ERROR_INVALID_HANDLE);
    errno = 0;
    CHECK_EQ(_freemod(12345), -1);
    CHECK_EQ(errno, 60);
    /* Along LIBPATH (the program's directory does not have it). */
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_SYNC, "sh\0-c \"mkdir -p libdir && cp zepmod.dll libdir/Other.DLL\"\0",
                        0, &res, "/bin/sh"), 0);
    CHECK_EQ(_loadmod("other", &h), 0);
    CHECK_EQ(DosQueryProcAddr(h, 0, "zepmod_answer", &entry), 0);
    CHECK_EQ(_freemod(h), 0);
    /* Missing modules: errno 47. */
    static const char *const missing[] = {"nosuchmod", "nosuchmod.dll", "C:\\no\\such\\dir\\zepmod"};
    for (unsigned i = 0; i < sizeof missing / sizeof missing[0]; ++i) {
        errno = 0;
        CHECK_EQ(_loadmod(missing[i], &h), -1);
        CHECK_EQ(errno, 47);
    }
    /* A file that is not a module (made beside the program). */
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_SYNC, "sh\0-c \"echo text > notamod.dll\"\0", 0, &res, "/bin/sh"), 0);
    errno = 0;
    CHECK_EQ(_loadmod("notamod", &h), -1);
    CHECK_EQ(errno, 60);
    CHECK_EQ(_doserrno, ERROR_BAD_EXE_FORMAT);
    return TEST_DONE();
}
