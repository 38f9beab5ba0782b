#pragma once
// The endings native script methods share: a plain end, a returned value.
#include <string>

#include "rklib2/RKUtil2/RKString.h"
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

// An argument as the engine converts it to text, bytes as they are.
inline std::string TextOf(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return std::string(text.GetText(), size_t(text.GetLength()));
}

inline RKScriptValue TextValue(const std::string& text)
{
    return RKScriptValue(text.c_str(), int32_t(text.size()));
}

} // namespace PLXScriptMethodReply
