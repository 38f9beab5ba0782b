#pragma once
// Base of the layer's drawing objects (pens, brushes, fonts, bitmaps,
// palettes). A handle is a pointer to one of these. An object selected into a
// context lives until the last context lets it go, even when deleted first;
// stock objects are never deleted.
#include <cstdint>

class RKSysGdiObject {
public:
    enum class Kind { Pen, Brush, Font, Bitmap, Palette };

    virtual ~RKSysGdiObject() = default;
    RKSysGdiObject(const RKSysGdiObject&) = delete;
    RKSysGdiObject& operator=(const RKSysGdiObject&) = delete;

    Kind GetKind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    bool IsSelected() const { return m_selections > 0; }

    // DeleteObject: false for a null handle; stock objects stay (answers true).
    static bool DeleteObject(RKSysGdiObject* object);
    // The stock object of that index, or null.
    static RKSysGdiObject* GetStockObject(int index);

    void AddSelection() { ++m_selections; }
    void ReleaseSelection();

protected:
    explicit RKSysGdiObject(Kind kind) : m_kind(kind) {}
    void MarkStock() { m_stock = true; }

private:
    Kind m_kind;
    bool m_stock = false;
    bool m_deletePending = false;
    int m_selections = 0;
};
