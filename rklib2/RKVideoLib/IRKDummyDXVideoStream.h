#pragma once
// A stream without a decoder: it shows whatever is in the surface it is given.
#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKGfxSurface;

inline constexpr RKGUID IID_IRKDummyDXVideoStream = RKMakeGUID("{F39FEB08-BFD0-4D44-B739-2DF047B2FC99}");
inline constexpr RKGUID CLSID_RKDummyDXVideoStream = RKMakeGUID("{35A9F244-B583-49EF-9210-5ED0690B80F2}");

class IRKDummyDXVideoStream : public virtual IRKUnknown {
public:
    virtual void SetSourceSurface(IRKGfxSurface* surface) = 0;

protected:
    ~IRKDummyDXVideoStream() = default;
};
