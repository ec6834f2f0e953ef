/* semaphore.h - unnamed counting semaphores between the threads of a
 * process (a waiter spins briefly, then gives up the processor). */
#ifndef _SEMAPHORE_H
#define _SEMAPHORE_H
#include <_zepdefs.h>
#include <time.h>

typedef struct {
    volatile int value;
} sem_t;
#define SEM_VALUE_MAX 0x7FFFFFFF

_ZEP_BEGIN
int sem_init(sem_t *sem, int shared, unsigned int value);   /* shared must be 0 */
int sem_destroy(sem_t *sem);
int sem_wait(sem_t *sem);
int sem_trywait(sem_t *sem);
int sem_timedwait(sem_t *sem, const struct timespec *deadline);
int sem_post(sem_t *sem);
int sem_getvalue(sem_t *sem, int *value);
_ZEP_END
#endif
