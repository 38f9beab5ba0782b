#pragma once
// The common part of the kinds whose new picture comes from a start rectangle
// with alpha, blur and pass ramps (reveal, scroll, zoom).
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXRampTransitionBlockData : public PLXTransitionBlockData {
public:
    using PLXTransitionBlockData::PLXTransitionBlockData;
    PLXRampTransitionBlockData(const PLXRampTransitionBlockData& other) = default;

    RKRect startRect = RKRect(0, 0, 1000, 1000);
    int16_t alphaStart = 0;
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

protected:
    // The start rectangle and starting alpha that open the record.
    void ReadRampHead(RKFolderFile& file);
    // The ramps after the common part, each kept when the record ends first.
    void ReadRampTail(RKFolderFile& file);
    // Makes the block of the given class with the common part and the ramps
    // applied, clipped to its area; false when it cannot be made.
    bool CreateRampBlock(IRKTransitionSession* session, RKREFCLSID classId,
                         RKInterfacePtr<IRKSimpleTransitionBlock>& block,
                         RKInterfacePtr<IRKTransitionBlock>& base) const;
};
