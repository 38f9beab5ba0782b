#pragma once
// The export list: drawing that is asked to export instead of painting
// appends named shapes here. Entries are reached by index; asking for an
// index at or past the count creates the entries up to it.
#include <cstdint>
#include <memory>

#include "rklib2/RKGfxLib2/RKNamedPolygon.h"

class RKNamedPolygonArray {
public:
    RKNamedPolygonArray() = default;
    virtual ~RKNamedPolygonArray();
    RKNamedPolygonArray(const RKNamedPolygonArray&) = delete;
    RKNamedPolygonArray& operator=(const RKNamedPolygonArray&) = delete;

    // The entry at the index (negative indexes count as 0); grows the array
    // and appends empty entries up to the index when needed.
    RKNamedPolygon& GetAt(int32_t index);
    RKNamedPolygon& operator[](int32_t index) { return GetAt(index); }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    // Drops every entry; the block is kept.
    void RemoveAll();

protected:
    // Makes room for the index (capacity beyond it).
    virtual void Grow(int32_t index);

private:
    std::unique_ptr<RKNamedPolygon[]> m_entries;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};
