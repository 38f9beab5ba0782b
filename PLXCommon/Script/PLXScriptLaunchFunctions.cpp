#include "PLXCommon/Script/PLXScriptLaunchFunctions.h"

#include "PLXCommon/Actions/PLXEmailAction.h"
#include "PLXCommon/Actions/PLXLaunchAction.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "rklib2/RKUtil2/RKString.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptValue.h"

namespace PLXScriptLaunchFunctionsDetail {

using PLXScriptMethodReply::Answer;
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

// Each comma-separated part of the text, through add.
template <class Add>
void EachPart(const RKString& text, Add add)
{
    const std::string t = text.GetText();
    size_t at = 0;
    while (at <= t.size()) {
        size_t end = t.find(',', at);
        if (end == std::string::npos)
            end = t.size();
        if (end > at)
            add(RKString(t.substr(at, end - at).c_str()));
        at = end + 1;
    }
}

RKScriptStatus& SendEmail(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                          int32_t count, const RKScriptValue&)
{
    if (count < 1 || !args)
        return Nothing(status);
    PLXEmailAction action;
    auto text = [&](int32_t i) { return i < count ? Text(args[i]) : RKString(""); };
    action.SetSubject(text(3));
    action.SetText(text(4));
    const char* kinds[] = {"TO:", "CC:", "BCC:"};
    for (int32_t i = 0; i < 3; ++i)
        EachPart(text(i), [&](const RKString& part) { action.AddRecipient(RKString(kinds[i]) + part); });
    EachPart(text(5), [&](const RKString& part) { action.AddAttachment(part); });
    const bool dialog = count > 6 ? args[6].ToBoolean() : true;
    const bool logon = count > 7 ? args[7].ToBoolean() : true;
    action.SetFlags((dialog ? PLXEmailAction::kDialog : 0) | (logon ? PLXEmailAction::kLogonUI : 0));
    RKScriptSession* session = context ? context->GetSession() : nullptr;
    auto* scope = session ? dynamic_cast<PLXScriptGlobalObject*>(session->GetGlobalObject()) : nullptr;
    const int32_t result = scope ? action.Send(scope) : PLXEmailAction::kNoMail;
    return Answer(status, context, RKScriptValue(result));
}

} // namespace PLXScriptLaunchFunctionsDetail

const PLXScriptMethodEntry PLXScriptLaunchFunctions::MethodTable[] = {
    {"LaunchFile", PLXScriptLaunchFunctionsDetail::LaunchFile, 0, 613},
    {"LaunchURL", PLXScriptLaunchFunctionsDetail::LaunchURL, 0, 614},
    {"SendEmail", PLXScriptLaunchFunctionsDetail::SendEmail, 0, 615},
    {nullptr, nullptr, 0, 0},
};
