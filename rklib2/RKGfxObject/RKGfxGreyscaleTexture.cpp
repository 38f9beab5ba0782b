#include "rklib2/RKGfxObject/RKGfxGreyscaleTexture.h"

#include <emmintrin.h>

#include <cstring>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawTarget.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKGfxLib2/IRKVideoStream.h"

namespace RKGfxGreyscaleTextureLocal {

const RKRect kUnset{0, 0, -1, -1};

bool Unset(const RKRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

RKInterfacePtr<IRKGfxSurface> NewSurface(IRKGfxSession* session)
{
    RKInterfacePtr<IRKGfxSurface> surface;
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, surface, session);
    return surface;
}

// Gives an 8-bit surface grey pixels for the rectangle.
void MakeGrey(IRKGfxSurface* surface, const RKRect& rect)
{
    if (!surface)
        return;
    RKInterfacePtr<IRKDIBSurface> dib;
    if (surface->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()) && dib)
        dib->CreateGrey(rect);
}

// Short rows are copied in 16-byte steps, the last step overlapping the one
// before it: a call to the library copy costs as much as a tile row's bytes.
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t n)
{
    if (n < 16 || n > 256) {
        std::memcpy(to, from, n);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    if (i < n)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16)));
}

} // namespace RKGfxGreyscaleTextureLocal

using namespace RKGfxGreyscaleTextureLocal;

RKGfxGreyscaleTextureResource::RKGfxGreyscaleTextureResource()
{
    m_sourceSurface = NewSurface(nullptr);
    m_greySurface = NewSurface(nullptr);
    m_textureSurface = NewSurface(nullptr);
    MakeGrey(m_textureSurface.Get(), RKRect(0, 0, 2, 2));
    if (RKApp* app = RKApp::GetCurrent()) {
        void* mapper = nullptr;
        if (app->GetSingleton(CLSID_RKGfxTextureMapper2, IID_IRKGfxTextureMapper2, &mapper, nullptr, true))
            m_textureMapper = static_cast<IRKGfxTextureMapper2*>(mapper);
    }
}

RKGfxGreyscaleTextureResource::~RKGfxGreyscaleTextureResource()
{
    SetUpdating(false, 0);
    if (m_textureMapper)
        static_cast<IRKReferenceClass2*>(m_textureMapper)->Release();
    for (auto* surface : {&m_textureSurface, &m_greySurface, &m_sourceSurface})
        if (*surface)
            (*surface)->Close();
}

bool RKGfxGreyscaleTextureResource::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxGreyscaleTextureResource))
        return Answer(static_cast<IRKGfxGreyscaleTextureResource*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

void RKGfxGreyscaleTextureResource::EndImageUse()
{
    if (!m_imageSource)
        return;
    m_imageSource->Unload();
    m_imageSource->RemoveUser();
    m_imageSource = nullptr;
}

void RKGfxGreyscaleTextureResource::Close()
{
    EndImageUse();
    SetUpdating(false, 0);
    RKGfxObject::Close();
}

void RKGfxGreyscaleTextureResource::UpdateDrawState(RKGfxDrawContextState& state)
{
    state.coverage.SetEmpty();
    state.coverageKind = 1;
}

void RKGfxGreyscaleTextureResource::DrawRect(IRKGfxDrawTarget*, const RKGfxTransformChain&, const RKRect&, int32_t) {}

RKRect RKGfxGreyscaleTextureResource::Box()
{
    return GetArea().GetOuterRect();
}

// The colour surface is made for the display of the host's session, so the
// source draws as it would on screen; the grey one takes its size.
void RKGfxGreyscaleTextureResource::SizeSurfaces(const RKRect& rect)
{
    MakeGrey(m_greySurface.Get(), rect);
    RKInterfacePtr<IRKGfxSession> session;
    if (IRKGfxDrawContextHost* host = GetHost())
        host->GetSession(session);
    if (session || !m_sourceSurface) {
        if (m_sourceSurface)
            m_sourceSurface->Close();
        m_sourceSurface = NewSurface(session.Get());
    }
    if (!m_sourceSurface)
        return;
    RKInterfacePtr<IRKDIBSurface> dib;
    bool made = false;
    if (session) {
        try {
            m_sourceSurface->Create(rect);
            made = true;
        } catch (...) {
        }
    }
    // Without a session (not attached yet) a true-colour surface serves.
    if (!made && m_sourceSurface->QueryInterface(IID_IRKDIBSurface, dib.GetVoidAddressOf()) && dib)
        dib->CreateWithDepth(rect, 32);
}

void RKGfxGreyscaleTextureResource::PaintBox(IRKGfxFill* fill, IRKGfxDrawTarget* target,
                                             const RKGfxTransformChain& chain, const RKGfxDrawRequest& request,
                                             const RKRect& box)
{
    RKApp* app = RKApp::GetCurrent();
    if (!fill || !target || !app || box.IsEmpty())
        return;
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    auto* mapping = dynamic_cast<IRKGfxBrushMapBase*>(brush.Get());
    if (!brush || !mapping)
        return;
    mapping->SetPolygonPreTransformed(0);
    mapping->SetSourceRect(box);
    RKInterfacePtr<IRKPolygon> polygon;
    if (!app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, polygon) || !polygon)
        return;
    RKFloatRect r(float(box.left), float(box.top), float(box.right), float(box.bottom));
    polygon->AddRectangle(&r, true);
    brush->FillTransformed(target, polygon.Get(), 0, &chain, &request, nullptr, nullptr);
}

void RKGfxGreyscaleTextureResource::SetImageSource(IRKGfxImage* image, bool tile)
{
    m_sourceKind = kImageSource;
    if (!image || !image->Load())
        return;
    EndImageUse();
    image->AddUser();
    m_imageSource = image;
    m_tile = tile;
    RKRect rect;
    image->GetRect(rect);
    SizeSurfaces(rect);
    m_prepared = false;
    if (GetHost())
        Invalidate();
}

void RKGfxGreyscaleTextureResource::SetVideoSource(IRKVideoStream* stream, bool tile, bool play)
{
    m_sourceKind = kVideoSource;
    if (play && stream) {
        stream->Play(RKApp::GetCurrent() ? RKApp::GetCurrent()->GetCurrentTime() : 0);
        SetUpdating(true, 0);
    }
    m_videoSource = stream;
    m_playing = play;
    m_tile = tile;
    const RKSysBitmapInfoHeader* format = stream ? stream->GetFormat() : nullptr;
    if (format)
        SizeSurfaces(RKRect(0, 0, format->biWidth, format->biHeight < 0 ? -format->biHeight : format->biHeight));
    m_prepared = false;
    if (GetHost())
        Invalidate();
}

RKRect RKGfxGreyscaleTextureResource::GetSourceRect()
{
    RKRect rect = kUnset;
    if (m_sourceKind == kImageSource && m_imageSource) {
        m_imageSource->GetRect(rect);
    } else if (m_sourceKind == kVideoSource && m_videoSource) {
        if (const RKSysBitmapInfoHeader* format = m_videoSource->GetFormat())
            rect = RKRect(0, 0, format->biWidth, format->biHeight < 0 ? -format->biHeight : format->biHeight);
    }
    return rect;
}

void RKGfxGreyscaleTextureResource::UpdateTexture(IRKGfxDrawTarget*, const RKGfxTransformChain&, const RKRect&,
                                                  int32_t)
{
    if (!m_imageSource && !m_videoSource)
        return;
    const RKRect box = Box();
    const RKRect source = GetSourceRect();
    if (Unset(source) || !m_sourceSurface || !m_greySurface || !m_textureSurface)
        return;
    const bool wasPrepared = m_prepared;
    if (!m_prepared) {
        RKInterfacePtr<IRKGfxDrawTarget> target;
        m_sourceSurface->QueryInterface(IID_IRKGfxDrawTarget, target.GetVoidAddressOf());
        RKGfxTransformChain identity;
        RKGfxDrawRequest request(RKGfxRegion(source), 255);
        if (target) {
            if (m_sourceKind == kImageSource && m_imageSource)
                m_imageSource->Draw(target.Get(), source, identity, request);
            else if (m_sourceKind == kVideoSource && m_videoSource)
                m_videoSource->Draw(target.Get(), source, &identity, request);
        }
        m_sourceSurface->MakeGreyMask(m_greySurface, source);
    }
    if (!wasPrepared || !(box == m_lastBox)) {
        bool changed = false;
        m_textureSurface->SetRect(box, &changed);
        RKDibLockScope from(m_greySurface.Get(), m_greySurface->GetRect(), 1);
        RKDibLockScope to(m_textureSurface.Get(), box, 0);
        if (from.GetBuffer() && to.GetBuffer() && from.GetBuffer()->BitsPerPixel() == 8 &&
            to.GetBuffer()->BitsPerPixel() == 8) {
            if (m_tile)
                Tile(*from.GetBuffer(), *to.GetBuffer());
            else
                Stretch(*from.GetBuffer(), *to.GetBuffer());
        }
        m_lastBox = box;
    }
    m_prepared = true;
}

void RKGfxGreyscaleTextureResource::Stretch(const RKGfxPixelBuffer& source, RKGfxPixelBuffer& destination)
{
    const int32_t sw = source.rect.Width(), sh = source.rect.Height();
    const int32_t tw = destination.rect.Width(), th = destination.rect.Height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    const uint32_t stepX = uint32_t(double(sw) * 65536.0 / double(tw));
    const uint32_t stepY = uint32_t(double(sh) * 65536.0 / double(th));
    uint32_t position = 0; // source rows counted from the source's top
    int64_t lastRow = -1;
    for (int32_t y = 0; y < th; ++y) {
        uint8_t* out = destination.GetPixelAddress(destination.rect.left, destination.rect.top + y);
        const int64_t row = position >> 16;
        if (row == lastRow && y > 0) {
            std::memcpy(out, destination.GetPixelAddress(destination.rect.left, destination.rect.top + y - 1),
                        size_t(tw));
        } else {
            const uint8_t* in = source.GetPixelAddress(source.rect.left, source.rect.top + int32_t(row));
            uint32_t u = 0;
            for (int32_t i = 0; i < tw; ++i, u += stepX)
                out[i] = in[u >> 16];
            lastRow = row;
        }
        position += stepY;
    }
}

void RKGfxGreyscaleTextureResource::Tile(const RKGfxPixelBuffer& source, RKGfxPixelBuffer& destination)
{
    const int32_t sw = source.rect.Width(), sh = source.rect.Height();
    const int32_t tw = destination.rect.Width(), th = destination.rect.Height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    // The picture repeats from the top-left corner; the last column and row
    // of tiles are cut. The first band of rows is built from the source: each
    // is its source row copied once per whole tile, then the remainder; every
    // later row repeats the row one tile height above it.
    const int32_t across = tw / sw, restColumns = tw % sw;
    const uint8_t* in = source.GetPixelAddress(source.rect.left, source.rect.top);
    uint8_t* row = destination.GetPixelAddress(destination.rect.left, destination.rect.top);
    const ptrdiff_t band = ptrdiff_t(sh) * destination.pitch;
    for (int32_t y = 0; y < th; ++y, row += destination.pitch) {
        if (y >= sh) {
            RKGfxGreyscaleTextureLocal::CopyBytes(row, row - band, size_t(tw));
            continue;
        }
        uint8_t* out = row;
        for (int32_t k = 0; k < across; ++k, out += sw)
            RKGfxGreyscaleTextureLocal::CopyBytes(out, in, size_t(sw));
        RKGfxGreyscaleTextureLocal::CopyBytes(out, in, size_t(restColumns));
        in += source.pitch;
    }
}

void RKGfxGreyscaleTextureResource::Update(uint32_t time, bool& keep)
{
    keep = false;
    if (!m_videoSource || !m_playing)
        return;
    RKRect dirty(0, 0, 0, 0);
    uint32_t next = 0;
    if (!m_videoSource->Update(time, dirty, next)) {
        // A playing source loops.
        m_videoSource->Stop();
        m_videoSource->Seek(0);
        m_videoSource->Play(time);
    }
    if (!dirty.IsEmpty() && m_greySurface) {
        // The changed part goes mid grey until the next pass draws the frame.
        RKRect part;
        if (part.Intersect(dirty, m_greySurface->GetRect())) {
            RKDibLockScope lock(m_greySurface.Get(), part, 0);
            if (RKGfxPixelBuffer* b = lock.GetBuffer(); b && b->BitsPerPixel() == 8)
                for (int32_t y = part.top; y < part.bottom; ++y)
                    std::memset(b->GetPixelAddress(part.left, y), 0x80, size_t(part.Width()));
        }
        if (GetHost())
            Invalidate();
    }
    m_prepared = false;
    keep = true;
}
