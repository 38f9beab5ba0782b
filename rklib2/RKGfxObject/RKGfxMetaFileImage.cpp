#include "rklib2/RKGfxObject/RKGfxMetaFileImage.h"

#include "platform/RKSysMetaFileHandle.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

bool RKGfxMetaFileImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxMetaFileImage))
        return Answer(static_cast<IRKGfxMetaFileImage*>(this), out);
    return RKGfxImageBase::QueryInterface(iid, out);
}

void RKGfxMetaFileImage::GetRect(RKRect& out)
{
    if (m_metaFileSource)
        m_metaFileSource->GetBounds(out);
}

void RKGfxMetaFileImage::GetOpaqueRegion(RKGfxRegion& region)
{
    region.SetEmpty();
}

bool RKGfxMetaFileImage::CanDrawWith(const RKGfxTransformChain& chain)
{
    return chain.GetKindFlags() < 3;
}

RKRect RKGfxMetaFileImage::Destination(const RKRect& source, const RKGfxTransformChain& chain)
{
    RKGfxObjectRect area;
    area.SetRect(source);
    area.Transform(chain);
    return area.GetInnerRect();
}

void RKGfxMetaFileImage::Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
                              const RKGfxDrawRequest& request)
{
    uint8_t enhanced = 0;
    void* handle = m_metaFileSource ? m_metaFileSource->GetMetaFile(&enhanced) : nullptr;
    if (!handle || !target)
        return;
    const RKRect r = Destination(source, chain);
    // The player keeps the metafile; what the handle names is held for the play.
    std::shared_ptr<const RKSysEnhMetaFile> enh;
    std::shared_ptr<const RKSysMetaFile> wmf;
    if (enhanced)
        enh = RKSysGetEnhMetaFile(static_cast<RKSysHENHMETAFILE>(handle));
    else
        wmf = RKSysGetMetaFile(static_cast<RKSysHMETAFILE>(handle));
    if (!enh && !wmf)
        return;
    RKGfxDC* dc = target->GetDC(true);
    if (!dc)
        return;
    dc->SetClipRegion(request.updateRegion);
    if (enh)
        dc->PlayEnhMetaFile(enh.get(), &r);
    else
        dc->PlayMetaFile(wmf.get(), &r);
    dc->ClearClip();
    target->ReleaseDC();
}

IRKUnknown* RKCreateGfxMetaFileImage(void*)
{
    return static_cast<IRKGfxImage*>(new RKGfxMetaFileImage);
}
