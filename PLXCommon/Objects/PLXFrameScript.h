#pragma once
// The script methods of frames: drawing lines and shapes into the frame (one
// polygon drawable the frame owns and shows) and driving the test question a
// question frame stands for.
#include <cstdint>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKGfxObject/IRKGfxPolygon.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXFrame;

class PLXFrameScript {
public:
    // The drawing's setting on its drawable.
    static constexpr int32_t kDrawingSetting = 115;

    // The frame's drawing, made (empty, with a pen) when asked and missing.
    static RKInterfacePtr<IRKGfxPolygon> GetDrawing(PLXFrame& frame, bool create);
    // Puts an existing drawing into the frame's shown graphics.
    static void ShowDrawing(PLXFrame& frame);

    static const PLXScriptMethodEntry MethodTable[];
};
