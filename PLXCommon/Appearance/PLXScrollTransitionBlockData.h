#pragma once
// A scroll: the new picture moves in from a start rectangle with alpha and blur ramps.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXScrollTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXScrollTransitionBlockData() : PLXTransitionBlockData(68) {}
    PLXScrollTransitionBlockData(const PLXScrollTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXScrollTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    RKRect startRect = RKRect(0, 0, 1000, 1000);
    int16_t alphaStart = 0;
    uint8_t scrollOption = 1;
    int32_t blurAStart = 0;
    int32_t blurBStart = 0;
    int32_t blurAEnd = 0;
    int32_t blurBEnd = 0;
    int16_t alphaEnd = 0;
    int32_t alphaEasing = 0;
    int32_t passesStart = 1;
    int32_t passesEnd = 1;
    int32_t blurAEasing = 0;
    int32_t blurBEasing = 0;
    int32_t passesEasing = 0;

};
