#include "script/RKScriptThis.h"

#include "script/RKScriptVisitor.h"

void RKScriptThis::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitThis(this);
}

void RKScriptThis::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "This\n");
}
