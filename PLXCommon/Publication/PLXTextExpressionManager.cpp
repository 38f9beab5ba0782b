#include "PLXCommon/Publication/PLXTextExpressionManager.h"

#include <algorithm>
#include <cctype>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptIdentifierListExtractor.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKException.h"

namespace PLXTextExpressionManagerImpl {

// A bare name: a placeholder of a variable the scope does not have, left out
// as it always was rather than reported as an undefined name.
bool IsBareName(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'))
            return false;
    return true;
}

} // namespace PLXTextExpressionManagerImpl

RKScriptObject* PLXTextExpressionManager::ScriptObjectFor(PLXObject* object)
{
    if (!object)
        return nullptr;
    PLXRecursiveObjectContainer* parent = object->GetParent();
    if (parent && parent->GetObjectCode().HasClass(1, 2))
        if (auto* button = dynamic_cast<RKScriptObject*>(parent))
            return button;
    return dynamic_cast<RKScriptObject*>(object);
}

bool PLXTextExpressionManager::Evaluate(PLXScriptParser* parser, PLXScriptGlobalObject* scope, RKScriptObject* object,
                                        RKScriptValue& out)
{
    if (!parser)
        return false;
    PLXScriptSession session(parser, scope, object, 1);
    return session.Evaluate(out);
}

std::string PLXTextExpressionManager::ValueText(const RKScriptValue& value, bool withoutLineFeeds)
{
    RKString text;
    value.ToString(text);
    std::string shown(text.GetText());
    if (withoutLineFeeds)
        shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    return shown;
}

void PLXTextExpressionManager::ResolveText(RKString& text, PLXScriptGlobalObject* scope, RKScriptObject* object)
{
    using namespace PLXTextExpressionManagerImpl;
    PLXScriptVariableSubstitution::Substitute(
        text, scope, false, [&](const std::string& expression, std::string& shown) {
            if (IsBareName(expression))
                return false;
            PLXScriptParser parser("Text Expr");
            RKString report;
            RKScriptValue value;
            try {
                if (!parser.Parse(expression.c_str(), report, -1) || !Evaluate(&parser, scope, object, value))
                    return false;
            } catch (RKException* x) {
                delete x;
                return false;
            } catch (...) {
                return false;
            }
            shown = ValueText(value, false);
            return true;
        });
}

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
    std::vector<PLXTextExpressionOwner*> refresh;
    // By index: an evaluation may add or remove entries.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry* e = m_entries[i].get();
        if (!e || !e->parser || e->failed || !(e->always || e->changed))
            continue;
        e->changed = 0;
        try {
            PLXObject* object = e->owner ? e->owner->GetExpressionObject() : nullptr;
            RKScriptValue result;
            if (!Evaluate(e->parser.get(), ScopeOf(e->owner), ScriptObjectFor(object), result)) {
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
