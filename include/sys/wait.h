/* sys/wait.h - reading the status that system and pclose return.  The
 * status is the command's exit code itself (-1 when it could not run). */
#ifndef _SYS_WAIT_H
#define _SYS_WAIT_H
#include <_zepdefs.h>
#include <sys/types.h>

#define WIFEXITED(s) ((s) != -1)
#define WEXITSTATUS(s) ((s) & 0xFF)
#define WIFSIGNALED(s) 0
#define WTERMSIG(s) 0
#define WIFSTOPPED(s) 0
#define WSTOPSIG(s) 0
#endif
