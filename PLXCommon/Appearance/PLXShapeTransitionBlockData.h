#pragma once
// A reveal through a growing shape.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXShapeTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXShapeTransitionBlockData() : PLXTransitionBlockData(72) {}
    PLXShapeTransitionBlockData(const PLXShapeTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXShapeTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    uint8_t shape = 0;
    int16_t shapeSizeA = 256;
    int16_t shapeSizeB = 0;
    int32_t shapeValueA = 0;
    int32_t shapeValueB = 0;
    int32_t shapeValueC = 0x00FF0000;
    uint8_t shapeOptionA = 0;
    uint8_t shapeOptionB = 0;

};
