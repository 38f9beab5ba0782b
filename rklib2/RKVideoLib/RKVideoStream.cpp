#include "rklib2/RKVideoLib/RKVideoStream.h"

#include <cstring>

#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVideoLib/IRKVideoPreviewImage.h"

bool RKVideoStream::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVideoStream)
        return Answer(static_cast<IRKVideoStream*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKVideoStream::IsTransparent()
{
    return HasAlpha() || GetTransparentColor() != -1;
}

void RKVideoStream::SetColorKey(int32_t keyColor, int32_t keyTolerance)
{
    m_keyColor = keyColor;
    m_keyTolerance = keyTolerance;
}

bool RKVideoNameEndsWith(const char* name, const char* suffix)
{
    if (!name || !suffix)
        return false;
    const size_t n = std::strlen(name), s = std::strlen(suffix);
    if (n < s)
        return false;
    for (size_t i = 0; i < s; ++i) {
        char a = name[n - s + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool RKVideoStream::OpenPreview(const char* file, int32_t& time, IRKGfxImage* image, const RKRect& rect,
                                int32_t keyColor, int32_t keyTolerance, int32_t size[2])
{
    RKInterfacePtr<IRKVideoPreviewImage> preview;
    if (!image || !image->QueryInterface(IID_IRKVideoPreviewImage, preview.GetVoidAddressOf()))
        return false;
    RKInterfacePtr<IRKGfxSession> session;
    preview->GetSession(session);
    if (!Open(file, session.Get(), rect, keyColor, keyTolerance))
        return false;
    try {
        int32_t count = 0, unit = 0;
        GetFrameInfo(count, unit);
        const int64_t length = int64_t(count) * int64_t(unit);
        int32_t at = time;
        if (at == -1)
            at = int32_t(length / 2000);
        if (at != 0 && RKVideoNameEndsWith(file, ".wmv"))
            at = 0;
        Seek(at);
        time = int32_t(length / 1000);
        RKRect dirty;
        uint32_t scratch = 0;
        Update(0, dirty, scratch);
        const RKSysBitmapInfoHeader* format = GetFormat();
        const int32_t w = format ? format->biWidth : 0;
        const int32_t h = format ? (format->biHeight < 0 ? -format->biHeight : format->biHeight) : 0;
        const RKRect whole(0, 0, w, h);
        if (keyColor != -1 || GetTransparentColor() != -1 || HasAlpha())
            preview->SetTransparent(true);
        preview->SetSize(whole);
        RKInterfacePtr<IRKGfxDrawTarget> target;
        preview->GetDrawTarget(target);
        if (target)
            Draw(target.Get(), whole, nullptr, RKGfxDrawRequest(RKGfxRegion(whole), 255));
        size[0] = w;
        size[1] = h;
    } catch (...) {
        Close();
        return false;
    }
    Close();
    return true;
}

void RKVideoStream::BlitFrame(IRKGfxSurface* surface, IRKGfxDrawTarget* target, const RKRect& rect,
                              const RKGfxTransformChain* transform, const RKGfxDrawRequest& state)
{
    if (!m_frameReady || !surface || !target || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    RKGfxPixelFormat targetFormat, surfaceFormat;
    target->GetPixelFormat(targetFormat);
    surface->GetPixelFormat(surfaceFormat);
    const RKGfxTransformChain identity;
    const RKGfxTransformChain& chain = transform ? *transform : identity;
    if (targetFormat.bitsPerPixel == 8 && surfaceFormat.bitsPerPixel == 8 && surface->GetAlphaMode() == 1) {
        RKInterfacePtr<IRKDIBSurface> from, to;
        surface->QueryInterface(IID_IRKDIBSurface, from.GetVoidAddressOf());
        target->QueryInterface(IID_IRKDIBSurface, to.GetVoidAddressOf());
        if (from && to)
            to->CopyFrom(from.Get());
        return;
    }
    if (targetFormat.bitsPerPixel != surfaceFormat.bitsPerPixel) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxSurface> between;
        if (!app || !app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, between) || !between)
            return;
        RKInterfacePtr<IRKDIBSurface> dib;
        if (!between->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()))
            return;
        const bool alpha = surface->GetAlphaMode() == 1;
        if (alpha)
            between->SetAlphaMode(1);
        // In the frame's own coordinates, so the copy needs no offset.
        if (!dib->CreateWithPixelFormat(rect, targetFormat))
            return;
        surface->Draw(between.Get(), rect, identity, RKGfxDrawRequest(RKGfxRegion(rect), 255),
                      alpha ? 0 : uint32_t(RKGfxDrawIgnoreSourceAlpha));
        between->Draw(target, rect, chain, state, 0);
        between->Close();
        return;
    }
    surface->Draw(target, rect, chain, state, 0);
}
