#include "script/RKScriptStatement.h"

#include "script/RKScriptRuntimeException.h"

RKScriptStatus& RKScriptStatement::Execute(RKScriptStatus&, RKScriptExecutionContext*)
{
    throw new RKScriptRuntimeException(RKScriptErrorInternal, this);
}

void RKScriptStatement::Declare(RKScriptExecutionContext*)
{
}

RKScriptStatementPosition* RKScriptStatement::CreateStatementPosition()
{
    return nullptr;
}
