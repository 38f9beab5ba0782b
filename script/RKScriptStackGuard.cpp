#include "script/RKScriptStackGuard.h"

#include "platform/RKSysStack.h"
#include "script/RKScriptRuntimeException.h"

bool RKScriptStackGuard::HasRoom(size_t reserve)
{
    return RKSysGetStackRemaining() > reserve;
}

void RKScriptStackGuard::Check()
{
    if (!HasRoom())
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
}
