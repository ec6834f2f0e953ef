/* process.h - child processes and loadable modules. */
#ifndef _PROCESS_H
#define _PROCESS_H
#include <_zepdefs.h>

/* _cwait actions */
#define WAIT_CHILD 0
#define WAIT_GRANDCHILD 1

_ZEP_BEGIN
int system(const char *command);
int _cwait(int *status, int pid, int action);
int _wait(int *status);
int _getpid(void);
int _loadmod(const char *name, unsigned long *handle);
int _freemod(unsigned long handle);
/* start returns void, so a thread passes results back through shared storage, such as what arg
   points to, which must outlive the thread's use of it. */
int _beginthread(void (*start)(void *), void *stack, unsigned stack_size, void *arg);
void _endthread(void);
_ZEP_END
#endif
