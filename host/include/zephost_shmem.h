/* zephost_shmem.h - host services: shared memory objects and named semaphores.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_SHMEM_H
#define ZEPHOST_SHMEM_H

/* 1 when every byte of [pb, pb + cb) can be read by the calling process
 * without a fault (mapped and readable), else 0.  cb at most 4096. */
ZH_API uint32_t ZhMemReadable(const void *pb, uint32_t cb);

#endif
