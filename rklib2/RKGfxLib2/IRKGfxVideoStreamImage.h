#pragma once
// The image that shows a playing video stream. The stream holds it as its
// owner and tells it of new frames, of overlay changes and of display-mode
// changes; the image passes them on to the drawables that show it.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKVideoStream;

inline constexpr RKGUID IID_IRKGfxVideoStreamImage = RKMakeGUID("{EAD65EF3-BFBF-419F-8442-926E27EC6706}");

class IRKGfxVideoStreamImage : public virtual IRKUnknown {
public:
    // Makes this image the stream's owner, and the old stream's owner null.
    virtual void SetStream(IRKVideoStream* stream) = 0;
    // Takes the frame size from the stream's format; listeners are not told.
    virtual void UpdateRect() = 0;
    // A copy that blits the stream's surface through a floating clone of the
    // first drawable showing this image; nothing without a drawable.
    virtual void CreateCopy(RKInterfacePtr<IRKGfxVideoStreamImage>& out) = 0;
    virtual void OnNewFrame(int32_t value) = 0;
    // True while the stream shows itself through a hardware overlay.
    virtual void SetDirectOutput(bool direct) = 0;
    virtual void UpdateAxisAlignment() = 0;
    // The rectangle the stream shows its frames in after a mode change.
    virtual void OnVideoRectChanged(const RKRect& rect) = 0;

protected:
    ~IRKGfxVideoStreamImage() = default;
};
