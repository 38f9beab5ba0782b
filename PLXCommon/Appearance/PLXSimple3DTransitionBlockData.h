#pragma once
// A turn of the picture in three dimensions.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXSimple3DTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXSimple3DTransitionBlockData() : PLXTransitionBlockData(71) {}
    PLXSimple3DTransitionBlockData(const PLXSimple3DTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXSimple3DTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    float viewA = 1.0f;
    float viewB = 1.0f;
    float viewC = 1.0f;
    float turnA = 0.0f;
    float turnB = 0.0f;
    float turnC = 0.0f;
    int16_t shiftA = 0;
    int16_t shiftB = 0;
    int16_t shiftC = 0;
    uint8_t threeDOption = 0;
    float centreX = 0.5f;
    float centreY = 0.5f;

};
