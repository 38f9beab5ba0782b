#pragma once
// A complete vector picture: sub-vectors (a polygon with its brush, pen and
// origin) drawn in order, a picture offset, a name and cached bounds.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKTemplateVector = RKMakeGUID("{86F5A079-DCC3-4692-BF48-6E57C9BDAAB3}");
inline constexpr RKGUID CLSID_RKTemplateVector = RKMakeGUID("{1A4FBBFC-3589-4717-8114-59A0A7BDF6F3}");

class IRKTemplateVector : public virtual IRKUnknown {
public:
    virtual void SetSubVectorCount(int32_t count) = 0;
    // Stores copies; an empty argument empties that field.
    virtual void SetSubVector(int32_t index, const RKInterfacePtr<IRKPolygon>& polygon,
                              const RKInterfacePtr<IRKVectorBrushProperties>& brush,
                              const RKInterfacePtr<IRKVectorPenProperties2>& pen, const RKFloatPoint& origin) = 0;
    // Hands out copies.
    virtual void GetSubVector(int32_t index, RKInterfacePtr<IRKPolygon>& polygon,
                              RKInterfacePtr<IRKVectorBrushProperties>& brush,
                              RKInterfacePtr<IRKVectorPenProperties2>& pen, RKFloatPoint& origin) = 0;
    virtual void GetRecolouredSubVector(int32_t index, RKInterfacePtr<IRKPolygon>& polygon,
                                        RKInterfacePtr<IRKVectorBrushProperties>& brush,
                                        RKInterfacePtr<IRKVectorPenProperties2>& pen, RKFloatPoint& origin,
                                        const uint32_t* palette, int32_t paletteCount) = 0;
    virtual void GetFirstPolygon(RKInterfacePtr<IRKPolygon>& out, bool withOffset) = 0;
    // Sub-vector bounds at their origins, widened by the pens; without the offset.
    virtual void GetBounds(RKFloatRect& out) = 0;
    virtual void SetBounds(const RKFloatRect& rect) = 0;
    virtual int32_t GetSubVectorCount() = 0;
    virtual void CentreOnOrigin() = 0;
    virtual RKFloatPoint* GetOffset() = 0;
    virtual void SetOffset(const RKFloatPoint& offset) = 0;
    virtual void SetName(const char* name) = 0;
    virtual void GetName(RKString& out) = 0;
    // The palette may be null.
    virtual void Draw(const RKInterfacePtr<IRKGfxDrawTarget>& target, const RKGfxTransformChain* chain,
                      const RKGfxDrawRequest* state, const uint32_t* palette, int32_t paletteCount) = 0;

protected:
    ~IRKTemplateVector() = default;
};
