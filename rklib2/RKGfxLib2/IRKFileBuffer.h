#pragma once
// The stored form of fills, pen descriptions, pen items and pen styles on a
// byte cursor.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKByteCursor.h"
#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKFileBuffer = RKMakeGUID("{06A2E223-291E-4ED9-AB41-7702C2FFF1CB}");

class IRKFileBuffer : public virtual IRKUnknown {
public:
    // Bytes the next Write produces.
    virtual int32_t GetSize() = 0;
    // Writes the stored form at the cursor and moves past it; false when
    // the block has no room.
    virtual bool Write(RKByteCursor& cursor) = 0;
    // Reads the stored form and moves past it; false when the record is
    // damaged (the object then keeps its defaults).
    virtual bool Read(RKByteCursor& cursor) = 0;

protected:
    ~IRKFileBuffer() = default;
};
