#pragma once
// How a native method completes: its result goes into the calling context's
// return value and the status becomes 3 (return).
#include <utility>

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

inline RKScriptStatus& RKScriptNativeReturn(RKScriptStatus& status, RKScriptExecutionContext* context,
                                            const RKScriptValue& result)
{
    context->SetReturnValue(result);
    status.Set(RKScriptStatusReturn);
    return status;
}

inline RKScriptStatus& RKScriptNativeReturn(RKScriptStatus& status, RKScriptExecutionContext* context,
                                            RKScriptValue&& result)
{
    context->GetReturnValue() = std::move(result);
    status.Set(RKScriptStatusReturn);
    return status;
}
