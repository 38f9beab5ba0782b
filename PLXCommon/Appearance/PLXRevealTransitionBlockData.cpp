#include "PLXCommon/Appearance/PLXRevealTransitionBlockData.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"

void PLXRevealTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    ReadRampHead(file);
    ReadBase(file);
    ReadRampTail(file);
    mixStart = I32Or(file, 256);
    mixEnd = I32Or(file, 256);
    mixEasing = I32Or(file, 0);
}

void PLXRevealTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!CreateRampBlock(session, CLSID_RKRevealTransitionBlock, block, base))
        return;
    block->SetMix(mixStart, mixEnd, mixEasing);
    session->AddBlock(base.Get());
}

uint32_t PLXRevealTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return alphaStart != 0 ? 0x07u : 0x20u;
}
