#pragma once
// The running animations of one page object, in the order they were added,
// stepped on the update ticks of the player thread. Made on the object's
// first animation and owned by it.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXAnimationController : public RKUpdateTarget, public IPLXAnimationController {
public:
    explicit PLXAnimationController(PLXActiveGraphicalObject* owner) : m_owner(owner) {}
    ~PLXAnimationController() override;

    // IPLXAnimationController. An animation of another family is deleted.
    void AddAnimation(IPLXAnimation* animation) override;
    void StartAnimations(uint32_t mask) override;
    void StopAnimations(uint32_t mask, int32_t mode) override;
    void EndAnimations(uint32_t mask) override;
    void Pause(uint32_t mask) override;
    void Resume(uint32_t mask) override;

    // RKUpdateTarget: steps every animation at the time.
    bool UpdateScheduled(uint32_t now, uint32_t& next) override;
    void Update(uint32_t now, bool& keep) override;

    int32_t GetCount() const { return int32_t(m_animations.size()); }
    PLXAnimationBase* GetAt(int32_t i) const { return m_animations[size_t(i)].get(); }
    PLXActiveGraphicalObject* GetOwner() const { return m_owner; }

private:
    bool Contains(const PLXAnimationBase* a) const;
    void Remove(const PLXAnimationBase* a);
    // Steps everything once; next is the earliest due time (0xFFFFFFFF: none).
    bool StepAll(uint32_t now, uint32_t& next);

    PLXActiveGraphicalObject* m_owner;
    std::vector<std::unique_ptr<PLXAnimationBase>> m_animations;
};
