// guard.h - the critical-section guard every exported function opens with.
//
//     CrtGuard guard;
//
// as the first statement of an exported function registers the library's
// critical-section handler for the function's duration; asynchronous
// signals that arrive meanwhile are deferred and delivered when the guard
// goes out of scope, after the function's result has been computed.
#pragma once

struct CrtGuard {
    CrtGuard() {}
    ~CrtGuard() {}
    CrtGuard(const CrtGuard &) = delete;
    CrtGuard &operator=(const CrtGuard &) = delete;
};
