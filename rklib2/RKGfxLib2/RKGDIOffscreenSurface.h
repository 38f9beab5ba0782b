#pragma once
// The back buffer of the off-screen buffer in the device-context mode: a
// class of its own (its own run-time type) that behaves as its base.
#include "rklib2/RKGfxLib2/RKGDISurface.h"

class RKGDIOffscreenSurface : public RKGDISurface {
public:
    using RKGDISurface::RKGDISurface;
    ~RKGDIOffscreenSurface() override;
};
