#pragma once
// The video the class registry creates.
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXVideo.h"

class PLXPlayerVideo : public PLXPlayerKind<PLXVideo, PLXVideo::PLXVideoProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerVideo(const PLXPlayerVideo& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerVideo(*this); }
    PLXVideoProperties* GetVideoProperties() override { return GetKindProperties(); }
};
