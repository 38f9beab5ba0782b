#pragma once
// What a metafile's playback keeps between records: the objects its
// records created, by their index, and for enhanced metafiles the mapping
// from the metafile's own coordinates to the playback rectangle.
#include <cstdint>
#include <vector>

#include "platform/RKSysGdiTypes.h"

class RKSysGdiObject;

class RKSysMetaHandleTable {
public:
    static constexpr uint32_t kMaxObjects = 65535;

    explicit RKSysMetaHandleTable(uint32_t size = 0);
    ~RKSysMetaHandleTable();
    RKSysMetaHandleTable(const RKSysMetaHandleTable&) = delete;
    RKSysMetaHandleTable& operator=(const RKSysMetaHandleTable&) = delete;

    RKSysGdiObject* Get(uint32_t index) const { return index < m_objects.size() ? m_objects[index] : nullptr; }
    // Stores at index (an earlier object there is deleted); false past the limit.
    bool Set(uint32_t index, RKSysGdiObject* object);
    // The lowest free index (Windows metafiles number objects that way).
    uint32_t FirstFree() const;
    void Delete(uint32_t index);
    uint32_t GetSize() const { return static_cast<uint32_t>(m_objects.size()); }

    // Enhanced metafile mapping: metafile world -> logical (the world
    // transform, x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy) -> metafile
    // device (its own window/viewport), then the bounds onto the playback
    // rectangle.
    struct Mapping {
        int mapMode = RKSYS_MM_TEXT;
        RKSysPoint windowOrg{0, 0}, viewportOrg{0, 0};
        RKSysSize windowExt{1, 1}, viewportExt{1, 1};
        double world[6] = {1, 0, 0, 1, 0, 0}; // m11, m12, m21, m22, dx, dy
    };
    Mapping mapping;
    std::vector<Mapping> savedMappings;
    bool outer = false;
    double outerScaleX = 1, outerScaleY = 1, outerX = 0, outerY = 0, outerFromX = 0, outerFromY = 0;
    RKSysPoint Map(int32_t x, int32_t y) const;
    int32_t MapWidth(int32_t w) const;
    int32_t MapHeight(int32_t h) const;

private:
    std::vector<RKSysGdiObject*> m_objects;
};
