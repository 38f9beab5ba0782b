#include "script/RKScriptContinue.h"

#include "script/RKScriptVisitor.h"

void RKScriptContinue::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitContinue(this);
}

void RKScriptContinue::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "Continue\n");
}
