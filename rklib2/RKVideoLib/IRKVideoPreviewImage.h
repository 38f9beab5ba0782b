#pragma once
// What a still preview of a video needs of the image it is drawn into: the
// session, a transparency mark, a size and the picture to draw on.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxSession;
class IRKGfxDrawTarget;

inline constexpr RKGUID IID_IRKVideoPreviewImage = RKMakeGUID("{A3C5E2F1-6B7D-4E09-8C1A-2F3D4B5C6E71}");

class IRKVideoPreviewImage : public virtual IRKUnknown {
public:
    virtual void GetSession(RKInterfacePtr<IRKGfxSession>& session) = 0;
    virtual void SetTransparent(bool transparent) = 0;
    virtual void SetSize(const RKRect& rect) = 0;
    virtual void GetDrawTarget(RKInterfacePtr<IRKGfxDrawTarget>& target) = 0;

protected:
    ~IRKVideoPreviewImage() = default;
};
