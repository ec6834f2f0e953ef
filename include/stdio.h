/* stdio.h - streams, formatted input and output, temporary files. */
#ifndef _STDIO_H
#define _STDIO_H
#include <_zepdefs.h>
#include <stdarg.h>

_ZEP_BEGIN
/* A stream is a pointer to its control block (io/). */
typedef struct _FCB FILE;

/* ---- streams: control block, standard streams, opening, buffering ---- */


/* ---- stream reading, writing and positioning ------------------------- */


/* ---- formatted output ----------------------------------------------- */


/* ---- formatted input ------------------------------------------------ */


/* ---- temporary files and file names --------------------------------- */
int remove(const char *path);
int rename(const char *old_name, const char *new_name);


_ZEP_END
#endif
