#pragma once
// The implementation base of draw objects: the 16-bit id (-1 at first) and a
// modified flag (set at first). Each kind supplies its equality and its
// select operation, which a manager calls when the object becomes or stays
// current.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObject.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKDrawObject : public RKUnknown, public virtual IRKDrawObject {
public:
    RKDrawObject() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    int16_t GetId() override { return m_id; }
    void ClearModified() override { m_modified = 0; }
    bool IsUnmodified() override { return m_modified == 0; }
    void SetId(int16_t id) { m_id = id; }

    virtual void SetModified() { m_modified = 1; }
    // The kind's select operation: makes the object the one drawn with and
    // answers the object to draw with (the kinds answer themselves).
    virtual IRKDrawObject* Select() = 0;

private:
    int16_t m_id = -1;
    uint8_t m_modified = 1;
};
