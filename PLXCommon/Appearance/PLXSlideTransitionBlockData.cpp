#include "PLXCommon/Appearance/PLXSlideTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"

void PLXSlideTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    slideOption = F::U8(file);
    ReadBase(file);
}

void PLXSlideTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!app->CreateInstance(CLSID_RKSlideTransitionBlock, IID_IRKTransitionBlock, base) || !base)
        return;
    RKInterfacePtr<IRKSlideTransitionBlock> block;
    if (!base.QueryInto(IID_IRKSlideTransitionBlock, block))
        return;
    ApplyBase(base.Get());
    const int32_t direction = slideOption;
    block->SetDirection(&direction);
    session->AddBlock(base.Get());
}

uint32_t PLXSlideTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x00u;
}
