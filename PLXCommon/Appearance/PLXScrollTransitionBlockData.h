#pragma once
// A scroll: the new picture moves in from a start rectangle with alpha and blur ramps.
#include <cstdint>

#include "PLXCommon/Appearance/PLXRampTransitionBlockData.h"

class PLXScrollTransitionBlockData : public PLXRampTransitionBlockData {
public:
    PLXScrollTransitionBlockData() : PLXRampTransitionBlockData(68) {}
    PLXScrollTransitionBlockData(const PLXScrollTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXScrollTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    uint8_t scrollOption = 1;
};
