#pragma once
// A multi-object action with the transition the objects are shown or hidden
// with: each target gets a whole copy, transition included.
#include "PLXCommon/Actions/PLXMultiObjectAction.h"

class PLXTransition;
class PLXTransitionsInfo;

class PLXTransitionMultiObjectAction : public PLXMultiObjectAction {
public:
    PLXTransitionMultiObjectAction() : PLXMultiObjectAction(PLXObjectCode(3, 85, 0)) {}
    explicit PLXTransitionMultiObjectAction(const PLXObjectCode& classCode) : PLXMultiObjectAction(classCode) {}
    PLXTransitionMultiObjectAction(const PLXTransitionMultiObjectAction& other);
    ~PLXTransitionMultiObjectAction() override;

    // Kept only when they hold a transition under key 0.
    void Read(RKFolderFile& file) override;
    PLXActionListEntry* Clone() override { return new PLXTransitionMultiObjectAction(*this); }
    int32_t GetDuration(PLXRecursiveObjectContainer* page, int32_t& kind) override;
    PLXProlongedObjectAction* CloneForTarget(const PLXObjectCode& code) override;

    PLXTransitionsInfo* GetTransitions() const { return m_transitions; }
    // The key 0 transition (owned here), or null.
    PLXTransition* GetTransition() const;
    // Takes ownership; kept only with a key 0 transition.
    void SetTransitions(PLXTransitionsInfo* transitions);

private:
    PLXTransitionsInfo* m_transitions = nullptr;
};
