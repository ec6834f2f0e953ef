/* zephost_modules.h - host services for the locale subsystem.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_MODULES_H
#define ZEPHOST_MODULES_H

/* The directory of the library's locale modules and converters as the
 * host's system configuration gives it (the "LOCPATH" of a process whose
 * environment names none), or null when there is none. */
ZH_API const char *ZhLocalePath(void);

#endif
