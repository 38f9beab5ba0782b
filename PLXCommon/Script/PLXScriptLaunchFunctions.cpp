#include "PLXCommon/Script/PLXScriptLaunchFunctions.h"

#include "PLXCommon/Actions/PLXLaunchAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

namespace PLXScriptLaunchFunctionsDetail {

using PLXScriptMethodReply::Nothing;

RKString Text(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return text;
}

// The launch action goes to the player's queue, which takes the reference.
void QueueLaunch(PLXLaunchAction* action, const RKScriptValue& thisValue)
{
    action->SetTarget(PLXPlayer::kPlayerCode);
    PLXGlobalFunctions::SetCallerCodes(*action, thisValue);
    if (PLXApp* app = PLXApp::GetCurrent())
        app->QueueRequest(action);
    else
        action->Release();
}

RKScriptStatus& LaunchFile(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                           const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    auto* action = new PLXLaunchAction;
    action->SetActionCode(PLXLaunchAction::kRunProgram);
    action->SetLinkText(Text(args[0]));
    if (count > 1)
        action->SetParameterText(Text(args[1]));
    QueueLaunch(action, thisValue);
    return Nothing(status);
}

RKScriptStatus& LaunchURL(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    if (count < 1 || !args)
        return Nothing(status);
    auto* action = new PLXLaunchAction;
    action->SetActionCode(PLXLaunchAction::kOpenLink);
    // A name without a scheme is completed as a stored address is.
    action->SetLinkText(PLXLaunchAction::CompleteAddress(Text(args[0])));
    if (count > 1)
        action->SetFrameTarget(Text(args[1]));
    QueueLaunch(action, thisValue);
    return Nothing(status);
}

} // namespace PLXScriptLaunchFunctionsDetail

const PLXScriptMethodEntry PLXScriptLaunchFunctions::MethodTable[] = {
    {"LaunchFile", PLXScriptLaunchFunctionsDetail::LaunchFile, 0, 613},
    {"LaunchURL", PLXScriptLaunchFunctionsDetail::LaunchURL, 0, 614},
    {nullptr, nullptr, 0, 0},
};
