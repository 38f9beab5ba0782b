#pragma once
// A plane of 8-bit alpha values (0 transparent, 255 opaque) beside a
// surface's colour pixels, or standing alone as a mask.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxDC;
class RKGfxRegion;
class RKGfxPixelBuffer;
class RKGfxPixelFormat;
class RKSysDC;

inline constexpr RKGUID IID_IRKAlphaSurface = RKMakeGUID("{49FCA3AD-91D7-448B-B9BF-FB7ADB290FA8}");

// Answers of Classify.
enum : int32_t {
    RKAlphaClassTransparent = 1,
    RKAlphaClassOpaque = 2,
    RKAlphaClassUniform = 3,
    RKAlphaClassUnknown = 4,
};

class IRKAlphaSurface : public virtual IRKUnknown {
public:
    virtual bool InitFilled(const RKRect& rect, uint8_t value) = 0;
    virtual bool Init(const RKRect& rect) = 0;
    virtual bool InitInMemory(const RKRect& rect, uint8_t value) = 0;
    virtual void Close() = 0;
    virtual void GetPixelFormat(RKGfxPixelFormat& format) = 0;
    virtual bool SetRect(const RKRect& rect, bool* recreated) = 0;
    virtual bool Overlaps(IRKAlphaSurface* other) = 0;
    virtual uint8_t GetAlphaAt(const RKPoint& point) = 0;
    virtual void FillRegion(const RKGfxRegion& region, uint8_t value) = 0;
    virtual void FillRect(const RKRect& rect, uint8_t value) = 0;
    virtual bool ReservedTest(int32_t, int32_t) = 0;
    // Thresholds are signed: a sweep may put low below 0.
    virtual void Threshold(IRKAlphaSurface* source, const RKPoint& offset, const RKRect& rect, int32_t low,
                           int32_t high, bool invert) = 0;
    virtual int32_t Classify(const RKRect& rect) = 0;
    virtual void CopyRect(IRKAlphaSurface* source, const RKRect& sourceRect, const RKRect& destinationRect) = 0;
    virtual bool CompareRect(IRKAlphaSurface* other, const RKRect& otherRect, const RKRect& rect) = 0;
    virtual const RKRect& GetRect() = 0;
    virtual void SetUserFlag(uint8_t flag) = 0;
    virtual uint8_t GetUserFlag() = 0;
    // The plane's own device context (nested; null without one).
    virtual RKSysDC* GetHDC() = 0;
    virtual void ReleaseHDC() = 0;
    virtual RKGfxDC* GetDC(bool alphaOnly) = 0;
    virtual void ReleaseDC() = 0;
    virtual RKGfxPixelBuffer* LockBits(const RKRect& rect, int32_t flags, int32_t reserved) = 0;
    virtual void UnlockBits() = 0;
    // The plane stores 255 - alpha: editors of the plane write the
    // complement.
    virtual bool IsInverted() = 0;

protected:
    ~IRKAlphaSurface() = default;
};
