#include "script/RKScriptBreak.h"

#include "script/RKScriptVisitor.h"

void RKScriptBreak::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitBreak(this);
}

void RKScriptBreak::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "Break\n");
}
