#pragma once
// The global scope of the publication's and each page's scripts: their
// variables, looked up through the parent scope (a page's parent is the
// publication's), listeners told of changed variables (once per batch while
// a batch is open), and a lock that refuses assignments while an expression
// is evaluated in restricted mode. Its method "fork" starts a function as
// a thread of its own; the scope keeps the threads that suspended.
#include <cstdint>
#include <vector>

#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptNameTable.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptGlobalObject.h"

class IRKScriptOutput;
class PLXArrayElementListener;
class PLXScriptThread;
class PLXVariableChangedCallback;

class PLXScriptGlobalObject : public RKScriptGlobalObject, public PLXScriptEventHandler {
public:
    // registerNow: as RKScriptGlobalObject's.
    explicit PLXScriptGlobalObject(bool registerNow = true);
    ~PLXScriptGlobalObject() override;

    virtual IRKScriptOutput* GetScriptOutput();
    virtual bool HasVariable(const RKString& name);
    // Leaves value unchanged when no scope has the variable.
    virtual void GetVariable(const RKString& name, RKScriptValue& value);
    virtual RKScriptValue* FindVariable(const RKString& name);
    virtual void SetVariable(const RKString& name, const RKScriptValue& value);
    virtual void SetVariableIfChanged(const RKString& name, const RKScriptValue& value);
    virtual void SetArrayElement(const RKString& name, int32_t index, const RKScriptValue& value);
    virtual void GetObjectProperty(const RKString& name, const RKString& property, RKScriptValue& result);
    virtual void SetObjectProperty(const RKString& name, const RKString& property, const RKScriptValue& value);
    virtual void DefineVariable(const RKString& name, const RKScriptValue& value);
    virtual void AddVariableListener(const RKString& name, PLXVariableChangedCallback* listener);
    virtual void RemoveVariableListener(const RKString& name, PLXVariableChangedCallback* listener);
    virtual void AddArrayElementListener(const RKString& name, const RKString& element,
                                         PLXArrayElementListener* listener);
    virtual void RemoveArrayElementListener(const RKString& name, const RKString& element,
                                            PLXArrayElementListener* listener);

    // Refused (error 1033) while locked; otherwise stored, then told to the
    // listeners now or at the end of the open batch.
    bool Put(const RKString& name, const RKScriptValue& value) override;
    void FinalRelease() override;
    // Handlers go first, then the variables.
    void ClearProperties() override;

    RKScriptObject* GetScriptObject() override { return this; }
    PLXScriptGlobalObject* GetScope() override { return this; }

    PLXScriptGlobalObject* GetParentScope() const { return m_parent; }
    void SetParentScope(PLXScriptGlobalObject* parent) { m_parent = parent; }
    void Lock(bool withParent);
    void Unlock(bool withParent);
    int32_t GetLockCount() const { return m_lockCount; }
    void BeginBatch();
    void EndBatch();
    int32_t GetBatchDepth() const { return m_batchDepth; }
    void NotifyVariableChanged(const RKString& name);
    // Takes over a suspended thread and lets it resume from the next pass.
    void AddThread(PLXScriptThread* thread);
    int32_t GetThreadCount() const { return int32_t(m_threads.size()); }
    // Ends and drops every thread the scope keeps.
    void ReleaseThreads();

private:
    // HasProperty, with an own property looked at first.
    bool Holds(const RKString& name);

    PLXScriptNameTable<std::vector<PLXVariableChangedCallback*>> m_listeners;
    int32_t m_batchDepth = 0;
    PLXScriptNameTable<uint8_t> m_changed;
    bool m_anyChanged = false;
    PLXScriptGlobalObject* m_parent = nullptr;
    std::vector<PLXScriptThread*> m_threads;
    int32_t m_lockCount = 0;
};
