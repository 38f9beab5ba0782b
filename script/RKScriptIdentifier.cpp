#include "script/RKScriptIdentifier.h"

#include "script/RKScriptVisitor.h"

void RKScriptIdentifier::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitIdentifier(this);
}

void RKScriptIdentifier::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "Identifier - name=%s\n", m_name.GetText());
}
