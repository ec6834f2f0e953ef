/* io.h - file handles and file-system services. */
#ifndef _IO_H
#define _IO_H
#include <_zepdefs.h>

_ZEP_BEGIN
/* ---- file-system services (os/) ---- */
int _access(const char *path, int mode);
int _chmod(const char *path, int permission);
int _umask(int permission);
int _unlink(const char *path);
_ZEP_END
#endif
