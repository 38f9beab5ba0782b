#include "PLXCommon/Script/PLXScriptGlobalObject.h"

#include <algorithm>
#include <cstdio>

#include "PLXCommon/Script/PLXScriptStandardArrayInstance.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "platform/RKSysPaneTrace.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptRuntimeException.h"

namespace PLXScriptGlobalObjectDetail {
// Listeners that change variables while an ending batch is told keep adding
// names; past this many rounds the rest are dropped rather than loop forever.
constexpr int kMaxBatchRounds = 64;

// fork(function, this object): runs the function as a thread of the scope.
RKScriptStatus& Fork(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* arguments, int32_t count,
                     const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* scope = dynamic_cast<PLXScriptGlobalObject*>(thisValue.GetObject());
    if (!scope || count < 1)
        return status;
    RKScriptObject* function = arguments[0].GetObject();
    // Script functions carry the function class bit, built-in functions
    // both bits of 0x801.
    const int32_t type = function ? function->GetObjectType() : 0;
    if (!function || !((type & 0x20) || (type & 0x801) == 0x801))
        throw new RKScriptRuntimeException(RKScriptErrorNotAFunction);
    RKScriptObject* object = count > 1 ? arguments[1].GetObject() : nullptr;
    auto* thread = new PLXScriptThread(scope, object);
    bool finished = true;
    try {
        finished = thread->StartCall(function, nullptr, 0);
    } catch (...) {
        thread->Release();
        throw;
    }
    if (finished)
        thread->Release();
    else
        scope->AddThread(thread);
    return status;
}

} // namespace PLXScriptGlobalObjectDetail

PLXScriptGlobalObject::PLXScriptGlobalObject(bool registerNow) : RKScriptGlobalObject(registerNow)
{
    AddRef();
    // The language's global functions and "fork", shared by every scope.
    static const RKScriptMethodTable* const functions = [] {
        auto* table = new RKScriptMethodTable;
        table->CopyFrom(*GetGlobalFunctions());
        table->FindOrAdd("fork") = PLXScriptGlobalObjectDetail::Fork;
        return table;
    }();
    m_methods.Share(functions);
}

PLXScriptGlobalObject::~PLXScriptGlobalObject()
{
    // Handlers first, while this is still the whole object: one may be the
    // scope itself.
    RemoveAllHandlers();
    ReleaseThreads();
    m_listeners.Clear();
    m_changed.Clear();
}

void PLXScriptGlobalObject::AddThread(PLXScriptThread* thread)
{
    if (!thread)
        return;
    thread->SetUpdating(true, 0);
    m_threads.push_back(thread);
}

void PLXScriptGlobalObject::ReleaseThreads()
{
    std::vector<PLXScriptThread*> threads;
    threads.swap(m_threads);
    for (PLXScriptThread* thread : threads) {
        thread->End();
        thread->RKReferenceClass::Release();
    }
}

void PLXScriptGlobalObject::FinalRelease()
{
    // Owned by its publication or page object.
}

void PLXScriptGlobalObject::ClearProperties()
{
    RemoveAllHandlers();
    ReleaseThreads();
    RKScriptGlobalObject::ClearProperties();
}

namespace PLXScriptGlobalObjectDetail {

// The player shows no debug panes; a run with a trace file gets what
// scripts write there.
class PaneTraceOutput : public IRKScriptOutput {
public:
    void Write(const char* pane, const char* text) override { RKSysPaneTrace::Write(pane, text); }
    void Clear(const char*) override {}
};

} // namespace PLXScriptGlobalObjectDetail

IRKScriptOutput* PLXScriptGlobalObject::GetScriptOutput()
{
    static PLXScriptGlobalObjectDetail::PaneTraceOutput trace;
    return RKSysPaneTrace::IsOn() ? &trace : nullptr;
}

bool PLXScriptGlobalObject::HasVariable(const RKString& name)
{
    if (HasProperty(name))
        return true;
    return m_parent ? m_parent->HasVariable(name) : false;
}

void PLXScriptGlobalObject::GetVariable(const RKString& name, RKScriptValue& value)
{
    if (HasProperty(name)) {
        value.Assign(*Get(name));
        return;
    }
    if (m_parent)
        m_parent->GetVariable(name, value);
}

RKScriptValue* PLXScriptGlobalObject::FindVariable(const RKString& name)
{
    if (RKScriptValue* own = GetOwnProperty(name))
        return own;
    return m_parent ? m_parent->FindVariable(name) : nullptr;
}

bool PLXScriptGlobalObject::Holds(const RKString& name)
{
    // An own variable answers without the method table's lookup first.
    return (AnswersOwnPropertiesFirst() && GetOwnProperty(name)) || HasProperty(name);
}

void PLXScriptGlobalObject::SetVariable(const RKString& name, const RKScriptValue& value)
{
    if (Holds(name))
        Put(name, value);
    else if (m_parent)
        m_parent->SetVariable(name, value);
}

void PLXScriptGlobalObject::SetVariableIfChanged(const RKString& name, const RKScriptValue& value)
{
    if (HasProperty(name)) {
        RKScriptValue current(*Get(name));
        if (RKScriptValue::IsNotEqual(current, value))
            Put(name, value);
    } else if (m_parent) {
        m_parent->SetVariableIfChanged(name, value);
    }
}

void PLXScriptGlobalObject::SetArrayElement(const RKString& name, int32_t index, const RKScriptValue& value)
{
    RKScriptValue* variable = FindVariable(name);
    if (!variable)
        return;
    auto* array = dynamic_cast<PLXScriptStandardArrayInstance*>(variable->GetObject());
    if (!array)
        return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", index);
    array->Put(RKString(digits), value);
}

void PLXScriptGlobalObject::GetObjectProperty(const RKString& name, const RKString& property, RKScriptValue& result)
{
    RKScriptValue* variable = FindVariable(name);
    if (RKScriptObject* object = variable ? variable->GetObject() : nullptr)
        result.Assign(*object->Get(property));
}

void PLXScriptGlobalObject::SetObjectProperty(const RKString& name, const RKString& property,
                                              const RKScriptValue& value)
{
    RKScriptValue* variable = FindVariable(name);
    if (RKScriptObject* object = variable ? variable->GetObject() : nullptr)
        object->Put(property, value);
}

void PLXScriptGlobalObject::DefineVariable(const RKString& name, const RKScriptValue& value)
{
    Put(name, value);
}

void PLXScriptGlobalObject::AddVariableListener(const RKString& name, PLXVariableChangedCallback* listener)
{
    if (HasProperty(name))
        m_listeners.FindOrAdd(name).push_back(listener);
    else if (m_parent)
        m_parent->AddVariableListener(name, listener);
}

void PLXScriptGlobalObject::RemoveVariableListener(const RKString& name, PLXVariableChangedCallback* listener)
{
    if (std::vector<PLXVariableChangedCallback*>* list = m_listeners.Find(name)) {
        auto it = std::find(list->begin(), list->end(), listener);
        if (it != list->end())
            list->erase(it);
    } else if (m_parent) {
        m_parent->RemoveVariableListener(name, listener);
    }
}

void PLXScriptGlobalObject::AddArrayElementListener(const RKString& name, const RKString& element,
                                                    PLXArrayElementListener* listener)
{
    RKScriptValue* variable = FindVariable(name);
    if (auto* array = dynamic_cast<PLXScriptStandardArrayInstance*>(variable ? variable->GetObject() : nullptr))
        array->AddElementListener(element, listener);
}

void PLXScriptGlobalObject::RemoveArrayElementListener(const RKString& name, const RKString& element,
                                                       PLXArrayElementListener* listener)
{
    RKScriptValue* variable = FindVariable(name);
    if (auto* array = dynamic_cast<PLXScriptStandardArrayInstance*>(variable ? variable->GetObject() : nullptr))
        array->RemoveElementListener(element, listener);
}

bool PLXScriptGlobalObject::Put(const RKString& name, const RKScriptValue& value)
{
    if (m_lockCount > 0)
        throw new RKScriptRuntimeException(RKScriptErrorStoreRefused, name.GetText());
    const bool stored = RKScriptGlobalObject::Put(name, value);
    if (m_batchDepth == 0) {
        NotifyVariableChanged(name);
    } else {
        m_changed.FindOrAdd(name) = 1;
        m_anyChanged = true;
    }
    return stored;
}

void PLXScriptGlobalObject::Lock(bool withParent)
{
    ++m_lockCount;
    if (withParent && m_parent)
        m_parent->Lock(false);
}

void PLXScriptGlobalObject::Unlock(bool withParent)
{
    if (m_lockCount > 0)
        --m_lockCount;
    if (withParent && m_parent)
        m_parent->Unlock(false);
}

void PLXScriptGlobalObject::BeginBatch()
{
    ++m_batchDepth;
}

void PLXScriptGlobalObject::EndBatch()
{
    if (m_batchDepth <= 0)
        return;
    if (m_batchDepth == 1) {
        // Names a listener changes while being told go round again, so no
        // change is lost.
        for (int round = 0; m_anyChanged && round < PLXScriptGlobalObjectDetail::kMaxBatchRounds; ++round) {
            std::vector<RKString> names;
            m_changed.ForEach([&](const RKString& name, uint8_t flag) {
                if (flag)
                    names.push_back(name);
            });
            m_changed.Clear();
            m_anyChanged = false;
            for (const RKString& name : names)
                NotifyVariableChanged(name);
        }
        m_changed.Clear();
        m_anyChanged = false;
    }
    --m_batchDepth;
}

void PLXScriptGlobalObject::NotifyVariableChanged(const RKString& name)
{
    std::vector<PLXVariableChangedCallback*>* list = m_listeners.Find(name);
    if (!list || list->empty())
        return;
    RKScriptValue value;
    GetVariable(name, value);
    const std::vector<PLXVariableChangedCallback*> copy = *list;
    for (PLXVariableChangedCallback* listener : copy) {
        bool failed = false;
        try {
            listener->VariableChanged(name, value);
        } catch (RKException* e) {
            delete e;
            failed = true;
        } catch (...) {
            failed = true;
        }
        if (failed) {
            if (std::vector<PLXVariableChangedCallback*>* real = m_listeners.Find(name))
                real->erase(std::remove(real->begin(), real->end(), listener), real->end());
        }
    }
}
