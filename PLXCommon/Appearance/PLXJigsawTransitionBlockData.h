#pragma once
// The picture shown in jigsaw pieces.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXJigsawTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXJigsawTransitionBlockData() : PLXTransitionBlockData(97) {}
    PLXJigsawTransitionBlockData(const PLXJigsawTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXJigsawTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    int32_t columns = 10;
    int32_t rows = 10;
    uint8_t pieceOption = 10;

};
