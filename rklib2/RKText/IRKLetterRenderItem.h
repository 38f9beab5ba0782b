#pragma once
// One letter of animated text: its glyph rendered once per drawing matrix
// into a mask of its own, painted with its fill every frame, centred on the
// matrix's translation.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKVector/IRKPolygon.h"

class IRKGfxDrawTarget;
class IRKGfxFill;
class IRKPolygon;
class IRKTextStyle2;
class RKGfxDrawRequest;
class RKMatrix4x4;

inline constexpr RKGUID IID_IRKLetterRenderItem = RKMakeGUID("{65413B80-8494-42E4-A141-0AC5BF757F8E}");

class IRKLetterRenderItem : public virtual IRKUnknown {
public:
    virtual void Draw(IRKGfxDrawTarget* target, const RKMatrix4x4* matrix, const RKGfxDrawRequest* request,
                      const RKInterfacePtr<IRKPolygon>& clip) = 0;
    virtual void SetLetter(const int16_t* code, const RKInterfacePtr<IRKTextStyle2>& style) = 0;
    virtual void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) = 0;
    virtual const RKFloatRect* GetBox() = 0;
    virtual const RKFloatPoint* GetCentre() = 0;
    virtual void GetLetter(int16_t* code, RKInterfacePtr<IRKTextStyle2>& style) = 0;
    virtual RKInterfacePtr<IRKGfxFill>* GetFill() = 0; // no reference added

protected:
    ~IRKLetterRenderItem() = default;
};
