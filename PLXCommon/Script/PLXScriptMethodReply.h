#pragma once
// The endings native script methods share: a plain end, a returned value.
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace PLXScriptMethodReply {

inline RKScriptStatus& Nothing(RKScriptStatus& status)
{
    status.Set(RKScriptStatusNormal);
    return status;
}

inline RKScriptStatus& Answer(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
    return status;
}

inline RKScriptValue Null()
{
    RKScriptValue v;
    v.SetNull();
    return v;
}

} // namespace PLXScriptMethodReply
