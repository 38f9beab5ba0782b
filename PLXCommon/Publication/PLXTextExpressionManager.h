#pragma once
// The script expressions shown inside text objects: each parsed once, with
// the variables it reads watched, evaluated once per pass of the main loop
// when it needs it (always when it calls or selects members, else only
// after a watched variable changed), and each text whose values changed
// refreshed once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptValue.h"

class PLXObject;
class PLXScriptGlobalObject;
class PLXScriptParser;
class RKScriptObject;

// What the manager asks of a text object that shows expressions.
class PLXTextExpressionOwner {
public:
    virtual ~PLXTextExpressionOwner() = default;
    // The object the text is (for its view, scope and script object).
    virtual PLXObject* GetExpressionObject() = 0;
    // Redraws the shown values.
    virtual void RefreshExpressionValues() = 0;
};

class PLXTextExpressionManager {
public:
    static constexpr int32_t kFirstId = 2;

    class Entry final : public PLXVariableChangedCallback {
    public:
        Entry() = default;
        ~Entry();
        void VariableChanged(const RKString& name, const RKScriptValue& value) override;

        int32_t id = 0;
        RKString expression;
        std::unique_ptr<PLXScriptParser> parser;
        PLXTextExpressionOwner* owner = nullptr;
        RKScriptValue value;
        uint8_t always = 0;
        uint8_t changed = 1;
        uint8_t failed = 0;
        std::vector<RKString> watched;
        // The scope the watches went to, where they are taken back.
        PLXScriptGlobalObject* scope = nullptr;
    };

    PLXTextExpressionManager() = default;
    ~PLXTextExpressionManager();
    PLXTextExpressionManager(const PLXTextExpressionManager&) = delete;
    PLXTextExpressionManager& operator=(const PLXTextExpressionManager&) = delete;

    // The id is given also when the expression does not parse.
    int32_t AddExpression(PLXTextExpressionOwner* owner, const char* expression);
    void RemoveExpressions(PLXTextExpressionOwner* owner);
    bool UpdateExpressions();
    // The shared undefined value for an id that names no entry.
    const RKScriptValue& GetValue(int32_t id) const;

    const Entry* GetEntry(int32_t id) const;
    int32_t GetNextId() const { return m_nextId; }

    // The one undefined value shared for the process's life.
    static const RKScriptValue& UndefinedValue();

    // One restricted evaluation, as every shown expression is evaluated;
    // false on a failed run (errors thrown by the engine pass through).
    static bool Evaluate(PLXScriptParser* parser, PLXScriptGlobalObject* scope, RKScriptObject* object,
                         RKScriptValue& out);
    // A value as a text shows it; in a list its line feeds are dropped.
    static std::string ValueText(const RKScriptValue& value, bool withoutLineFeeds);
    // A name or other text with its "<...>" parts filled in: a variable's
    // value, else the value of the expression between the brackets
    // (evaluated once, as shown expressions are); a name of no variable and
    // an expression that fails leave nothing.
    static void ResolveText(RKString& text, PLXScriptGlobalObject* scope, RKScriptObject* object);
    // The script object an expression of the object runs for: a button's
    // when the object sits in a button, else the object's own.
    static RKScriptObject* ScriptObjectFor(PLXObject* object);

private:
    // The owner's scope: its view's page instance's global object.
    static PLXScriptGlobalObject* ScopeOf(PLXTextExpressionOwner* owner);
    void DeleteEntry(std::unique_ptr<Entry>& slot);

    std::vector<std::unique_ptr<Entry>> m_entries;
    int32_t m_nextId = kFirstId;
};
