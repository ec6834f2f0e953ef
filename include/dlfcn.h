/* dlfcn.h - loadable modules, the POSIX way. */
#ifndef _DLFCN_H
#define _DLFCN_H
#include <_zepdefs.h>

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_GLOBAL 0x100
#define RTLD_LOCAL 0

_ZEP_BEGIN
/* A module by name (searched as _loadmod searches; a name without an
 * extension gets ".dll"); null names no module here: the result is null. */
void *dlopen(const char *name, int flags);
void *dlsym(void *module, const char *symbol);
int dlclose(void *module);
/* The text of the last failure, once; null when there was none.  The text
 * is the process's, not the thread's. */
char *dlerror(void);
_ZEP_END
#endif
