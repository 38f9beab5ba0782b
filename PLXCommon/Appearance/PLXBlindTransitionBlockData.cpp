#include "PLXCommon/Appearance/PLXBlindTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"

void PLXBlindTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    blindCount = int16_t(F::U16(file));
    blindMode = F::U8(file);
    blindOptionA = F::U8(file);
    blindOptionB = F::U8(file);
    ReadBase(file);
}

void PLXBlindTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKBlindTransitionBlock, IID_IRKSimpleTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKBlindTransitionBlock> effect;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKBlindTransitionBlock, effect) || !block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    block->SetStartRect(rect);
    ApplyBase(base.Get());
    effect->SetSlatCount(blindCount);
    effect->SetStyle(blindMode);
    effect->SetInPlace(blindOptionA);
    effect->SetAcross(blindOptionB);
    session->AddBlock(base.Get());
}

uint32_t PLXBlindTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return blindOptionA != 0 ? 0x20u : 0x09u;
}
