#pragma once
#include "vanim/RKVAClassIds.h"
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVADescriptions.h"


class RKVAVectorAnimationDescription : public RKUnknown, public virtual IRKVAVectorAnimationDescription {
public:
    // One (target time movie, object) pair of a group.
    struct ObjectUnit {
        IRKVATimeMovie* target = nullptr;
        IRKVAObject* object = nullptr;
    };

    RKVAVectorAnimationDescription() = default;
    ~RKVAVectorAnimationDescription() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void BeginGroup(const RKInterfacePtr<IRKVATimeMovie>& target) override;
    void Apply(RKVAObjectPlacement* placement) override;
    void AddObject(const RKInterfacePtr<IRKVAObject>& object) override;
    void AddStep(const RKVAEntryInfo& step) override { m_steps.push_back(step); }
    int32_t GetStepCount() override { return int32_t(m_steps.size()); }
    RKVAPosition GetFirstStepPosition() override { return m_steps.empty() ? 0 : 1; }
    RKVAEntryInfo* GetNextStep(RKVAPosition& position) override;
    void SetName(const RKString& name) override { m_name = name; }
    RKString* GetName() override { return &m_name; }
    void SetOrder(int32_t order) override { m_order = order; }
    int32_t GetOrder() override { return m_order; }
    void SetLoop(bool loop) override { m_loop = loop; }
    bool GetLoop() override { return m_loop; }
    void DropGroups() override
    {
        m_groups.clear();
        m_current = nullptr;
    }

    int32_t GetGroupCount() const { return int32_t(m_groups.size()); }

private:
    struct Group {
        RKInterfacePtr<IRKVATimeMovie> target;
        std::vector<RKInterfacePtr<IRKVAObject>> objects;
    };

    std::vector<int32_t> VisitingOrder(int32_t n) const;
    void ApplyTo(const ObjectUnit& unit, size_t& stepPosition, RKVAObjectPlacement* placement);

    Group* m_current = nullptr;
    std::vector<Group> m_groups;
    RKString m_name;
    std::vector<RKVAEntryInfo> m_steps;
    int32_t m_order = kRKVAOrderForward;
    bool m_loop = false;
};

IRKUnknown* RKCreateVAVectorAnimationDescription(void* argument);
