#pragma once
// One activation of script code: a whole script (global code), the text run
// by eval (eval code) or the body of a script function (function code). The
// context holds the scope chain, the this value, the return value and the
// resume records through which a suspended run continues where it stopped.
// This class runs code by walking the syntax tree; the instruction context
// derives from it and runs compiled code instead.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptInlinePointers.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptStatementPosition.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

class RKScriptSession;
class RKScriptActivationObject;
class RKScriptStandardFunctionInstance;
class RKScriptStatement;
class RKScriptStatementList;
class RKScriptStatementBlock;
class RKScriptExpressionList;
class RKScriptExpression;
class IRKScriptOutput;

enum RKScriptCodeKind : int32_t {
    GlobalCode = 0,
    EvalCode = 1,
    FunctionCode = 2,
};

class RKScriptExecutionContext {
public:
    // A counter or phase with a value, kept across a suspension. Native
    // callbacks that wait tell a first call (index -1) from a resumed one.
    class IntegerStatementPosition : public RKScriptStatementPosition {
    public:
        explicit IntegerStatementPosition(const RKScriptStatement* statement) : RKScriptStatementPosition(statement) {}
        int32_t index = -1;
        RKScriptValue value;
    };

    using PositionFactory = RKScriptStatementPosition* (*)();

    // Global code.
    RKScriptExecutionContext(RKScriptSession* session, RKScriptStatementList* statements, RKScriptCodeKind kind);
    // Eval code: the session is the parent's.
    RKScriptExecutionContext(RKScriptExecutionContext* parent, RKScriptStatementList* statements, RKScriptCodeKind kind);
    // Function code: the session is the parent's; the this value is copied. The
    // argument array must stay valid until the call has completed.
    RKScriptExecutionContext(RKScriptExecutionContext* parent, RKScriptStandardFunctionInstance* function,
                             RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue,
                             RKScriptCodeKind kind);
    virtual ~RKScriptExecutionContext();
    RKScriptExecutionContext(const RKScriptExecutionContext&) = delete;
    RKScriptExecutionContext& operator=(const RKScriptExecutionContext&) = delete;

    virtual int32_t Run();
    virtual RKString GetSourceName();
    virtual int32_t GetCurrentLine();
    virtual void Prepare();
    // Ends a context its owner no longer needs (deletes it; instruction
    // contexts of function calls may be kept for the next call instead).
    virtual void Discard();
    // Runs the context of a call or an eval that a record holds: answers its
    // status; an error (reported by that context) goes on as error 1000.
    static int32_t RunCallee(RKScriptExecutionContext* callee);

    RKScriptSession* GetSession() const { return m_session; }
    RKScriptExecutionContext* GetParent() const { return m_parent; }
    RKScriptCodeKind GetCodeKind() const { return m_kind; }
    RKScriptStandardFunctionInstance* GetFunction() const { return m_function; }
    RKScriptActivationObject* GetActivationObject() const { return m_activation; }
    int32_t GetState() const { return m_state; }

    const RKScriptValue& GetThis() const { return m_this; }
    RKScriptValue& GetReturnValue() { return m_returnValue; }
    void SetReturnValue(const RKScriptValue& value) { m_returnValue.Assign(value); }
    void ClearReturnValue() { m_returnValue.SetUndefined(); }

    // Scope chain; index 0 is the innermost object (searched first).
    void PushScope(RKScriptObject* object)
    {
        // Room first, so a failed allocation leaves no reference behind.
        if (m_scopes.size() == m_scopes.capacity())
            m_scopes.reserve(m_scopes.size() < 4 ? 4 : m_scopes.size() * 2);
        object->AddRef();
        m_scopes.push_back(object);
    }
    void PopScope()
    {
        if (m_scopes.empty())
            return;
        RKScriptObject* object = m_scopes.back();
        m_scopes.pop_back();
        object->Release();
    }
    void PopAllScopes()
    {
        while (!m_scopes.empty())
            PopScope();
    }
    int32_t GetScopeCount() const { return static_cast<int32_t>(m_scopes.size()); }
    RKScriptObject* GetScope(int32_t index) const { return m_scopes[m_scopes.size() - 1 - index]; }
    RKScriptObject* GetInnermostScope() const { return m_scopes.empty() ? nullptr : m_scopes.back(); }

    // Hoisting of var declarations into the innermost scope object.
    int32_t DeclareVariables(RKScriptExpressionList* declarations);
    void DeclareVariable(RKScriptExpression* declaration);

    // Resume records, found by a scan of the stack (one record per key).
    RKScriptStatementPosition* GetStatementPosition(RKScriptStatement* statement);
    IntegerStatementPosition* GetIntegerPosition(const void* key);
    // The records of a left-leaning operator chain lie in one run on the
    // stack, outermost first. Answers the record of key in the slot after
    // `slot` (anywhere when slot is SIZE_MAX), or a new one on top; `slot`
    // becomes the record's slot.
    IntegerStatementPosition* GetChainPosition(size_t& slot, const void* key);
    RKScriptStatementPosition* GetCallPosition(PositionFactory factory);
    // The first record that belongs to no statement, or null.
    RKScriptStatementPosition* FindCallPosition() const
    {
        for (RKScriptStatementPosition* record : m_positions)
            if (!record->GetStatement())
                return record;
        return nullptr;
    }
    // Appends a record (the context owns it from then on, also when this fails).
    void AddStatementPosition(RKScriptStatementPosition* record);
    void PopStatementPosition(const RKScriptStatement* statement);
    void ClearStatementPositions()
    {
        // Every run and call ends with this; most have no records.
        if (!HoldsNoPositions())
            ClearAllStatementPositions();
    }
    int32_t GetStatementPositionCount() const { return static_cast<int32_t>(m_positions.size()); }

    IRKScriptOutput* GetOutput() const;
    void WriteOutput(const char* pane, const char* text);

protected:
    // Reports an error to the session (errors 1000 and 1002 are dropped there)
    // and deletes it.
    void ReportAndDelete(class RKScriptRuntimeException* error);
    // The end of a run that did not suspend: finished, records and scopes gone.
    void FinishRun(RKScriptStatus& status);
    // The scope chain of the parent, outermost first, so the order is kept.
    void CopyParentScopes();

    // What the tree walk alone uses comes first, on the line of the class's
    // table pointer (compiled code's calls read neither): the fields every
    // call touches then start a line later and span one line fewer.
    RKScriptStatementList* m_statements = nullptr;
    RKScriptStatement* m_codeToRun = nullptr;
    RKScriptStatementBlock* m_ownedBlock = nullptr;
    std::vector<RKScriptStatementPosition*> m_positions;
    // How many operator records (integer records) each key has: a miss
    // needs no scan. Call and statement records are not counted.
    std::unordered_map<const void*, int32_t> m_positionKeys;

    RKScriptSession* m_session;
    RKScriptExecutionContext* m_parent;
    RKScriptCodeKind m_kind;
    // A record was added since the records were last cleared: while false,
    // both m_positions and m_positionKeys are empty (read without them).
    bool m_mayHoldPositions = false;
    RKScriptStandardFunctionInstance* m_function = nullptr;
    RKScriptValue* m_arguments = nullptr;
    int32_t m_count = 0;
    RKScriptValue m_this;
    int32_t m_state = 0;
    // The scope chain: the few scopes of most contexts (the global object
    // and an activation) are kept in the context itself.
    using ScopeList = RKScriptInlinePointers<RKScriptObject, 4>;
    ScopeList m_scopes;  // innermost last
    RKScriptActivationObject* m_activation = nullptr;
    RKScriptValue m_returnValue;
    // No record is held (read without touching the records' containers).
    bool HoldsNoPositions() const { return !m_mayHoldPositions || (m_positions.empty() && m_positionKeys.empty()); }
    bool HoldsPositionOf(const void* key) const { return m_positionKeys.count(key) != 0; }
    void PushPosition(RKScriptStatementPosition* record);
    void ClearAllStatementPositions();
    void ForgetPositionKey(const RKScriptStatementPosition* record);
};
