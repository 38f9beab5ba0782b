#include "PLXCommon/Appearance/PLXSimple3DTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"

namespace PLXSimple3DTransitionBlockDataLocal {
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

void PLXSimple3DTransitionBlockData::Read(RKFolderFile& file)
{
    using namespace PLXSimple3DTransitionBlockDataLocal;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    float* values[6] = {&viewA, &viewB, &viewC, &turnA, &turnB, &turnC};
    for (float* v : values)
        *v = F32(file);
    // Older files stored these values times 3.14 (the float, not pi).
    if (file.GetVersion() <= 0x5000039)
        for (float* v : values)
            *v = *v / 3.14f;
    shiftA = int16_t(F::U16(file));
    shiftB = int16_t(F::U16(file));
    shiftC = int16_t(F::U16(file));
    threeDOption = F::U8(file);
    ReadBase(file);
    centreX = F32Or(file, 0.5f);
    centreY = F32Or(file, 0.5f);
}

void PLXSimple3DTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RK3DTransitionBlock, IID_IRKSimpleTransitionBlock, block) || !block)
        return;
    RKInterfacePtr<IRK3DTransitionBlock> effect;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRK3DTransitionBlock, effect) || !block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    block->SetStartRect(rect);
    ApplyBase(base.Get());
    effect->SetZoom(&viewA, &viewB, &viewC);
    effect->SetAngles(&turnA, &turnB, &turnC);
    effect->SetValues(shiftA, shiftB, shiftC);
    effect->SetFlipMode(threeDOption);
    effect->SetCentre(RKFloatPoint(centreX, centreY));
    session->AddBlock(base.Get());
}

uint32_t PLXSimple3DTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x8Bu;
}
