// handle_ops.h - what the handle-layer files share.
#pragma once
#include "io/io.h"

enum class HandleOp { open, transfer, seek, query, resize, close, dup };
// Set errno for host code rc as operation op reports it; returns -1.
int _io_handle_error(uint32_t rc, HandleOp op);
