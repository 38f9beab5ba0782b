#pragma once
// The script object a function definition becomes. Calling it asks the
// calling context's session for a function-code context, keeps that context
// in a resume record on the caller's position stack and runs it, so a
// function that waits suspends its caller too and is resumed, not restarted.
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptStandardInstance.h"
#include "script/RKScriptStatementPosition.h"

class RKScriptFunctionDefinition;

class RKScriptStandardFunctionInstance : public RKScriptStandardInstance {
public:
    // The call in progress: owns the callee's context.
    class FunctionStatementPosition : public RKScriptStatementPosition {
    public:
        FunctionStatementPosition() = default;
        ~FunctionStatementPosition() override;
        RKScriptExecutionContext* context = nullptr;

        // One is made and destroyed for every call: the memory of a few
        // is kept for the next ones.
        static void* operator new(size_t size);
        static void operator delete(void* memory, size_t size);
    };

    RKScriptStandardFunctionInstance(RKScriptFunctionDefinition* definition, const char* name = nullptr);
    ~RKScriptStandardFunctionInstance() override;

    RKScriptFunctionDefinition* GetDefinition() const { return m_definition; }
    const RKString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }

    // A function and the prototype object made for it hold each other; when
    // nothing else holds either, the pair ends.
    void Release() override;
    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* Get(const RKString& name) override;
    bool HasProperty(const RKString& name) override;
    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;

    // Whether this function and the object are the pair made by the first
    // read of "prototype", each holding the other through "prototype" and
    // "constructor", with refs references on this function in all.
    bool FormsPrototypePair(RKScriptObject* object);

    // The new object a construction runs the body on: its prototype is the
    // object "prototype" holds, when it holds one.
    RKScriptValue MakeConstructed();

private:
    // The call record of the calling context (error 1006 when the record
    // found is of another kind).
    FunctionStatementPosition* GetCallRecord(RKScriptExecutionContext* context);

    RKString m_name;
    RKScriptFunctionDefinition* m_definition;
    uint64_t m_stampWithoutPrototype = 0;
    // Construct's "prototype" entry and the stamp of the table it is in.
    uint64_t m_prototypeStamp = 0;
    RKScriptPropertyTable::Entry* m_prototypeEntry = nullptr;
};
