#include "PLXCommon/Appearance/PLXJigsawTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"

void PLXJigsawTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    columns = F::I32(file);
    rows = F::I32(file);
    pieceOption = F::U8(file);
    ReadBase(file);
}

void PLXJigsawTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKJigsawTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKJigsawTransitionBlock, IID_IRKJigsawTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    ApplyBase(base.Get());
    const int32_t order = pieceOption;
    block->SetOrder(&order);
    block->SetGrid(columns, rows);
    session->AddBlock(base.Get());
}

uint32_t PLXJigsawTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x60u;
}
