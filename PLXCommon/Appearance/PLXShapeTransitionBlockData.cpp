#include "PLXCommon/Appearance/PLXShapeTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKShapeTransitionBlock.h"

void PLXShapeTransitionBlockData::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    ReadBase(file);
    shape = F::U8(file);
    shapeSizeA = int16_t(F::U16(file));
    shapeSizeB = int16_t(F::U16(file));
    shapeValueA = F::I32(file);
    shapeValueB = F::I32(file);
    shapeValueC = F::I32(file);
    shapeOptionA = F::U8(file);
    shapeOptionB = F::U8(file);
}

void PLXShapeTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKShapeTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKShapeTransitionBlock, IID_IRKShapeTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    ApplyBase(base.Get());
    const int32_t shapeValue = shape;
    block->SetShape(&shapeValue);
    block->SetGeometry(shapeSizeA, shapeSizeB, shapeValueA);
    block->SetBorder(shapeValueB, shapeValueC);
    block->SetOptions(shapeOptionA, shapeOptionB);
    session->AddBlock(base.Get());
}

uint32_t PLXShapeTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return shapeOptionA != 0 ? 0xE2u : 0x62u;
}
