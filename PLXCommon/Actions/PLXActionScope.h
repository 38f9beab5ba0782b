#pragma once
// Where an action's scripts run: the script scope of its host's page
// instance, the host as the scripts' this object, and the parse of an
// action's script or expression with its errors written where the
// publication's other script errors go.
#include <memory>

#include "PLXCommon/Actions/PLXActionHost.h"

class PLXScriptGlobalObject;
class PLXScriptParser;
class RKScriptObject;
class RKScriptValue;
class RKString;

class PLXActionScope {
public:
    static PLXScriptGlobalObject* Of(PLXActionHost* host);
    // Null when the host is no script object (the scope then is this).
    static RKScriptObject* ThisOf(PLXActionHost* host);
    // A parser named sourceName holding the text, or null when it does not
    // parse (the errors reported to the scope's output).
    static std::unique_ptr<PLXScriptParser> Parse(const char* sourceName, const RKString& text, bool expression,
                                                  PLXScriptGlobalObject* scope);
    // The expression's value in a session of the scope with the host as
    // this; false (result untouched by a failed run's half) on an error. A
    // caller that already holds the host's scope passes it.
    static bool Evaluate(PLXScriptParser* parser, PLXActionHost* host, RKScriptValue& result,
                         PLXScriptGlobalObject* scope = nullptr);
};
