#pragma once
// A zoom: the new picture grows from a start rectangle with alpha and blur ramps.
#include <cstdint>

#include "PLXCommon/Appearance/PLXRampTransitionBlockData.h"

class PLXZoomTransitionBlockData : public PLXRampTransitionBlockData {
public:
    PLXZoomTransitionBlockData() : PLXRampTransitionBlockData(69) {}
    PLXZoomTransitionBlockData(const PLXZoomTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXZoomTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    uint8_t zoomOptionA = 1;
    uint8_t zoomOptionB = 0;
};
