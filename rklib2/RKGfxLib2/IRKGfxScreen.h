#pragma once
// The root of a session's compositing tree.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxSurface;
class RKGfxRegion;
struct RKSysDDPixelFormat;

inline constexpr RKGUID IID_IRKGfxScreen = RKMakeGUID("{A53B4A0A-FDC8-49AE-922E-4E097887ADC7}");

class IRKGfxScreen : public virtual IRKUnknown {
public:
    virtual void EnterBufferedMode() = 0;
    virtual void Close() = 0;
    // Composes what is dirty (within the clip rectangle when given) and
    // presents it unless composeOnly.
    virtual void Update(const RKRect* clip, bool composeOnly, bool copyTransition) = 0;
    virtual void SetOrigin(const RKPoint& origin) = 0;
    virtual RKPoint GetOrigin() = 0;
    virtual void GetDisplayPixelFormat(RKSysDDPixelFormat* format) = 0;
    virtual void GetPrimarySurface(RKInterfacePtr<IRKGfxSurface>& out) = 0;
    virtual bool SetBackBuffer(bool use, bool videoMemory) = 0;
    virtual bool GetBackBuffer(bool* videoMemory) = 0;
    virtual void SetWindowRegion(const RKGfxRegion& region) = 0;

protected:
    ~IRKGfxScreen() = default;
};
