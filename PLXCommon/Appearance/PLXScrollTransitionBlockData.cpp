#include "PLXCommon/Appearance/PLXScrollTransitionBlockData.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"

void PLXScrollTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    ReadRampHead(file);
    scrollOption = U8Or(file, 0);
    ReadBase(file);
    ReadRampTail(file);
}

void PLXScrollTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!CreateRampBlock(session, CLSID_RKScrollTransitionBlock, block, base))
        return;
    session->AddBlock(base.Get());
}

uint32_t PLXScrollTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x01u;
}
