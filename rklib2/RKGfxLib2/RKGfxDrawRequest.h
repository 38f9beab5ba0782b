#pragma once
// What one draw call must paint: the update region (device coordinates),
// the layer-1 and layer-2 regions and an opacity 0-255.
#include <cstdint>

#include "rklib2/RKGfxUtil/RKGfxRegion.h"

class RKGfxDrawRequest {
public:
    RKGfxDrawRequest() = default;
    explicit RKGfxDrawRequest(RKGfxRegion* update) : m_update(update) {}
    RKGfxDrawRequest(const RKGfxDrawRequest& other)
        : m_update(other.m_update), m_layer1(other.m_layer1), m_layer2(other.m_layer2), m_opacity(other.m_opacity)
    {
    }
    RKGfxDrawRequest& operator=(const RKGfxDrawRequest&) = delete;

    RKGfxRegion* GetUpdateRegion() const { return m_update; }
    void SetUpdateRegion(RKGfxRegion* region) { m_update = region; }
    int32_t GetOpacity() const { return m_opacity; }
    void SetOpacity(int32_t opacity) { m_opacity = opacity; }
    RKGfxRegion& Layer1Region() { return m_layer1; }
    RKGfxRegion& Layer2Region() { return m_layer2; }
    bool IsDirect() const { return m_direct != 0; }
    void SetDirect(bool direct) { m_direct = direct ? 1 : 0; }

private:
    RKGfxRegion* m_update = nullptr;
    RKGfxRegion m_layer1;
    RKGfxRegion m_layer2;
    int32_t m_opacity = 255;
    uint8_t m_direct = 0;
};
