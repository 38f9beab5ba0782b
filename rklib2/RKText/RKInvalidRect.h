#pragma once
// The dirty area of a text document, paragraph or line, in the owner's own
// coordinates.
#include <cstdint>

#include "rklib2/RKUtil2/RKFloatRect.h"

class RKInvalidRect {
public:
    RKInvalidRect() = default;
    virtual ~RKInvalidRect() = default;

    // Clean: the area becomes the rectangle; dirty: it grows to the union.
    virtual void AddDirtyRect(const RKFloatRect& rect);
    // Copies the area out (also the stale one of a clean rectangle) and
    // answers whether it is dirty.
    bool GetDirtyRect(RKFloatRect& out) const
    {
        out = m_dirtyRect;
        return m_isDirty != 0;
    }
    // Clean again; the old values stay until the next AddDirtyRect.
    void ClearDirty() { m_isDirty = 0; }
    bool IsDirty() const { return m_isDirty != 0; }

private:
    RKFloatRect m_dirtyRect;
    uint8_t m_isDirty = 0;
};
