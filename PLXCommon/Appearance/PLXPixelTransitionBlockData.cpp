#include "PLXCommon/Appearance/PLXPixelTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"

void PLXPixelTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    // Older files keep a value here that is no longer used.
    if (file.GetVersion() < 0x5000000)
        (void)F::I32(file);
    pixelOption = F::U8(file);
    ReadBase(file);
}

void PLXPixelTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKPixelTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKPixelTransitionBlock, IID_IRKPixelTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    ApplyBase(base.Get());
    const int32_t pattern = pixelOption;
    block->SetPattern(&pattern);
    session->AddBlock(base.Get());
}

uint32_t PLXPixelTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x23u;
}
