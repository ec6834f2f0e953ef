// The exception records of <excpt.h> are the host's records under the
// names programs use: same sizes, same offsets.
#include <excpt.h>
#include <stddef.h>
#include "zephost.h"

// Compares one field's offset in both structs at compile time. The field must have the same name
// in both, and its type and size are not compared.
#define SAME_FIELD(pub, host, field) static_assert(offsetof(pub, field) == offsetof(host, field))

static_assert(sizeof(ExceptionReport) == sizeof(HostExceptionReport));
SAME_FIELD(ExceptionReport, HostExceptionReport, flags);
SAME_FIELD(ExceptionReport, HostExceptionReport, nested);
SAME_FIELD(ExceptionReport, HostExceptionReport, address);
SAME_FIELD(ExceptionReport, HostExceptionReport, params);

// The checked fields run from the first general registers to the x87 state, so a member added to
// only one struct shifts a later offset or the total size and stops the build.
static_assert(sizeof(ExceptionContext) == sizeof(HostContext));
SAME_FIELD(ExceptionContext, HostContext, eax);
SAME_FIELD(ExceptionContext, HostContext, edi);
SAME_FIELD(ExceptionContext, HostContext, ebp);
SAME_FIELD(ExceptionContext, HostContext, eip);
SAME_FIELD(ExceptionContext, HostContext, ss);
SAME_FIELD(ExceptionContext, HostContext, gs);
SAME_FIELD(ExceptionContext, HostContext, fp);
static_assert(sizeof(ExceptionFpState) == sizeof(HostFpState));
SAME_FIELD(ExceptionFpState, HostFpState, operand_selector);
SAME_FIELD(ExceptionFpState, HostFpState, st);

static_assert(sizeof(ExceptionRegistration) == sizeof(HostRegistration));
SAME_FIELD(ExceptionRegistration, HostRegistration, handler);
