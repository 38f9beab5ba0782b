#pragma once
// A reveal: the new picture grows from a start rectangle with alpha, blur and mix ramps.
#include <cstdint>

#include "PLXCommon/Appearance/PLXRampTransitionBlockData.h"

class PLXRevealTransitionBlockData : public PLXRampTransitionBlockData {
public:
    PLXRevealTransitionBlockData() : PLXRampTransitionBlockData(67) {}
    PLXRevealTransitionBlockData(const PLXRevealTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXRevealTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    int32_t mixStart = 256;
    int32_t mixEnd = 256;
    int32_t mixEasing = 0;
};
