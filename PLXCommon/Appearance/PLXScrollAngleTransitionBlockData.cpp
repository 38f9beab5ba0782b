#include "PLXCommon/Appearance/PLXScrollAngleTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"

void PLXScrollAngleTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    angle = F::I32(file);
    ReadBase(file);
    angleValueA = I32Or(file, 0);
    angleValueB = I32Or(file, 0);
    angleValueC = I32Or(file, 0);
    angleValueD = I32Or(file, 0);
    angleValueE = I32Or(file, 0);
}

void PLXScrollAngleTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKScrollAngleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKScrollAngleTransitionBlock, IID_IRKScrollAngleTransitionBlock, block) || !block)
        return;
    block->SetAngle(angle);
    block->SetBlurStart(angleValueA, angleValueB);
    block->SetBlurEnd(angleValueC, angleValueD);
    block->SetFade(angleValueE);
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    ApplyBase(base.Get());
    session->AddBlock(base.Get());
}

uint32_t PLXScrollAngleTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return stepped ? 0x83u : 0x81u;
}
