#pragma once
// An image whose picture is a Windows or enhanced metafile, pulled from a
// source that keeps the handle.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKGfxMetaFileImage = RKMakeGUID("{C06A15A3-09AF-47DB-94CB-4F401DB2FC5D}");
inline constexpr RKGUID IID_IRKGfxMetaFileImageSrc = RKMakeGUID("{6D2A9C51-0E47-4B8F-A3D6-57C1E08B2F94}");

class IRKGfxMetaFileImageSrc : public virtual IRKUnknown {
public:
    // The handle (an enhanced metafile's when *enhanced is set, else a
    // Windows metafile's), null when there is none.
    virtual void* GetMetaFile(uint8_t* enhanced) = 0;
    virtual void GetBounds(RKRect& out) = 0;

protected:
    ~IRKGfxMetaFileImageSrc() = default;
};

class IRKGfxMetaFileImage : public virtual IRKUnknown {
public:
    virtual void SetSource(IRKGfxMetaFileImageSrc* source) = 0;

protected:
    ~IRKGfxMetaFileImage() = default;
};
