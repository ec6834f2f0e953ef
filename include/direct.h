/* direct.h - directories and drives (drive 1 is A). */
#ifndef _DIRECT_H
#define _DIRECT_H
#include <_zepdefs.h>

_ZEP_BEGIN
int _mkdir(const char *path);
int _rmdir(const char *path);
int _chdir(const char *path);
int _chdrive(int drive);
int _getdrive(void);
char *_getcwd(char *buffer, int size);
char *_getdcwd(int drive, char *buffer, int size);
_ZEP_END
#endif
