#include "PLXCommon/Appearance/PLXBlockTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"

void PLXBlockTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    columns = F::I32(file);
    rows = F::I32(file);
    pieceOption = F::U8(file);
    ReadBase(file);
}

void PLXBlockTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKBlockTransitionBlock, IID_IRKSimpleTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKBlockTransitionBlock> effect;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKBlockTransitionBlock, effect) || !block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    block->SetStartRect(rect);
    ApplyBase(base.Get());
    effect->SetGrid(columns, rows);
    const int32_t pattern = pieceOption;
    effect->SetPattern(&pattern);
    session->AddBlock(base.Get());
}

uint32_t PLXBlockTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x20u;
}
