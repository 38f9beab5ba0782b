#pragma once
#include "vanim/RKVAClassIds.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVATypedMovie.h"


class RKVAVectorAnimationInstance : public RKUnknown, public virtual IRKVAVectorAnimationInstance {
public:
    RKVAVectorAnimationInstance(IRKVAVectorAnimationGlobalDescription* description, float value)
        : m_description(description), m_value(value)
    {
    }

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> GetDescription() override { return m_description; }
    RKInterfacePtr<IRKVAVectorAnimationInstance> Clone() override;
    void SetValue(float value) override { m_value = value; }
    float GetValue() override { return m_value; }

private:
    RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> m_description;
    float m_value;
};

// The argument is an RKVAVectorAnimationInstanceArgument; without one the
// instance has no description.
IRKUnknown* RKCreateVAVectorAnimationInstance(void* argument);
