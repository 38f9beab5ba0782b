#pragma once
// Anything a surface can be drawn onto: surfaces and alpha planes.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxDCOwner.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceDibOwner.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKGfxPixelFormat;
class IRKGfxSession;
class IRKAlphaSurface;

inline constexpr RKGUID IID_IRKGfxDrawTarget = RKMakeGUID("{525BE13D-52CE-494A-BDA8-0C9D03CB541C}");

// Flags of the draw operations.
enum : uint32_t {
    RKGfxDrawIgnoreSourceAlpha = 1,
    RKGfxDrawKeepTargetAlpha = 2, // the layer-1 part of a request
    RKGfxDrawLayer2 = 4,
    RKGfxDrawLeaveTargetAlpha = 8, // given by callers
};

class IRKGfxDrawTarget : public virtual IRKGfxDCOwner, public virtual IRKGfxSurfaceDibOwner {
public:
    virtual void GetPixelFormat(RKGfxPixelFormat& format) = 0;
    virtual const RKRect& GetRect() = 0;
    virtual void GetSession(RKInterfacePtr<IRKGfxSession>& session) = 0;
    // An alpha plane exists and is not ignored.
    virtual bool HasAlphaPlane() = 0;
    virtual void GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& plane) = 0;
    virtual void GetAlphaPlane(RKInterfacePtr<IRKAlphaSurface>& plane) = 0;
    virtual void GetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>& target) = 0;
    // Bracket a series of drawing calls.
    virtual void BeginAccess() = 0;
    virtual void EndAccess() = 0;

protected:
    ~IRKGfxDrawTarget() = default;
};
