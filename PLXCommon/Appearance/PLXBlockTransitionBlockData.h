#pragma once
// The picture shown in a grid of blocks.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXBlockTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXBlockTransitionBlockData() : PLXTransitionBlockData(96) {}
    PLXBlockTransitionBlockData(const PLXBlockTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXBlockTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    int32_t columns = 10;
    int32_t rows = 10;
    uint8_t pieceOption = 10;

};
