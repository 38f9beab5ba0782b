#include "PLXCommon/Appearance/PLXGradientAlphaTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"

void PLXGradientAlphaTransitionBlockData::Read(RKFolderFile& file)
{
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
