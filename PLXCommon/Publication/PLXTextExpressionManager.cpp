#include "PLXCommon/Publication/PLXTextExpressionManager.h"

#include <algorithm>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptIdentifierListExtractor.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKException.h"

namespace PLXTextExpressionManagerImpl {

// The script object an expression runs for: a button's when the text sits
// in a button, else the text's own.
RKScriptObject* ScriptObjectFor(PLXObject* object)
{
    if (!object)
        return nullptr;
    PLXRecursiveObjectContainer* parent = object->GetParent();
    if (parent && parent->GetObjectCode().HasClass(1, 2))
        if (auto* button = dynamic_cast<RKScriptObject*>(parent))
            return button;
    return dynamic_cast<RKScriptObject*>(object);
}

} // namespace PLXTextExpressionManagerImpl

PLXTextExpressionManager::Entry::~Entry()
{
    if (scope)
        for (const RKString& name : watched)
            scope->RemoveVariableListener(name, this);
    watched.clear();
}

void PLXTextExpressionManager::Entry::VariableChanged(const RKString& name, const RKScriptValue& newValue)
{
    (void)name;
    (void)newValue;
    changed = 1;
}

PLXTextExpressionManager::~PLXTextExpressionManager()
{
    for (auto& slot : m_entries)
        DeleteEntry(slot);
}

const RKScriptValue& PLXTextExpressionManager::UndefinedValue()
{
    // Never destroyed: values handed out stay valid to the process's end.
    static const RKScriptValue* undefined = new RKScriptValue();
    return *undefined;
}

PLXScriptGlobalObject* PLXTextExpressionManager::ScopeOf(PLXTextExpressionOwner* owner)
{
    PLXObject* object = owner ? owner->GetExpressionObject() : nullptr;
    PLXView* view = object ? object->GetView() : nullptr;
    PLXPageInstance* instance = view ? view->GetPageInstance() : nullptr;
    return instance ? instance->GetScriptGlobalObject() : nullptr;
}

int32_t PLXTextExpressionManager::AddExpression(PLXTextExpressionOwner* owner, const char* expression)
{
    auto entry = std::make_unique<Entry>();
    Entry* e = entry.get();
    e->id = m_nextId++;
    e->expression = expression ? expression : "";
    e->owner = owner;
    e->parser = std::make_unique<PLXScriptParser>("Text Expr");
    const size_t index = size_t(e->id);
    if (m_entries.size() <= index)
        m_entries.resize(index + 1);
    m_entries[index] = std::move(entry);
    RKString report;
    bool parsed = false;
    try {
        parsed = e->parser->Parse(e->expression.GetText(), report, -1);
    } catch (RKException* x) {
        delete x;
    } catch (...) {
    }
    if (!parsed) {
        e->parser.reset();
        return e->id;
    }
    PLXScriptIdentifierListExtractor extractor(*e->parser);
    if (extractor.HasCalls()) {
        e->always = 1;
        return e->id;
    }
    e->always = 0;
    e->scope = ScopeOf(owner);
    if (e->scope) {
        for (const RKString& name : extractor.GetIdentifiers()) {
            e->watched.push_back(name);
            e->scope->AddVariableListener(name, e);
        }
    }
    return e->id;
}

void PLXTextExpressionManager::DeleteEntry(std::unique_ptr<Entry>& slot)
{
    std::unique_ptr<Entry> gone = std::move(slot);
    if (gone)
        gone->parser.reset();
}

void PLXTextExpressionManager::RemoveExpressions(PLXTextExpressionOwner* owner)
{
    for (auto& slot : m_entries)
        if (slot && slot->owner == owner)
            DeleteEntry(slot);
}

bool PLXTextExpressionManager::UpdateExpressions()
{
    using namespace PLXTextExpressionManagerImpl;
    std::vector<PLXTextExpressionOwner*> refresh;
    // By index: an evaluation may add or remove entries.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry* e = m_entries[i].get();
        if (!e || !e->parser || e->failed || !(e->always || e->changed))
            continue;
        e->changed = 0;
        try {
            PLXScriptGlobalObject* scope = ScopeOf(e->owner);
            PLXObject* object = e->owner ? e->owner->GetExpressionObject() : nullptr;
            PLXScriptSession session(e->parser.get(), scope, ScriptObjectFor(object), 1);
            RKScriptValue result;
            if (!session.Evaluate(result)) {
                e->failed = 1;
                continue;
            }
            if (result.GetKind() == e->value.GetKind() && !RKScriptValue::IsNotEqual(result, e->value))
                continue;
            e->value = result;
            if (std::find(refresh.begin(), refresh.end(), e->owner) == refresh.end())
                refresh.push_back(e->owner);
        } catch (RKException* x) {
            delete x;
        } catch (...) {
        }
    }
    for (PLXTextExpressionOwner* owner : refresh)
        if (owner)
            owner->RefreshExpressionValues();
    return true;
}

const RKScriptValue& PLXTextExpressionManager::GetValue(int32_t id) const
{
    const Entry* e = GetEntry(id);
    return e ? e->value : UndefinedValue();
}

const PLXTextExpressionManager::Entry* PLXTextExpressionManager::GetEntry(int32_t id) const
{
    if (id < 0 || size_t(id) >= m_entries.size())
        return nullptr;
    return m_entries[size_t(id)].get();
}
