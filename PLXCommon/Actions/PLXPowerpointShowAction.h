#pragma once
// Steps through the members of an object list like the slides of a
// presentation: shows the next hidden member (in list order or at random)
// or hides the one shown last; with nothing to do it can go to a page.
// Finishes at once. Class code 3/115.
#include <cstdint>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Objects/PLXObjectListObject.h"

class PLXPowerpointShowAction : public PLXActionListEntry {
public:
    enum : int32_t { kShowNext = 2100, kHideLast = 2101 };

    PLXPowerpointShowAction();
    explicit PLXPowerpointShowAction(const PLXObjectCode& code);
    // A copy has no host.
    PLXPowerpointShowAction(const PLXPowerpointShowAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXPowerpointShowAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t GetDuration(PLXRecursiveObjectContainer*, int32_t& kind) override
    {
        kind = 1;
        return 0;
    }
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    // Never notifies; answers 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void SetOperation(int32_t operation) { m_operation = operation; }
    void SetObjectList(const PLXObjectCode& code) { m_list = code; }
    void SetGotoPage(bool go, const PLXObjectCode& page)
    {
        m_gotoPage = go ? 1 : 0;
        m_page = page;
    }
    void SetRandom(bool random) { m_random = random ? 1 : 0; }
    const PLXObjectCode& GetObjectList() const { return m_list; }
    const PLXObjectCode& GetPage() const { return m_page; }

private:
    bool ShowNext(PLXRecursiveObjectContainer* instance, PLXObjectListObject::PLXObjectListObjectProperties& list);
    bool HideLast(PLXRecursiveObjectContainer* instance, PLXObjectListObject::PLXObjectListObjectProperties& list);
    void GotoPage(PLXRecursiveObjectContainer* instance);

    int32_t m_operation = kShowNext;
    PLXObjectCode m_list{0, 0, 0};
    uint8_t m_gotoPage = 1;
    PLXObjectCode m_page{0, 0, 8};
    uint8_t m_random = 0;
    PLXActionHost* m_host = nullptr;
};
