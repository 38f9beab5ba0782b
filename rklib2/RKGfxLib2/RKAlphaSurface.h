#pragma once
// What every alpha plane has: rectangle, allocation, owner and session
// links, a deferred uniform fill, and the operations that work on any 8-bit
// plane through a lock. Storage comes from the derived class.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDTypeAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUnknown.h"

namespace RKAlphaSurfaceParts {
// The plane's own GetDC (alpha-only flag) and the draw target's (flag
// ignored) share a signature; each part forwards to its own operation.
class PlaneDC : public virtual IRKAlphaSurface {
public:
    RKGfxDC* GetDC(bool alphaOnly) final { return GetPlaneDC(alphaOnly); }
    void ReleaseDC() final { ReleasePlaneDC(); }
    virtual RKGfxDC* GetPlaneDC(bool alphaOnly) = 0;
    virtual void ReleasePlaneDC() = 0;
};
class TargetDC : public virtual IRKGfxDrawTarget {
public:
    RKGfxDC* GetDC(bool) final { return GetTargetDC(); }
    void ReleaseDC() final { ReleaseTargetDC(); }
    virtual RKGfxDC* GetTargetDC() = 0;
    virtual void ReleaseTargetDC() = 0;
};
} // namespace RKAlphaSurfaceParts

class RKAlphaSurface : public RKUnknown,
                       public RKAlphaSurfaceParts::PlaneDC,
                       public virtual IRKDTypeAlphaSurface,
                       public RKAlphaSurfaceParts::TargetDC {
public:
    RKAlphaSurface(IRKGfxSurface* owner, IRKGfxSession* session);
    ~RKAlphaSurface() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKAlphaSurface (storage operations come from the derived class)
    void Close() override;
    bool SetRect(const RKRect& rect, bool* recreated) override;
    bool Overlaps(IRKAlphaSurface* other) override;
    uint8_t GetAlphaAt(const RKPoint& point) override;
    void FillRegion(const RKGfxRegion& region, uint8_t value) override;
    void FillRect(const RKRect& rect, uint8_t value) override;
    bool ReservedTest(int32_t, int32_t) override { return false; }
    void Threshold(IRKAlphaSurface* source, const RKPoint& offset, const RKRect& rect, int32_t low, int32_t high,
                   bool invert) override;
    int32_t Classify(const RKRect& rect) override;
    void CopyRect(IRKAlphaSurface* source, const RKRect& sourceRect, const RKRect& destinationRect) override;
    bool CompareRect(IRKAlphaSurface* other, const RKRect& otherRect, const RKRect& rect) override;
    const RKRect& GetRect() override { return m_rect; }
    void SetUserFlag(uint8_t flag) override { m_userFlag = flag; }
    uint8_t GetUserFlag() override { return m_userFlag; }
    // The user flag is the inversion flag: masks that are cleared to 255 and
    // drawn with ink 0 (text runs, letters) set it right after creation.
    bool IsInverted() override { return m_userFlag != 0; }
    // Marks the plane as storing 255 - alpha.
    void SetInverted(bool inverted) { m_userFlag = inverted ? 1 : 0; }

    // IRKGfxDrawTarget
    void GetPixelFormat(RKGfxPixelFormat&) override {}
    void GetSession(RKInterfacePtr<IRKGfxSession>& session) override { session = m_session; }
    bool HasAlphaPlane() override { return false; }
    void GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& plane) override { plane.Release(); }
    void GetAlphaPlane(RKInterfacePtr<IRKAlphaSurface>& plane) override { plane.Release(); }
    void GetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>& target) override { target.Release(); }
    void BeginAccess() override {}
    void EndAccess() override {}
    RKGfxDC* GetTargetDC() override { return GetPlaneDC(false); }
    void ReleaseTargetDC() override { ReleasePlaneDC(); }
    RKGfxPixelBuffer* LockDib(const RKRect& rect, int32_t flags) override { return LockBits(rect, flags, 0); }
    void UnlockDib() override { UnlockBits(); }

    // Performs a pending fill.
    virtual void Flush();

    const RKRect& GetPendingFillRect() const { return m_fillRect; }
    int32_t GetPendingFillValue() const { return m_fillValue; }
    int32_t GetAllocatedWidth() const { return m_allocatedWidth; }
    int32_t GetAllocatedHeight() const { return m_allocatedHeight; }

protected:
    bool FillPending() const { return m_fillRect.Width() > 0 && m_fillRect.Height() > 0; }
    void ClearPendingFill() { m_fillRect.SetInvalid(); }
    // A lock or a lent device context is out: fills cannot wait.
    virtual bool InUse() const { return false; }

    RKInterfacePtr<IRKGfxSurface> m_owner;
    RKInterfacePtr<IRKGfxSession> m_session;
    RKRect m_rect;
    int32_t m_allocatedWidth = 0;
    int32_t m_allocatedHeight = 0;
    RKRect m_fillRect;
    int32_t m_fillValue = 0;
    uint8_t m_userFlag = 0;
};
