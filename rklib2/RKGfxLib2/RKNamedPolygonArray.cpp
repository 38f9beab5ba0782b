#include "rklib2/RKGfxLib2/RKNamedPolygonArray.h"

#include <utility>

#include "rklib2/RKUtil2/RKException.h"

RKNamedPolygonArray::~RKNamedPolygonArray() = default;

void RKNamedPolygonArray::Grow(int32_t index)
{
    if (index < m_capacity)
        return;
    // Doubling keeps appends one at a time linear; the limit keeps a bad
    // index from asking for the whole address space.
    constexpr int32_t kLimit = 1 << 24;
    if (index >= kLimit)
        throw new RKNewFailException(sizeof(RKNamedPolygon) * size_t(kLimit));
    int64_t wanted = m_capacity ? int64_t(m_capacity) * 2 : 8;
    if (wanted <= index)
        wanted = int64_t(index) + 1;
    if (wanted > kLimit)
        wanted = kLimit;
    auto entries = std::make_unique<RKNamedPolygon[]>(size_t(wanted));
    for (int32_t i = 0; i < m_count; ++i)
        entries[i] = std::move(m_entries[i]);
    m_entries = std::move(entries);
    m_capacity = int32_t(wanted);
}

RKNamedPolygon& RKNamedPolygonArray::GetAt(int32_t index)
{
    if (index < 0)
        index = 0;
    if (index >= m_capacity)
        Grow(index);
    if (index >= m_count) {
        for (int32_t i = m_count; i <= index; ++i)
            m_entries[i] = RKNamedPolygon();
        m_count = index + 1;
    }
    return m_entries[index];
}

void RKNamedPolygonArray::RemoveAll()
{
    for (int32_t i = 0; i < m_count; ++i)
        m_entries[i] = RKNamedPolygon();
    m_count = 0;
}
