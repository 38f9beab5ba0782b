#pragma once
// Blinds opening over the picture.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXBlindTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXBlindTransitionBlockData() : PLXTransitionBlockData(95) {}
    PLXBlindTransitionBlockData(const PLXBlindTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXBlindTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    int16_t blindCount = 4;
    uint8_t blindMode = 0;
    uint8_t blindOptionA = 1;
    uint8_t blindOptionB = 1;

};
