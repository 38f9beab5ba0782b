#pragma once
// A resource name in which "<name>" stands for the current value of a script
// variable. Resolving substitutes the values, then looks the name up in the
// containers' named resources, else takes it as a file path. With an owner
// (and watching not turned off) it watches the variables it used and tells
// the owner when one changes.
#include <cstdint>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXScriptGlobalObject;
class PLXVirtualResourceIdentifierCallback;

class PLXVirtualResourceIdentifier : public PLXVariableChangedCallback, public PLXResourceIdentifier {
public:
    // Substitutions in one name; a value that names itself would otherwise
    // expand for ever.
    static constexpr int32_t kMaxSubstitutions = 256;
    // Longest name substitution builds; the rest of the text is dropped.
    static constexpr int32_t kMaxNameLength = 32768;

    explicit PLXVirtualResourceIdentifier(PLXVirtualResourceIdentifierCallback* owner = nullptr) : m_owner(owner) {}
    PLXVirtualResourceIdentifier(const PLXVirtualResourceIdentifier&) = delete;
    // Takes the other's name; keeps this one's owner.
    PLXVirtualResourceIdentifier& operator=(const PLXVirtualResourceIdentifier& other);
    ~PLXVirtualResourceIdentifier();

    void SetName(const PLXResourceIdentifier& identifier);
    void SetOwner(PLXVirtualResourceIdentifierCallback* owner) { m_owner = owner; }
    PLXVirtualResourceIdentifierCallback* GetOwner() const { return m_owner; }
    // Drops the watches and forgets the owner, when it is this one's.
    void DetachOwner(PLXVirtualResourceIdentifierCallback* owner);
    void SetNoWatch(bool flag) { m_noWatch = flag; }
    // The identifier the name stands for now; without a scope the owner's.
    void Resolve(PLXResourceIdentifier& out, PLXScriptGlobalObject* scope = nullptr);
    // Replaces the placeholders of name from the scope (an undefined
    // variable by nothing); with rescan, text a value brought in is searched
    // again. True when the name held a placeholder.
    bool SubstituteVariables(RKString& name, PLXScriptGlobalObject* scope, bool rescan);
    void DropWatches();
    int32_t GetWatchCount() const { return int32_t(m_watches.size()); }

    // PLXVariableChangedCallback
    void VariableChanged(const RKString& name, const RKScriptValue& value) override;

private:
    struct Watch {
        PLXScriptGlobalObject* scope;
        RKString name;
    };
    void WatchVariable(PLXScriptGlobalObject* scope, const RKString& name);

    PLXVirtualResourceIdentifierCallback* m_owner = nullptr;
    bool m_noWatch = false;
    // Exactly the watches registered, so that each is dropped in the scope
    // that holds it, whatever the name or the owner's scope became since.
    std::vector<Watch> m_watches;
};
