/* zephost_console.h - host services: keyboard and video.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_CONSOLE_H
#define ZEPHOST_CONSOLE_H

#endif
