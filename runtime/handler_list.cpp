// The program's registered exception handlers: _eh_add, _eh_del.  The
// handlers run before the library's own handling in _Exception.
#include <stdlib.h>
#include "runtime/exceptions.h"
#include "runtime/guard.h"

HandlerNode *_crt_handler_list;

namespace {

// Take the console lock; a failure sets errno 60 with the host code.
bool lock_list() {
    uint32_t rc = _RequestSem(&_crt_globals.console_lock, SEM_INDEFINITE_WAIT);
    if (rc != 0) _crt_set_host_error(rc);
    return rc == 0;
}

void unlock_list(const char *who) {
    if (_ReleaseSem(&_crt_globals.console_lock) != 0) _internal_err(who, 1);
}

}  // namespace

extern "C" {

/* _eh_add */
int _eh_add(HostExceptionHandler handler) {
    CrtGuard guard;
    if (!lock_list()) return -1;
    auto *n = static_cast<HandlerNode *>(malloc(sizeof(HandlerNode)));
    if (n) {
        n->guard1 = kHandlerGuard;
        n->handler = handler;
        n->next = _crt_handler_list;
        n->guard2 = kHandlerGuard;
        __atomic_store_n(&_crt_handler_list, n, __ATOMIC_RELEASE);
    }
    unlock_list("_eh_add");
    return n ? 0 : 1;
}

/* _eh_del */
int _eh_del(HostExceptionHandler handler) {
    CrtGuard guard;
    if (!lock_list()) return -1;
    HandlerNode *found = nullptr;
    for (HandlerNode **link = &_crt_handler_list; *link && _crt_node_intact(*link); link = &(*link)->next)
        if ((*link)->handler == handler) {
            found = *link;
            __atomic_store_n(link, found->next, __ATOMIC_RELEASE);
            break;
        }
    unlock_list("_eh_del");
    if (!found) return 1;
    free(found);
    return 0;
}

}  // extern "C"
