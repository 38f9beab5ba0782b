#include "PLXCommon/Appearance/PLXGradientAlphaTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"

namespace PLXGradientAlphaTransitionBlockDataLocal {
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

void PLXGradientAlphaTransitionBlockData::Read(RKFolderFile& file)
{
    using namespace PLXGradientAlphaTransitionBlockDataLocal;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    mask.Read(file);
    ReadBase(file);
    maskOption = I16Or(file, -1);
}

void PLXGradientAlphaTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKGradientMaskRevealTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKGradientMaskRevealTransitionBlock, IID_IRKGradientMaskRevealTransitionBlock,
                             block) ||
        !block)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!block.QueryInto(IID_IRKTransitionBlock, base))
        return;
    // The mask picture comes from the mask resolver; without one, or without
    // a picture, the block adds nothing.
    RKInterfacePtr<IRKGfxSurface> surface;
    const MaskResolver& resolver = GetMaskResolver();
    if (!resolver || !resolver(mask, uint8_t(maskOption & 0xFF), surface) || !surface)
        return;
    ApplyBase(base.Get());
    block->SetFeather(maskOption == -1 ? 0 : maskOption);
    block->SetGradient(surface.Get());
    session->AddBlock(base.Get());
}

uint32_t PLXGradientAlphaTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return (maskOption > 0 || kind == 8) ? 0x27u : 0x60u;
}

namespace PLXGradientAlphaTransitionBlockDataLocal {
PLXGradientAlphaTransitionBlockData::MaskResolver& Resolver()
{
    static PLXGradientAlphaTransitionBlockData::MaskResolver resolver;
    return resolver;
}
}

void PLXGradientAlphaTransitionBlockData::SetMaskResolver(MaskResolver resolver)
{
    PLXGradientAlphaTransitionBlockDataLocal::Resolver() = std::move(resolver);
}

const PLXGradientAlphaTransitionBlockData::MaskResolver& PLXGradientAlphaTransitionBlockData::GetMaskResolver()
{
    return PLXGradientAlphaTransitionBlockDataLocal::Resolver();
}
