#include "PLXCommon/Script/PLXScriptLMSFunctions.h"

#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXSCORMManager.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace PLXScriptLMSCalls {

using PLXScriptMethodReply::Nothing;

PLXSCORMManager* Manager()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetSCORMManager() : nullptr;
}

// Run in the hosting page; the stand-alone player does nothing.
template <const char* Text>
RKScriptStatus& HostCall(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t, const RKScriptValue&)
{
    if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
        player->OpenScriptLink(Text);
    return Nothing(status);
}

constexpr char kStart[] = "PLXInitialise()";
constexpr char kEnd[] = "PLXEnd()";

template <void (PLXSCORMManager::*Request)(IPLXSCORMManagerCallback*)>
RKScriptStatus& Plain(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t, const RKScriptValue&)
{
    if (PLXSCORMManager* manager = Manager())
        (manager->*Request)(nullptr);
    return Nothing(status);
}

RKScriptStatus& SetValue(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                         const RKScriptValue&)
{
    PLXSCORMManager* manager = Manager();
    if (!manager || count < 2 || !args)
        return Nothing(status);
    RKString element;
    args[0].ToString(element);
    manager->SetValue(element.GetText(), args[1], nullptr);
    return Nothing(status);
}

RKScriptStatus& GetValue(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                         const RKScriptValue&)
{
    PLXSCORMManager* manager = Manager();
    if (!manager || count < 2 || !args)
        return Nothing(status);
    RKString element, variable;
    args[0].ToString(element);
    args[1].ToString(variable);
    manager->GetValue(element.GetText(), variable.GetText(), nullptr);
    return Nothing(status);
}

} // namespace PLXScriptLMSCalls

using namespace PLXScriptLMSCalls;

const PLXScriptMethodEntry PLXScriptLMSFunctions::MethodTable[] = {
    {"LMSStart", HostCall<kStart>, 1, -1},
    {"SetLMSValue", SetValue, 1, -1},
    {"GetLMSValue", GetValue, 1, -1},
    {"LMSEnd", HostCall<kEnd>, 1, -1},
    {"LMSInitialize", Plain<&PLXSCORMManager::Initialize>, 1, 1034},
    {"LMSCommit", Plain<&PLXSCORMManager::Commit>, 1, 1034},
    {"LMSFinish", Plain<&PLXSCORMManager::Finish>, 1, 1034},
    {"LMSSetValue", SetValue, 1, 1034},
    {"LMSGetValue", GetValue, 1, 1034},
    {nullptr, nullptr, 0, 0},
};
