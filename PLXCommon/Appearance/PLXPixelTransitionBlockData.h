#pragma once
// A dissolve in pixels.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXPixelTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXPixelTransitionBlockData() : PLXTransitionBlockData(98) {}
    PLXPixelTransitionBlockData(const PLXPixelTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXPixelTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    uint8_t pixelOption = 0;

};
