#pragma once
// A scroll at an angle.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXScrollAngleTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXScrollAngleTransitionBlockData() : PLXTransitionBlockData(99) {}
    PLXScrollAngleTransitionBlockData(const PLXScrollAngleTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXScrollAngleTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    int32_t angle = 45;
    int32_t angleValueA = 0;
    int32_t angleValueB = 0;
    int32_t angleValueC = 0;
    int32_t angleValueD = 0;
    int32_t angleValueE = 0;

};
