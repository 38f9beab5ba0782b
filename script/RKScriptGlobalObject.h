#pragma once
// The outermost object of every scope chain: global code declares its
// variables on it, assignments to undeclared names land on it, and it holds
// the global functions of the language (eval, parseInt, parseFloat, escape,
// unescape, isNan, isFinite, wait). Hosts derive their global scopes from it.
#include "script/RKScriptBuiltInObject.h"
#include "script/RKScriptStatementPosition.h"

class RKScriptParser;
class RKScriptExecutionContext;

class RKScriptGlobalObject : public RKScriptBuiltInObject {
public:
    // An eval in progress: the parser of its text and the context running it.
    class EvalStatementPosition : public RKScriptStatementPosition {
    public:
        EvalStatementPosition() = default;
        ~EvalStatementPosition() override;
        RKScriptParser* parser = nullptr;
        RKScriptExecutionContext* context = nullptr;
    };

    // The eight functions; the standard properties come with Initialise.
    // Without registerNow the scope takes its handle when first asked for
    // one (a page's scope that no script reaches never takes one).
    explicit RKScriptGlobalObject(bool registerNow = true);
    ~RKScriptGlobalObject() override;

    // The eight functions as one shared table (see RKScriptMethodTable::Share).
    static const RKScriptMethodTable* GetGlobalFunctions();

    int32_t GetObjectType() override;
    // Its HasProperty and Get are the built-in object's (own properties
    // first); the publication's and pages' scopes are derived from it.
    bool AnswersOwnPropertiesFirst() const override { return true; }
    // Puts "Object", "Function", "Array", "String", "Boolean", "Number",
    // "Date", "Math" and "Debug" (not enumerated).
    void Initialise() override;
    void ClearProperties() override;
    // Its owner destroys it.
    void FinalRelease() override;
};
