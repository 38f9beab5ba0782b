#pragma once
// The part every movie object has: a position and its movie's index.
#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVAObject.h"

class RKVAObject : public RKUnknown, public virtual IRKVAObject {
public:
    RKVAObject() = default;
    ~RKVAObject() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetPosition(const RKFloatPoint& p) override { m_position = p; }
    const RKFloatPoint* GetPosition() override { return &m_position; }
    int32_t GetIndex() override { return m_index; }
    void SetIndex(int32_t index) override { m_index = index; }

protected:
    RKFloatPoint m_position;
    int32_t m_index = -1;
};
