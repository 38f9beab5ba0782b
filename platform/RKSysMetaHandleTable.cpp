#include "platform/RKSysMetaHandleTable.h"

#include <cmath>

#include "platform/RKSysGdiObject.h"

RKSysMetaHandleTable::RKSysMetaHandleTable(uint32_t size)
{
    m_objects.resize(size < kMaxObjects ? size : kMaxObjects, nullptr);
}

RKSysMetaHandleTable::~RKSysMetaHandleTable()
{
    for (RKSysGdiObject* o : m_objects)
        RKSysGdiObject::DeleteObject(o);
}

bool RKSysMetaHandleTable::Set(uint32_t index, RKSysGdiObject* object)
{
    if (index >= kMaxObjects) {
        RKSysGdiObject::DeleteObject(object);
        return false;
    }
    if (index >= m_objects.size())
        m_objects.resize(index + 1, nullptr);
    RKSysGdiObject::DeleteObject(m_objects[index]);
    m_objects[index] = object;
    return true;
}

uint32_t RKSysMetaHandleTable::FirstFree() const
{
    for (uint32_t i = 0; i < m_objects.size(); ++i)
        if (!m_objects[i])
            return i;
    return static_cast<uint32_t>(m_objects.size());
}

void RKSysMetaHandleTable::Delete(uint32_t index)
{
    if (index < m_objects.size()) {
        RKSysGdiObject::DeleteObject(m_objects[index]);
        m_objects[index] = nullptr;
    }
}

RKSysPoint RKSysMetaHandleTable::Map(int32_t x, int32_t y) const
{
    const double* w = mapping.world;
    double fx = x * w[0] + y * w[2] + w[4], fy = x * w[1] + y * w[3] + w[5];
    if (mapping.mapMode != RKSYS_MM_TEXT) {
        fx = (fx - mapping.windowOrg.x) * mapping.viewportExt.cx / mapping.windowExt.cx + mapping.viewportOrg.x;
        fy = (fy - mapping.windowOrg.y) * mapping.viewportExt.cy / mapping.windowExt.cy + mapping.viewportOrg.y;
    } else {
        fx = fx - mapping.windowOrg.x + mapping.viewportOrg.x;
        fy = fy - mapping.windowOrg.y + mapping.viewportOrg.y;
    }
    if (outer) {
        fx = (fx - outerFromX) * outerScaleX + outerX;
        fy = (fy - outerFromY) * outerScaleY + outerY;
    }
    auto clamp = [](double v) {
        if (!(v > -1e9))
            return -1000000000;
        if (v > 1e9)
            return 1000000000;
        return static_cast<int32_t>(std::floor(v + 0.5));
    };
    return {clamp(fx), clamp(fy)};
}

int32_t RKSysMetaHandleTable::MapWidth(int32_t w) const
{
    RKSysPoint a = Map(0, 0), b = Map(w, 0);
    return std::abs(b.x - a.x);
}

int32_t RKSysMetaHandleTable::MapHeight(int32_t h) const
{
    RKSysPoint a = Map(0, 0), b = Map(0, h);
    return std::abs(b.y - a.y);
}
