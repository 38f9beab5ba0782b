#pragma once
// One authored event: a name, the triggers that start it and the actions
// it runs. Class code 3/0; reference counted.
#include "PLXCommon/Files/PLXFile.h"
#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXActionHost;
class PLXActionList;
class PLXObjectCodeRemap;
class PLXTriggerList;

class PLXEvent : public PLXFileDataObject, public RKReferenceClass {
public:
    static constexpr PLXObjectCode kClassCode = PLXObjectCode(3, 0, 0);

    PLXEvent() : PLXEvent(kClassCode) {}
    explicit PLXEvent(const PLXObjectCode& code) : PLXFileDataObject(code) {}
    PLXEvent(const PLXEvent& other);
    ~PLXEvent() override;

    void Read(RKFolderFile& file) override;
    virtual PLXTriggerList* CreateTriggerList();
    virtual PLXActionList* CreateActionList();
    virtual PLXEvent* Clone() const { return new PLXEvent(*this); }

    bool Equals(const PLXEvent& other) const;
    void Attach(PLXActionHost* host);
    void Detach(PLXActionHost* host);
    void RemapObjectCodes(PLXObjectCodeRemap& remap);

    const RKString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    PLXTriggerList* GetTriggerList() const { return m_triggers; }
    PLXActionList* GetActionList() const { return m_actions; }

private:
    RKString m_name;
    PLXTriggerList* m_triggers = nullptr; // owned
    PLXActionList* m_actions = nullptr;   // one reference
};
