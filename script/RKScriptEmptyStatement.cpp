#include "script/RKScriptEmptyStatement.h"

#include "script/RKScriptVisitor.h"

void RKScriptEmptyStatement::Accept(RKScriptVisitor& visitor)
{
    visitor.VisitEmptyStatement(this);
}

void RKScriptEmptyStatement::Dump(int32_t level)
{
    RKScriptDebugLog(this, level, "Empty Statement\n");
}
