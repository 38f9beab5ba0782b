#pragma once
// The protocol of script methods that start a prolonged operation: inside a
// script thread the call waits (status 5) until the operation reports, and
// is made again when the thread resumes; elsewhere nothing waits.
#include <cstdint>

#include "script/RKScriptStatus.h"

class PLXActionHost;
class PLXActionListEntry;
class PLXGraphicalObject;
class RKScriptExecutionContext;

// True on the first entry of the call.
bool PLXScriptBeginResumableCall(RKScriptExecutionContext* context);
// mode 0: no result; 1: the return value set by the callback; 2: the
// thread's pending result.
RKScriptStatus& PLXScriptCompleteResumableCall(RKScriptStatus& status, RKScriptExecutionContext* context,
                                               int32_t mode);
RKScriptStatus& PLXScriptCompleteCallNoWait(RKScriptStatus& status, RKScriptExecutionContext* context,
                                            int32_t mode);
RKScriptStatus& PLXScriptCompleteCall(RKScriptStatus& status, RKScriptExecutionContext* context, bool result);
// Runs the action in the host; a calling thread waits for its completion.
void PLXScriptRunObjectAction(RKScriptExecutionContext* context, PLXActionListEntry* action, PLXActionHost* host);
// The same with the object's page instance as host (none off any page).
void PLXScriptRunObjectActionOnObject(RKScriptExecutionContext* context, PLXActionListEntry* action,
                                      PLXGraphicalObject* object);
