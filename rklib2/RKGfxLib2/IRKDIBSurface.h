#pragma once
// A surface whose pixels are a device-independent bitmap in memory.
#include <cstddef>
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

struct RKSysBitmapInfo;
class RKGfxPixelFormat;
class RKPackedDIB;
class RKPackedDIBRef;
class RKPalette;
class RKSysBitmap;
class IRKDIBAlphaSurface;
class IRKGfxSurface;

inline constexpr RKGUID IID_IRKDIBSurface = RKMakeGUID("{BFFEB8E3-0959-4297-A0D6-08F611848DF9}");

class IRKDIBSurface : public virtual IRKUnknown {
public:
    // Attach forms borrow pixels (the copying one owns its copy). Headers
    // and their bytes are checked: "available" is what the caller holds.
    virtual bool AttachBitmapInfo(const RKSysBitmapInfo* header, bool copy, size_t available = SIZE_MAX) = 0;
    virtual bool AttachPackedDIBRef(const RKPackedDIBRef* holder) = 0;
    virtual bool AttachPackedDIB(const RKPackedDIB* dib) = 0;
    virtual bool CreateFromBitmapInfo(const RKSysBitmapInfo* header) = 0;
    // Depth -1: the session's screen depth.
    virtual bool CreateWithDepth(const RKRect& rect, int32_t depth) = 0;
    virtual bool CreateWithPixelFormat(const RKRect& rect, const RKGfxPixelFormat& format) = 0;
    virtual bool CreateGrey(const RKRect& rect) = 0;
    virtual bool AttachBitmapInfoInPlace(const RKSysBitmapInfo* header, size_t available = SIZE_MAX) = 0;
    virtual bool AttachBitmapInfoCopy(const RKSysBitmapInfo* header, size_t available = SIZE_MAX) = 0;
    virtual RKSysBitmapInfo* GetBitmapInfo() = 0;
    virtual void* GetBits() = 0;
    // Bytes from GetBits that may be addressed (a section's spare row counted).
    virtual uint64_t GetBitsBytes() = 0;
    virtual void AttachToAlphaSurface(IRKDIBAlphaSurface* plane) = 0;
    virtual void CopyToPackedDIB(RKPackedDIB* dib) = 0;
    virtual uint32_t ColourToPixel(uint32_t colour) = 0;
    virtual void GetFirstPixel(uint32_t* value, int32_t* depth) = 0;
    virtual void Clone(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    virtual bool CopyFrom(IRKDIBSurface* other) = 0;
    virtual RKPalette* GetPalette() = 0;
    virtual RKSysBitmap* GetBitmap() = 0;

protected:
    ~IRKDIBSurface() = default;
};
