#include "PLXCommon/Appearance/PLXPageCurlTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"

void PLXPageCurlTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    curlRadius = F32(file);
    curlAngle = F32(file);
    ReadBase(file);
}

void PLXPageCurlTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKPageCurlTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKPageCurlTransitionBlock, IID_IRKPageCurlTransitionBlock, block) || !block)
        return;
    block->SetStartRect(rect);
    IRKTransitionBlock* base = block.Get();
    ApplyBase(base);
    block->SetRadius(curlRadius, true);
    const float radians = curlAngle * 0.017453292f;
    block->SetAngle(radians);
    session->AddBlock(base);
}

uint32_t PLXPageCurlTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x0Bu;
}
