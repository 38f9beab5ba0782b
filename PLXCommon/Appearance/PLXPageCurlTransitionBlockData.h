#pragma once
// A page turned over.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

class PLXPageCurlTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXPageCurlTransitionBlockData() : PLXTransitionBlockData(120) {}
    PLXPageCurlTransitionBlockData(const PLXPageCurlTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXPageCurlTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;

    float curlRadius = 0.2f;
    float curlAngle = 45.0f;

};
