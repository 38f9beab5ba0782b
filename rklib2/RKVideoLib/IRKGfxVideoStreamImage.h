#pragma once
// The drawable that shows a video stream, as the stream sees it: told when
// the stream opened, when its display mode changed and where the video is,
// and asked for a companion image in the session's overlay mode.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

inline constexpr RKGUID IID_IRKGfxVideoStreamImage = RKMakeGUID("{5B0E7A34-2C61-4D8F-9E13-7A4C2B9D0E56}");

class IRKGfxVideoStreamImage : public virtual IRKUnknown {
public:
    // Reads the stream's format and takes its size; its answer is the open's.
    virtual bool OnStreamOpened() = 0;
    // The companion drawable (answering IID_IRKGfxImage) of display mode 1.
    virtual void CreateOverlayImage(RKInterfacePtr<IRKGfxVideoStreamImage>& out) = 0;
    virtual void OnVideoRectChanged(const RKRect& rect) = 0;
    virtual void SetOverlay(bool overlay) = 0;
    virtual void OnModeChanged() = 0;
    // The companion leaves the drawing it was put in.
    virtual void Detach() = 0;

protected:
    ~IRKGfxVideoStreamImage() = default;
};
