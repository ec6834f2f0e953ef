/* zephost_files.h - host services: file handles: open, read, write, position, share modes.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_FILES_H
#define ZEPHOST_FILES_H

#endif
