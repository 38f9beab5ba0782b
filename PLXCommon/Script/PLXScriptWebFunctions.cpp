#include "PLXCommon/Script/PLXScriptWebFunctions.h"

#include "PLXCommon/Actions/PLXWebPostAction.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptWaiting.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace PLXScriptWebFunctionsDetail {

RKScriptStatus& Post(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                     bool withData)
{
    if (!context || count < (withData ? 2 : 1) || !args) {
        if (context)
            context->PopStatementPosition(nullptr);
        return PLXScriptMethodReply::Nothing(status);
    }
    if (PLXScriptBeginResumableCall(context)) {
        RKString address;
        args[0].ToString(address);
        auto* action = new PLXWebPostAction;
        action->SetAddress(address.GetText());
        if (withData) {
            action->SetSendMode(3);
            action->AddSend(PLXScriptWebFunctions::DataText(args[1]).GetText(), "");
            action->SetReceiveMode(count >= 3 && args[2].ToBoolean() ? 4 : 3);
            action->SetSecure(count >= 4 && args[3].ToBoolean());
        } else {
            action->SetSendMode(0);
            action->SetReceiveMode(3);
        }
        PLXScriptRunObjectAction(context, action, nullptr);
        action->Release();
    }
    return PLXScriptCompleteResumableCall(status, context, 2);
}

RKScriptStatus& InternetPostData(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                 int32_t count, const RKScriptValue&)
{
    return Post(status, context, args, count, true);
}

RKScriptStatus& InternetGetData(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                int32_t count, const RKScriptValue&)
{
    return Post(status, context, args, count, false);
}

} // namespace PLXScriptWebFunctionsDetail

RKString PLXScriptWebFunctions::DataText(const RKScriptValue& data)
{
    RKString text;
    RKScriptObject* object = data.IsObject() ? data.GetObjectChecked() : nullptr;
    if (!object) {
        data.ToString(text);
        return text;
    }
    RKScriptObject::PropertyEnumerator* walk = object->CreatePropertyEnumerator();
    bool first = true;
    while (const RKString* name = object->NextProperty(walk)) {
        const RKScriptValue* value = object->Get(*name);
        if (!value || value->IsObject())
            continue;
        RKString valueText;
        value->ToString(valueText);
        if (!first)
            text += "&";
        first = false;
        text += name->GetText();
        text += "=";
        text += valueText.GetText();
    }
    return text;
}

const PLXScriptMethodEntry PLXScriptWebFunctions::MethodTable[] = {
    {"InternetPostData", PLXScriptWebFunctionsDetail::InternetPostData, 0, 590},
    {"InternetGetData", PLXScriptWebFunctionsDetail::InternetGetData, 0, 591},
    {nullptr, nullptr, 0, 0},
};
