#include "PLXCommon/Actions/PLXActionScope.h"

#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "rklib2/RKUtil2/RKCachedCast.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptValue.h"

PLXScriptGlobalObject* PLXActionScope::Of(PLXActionHost* host)
{
    PLXRecursiveObjectContainer* node = host ? host->GetPageInstance() : nullptr;
    PLXPageInstance* instance = node ? node->AsPageInstance() : nullptr;
    return instance ? instance->GetScriptGlobalObject() : nullptr;
}

RKScriptObject* PLXActionScope::ThisOf(PLXActionHost* host)
{
    // Every evaluation asks; the cross cast itself walks the class tree.
    return RKCachedCast<PLXScriptObject>(host);
}

std::unique_ptr<PLXScriptParser> PLXActionScope::Parse(const char* sourceName, const RKString& text, bool expression,
                                                       PLXScriptGlobalObject* scope)
{
    auto parser = std::make_unique<PLXScriptParser>(sourceName);
    RKString report;
    bool parsed = false;
    try {
        parsed = expression ? parser->ParseExpression(text.GetText(), report)
                            : parser->Parse(text.GetText(), report, -1);
    } catch (RKException* x) {
        x->Report();
        delete x;
    }
    if (parsed)
        return parser;
    if (IRKScriptOutput* output = scope ? scope->GetScriptOutput() : nullptr) {
        RKString message;
        message.Format("%s : Errors parsing script\n", sourceName);
        message += report;
        message += "\n";
        output->Write("Errors", message.GetText());
    }
    return nullptr;
}

bool PLXActionScope::Evaluate(PLXScriptParser* parser, PLXActionHost* host, RKScriptValue& result,
                              PLXScriptGlobalObject* scope)
{
    if (!scope)
        scope = Of(host);
    if (!parser || !scope)
        return false;
    PLXScriptSession session(parser, scope, ThisOf(host), 0);
    try {
        return session.Evaluate(result);
    } catch (RKException* x) {
        delete x;
        return false;
    }
}
