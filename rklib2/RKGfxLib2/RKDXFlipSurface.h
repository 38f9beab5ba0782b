#pragma once
// The screen's surface in exclusive full screen: the primary with a chain of
// one or two back buffers. Drawing goes into the current back buffer; each
// buffer keeps the area changed while it was not current.
#include "rklib2/RKGfxLib2/IRKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxPrimarySurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

class RKDXFlipSurface : public RKDXSurface, public virtual IRKGfxPrimarySurface, public virtual IRKDXFlipSurface {
public:
    RKDXFlipSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : RKDXSurface(owner, session) {}

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetOrigin(const RKPoint& origin) override { m_clientOrigin = origin; }
    void GetOrigin(RKPoint& origin) override { origin = m_clientOrigin; }

    void PrepareFrame(RKGfxRectSet& set) override;
    void Flip() override;
    int32_t GetBufferCount() override { return m_bufferCount; }

    void Create(const RKRect& rect) override;
    void Close() override;

    int32_t GetCurrentIndex() const { return m_current; }
    const RKGfxRegion& GetChangedArea(int32_t index) const { return m_changed[index]; }

private:
    RKSysDDRef<RKSysDDSurface> m_front;
    RKGfxRegion m_changed[3];
    int32_t m_current = 0;
    int32_t m_bufferCount = 0;
    RKPoint m_clientOrigin{0, 0};
};
