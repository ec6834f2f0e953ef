/* Child processes: system (through the shipped command processor), _cwait,
 * _wait, _getpid, and the host's DosExecPgm argument and environment
 * passing.  The program is its own child: "child exit N", "child line ...",
 * "child env". */
#include <errno.h>
#include <process.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "harness.h"
#include "os_fixture.h"

/* Absolute name of this program, set by main before fx_enter changes directory. start passes it
   both as the program to run and as the first argument string, so a relative argv[0] would no
   longer find the program from inside the scratch directory. */
static char self[260];

/* Without the C escapes the line reads: child line a "b c" d\"e  \\x. It covers a quoted blank, an
   escaped quote, a double blank and backslashes that stand before no quote and therefore stay
   doubled. */
static const char kLine[] = "child line a \"b c\" d\\\"e  \\\\x";

/* Runs one child mode, chosen by argv[2], and reports through the exit code: 0 is success, and 20
   to 26 each stand for a different failed check. main calls it only with argc above 2, so argv[2]
   exists. */
static int child(int argc, char **argv) {
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    DosGetInfoBlocks(&tib, &pib);
    /* The command block holds the program name, a null, then the raw argument line; stepping over
       the first string gives the line before it was split. */
    const char *line = pib->command + strlen(pib->command) + 1;
    /* Takes exactly two digits: "07" gives 0 * 10 + 7 = 7. With a single digit, the terminating
       null would be counted as the second one. */
    if (strcmp(argv[2], "exit") == 0) return argc > 3 ? (argv[3][0] - '0') * 10 + (argv[3][1] - '0') : 0;
    if (strcmp(argv[2], "segv") == 0) {
        /* volatile makes the compiler keep the store, which it could otherwise drop. */
        volatile int *nowhere = 0;
        *nowhere = 1;                          /* dies of SIGSEGV */
    }
    if (strcmp(argv[2], "sleep") == 0) {
        DosSleep(10000);                       /* until it is killed */
        return 0;
    }
    if (getenv("ZEPHOST_CMDLINE")) return 20;
    if (strcmp(argv[2], "line") == 0) {
        static const char *const want[] = {"child", "line", "a", "b c", "d\"e", "\\\\x"};
        if (strcmp(line, kLine) != 0) return 21;
        /* Six words from the line plus the program name in argv[0]. */
        if (argc != 7) return 22;
        for (int i = 0; i < 6; ++i)
            if (strcmp(argv[i + 1], want[i]) != 0) return 23;
        return 0;
    }
    if (strcmp(argv[2], "env") == 0) {
        const char *only = getenv("ONLY");
        /* That, and what the host adds when none was given (COMSPEC, TZ). */
        for (char **e = _environ; *e; ++e)
            if (strncmp(*e, "ONLY=", 5) && strncmp(*e, "COMSPEC=", 8) && strncmp(*e, "TZ=", 3)) return 26;
        /* 24 means that ONLY is missing or wrong, or that the host supplied no COMSPEC; a variable
           that does not belong has already returned 26. */
        return only && strcmp(only, "yes") == 0 && getenv("COMSPEC") ? 0 : 24;
    }
    return 25;
}

/* Start this program with an argument line; its identifier, or 0. */
static int start(const char *line, const char *env, uint32_t mode, RESULTCODES *res) {
    /* Layout: program name, null, argument line, null, null. If self has its full 259 characters,
       138 are left for the line. */
    char args[400];
    size_t n = strlen(self) + 1;
    memcpy(args, self, n);
    strcpy(args + n, line);
    args[n + strlen(line) + 1] = 0;
    char fail[260];
    if (DosExecPgm(fail, sizeof fail, mode, args, env, res, self) != 0) return 0;
    /* For an asynchronous start this field carries the child's process identifier. After EXEC_SYNC
       it tells how the child ended, so those callers ignore the return value and read res. */
    return (int)res->codeTerminate;
}

/* Starts a shell without waiting, unlike fx_sh, so the caller gets an identifier to wait on. The
   command goes between double quotes unescaped and must not contain a double quote itself. */
static int start_sh(const char *command) {
    char args[300] = "sh";
    strcpy(args + 3, "-c \"");
    strcat(args + 3, command);
    strcat(args + 3, "\"");
    args[3 + strlen(args + 3) + 1] = 0;
    RESULTCODES res;
    char fail[260];
    if (DosExecPgm(fail, sizeof fail, EXEC_ASYNCRESULT, args, 0, &res, "/bin/sh") != 0) return 0;
    return (int)res.codeTerminate;
}

static void test_system(void) {
    CHECK_EQ(system(0), 1);                           /* COMSPEC from the host */
    CHECK(getenv("COMSPEC") != 0);
    CHECK_EQ(system("exit 3"), 3);
    CHECK_EQ(system("echo from the command processor"), 0);
    CHECK_EQ(system("false"), 1);                     /* handed to the shell */
    CHECK_EQ(system("test \"$(echo 'a  b')\" = 'a  b'"), 0);   /* the line arrives intact */
    CHECK_EQ(system("exit 300"), 44);                 /* the low byte, as Linux keeps it */
    CHECK_EQ(system("cd sub_missing"), 1);
}

/* Compares a whole file with text, opened in binary so that no newline translation hides a
   difference. A missing file counts as unequal. Only 127 bytes are read, so text has to be shorter
   than the buffer. */
static int file_is(const char *name, const char *text) {
    char buf[128];
    FILE *f = fopen(name, "rb");
    if (!f) return 0;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    return strcmp(buf, text) == 0;
}

/* The command processor's own commands and their redirection. */
static void test_internal_commands(void) {
    CHECK_EQ(system("echo hello > out.txt"), 0);
    /* The blank before ">" in the command is not part of the echoed text. */
    CHECK(file_is("out.txt", "hello\n"));
    CHECK_EQ(system("echo more>>out.txt"), 0);
    CHECK(file_is("out.txt", "hello\nmore\n"));
    CHECK_EQ(system("type out.txt > copy.txt"), 0);
    CHECK(file_is("copy.txt", "hello\nmore\n"));
    /* Without a file name, type copies its standard input. */
    CHECK_EQ(system("type < out.txt > copy2.txt"), 0);
    CHECK(file_is("copy2.txt", "hello\nmore\n"));
    CHECK_EQ(system("echo \"a > b\" > quoted.txt"), 0);  /* a quoted ">" is text */
    CHECK(file_is("quoted.txt", "\"a > b\"\n"));
    CHECK_EQ(system("type missing.txt"), 1);
    CHECK_EQ(system("echo x > no\\such\\dir\\f.txt"), 1);
    CHECK_EQ(system("set ZEPCMD_TEST=1 > set.txt"), 0);
    /* An assignment prints nothing, yet the redirection must still create the file: file_is would
       return 0 if it were absent. */
    CHECK(file_is("set.txt", ""));
    CHECK_EQ(system("set ZEPCMD_NO_SUCH_NAME_AT_ALL"), 1);
    CHECK_EQ(system("set PATH > path.txt"), 0);
    CHECK_EQ(system("cd > cd.txt"), 0);
    char cwd[260], want[270];
    _getcwd(cwd, sizeof cwd);
    strcpy(want, cwd);
    strcat(want, "\n");
    CHECK(file_is("cd.txt", want));
    CHECK_EQ(system("echo piped | tr a-z A-Z > shell.txt"), 0);   /* the shell's */
    CHECK(file_is("shell.txt", "PIPED\n"));
}

/* The strings given to _putenv are static, so they stay valid after the return even if the
   environment keeps pointers to them. */
static void test_processor_choice(void) {
    static char saved[300], comspec_dir[300], path_dir[300], die[300], missing[300], no_path[] = "PATH";
    static char path_none[300];
    /* The old COMSPEC and PATH entries are copied before the first _putenv and put back at the
       end, because later tests start children that inherit this environment. */
    strcpy(saved, "COMSPEC=");
    strcat(saved, getenv("COMSPEC"));
    const char *old_path = getenv("PATH");
    static char saved_path[4096];
    strcpy(saved_path, "PATH=");
    strcat(saved_path, old_path ? old_path : "");

    /* COMSPEC naming a directory: the PATH search finds CMD.EXE. */
    char cmd[600] = "mkdir -p bin && cp '";
    strcat(cmd, ZhCommandProcessor());
    strcat(cmd, "' bin/cmd.exe");
    CHECK_EQ(fx_sh(cmd), 0);
    char cwd[260];
    _getcwd(cwd, sizeof cwd);
    strcpy(comspec_dir, "COMSPEC=");
    strcat(comspec_dir, cwd);
    /* The first element does not exist, so the search has to go on to the second one. */
    strcpy(path_dir, "PATH=C:\\nowhere;");
    strcat(path_dir, cwd);
    strcat(path_dir, "\\bin");
    _putenv(comspec_dir);
    _putenv(path_dir);
    CHECK_EQ(system(0), 1);
    CHECK_EQ(system("exit 6"), 6);

    /* Neither: errno 26. */
    strcpy(missing, "COMSPEC=");
    strcat(missing, cwd);
    strcat(missing, "\\no-such-processor");
    strcpy(path_none, "PATH=C:\\nowhere;/also/nowhere");
    _putenv(missing);
    _putenv(path_none);
    errno = 0;
    CHECK_EQ(system(0), 0);
    CHECK_EQ(errno, 26);
    errno = 0;
    /* With a command the failure is -1, while the query system(0) answers 0; both set errno to 26. */
    CHECK_EQ(system("exit 1"), -1);
    CHECK_EQ(errno, 26);
    _putenv(no_path);                                 /* PATH without a value: unset */
    errno = 0;
    CHECK_EQ(system(0), 0);
    CHECK_EQ(errno, 26);

    /* A command processor that ends abnormally: 99. */
    CHECK_EQ(fx_sh("printf '#!/bin/sh\\nkill -9 $$\\n' > die.sh && chmod +x die.sh"), 0);
    /* The script kills its own process and ignores its arguments, so the command text given to
       system does not matter. */
    strcpy(die, "COMSPEC=");
    strcat(die, cwd);
    strcat(die, "\\die.sh");
    _putenv(die);
    CHECK_EQ(system("anything"), 99);
    _putenv(saved);
    _putenv(saved_path);
    CHECK_EQ(system("exit 2"), 2);
}

/* Needs a start with no child left to wait for; the earlier tests run theirs synchronously. Each
   child started here is waited for in turn, since the checks near the end again expect none to
   remain. */
static void test_wait(void) {
    int status = -1;
    errno = 0;
    CHECK_EQ(_wait(&status), -1);                     /* no children yet */
    CHECK_EQ(errno, 34);
    errno = 0;
    CHECK_EQ(_cwait(&status, 0, 2), -1);
    CHECK_EQ(errno, 36);

    RESULTCODES res;
    int pid = start("child exit 07", 0, EXEC_ASYNCRESULT, &res);
    CHECK(pid > 0);
    CHECK_EQ(_cwait(&status, pid, WAIT_CHILD), pid);
    /* The exit code sits in the high byte, over a zero low byte for a normal end: 7 becomes 0x700. */
    CHECK_EQ(status, 0x700);
    errno = 0;
    CHECK_EQ(_cwait(&status, pid, WAIT_CHILD), -1);   /* already waited for */
    CHECK_EQ(errno, 34);

    int a = start("child exit 01", 0, EXEC_ASYNCRESULT, &res);
    int b = start("child exit 02", 0, EXEC_ASYNCRESULT, &res);
    int s1 = 0, s2 = 0;
    int p1 = _wait(&s1), p2 = _wait(&s2);
    /* Either child may end first, so both pairings are accepted. The sum 0x100 + 0x200 shows that
       each code came once, and the last check ties a to its own code. */
    CHECK((p1 == a && p2 == b) || (p1 == b && p2 == a));
    CHECK_EQ(s1 + s2, 0x300);
    CHECK_EQ(p1 == a ? s1 : s2, 0x100);

    /* Abnormal endings: the termination code, errno 35. */
    static const struct { const char *command; int code; } deaths[] = {
        {"kill -9 $$", TC_KILLPROCESS}, {"kill -TERM $$", TC_KILLPROCESS}, {"kill -SEGV $$", TC_TRAP},
        {"kill -ABRT $$", TC_EXCEPTION},
    };
    for (unsigned i = 0; i < sizeof deaths / sizeof deaths[0]; ++i) {
        pid = start_sh(deaths[i].command);
        CHECK(pid > 0);
        status = -1;
        errno = 0;
        /* An abnormal end returns -1 but still fills status, here with the bare termination code,
           not shifted into the high byte. */
        CHECK_EQ(_cwait(&status, pid, WAIT_GRANDCHILD), -1);
        CHECK_EQ(errno, 35);
        CHECK_EQ(status, deaths[i].code);
    }
    /* This program as the child, dying of a fault and killed. */
    pid = start("child segv", 0, EXEC_ASYNCRESULT, &res);
    status = -1;
    errno = 0;
    CHECK_EQ(_cwait(&status, pid, WAIT_CHILD), -1);
    CHECK_EQ(errno, 35);
    CHECK_EQ(status, TC_TRAP);
    pid = start("child sleep", 0, EXEC_ASYNCRESULT, &res);
    char kill_line[64] = "kill -9 ";
    char digits[12];
    int k = 0;
    /* Digits come out lowest first and are copied back in reverse: 123 is stored as 321. If the
       start failed and pid is 0, no digit is written and the kill command fails its check. */
    for (int v = pid; v; v /= 10) digits[k++] = (char)('0' + v % 10);
    size_t len = strlen(kill_line);
    while (k) kill_line[len++] = digits[--k];
    kill_line[len] = 0;
    CHECK_EQ(fx_sh(kill_line), 0);
    status = -1;
    errno = 0;
    CHECK_EQ(_cwait(&status, pid, WAIT_CHILD), -1);
    CHECK_EQ(errno, 35);
    CHECK_EQ(status, TC_KILLPROCESS);
    RESULTCODES sync;
    start("child segv", 0, EXEC_SYNC, &sync);   /* the host's codes for it */
    CHECK_EQ(sync.codeTerminate, TC_TRAP);
    /* After a signal codeResult holds the signal number, 11 for SIGSEGV on Linux. */
    CHECK_EQ(sync.codeResult, 11);

    /* Not waiting: 129 while the child runs, then its ending. */
    pid = start_sh("sleep 0.2");
    uint32_t ended = 0;
    /* Relies on the child still sleeping. The unfinished answer does not use the child up, so the
       waiting call after it can still collect it. */
    CHECK_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &res, &ended, (uint32_t)pid), ERROR_CHILD_NOT_COMPLETE);
    CHECK_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &ended, (uint32_t)pid), 0);
    CHECK_EQ(ended, pid);
    CHECK_EQ(res.codeTerminate, TC_EXIT);
    /* Identifier 0 names no particular child and finds none left; 1 names a process that is not a
       child of this one, which gives a different error. */
    CHECK_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &ended, 0), ERROR_WAIT_NO_CHILDREN);
    CHECK_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &ended, 1), ERROR_NO_CHILD_PROCESS);
    CHECK(_getpid() > 1);
    HostThreadInfo *tib;
    HostProcessInfo *pib;
    DosGetInfoBlocks(&tib, &pib);
    CHECK_EQ(_getpid(), pib->pid);
}

static void test_exec(void) {
    RESULTCODES res;
    /* The argument line reaches the child as it was written, and split. */
    start(kLine, 0, EXEC_SYNC, &res);
    /* Checked first because codeResult is an exit code only after a normal end. */
    CHECK_EQ(res.codeTerminate, TC_EXIT);
    CHECK_EQ(res.codeResult, 0);
    /* The environment block is the child's whole environment. */
    start("child env", "ONLY=yes\0", EXEC_SYNC, &res);
    /* The written null and the literal's own terminator together close the environment block. A
       result of 24 or 26 would tell which check failed in the child. */
    CHECK_EQ(res.codeResult, 0);
    start("child exit 42", 0, EXEC_SYNC, &res);
    CHECK_EQ(res.codeResult, 42);
    char fail[260] = "";
    /* Three failures are told apart: no such file, no such directory on the way, and a directory
       in place of a program. */
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_SYNC, "x\0\0", 0, &res, "no-such-program"), ERROR_FILE_NOT_FOUND);
    CHECK_STR(fail, "no-such-program");
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_SYNC, "x\0\0", 0, &res, "no\\such\\program"), ERROR_PATH_NOT_FOUND);
    CHECK_EQ(DosExecPgm(fail, sizeof fail, EXEC_SYNC, "x\0\0", 0, &res, "C:\\"), ERROR_ACCESS_DENIED);
}

int main(int argc, char **argv) {
    /* Comes before any fixture work, so a child neither makes a scratch directory nor runs the
       tests, which would start children without end. */
    if (argc > 2 && strcmp(argv[1], "child") == 0) return child(argc, argv);
    _fullpath(self, argv[0], sizeof self);
    fx_enter("process");
    test_system();
    test_internal_commands();
    test_processor_choice();
    test_wait();
    test_exec();
    fx_leave();
    return TEST_DONE();
}
