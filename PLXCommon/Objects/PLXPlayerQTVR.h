#pragma once
// The panorama the class registry creates.
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXQTVR.h"

class PLXPlayerQTVR : public PLXPlayerKind<PLXQTVR, PLXQTVR::PLXQTVRProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerQTVR(const PLXPlayerQTVR& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerQTVR(*this); }
    PLXQTVRProperties* GetQTVRProperties() override { return GetKindProperties(); }
};
