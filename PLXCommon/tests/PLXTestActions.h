#pragma once
// Action-side helpers of the tests: an entry whose Execute answers what the
// test says, a callback that counts reports, registrations of the data kinds.
#include <functional>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXTestEntry : public PLXActionListEntry {
public:
    explicit PLXTestEntry(int32_t id) : PLXActionListEntry(PLXObjectCode(3, 200, id)) {}
    bool Equals(PLXActionListEntry* other) override
    {
        auto* o = dynamic_cast<PLXTestEntry*>(other);
        return o && o->GetObjectCode() == GetObjectCode();
    }
    PLXActionListEntry* Clone() override { return new PLXTestEntry(int32_t(GetUniqueNumber())); }
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t) override
    {
        ++executed;
        if (log)
            log->push_back(int32_t(GetUniqueNumber()));
        if (throws)
            throw 5;
        if (answer == 0) {
            held = callback;
            if (held)
                held->AddRef();
            if (reportInside && held)
                Finish(1);
        }
        return answer;
    }
    // The entry's report of its end.
    void Finish(int32_t result)
    {
        PLXActionNotifyCallback* c = held;
        held = nullptr;
        if (c) {
            c->Notify(result);
            c->Release();
        }
    }

    int32_t answer = 1;
    bool reportInside = false;
    bool throws = false;
    int executed = 0;
    std::vector<int32_t>* log = nullptr;
    PLXActionNotifyCallback* held = nullptr;
};

class PLXTestCallback : public PLXActionNotifyCallback, public RKReferenceClass {
public:
    void Notify(int32_t result) override { results.push_back(result); }
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    std::vector<int32_t> results;
};
