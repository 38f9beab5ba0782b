#include "PLXCommon/Appearance/PLXBlockTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"

namespace PLXBlockTransitionBlockDataLocal {
using F = PLXFieldReader;
// Guarded fields keep the given value when the record ends before them.
inline int32_t I32Or(RKFolderFile& f, int32_t v) { return F::Or<int32_t>([&] { return F::I32(f); }, v); }
inline int16_t I16Or(RKFolderFile& f, int16_t v) { return F::Or<int16_t>([&] { return int16_t(F::U16(f)); }, v); }
inline uint8_t U8Or(RKFolderFile& f, uint8_t v) { return F::Or<uint8_t>([&] { return F::U8(f); }, v); }
inline float F32(RKFolderFile& f)
{
    uint32_t bits = F::U32(f);
    float v;
    static_assert(sizeof v == 4);
    std::memcpy(&v, &bits, 4);
    return v;
}
inline float F32Or(RKFolderFile& f, float v) { return F::Or<float>([&] { return F32(f); }, v); }
}

void PLXBlockTransitionBlockData::Read(RKFolderFile& file)
{
    using namespace PLXBlockTransitionBlockDataLocal;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    columns = F::I32(file);
    rows = F::I32(file);
    pieceOption = F::U8(file);
    ReadBase(file);
}

void PLXBlockTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKBlockTransitionBlock, IID_IRKSimpleTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKBlockTransitionBlock> effect;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKBlockTransitionBlock, effect) || !block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    block->SetStartRect(rect);
    ApplyBase(base.Get());
    effect->SetGrid(columns, rows);
    const int32_t pattern = pieceOption;
    effect->SetPattern(&pattern);
    session->AddBlock(base.Get());
}

uint32_t PLXBlockTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x20u;
}
