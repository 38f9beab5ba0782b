#pragma once
// An alpha plane held as an 8-bit top-down bitmap with a grey colour table
// (one spare row below the last), in a bitmap section or plain memory, or
// borrowed from an 8-bit bitmap surface.
#include <cstdint>
#include <memory>

#include "rklib2/RKGfxLib2/IRKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKAlphaSurface.h"

class RKGfxPixelBuffer;
class RKSysBitmap;

class RKDIBAlphaSurface : public RKAlphaSurface, public virtual IRKDIBAlphaSurface {
public:
    static constexpr int32_t kHeaderBytes = 40 + 1024;

    RKDIBAlphaSurface(IRKGfxSurface* owner, IRKGfxSession* session);
    ~RKDIBAlphaSurface() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool InitFilled(const RKRect& rect, uint8_t value) override;
    bool Init(const RKRect& rect) override;
    bool InitInMemory(const RKRect& rect, uint8_t value) override;
    void Close() override;
    void GetPixelFormat(RKGfxPixelFormat& format) override;
    bool SetRect(const RKRect& rect, bool* recreated) override;
    RKSysDC* GetHDC() override;
    void ReleaseHDC() override;
    RKGfxDC* GetPlaneDC(bool alphaOnly) override;
    void ReleasePlaneDC() override;
    RKGfxPixelBuffer* LockBits(const RKRect& rect, int32_t flags, int32_t reserved) override;
    void UnlockBits() override;
    void Flush() override;

    bool PrepareMask(const RKRect& rect, uint8_t value) override;

    RKSysBitmapInfo* GetBitmapInfo() override { return m_header; }
    void* GetBits() override { return m_bits; }
    void AttachToDIBSurface(IRKDIBSurface* surface) override;

    // Moves the rectangle's top-left corner to the point.
    virtual void MoveTo(const RKPoint& point);

    int32_t GetBytesPerRow() const;
    bool IsBorrowed() const { return m_borrowed != 0; }
    RKSysBitmap* GetBitmap() const { return m_bitmap; }

protected:
    bool InUse() const override { return m_lockCount > 0 || m_dcUseCount > 0 || m_hdcUseCount > 0; }
    friend class RKDIBSurface;

private:
    void FreeStorage();
    // A top-down header for the width and height with the grey table.
    void BuildHeader(int32_t width, int32_t height);
    bool Allocate(const RKRect& rect, int32_t headerWidth, bool section);

    RKSysBitmap* m_bitmap = nullptr;
    RKSysDC* m_memoryDC = nullptr;
    int32_t m_hdcUseCount = 0;
    RKSysBitmapInfo* m_header = nullptr;
    uint8_t* m_bits = nullptr;
    RKGfxPixelBuffer* m_pixelBuffer = nullptr;
    int32_t m_lockCount = 0;
    RKGfxDC* m_dc = nullptr;
    int32_t m_dcUseCount = 0;
    uint8_t m_borrowed = 0;
    std::unique_ptr<uint8_t[]> m_headerBlock;
    std::unique_ptr<uint8_t[]> m_memory;
    size_t m_memoryBytes = 0; // rows the storage holds, in bytes
    RKInterfacePtr<RKDIBAlphaSurface> m_bridge;
    bool m_sectionStale = false;
};
