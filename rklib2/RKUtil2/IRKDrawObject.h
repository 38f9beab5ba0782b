#pragma once
// A shared draw object (a drawing style, a font, a font family, a text
// transform): kept once in a manager under its 16-bit id.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKDrawObject = RKMakeGUID("{F8A7D583-B5FD-4222-8643-7877F7034F7D}");

class IRKDrawObject : public virtual IRKUnknown {
public:
    // The object's id, -1 when it has none (managers never assign ids).
    virtual int16_t GetId() = 0;
    // The object has been pushed to its engine.
    virtual void ClearModified() = 0;
    // Equality by the kind's own comparison.
    virtual bool IsEqual(IRKDrawObject* other) = 0;
    virtual bool IsUnmodified() = 0;

protected:
    ~IRKDrawObject() = default;
};
