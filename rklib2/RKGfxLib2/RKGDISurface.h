#pragma once
// An off-screen surface whose pixels live in a device bitmap in the
// display's format. Pixels are reached through a bitmap copy of the asked
// rectangle, written back only when something needs the device bitmap;
// drawing goes through a memory context holding the device bitmap.
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurface.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKSysBitmap;
class RKSysDC;
class RKSysGdiObject;

class RKGDISurface : public RKGfxSurface {
public:
    RKGDISurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session);
    ~RKGDISurface() override;

    void SetRect(const RKRect& rect, bool* changed) override;
    void OffsetRect(const RKPoint& point) override;
    void Create(const RKRect& rect) override;
    void Close() override;
    void Clone(RKInterfacePtr<IRKGfxSurface>& out) override;
    void GetPixelFormat(RKGfxPixelFormat& format) override { format = m_pixelFormat; }
    void BeginAccess() override { ++m_holdCount; }
    void EndAccess() override;
    RKGfxDC* GetDC(bool withAlpha) override;
    void ReleaseDC() override;
    RKGfxPixelBuffer* LockDib(const RKRect& rect, int32_t readOnly) override;
    void UnlockDib() override;

    bool HasCopy() const { return m_copyBitmap != nullptr; }
    const RKRect& GetCopyRect() const { return m_copyRect; }
    RKSysBitmap* GetDeviceBitmap() const { return m_deviceBitmap; }
    int32_t GetHoldCount() const { return m_holdCount; }

protected:
    // Ends the bitmap copy, writing it back into the device bitmap first
    // when asked and it may have changed.
    void EndCopy(bool writeBack);
    // Frees the wrapper; a wrapper still lent out is kept unless forced.
    void FreeWrapper(bool force);

private:
    void FreeEverything();
    void FreeSpare();

    RKSysBitmap* m_deviceBitmap = nullptr;
    RKSysGdiObject* m_previousBitmap = nullptr;
    std::unique_ptr<uint8_t[]> m_copyInfo;
    uint8_t* m_copyBits = nullptr;
    RKSysBitmap* m_copyBitmap = nullptr;
    RKRect m_copyRect;
    RKPoint m_copyOffset;
    bool m_dcTakesAlpha = false;
    RKGfxPixelFormat m_pixelFormat;
    int32_t m_holdCount = 0;
    // Wrappers taken away while still lent, kept until their last release.
    std::vector<RKGfxDC*> m_retired;
    int32_t m_retiredUses = 0;
    // The last copy's section, kept for a copy of the same shape.
    size_t m_copyInfoBytes = 0;
    std::unique_ptr<uint8_t[]> m_spareInfo;
    size_t m_spareInfoBytes = 0;
    RKSysBitmap* m_spareBitmap = nullptr;
    uint8_t* m_spareBits = nullptr;
};
