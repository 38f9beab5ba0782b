#pragma once
// The key a run's mask was last rendered for: the transform's matrix (32
// bytes, compared byte by byte), the sub-pixel offset and the width.
#include <cstdint>
#include <cstring>

#include "rklib2/RKUtil2/RKPoint.h"

class RKTextRenderInfo {
public:
    RKTextRenderInfo() { Reset(); }
    virtual ~RKTextRenderInfo() = default;
    RKTextRenderInfo(const RKTextRenderInfo&) = default;
    RKTextRenderInfo& operator=(const RKTextRenderInfo&) = default;

    void Reset()
    {
        std::memset(m_settings, 0, sizeof m_settings);
        m_offset.Set(0.0f, 0.0f);
        m_width = 0.0f;
    }
    bool Differs(const RKTextRenderInfo& other) const
    {
        return WidthDiffers(other.m_width) || OffsetDiffers(other.m_offset) || SettingsDiffer(other.m_settings);
    }
    bool OffsetDiffers(const RKFloatPoint& offset) const { return offset.x != m_offset.x || offset.y != m_offset.y; }
    bool WidthDiffers(float width) const { return width != m_width; }
    bool SettingsDiffer(const void* settings) const { return std::memcmp(settings, m_settings, sizeof m_settings) != 0; }

    void SetSettings(const void* settings) { std::memcpy(m_settings, settings, sizeof m_settings); }
    void SetOffset(const RKFloatPoint& offset) { m_offset = offset; }
    void SetWidth(float width) { m_width = width; }
    const uint8_t* GetSettings() const { return m_settings; }
    const RKFloatPoint& GetOffset() const { return m_offset; }
    float GetWidth() const { return m_width; }

private:
    uint8_t m_settings[32];
    RKFloatPoint m_offset;
    float m_width = 0.0f;
};
