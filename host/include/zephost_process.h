/* zephost_process.h - host services: child processes, the command processor, loadable modules.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_PROCESS_H
#define ZEPHOST_PROCESS_H

#endif
