#pragma once
#include "vanim/RKVAClassIds.h"
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVADescriptions.h"


class RKVAVectorAnimationGlobalDescription : public RKUnknown, public virtual IRKVAVectorAnimationGlobalDescription {
public:
    // Indexes come from publications: the table grows no further than this.
    static constexpr int32_t kMaxIndex = 1024;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetDescription(const RKInterfacePtr<IRKVAVectorAnimationDescription>& description, int32_t index) override;
    RKInterfacePtr<IRKVAVectorAnimationDescription>* GetDescription(
        RKInterfacePtr<IRKVAVectorAnimationDescription>* out, int32_t index) override;
    void SetName(const RKString& name) override { m_name = name; }
    RKString* GetName() override { return &m_name; }
    void SetValue(int32_t value) override { m_value = value; }
    int32_t GetValue() override { return m_value; }
    int32_t GetCount() override { return int32_t(m_descriptions.size()); }
    void SetFlag(bool flag) override { m_flag = flag; }
    bool GetFlag() override { return m_flag; }

private:
    RKString m_name;
    int32_t m_value = 0;
    std::vector<RKInterfacePtr<IRKVAVectorAnimationDescription>> m_descriptions;
    bool m_flag = true;
};

IRKUnknown* RKCreateVAVectorAnimationGlobalDescription(void* argument);
