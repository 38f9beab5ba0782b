#include "vanim/RKVABitmapObject.h"

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "vanim/RKVADrawableKinds.h"

IRKUnknown* RKCreateVABitmapObject(void*)
{
    return static_cast<IRKVABitmapObject*>(new RKVABitmapObject);
}

bool RKVABitmapObject::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKVABitmapObject))
        return Answer(static_cast<IRKVABitmapObject*>(this), out);
    return RKVADrawObject::QueryInterface(iid, out);
}

void RKVABitmapObject::DropCopy()
{
    if (m_converted) {
        m_converted->Close();
        m_converted.Release();
    }
}

void RKVABitmapObject::SetBitmap(const RKInterfacePtr<IRKGfxSurface>& bitmap)
{
    m_bitmap = bitmap;
    DropCopy();
}

bool RKVABitmapObject::MakeCopy(IRKGfxDrawTarget* target)
{
    RKApp* app = RKApp::GetCurrent();
    if (!app || !target)
        return false;
    const RKRect r = m_bitmap->GetRect();
    RKInterfacePtr<IRKDIBSurface> dib;
    if (!app->CreateInstance(CLSID_RKDIBSurface, IID_IRKDIBSurface, dib) || !dib)
        return false;
    RKInterfacePtr<IRKGfxSurface> copy;
    if (!dib.QueryInto(IID_IRKGfxSurface, copy) || !copy)
        return false;
    RKGfxPixelFormat format;
    target->GetPixelFormat(format);
    if (!dib->CreateWithPixelFormat(r, format))
        return false;
    copy->SetAlphaMode(m_bitmap->GetAlphaMode());
    // The pixels once, converted by the drawing library.
    const RKGfxTransformChain identity;
    m_bitmap->Draw(copy.Get(), r, identity, RKGfxDrawRequest(RKGfxRegion(r), 255), 0);
    if (m_bitmap->GetAlphaMode() == 1) {
        RKInterfacePtr<IRKAlphaSurface> from, to;
        m_bitmap->GetAlphaSurface(from);
        copy->GetAlphaSurface(to);
        if (from && to)
            to->CopyRect(from.Get(), r, r);
    }
    m_converted = copy;
    return true;
}

void RKVABitmapObject::Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local,
                            const RKGfxTransformChain* parent, float, RKGfxPolygonDrawData* data)
{
    if (!m_bitmap || !target)
        return;
    RKGfxPixelFormat mine, theirs;
    m_bitmap->GetPixelFormat(mine);
    target->GetPixelFormat(theirs);
    const RKGfxTransformChain chain = RKVAFullChain(local, parent);
    const RKGfxDrawRequest none;
    const RKGfxDrawRequest& state = data ? data->drawState : none;
    const RKRect r = m_bitmap->GetRect();
    if (mine == theirs) {
        m_bitmap->Draw(target, r, chain, state, 0);
        DropCopy();
        return;
    }
    if (!m_converted && !MakeCopy(target))
        return;
    m_converted->Draw(target, r, chain, state, 0);
}

void RKVABitmapObject::GetObjectRect(RKGfxObjectRect* out)
{
    if (!out)
        return;
    if (m_boundsSource) {
        RKFloatRect r;
        m_boundsSource->GetFloatBounds(r);
        out->SetFloatRect(r);
    } else if (m_bitmap) {
        out->SetRect(m_bitmap->GetRect());
    }
}
