#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"

#include <string>

#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifierCallback.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "script/RKScriptValue.h"

namespace PLXVirtualResourceIdentifierLocal {
// Doubled backslashes collapsed in a path, at most this many times.
constexpr int32_t kMaxBackslashPairs = 10000;
}

PLXVirtualResourceIdentifier& PLXVirtualResourceIdentifier::operator=(const PLXVirtualResourceIdentifier& other)
{
    if (this != &other)
        SetName(other);
    return *this;
}

PLXVirtualResourceIdentifier::~PLXVirtualResourceIdentifier()
{
    DropWatches();
}

void PLXVirtualResourceIdentifier::SetName(const PLXResourceIdentifier& identifier)
{
    DropWatches();
    static_cast<PLXResourceIdentifier&>(*this) = identifier;
}

void PLXVirtualResourceIdentifier::DetachOwner(PLXVirtualResourceIdentifierCallback* owner)
{
    if (!owner || owner != m_owner)
        return;
    DropWatches();
    m_owner = nullptr;
}

void PLXVirtualResourceIdentifier::WatchVariable(PLXScriptGlobalObject* scope, const RKString& name)
{
    for (const Watch& w : m_watches)
        if (w.scope == scope && w.name == name)
            return;
    scope->AddVariableListener(name, this);
    m_watches.push_back(Watch{scope, name});
}

void PLXVirtualResourceIdentifier::DropWatches()
{
    std::vector<Watch> watches;
    watches.swap(m_watches);
    for (const Watch& w : watches)
        w.scope->RemoveVariableListener(w.name, this);
}

bool PLXVirtualResourceIdentifier::SubstituteVariables(RKString& name, PLXScriptGlobalObject* scope, bool rescan)
{
    std::string text(name.GetText(), size_t(name.GetLength()));
    const bool watch = m_owner && !m_noWatch && scope;
    bool any = false;
    size_t from = 0;
    for (int32_t done = 0; done < kMaxSubstitutions; ++done) {
        const size_t open = text.find('<', from);
        if (open == std::string::npos)
            break;
        const size_t close = text.find('>', open + 1);
        if (close == std::string::npos)
            break;
        any = true;
        const RKString variable(text.data() + open + 1, int32_t(close - open - 1));
        std::string value;
        if (RKScriptValue* v = scope ? scope->FindVariable(variable) : nullptr) {
            RKString t;
            v->ToString(t);
            value.assign(t.GetText(), size_t(t.GetLength()));
        }
        if (watch)
            WatchVariable(scope, variable);
        text.replace(open, close - open + 1, value);
        // With rescan the value is searched too; otherwise only what follows.
        from = rescan ? open : open + value.size();
        if (text.size() > size_t(kMaxNameLength)) {
            text.resize(size_t(kMaxNameLength));
            break;
        }
    }
    if (any)
        name = RKString(text.data(), int32_t(text.size()));
    return any;
}

void PLXVirtualResourceIdentifier::Resolve(PLXResourceIdentifier& out, PLXScriptGlobalObject* scope)
{
    using namespace PLXVirtualResourceIdentifierLocal;
    if (!scope && m_owner)
        scope = m_owner->GetScope();
    DropWatches();
    if (GetName().IsEmpty()) {
        out = static_cast<const PLXResourceIdentifier&>(*this);
        return;
    }
    RKString name = GetName();
    SubstituteVariables(name, scope, true);
    // A page's or publication's scope is also its container.
    PLXRecursiveObjectContainer* container = dynamic_cast<PLXRecursiveObjectContainer*>(m_owner);
    if (!container)
        container = dynamic_cast<PLXRecursiveObjectContainer*>(scope);
    PLXResourceIdentifier named;
    if (container && PLXRecursiveObjectContainer::ResolveResourceName(container, name.GetText(), named)) {
        out = named;
        return;
    }
    // A path: the first character stays, so a network path's leading pair
    // survives; doubled backslashes after it become single ones.
    std::string path(name.GetText(), size_t(name.GetLength()));
    size_t at = 1;
    for (int32_t n = 0; n < kMaxBackslashPairs && at < path.size(); ++n) {
        at = path.find("\\\\", at);
        if (at == std::string::npos)
            break;
        path.erase(at, 1);
        ++at;
    }
    PLXResourceIdentifier file;
    file.SetFileName(RKString(path.data(), int32_t(path.size())).GetText(), GetPart());
    out = file;
}

void PLXVirtualResourceIdentifier::VariableChanged(const RKString& name, const RKScriptValue& value)
{
    (void)name;
    (void)value;
    if (m_owner)
        m_owner->OnResourceIdentifierChanged(this);
}
