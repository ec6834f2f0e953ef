/* dirent.h - reading directories, the POSIX way. */
#ifndef _DIRENT_H
#define _DIRENT_H
#include <_zepdefs.h>
#include <sys/types.h>

#define DT_UNKNOWN 0
#define DT_DIR 4
#define DT_REG 8
#define _DIRENT_HAVE_D_TYPE 1

struct dirent {
    ino_t d_ino;                /* always 0 */
    unsigned char d_type;       /* DT_DIR or DT_REG */
    char d_name[256];
};
typedef struct _ZepDir DIR;

_ZEP_BEGIN
DIR *opendir(const char *name);
struct dirent *readdir(DIR *dir);
int closedir(DIR *dir);
void rewinddir(DIR *dir);
_ZEP_END
#endif
