#include "PLXCommon/Appearance/PLXSimple3DTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"

void PLXSimple3DTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    float* values[6] = {&viewA, &viewB, &viewC, &turnA, &turnB, &turnC};
    for (float* v : values)
        *v = F32(file);
    // Older files stored these values times 3.14 (the float, not pi).
    if (file.GetVersion() <= 0x5000039)
        for (float* v : values)
            *v = *v / 3.14f;
    shiftA = int16_t(F::U16(file));
    shiftB = int16_t(F::U16(file));
    shiftC = int16_t(F::U16(file));
    threeDOption = F::U8(file);
    ReadBase(file);
    centreX = F32Or(file, 0.5f);
    centreY = F32Or(file, 0.5f);
}

void PLXSimple3DTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RK3DTransitionBlock, IID_IRKSimpleTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRK3DTransitionBlock> effect;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRK3DTransitionBlock, effect) || !block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    block->SetStartRect(rect);
    ApplyBase(base.Get());
    effect->SetZoom(&viewA, &viewB, &viewC);
    effect->SetAngles(&turnA, &turnB, &turnC);
    effect->SetValues(shiftA, shiftB, shiftC);
    effect->SetFlipMode(threeDOption);
    effect->SetCentre(RKFloatPoint(centreX, centreY));
    session->AddBlock(base.Get());
}

uint32_t PLXSimple3DTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x8Bu;
}
