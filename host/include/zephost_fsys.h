/* zephost_fsys.h - host services: the file system: directories, names, attributes, time stamps.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_FSYS_H
#define ZEPHOST_FSYS_H

#endif
