/* zephost_shmem.h - host services: shared memory objects and named semaphores.
 * Included by zephost.h inside its extern "C" block; uses its types. */
#ifndef ZEPHOST_SHMEM_H
#define ZEPHOST_SHMEM_H

/* A named shared memory object of cb bytes (rounded up to pages), committed
 * with the access in flags (PAG_READ, PAG_WRITE).  Every process that opens
 * it by name with DosGetNamedSharedMem sees it at the same address, so that
 * pointers inside it hold everywhere.  Codes: 183 (the name exists), 8, 87. */
ZH_API APIRET DosAllocSharedMem(void **ppb, const char *name, uint32_t cb, uint32_t flags);
/* Opens a named object in this process.  Codes: 2 (no such object), 8 (its
 * address is taken in this process), 87. */
ZH_API APIRET DosGetNamedSharedMem(void **ppb, const char *name, uint32_t flags);
/* Gives this process's view of a shared object back; the object goes away
 * with its creator's call.  Code: 9 (not a shared object's address). */
ZH_API APIRET DosFreeSharedMem(void *pb);

/* Event semaphores created with DC_SEM_SHARED are seen by every process of
 * the user: another process opens one with DosOpenEventSem and the handle
 * (no name), then posts, waits on and closes it as its creator does. */

/* 1 when every byte of [pb, pb + cb) can be read by the calling process
 * without a fault (mapped and readable), else 0.  cb at most 4096. */
ZH_API uint32_t ZhMemReadable(const void *pb, uint32_t cb);

#endif
