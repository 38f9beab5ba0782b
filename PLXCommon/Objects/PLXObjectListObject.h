#pragma once
// An invisible page object holding an ordered list of other objects by
// code, and the codes of those the object-list show action has shown, in
// the order it showed them. Scripts add, remove and find objects.
#include <cstdint>
#include <functional>
#include <list>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"

class PLXObjectListObject : public PLXObject, public PLXScriptObject {
public:
    static constexpr int32_t kPrototypeIndex = 22;
    static const PLXScriptMethodEntry MethodTable[];

    class PLXObjectListObjectProperties : public PLXObject::PLXObjectObjectProperties {
    public:
        using Codes = std::list<PLXObjectCode>;

        PLXObjectListObjectProperties() = default;
        PLXObjectListObjectProperties(const PLXObjectListObjectProperties&) = default;
        // The base level, then the count and the codes; null codes are
        // dropped, and reading ends at the first missing field.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXObjectListObjectProperties(*this); }
        // Moves the other's listed codes here; the other is left with none.
        void TakeListedFrom(PLXObjectListObjectProperties& other);
        bool Differs(const PLXObjectListObjectProperties& other) const { return m_listed != other.m_listed; }
        bool Same(const PLXObjectListObjectProperties& other) const { return !Differs(other); }

        // What the show action uses.
        int32_t GetListedCount() const { return int32_t(m_listed.size()); }
        // The code at the index from 0; false outside the list.
        bool GetListedAt(int32_t index, PLXObjectCode& out) const;
        void WalkListed(const std::function<void(const PLXObjectCode&)>& visit) const;
        int32_t GetShownCount() const { return int32_t(m_shown.size()); }
        void AppendShown(const PLXObjectCode& code) { m_shown.push_back(code); }
        // False when none is shown.
        bool RemoveLastShown(PLXObjectCode& out);
        bool IsShown(const PLXObjectCode& code) const;

        // What the script methods do.
        void Add(const PLXObjectCode& code, int32_t position);
        bool Remove(const PLXObjectCode& code);
        int32_t Find(const PLXObjectCode& code) const;

        const Codes& GetListed() const { return m_listed; }
        const Codes& GetShown() const { return m_shown; }

    private:
        // The node at the index, walked from the nearer end; end() when none.
        Codes::iterator NodeAt(int32_t index);

        Codes m_listed;
        Codes m_shown;
    };

    explicit PLXObjectListObject(const PLXObjectCode& code) : PLXObject(code) {}
    PLXObjectListObject(const PLXObjectListObject& other) : PLXObject(other), PLXScriptObject() {}

    PLXObjectListObjectProperties* GetObjectListProperties()
    {
        return dynamic_cast<PLXObjectListObjectProperties*>(GetProperties());
    }

    // Script face: the page instance's scope, the list's own prototype.
    PLXScriptGlobalObject* GetScope() override { return GetScriptScope(); }
    RKScriptObject* GetPrototype() override { return GetApplicationPrototype(kPrototypeIndex); }
    PLXScriptPrototypeObject* CreatePrototype() override;
};
