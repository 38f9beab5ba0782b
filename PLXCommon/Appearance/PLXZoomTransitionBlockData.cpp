#include "PLXCommon/Appearance/PLXZoomTransitionBlockData.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"

void PLXZoomTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    ReadRampHead(file);
    zoomOptionA = U8Or(file, 0);
    zoomOptionB = U8Or(file, 0);
    ReadBase(file);
    ReadRampTail(file);
}

void PLXZoomTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!CreateRampBlock(session, CLSID_RKZoomTransitionBlock, block, base))
        return;
    session->AddBlock(base.Get());
}

uint32_t PLXZoomTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return stepped ? 0x01u : 0x50u;
}
