/* zephost_shmem.h - host services: shared memory objects and named semaphores.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_SHMEM_H
#define ZEPHOST_SHMEM_H

#endif
