#include "PLXCommon/Appearance/PLXGradientAlphaTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXImageRequest.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"

namespace PLXGradientAlphaTransitionBlockDataLocal {

// The mask picture through the image manager, on a session of its own: the
// image is loaded, its surface copied for the block (the image is unloaded
// again at once, as the cache may drop its pixels) and the session closed.
bool LoadMask(const PLXResourceIdentifier& mask, uint8_t requestFlag, RKInterfacePtr<IRKGfxSurface>& out)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXImageManager* images = app ? app->GetImageManager() : nullptr;
    if (!images || mask.IsEmpty())
        return false;
    PLXImageRequest request;
    request.reserved1 = 0;
    request.transparencyMode = 0;
    request.transparentColour = 0xFFFFFFFF;
    request.transparencyByte = requestFlag;
    request.reserved2 = 0;
    RKInterfacePtr<IRKGfxSession> session;
    if (!app->CreateInstance(CLSID_RKGfxSession, IID_IRKGfxSession, session) || !session)
        return false;
    session->Init(0, 0, -1);
    bool made = false;
    if (RKInterfacePtr<IRKGfxImage> image = images->GetImage(mask, request, session.Get())) {
        if (image->Load()) {
            RKInterfacePtr<IRKGfxSurface> surface;
            if (auto bitmap = RKQueryInterface<IRKGfxBitmapImage>(image.Get(), IID_IRKGfxBitmapImage))
                bitmap->GetSurface(surface);
            // A 32-bit copy the block can draw into its grey plane whatever
            // kind of surface the picture came as.
            RKInterfacePtr<IRKGfxSurface> copy;
            const RKRect rect = surface ? surface->GetRect() : RKRect();
            if (surface && !rect.IsEmpty() && app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, copy) &&
                copy) {
                auto dib = RKQueryInterface<IRKDIBSurface>(copy.Get(), IID_IRKDIBSurface);
                if (dib && dib->CreateWithDepth(rect, 32)) {
                    surface->DrawAt(static_cast<IRKGfxDrawTarget*>(copy.Get()), rect, RKPoint(0, 0), RKGfxRegion(rect),
                                    255, 0);
                    out = copy;
                    made = true;
                }
            }
            image->Unload();
        }
    }
    session->Close();
    return made;
}

} // namespace PLXGradientAlphaTransitionBlockDataLocal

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
    // The mask picture comes from the image manager, or from the resolver a
    // test installs; without a picture the block adds nothing.
    RKInterfacePtr<IRKGfxSurface> surface;
    const MaskResolver& resolver = GetMaskResolver();
    const bool found = resolver ? resolver(mask, uint8_t(maskOption & 0xFF), surface)
                                : PLXGradientAlphaTransitionBlockDataLocal::LoadMask(mask, uint8_t(maskOption & 0xFF), surface);
    if (!found || !surface)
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
