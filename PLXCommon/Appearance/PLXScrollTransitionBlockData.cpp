#include "PLXCommon/Appearance/PLXScrollTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"

namespace PLXScrollTransitionBlockDataLocal {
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

void PLXScrollTransitionBlockData::Read(RKFolderFile& file)
{
    using namespace PLXScrollTransitionBlockDataLocal;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    PLXReadStoredRect(file, startRect);
    alphaStart = I16Or(file, 0);
    scrollOption = U8Or(file, 0);
    ReadBase(file);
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

void PLXScrollTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKScrollTransitionBlock, IID_IRKSimpleTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    block->SetStartRect(startRect);
    ApplyBase(base.Get());
    base->SetClipToArea(true);
    block->SetOpacity(alphaStart, alphaEnd, alphaEasing);
    block->SetBlurX(blurAStart, blurAEnd, blurAEasing);
    block->SetBlurY(blurBStart, blurBEnd, blurBEasing);
    block->SetBlurPasses(passesStart, passesEnd, passesEasing);
    session->AddBlock(base.Get());
}

uint32_t PLXScrollTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x01u;
}
