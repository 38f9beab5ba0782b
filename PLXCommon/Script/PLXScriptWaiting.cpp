#include "PLXCommon/Script/PLXScriptWaiting.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "script/RKScriptExecutionContext.h"

namespace PLXScriptWaitingDetail {

PLXScriptThread* ThreadOf(RKScriptExecutionContext* context)
{
    return context ? dynamic_cast<PLXScriptThread*>(context->GetSession()) : nullptr;
}

RKScriptStatus& Complete(RKScriptStatus& status, RKScriptExecutionContext* context, int32_t mode)
{
    context->PopStatementPosition(nullptr);
    switch (mode) {
    case 1:
        status.Set(RKScriptStatusReturn);
        break;
    case 2:
        if (PLXScriptThread* thread = ThreadOf(context)) {
            context->SetReturnValue(thread->GetPendingResult());
            status.Set(RKScriptStatusReturn);
        } else {
            status.Set(RKScriptStatusNormal);
        }
        break;
    default:
        status.Set(RKScriptStatusNormal);
        break;
    }
    return status;
}

} // namespace PLXScriptWaitingDetail

bool PLXScriptBeginResumableCall(RKScriptExecutionContext* context)
{
    RKScriptExecutionContext::IntegerStatementPosition* record = context->GetIntegerPosition(nullptr);
    const bool first = !record || record->index == -1;
    if (record)
        record->index = 1;
    if (first)
        if (PLXScriptThread* thread = PLXScriptWaitingDetail::ThreadOf(context))
            thread->GetPendingResult().SetUndefined();
    return first;
}

RKScriptStatus& PLXScriptCompleteResumableCall(RKScriptStatus& status, RKScriptExecutionContext* context,
                                               int32_t mode)
{
    PLXScriptThread* thread = PLXScriptWaitingDetail::ThreadOf(context);
    if (thread && thread->IsWaitingForAction()) {
        status.Set(RKScriptStatusSuspended);
        return status;
    }
    return PLXScriptWaitingDetail::Complete(status, context, mode);
}

RKScriptStatus& PLXScriptCompleteCallNoWait(RKScriptStatus& status, RKScriptExecutionContext* context, int32_t mode)
{
    return PLXScriptWaitingDetail::Complete(status, context, mode);
}

RKScriptStatus& PLXScriptCompleteCall(RKScriptStatus& status, RKScriptExecutionContext* context, bool result)
{
    return PLXScriptCompleteResumableCall(status, context, result ? 1 : 0);
}

void PLXScriptRunObjectAction(RKScriptExecutionContext* context, PLXActionListEntry* action, PLXActionHost* host)
{
    if (!action)
        return;
    PLXScriptThread* thread = PLXScriptWaitingDetail::ThreadOf(context);
    action->Attach(host);
    if (thread)
        thread->SetWaiting(true);
    const int32_t done = action->ExecuteIfReady(thread, 0);
    // An action that finished at once (or never told the thread) leaves
    // nothing to wait for.
    if (thread && done != 0)
        thread->SetWaiting(false);
    action->Detach(host);
}

void PLXScriptRunObjectActionOnObject(RKScriptExecutionContext* context, PLXActionListEntry* action,
                                      PLXGraphicalObject* object)
{
    PLXActionHost* host = object ? dynamic_cast<PLXActionHost*>(object->GetPageInstance()) : nullptr;
    PLXScriptRunObjectAction(context, action, host);
}
