#pragma once
// A slide of the picture.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXSlideTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXSlideTransitionBlockData() : PLXTransitionBlockData(108) {}
    PLXSlideTransitionBlockData(const PLXSlideTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXSlideTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    uint8_t slideOption = 0;

};
