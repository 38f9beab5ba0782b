#pragma once
// Puts objects of the page into a random order of places: the listed
// active objects swap positions among themselves (the cards of a matching
// exercise, the answers of a question). Stored like a multi-object action;
// acts at once. Class code 3/130.
#include <vector>

#include "PLXCommon/Actions/PLXMultiObjectAction.h"

class PLXShuffleAction : public PLXMultiObjectAction {
public:
    PLXShuffleAction() : PLXMultiObjectAction(PLXObjectCode(3, 82, 0)) {}
    explicit PLXShuffleAction(const PLXObjectCode& classCode) : PLXMultiObjectAction(classCode) {}
    PLXShuffleAction(const PLXShuffleAction& other) : PLXMultiObjectAction(other) {}

    PLXActionListEntry* Clone() override { return new PLXShuffleAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    // Kind 1, no time.
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    // Always 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;
    PLXProlongedObjectAction* CloneForTarget(const PLXObjectCode& code) override;

    // Slot i holds the 1-based number of the place object i goes to: the
    // draw d = r * n / 32767 until every slot is taken (up to 32767 objects,
    // as authored shuffles repeat it); more objects are shuffled by
    // Fisher-Yates on the same generator.
    static std::vector<int32_t> DrawPermutation(int32_t n);

private:
    PLXActionHost* m_host = nullptr;
};
