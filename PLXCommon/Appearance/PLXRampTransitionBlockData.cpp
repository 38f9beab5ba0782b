#include "PLXCommon/Appearance/PLXRampTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"

void PLXRampTransitionBlockData::ReadRampHead(RKFolderFile& file)
{
    PLXReadStoredRect(file, startRect);
    alphaStart = I16Or(file, 0);
}

void PLXRampTransitionBlockData::ReadRampTail(RKFolderFile& file)
{
    blurAStart = I32Or(file, 0);
    blurBStart = I32Or(file, 0);
    blurAEnd = I32Or(file, 0);
    blurBEnd = I32Or(file, 0);
    alphaEnd = I16Or(file, 0);
    alphaEasing = I32Or(file, 0);
    passesStart = I32Or(file, 1);
    passesEnd = I32Or(file, 1);
    blurAEasing = I32Or(file, 0);
    blurBEasing = I32Or(file, 0);
    passesEasing = I32Or(file, 0);
}

bool PLXRampTransitionBlockData::CreateRampBlock(IRKTransitionSession* session, RKREFCLSID classId,
                                                 RKInterfacePtr<IRKSimpleTransitionBlock>& block,
                                                 RKInterfacePtr<IRKTransitionBlock>& base) const
{
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return false;
    if (!app->CreateInstance(classId, IID_IRKSimpleTransitionBlock, block) || !block)
        return false;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return false;
    block->SetStartRect(startRect);
    ApplyBase(base.Get());
    base->SetClipToArea(true);
    block->SetOpacity(alphaStart, alphaEnd, alphaEasing);
    block->SetBlurX(blurAStart, blurAEnd, blurAEasing);
    block->SetBlurY(blurBStart, blurBEnd, blurBEasing);
    block->SetBlurPasses(passesStart, passesEnd, passesEasing);
    return true;
}
