#pragma once
// One branch of an event condition: values or value ranges and the action
// list to run when the tested value falls into one of them.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class PLXActionList;
class PLXActionListEntry;
class PLXActionNotifyCallback;

class PLXEventCase : public PLXFileDataObject, public RKReferenceClass {
public:
    struct Pair {
        PLXExpressionValue first, second;
    };

    PLXEventCase();
    PLXEventCase(const PLXEventCase& other);
    ~PLXEventCase() override;

    // The pair count (16 bits), the pairs, then the action records. A count
    // larger than the record can hold is damage.
    void Read(RKFolderFile& file) override;
    // No pairs: every value. A pair with a null second value: equal to the
    // first; otherwise at most the first and at least the second.
    bool Matches(const RKScriptValue& value) const;
    int32_t Run(PLXActionNotifyCallback* callback);
    bool AddPair(const Pair& pair);
    bool GetFirstPair(Pair& out);
    bool GetNextPair(Pair& out);
    bool AddAction(PLXActionListEntry* entry);
    PLXActionListEntry* GetFirstAction();
    PLXActionListEntry* GetNextAction();
    void RemoveAllPairs() { m_pairs.clear(); }
    bool Equals(const PLXEventCase& other) const;
    int32_t GetPairCount() const { return int32_t(m_pairs.size()); }
    PLXActionList* GetActionList() const { return m_actions; }

private:
    static bool SamePair(const Pair& a, const Pair& b);
    size_t m_iteration = 0;
    std::vector<Pair> m_pairs;
    PLXActionList* m_actions; // one reference
};
