#include "PLXCommon/Script/PLXScriptExecutionContext.h"

PLXScriptExecutionContext::PLXScriptExecutionContext(RKScriptSession* session, RKScriptJITCode* code,
                                                     uint8_t restricted)
    : RKScriptJITExecutionContext(session, code), m_restricted(restricted)
{
}

bool PLXScriptExecutionContext::IsRestrictedContext(RKScriptExecutionContext* context)
{
    auto* own = dynamic_cast<PLXScriptExecutionContext*>(context);
    return own && own->m_restricted;
}
