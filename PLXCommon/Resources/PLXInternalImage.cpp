#include "PLXCommon/Resources/PLXInternalImage.h"

#include <cstring>

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Resources/RKInternalImageReader.h"
#include "platform/RKSysDC.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKUtil2/RKUnknown.h"

// Decodes the resource each time the bitmap image loads.
class PLXInternalImageSource : public RKUnknown, public virtual IRKGfxBitmapImageSrc {
public:
    PLXInternalImageSource(const PLXResourceIdentifier& identifier, uint32_t key, int32_t tolerance,
                           const RKRect& sourceRect)
        : m_identifier(identifier), m_key(key), m_tolerance(tolerance), m_sourceRect(sourceRect)
    {
    }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxBitmapImageSrc))
            return Answer(static_cast<IRKGfxBitmapImageSrc*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void CreateSurface(RKInterfacePtr<IRKGfxSurface>& out, IRKGfxSession* session) override;

private:
    // Frame 0 of the resource into the reader; false when it is no picture.
    bool Decode(RKInternalImageReader& reader);

    PLXResourceIdentifier m_identifier;
    uint32_t m_key;
    int32_t m_tolerance;
    RKRect m_sourceRect;
};

bool PLXInternalImageSource::Decode(RKInternalImageReader& reader)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (!resources)
        return false;
    const int32_t handle = resources->OpenResource(m_identifier, -1);
    if (handle == -1 || !resources->LockResource(handle))
        return false;
    bool ok = false;
    try {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        resources->GetResourceData(handle, &data, &size);
        ok = reader.OpenMemory(data, size, false) && reader.GoToFrame(0);
        // The surface holds the pixels; the data may go.
        if (!ok)
            reader.Close();
    } catch (...) {
        reader.Close();
        ok = false;
    }
    resources->UnlockResource(handle);
    return ok;
}

void PLXInternalImageSource::CreateSurface(RKInterfacePtr<IRKGfxSurface>& out, IRKGfxSession* session)
{
    out.Release();
    RKInternalImageReader reader;
    if (!Decode(reader))
        return;
    RKDIBSurface* picture = reader.GetSurface();
    const RKSysBitmapInfo* info = picture ? picture->GetBitmapInfo() : nullptr;
    if (!info)
        return;
    const int32_t w = info->bmiHeader.biWidth;
    const int32_t h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    RKRect r(0, 0, w, h);
    if (m_sourceRect.right >= m_sourceRect.left && m_sourceRect.bottom >= m_sourceRect.top &&
        !r.Intersect(m_sourceRect))
        return;
    if (r.IsEmpty())
        return;
    RKInterfacePtr<IRKAlphaSurface> sourcePlane;
    picture->GetAlphaPlane(sourcePlane);
    RKInterfacePtr<RKDIBSurface> made;
    made.Attach(new RKDIBSurface(nullptr, session));
    if (sourcePlane || m_key != 0xFFFFFFFFu)
        made->SetAlphaMode(1);
    // The handed-out surface holds the rectangle, in picture coordinates.
    if (!made->CreateWithDepth(r, 32))
        return;
    RKGfxDC* dc = made->GetDC(false);
    if (!dc || !dc->GetHDC()) {
        made->ReleaseDC();
        return;
    }
    // Rows of the DIB from the rectangle's top; the DC's origin is r's top left.
    const bool topDown = info->bmiHeader.biHeight < 0;
    dc->GetHDC()->SetDIBitsToDevice(0, 0, uint32_t(r.Width()), uint32_t(r.Height()), r.left,
                                    topDown ? r.top : h - r.bottom, 0, uint32_t(h), picture->GetBits(), info,
                                    RKSYS_DIB_RGB_COLORS);
    made->ReleaseDC();
    RKInterfacePtr<IRKAlphaSurface> plane;
    made->GetAlphaPlane(plane);
    if (sourcePlane && plane) {
        RKGfxSurfaceLock from(sourcePlane.Get(), r, 1, 0);
        RKGfxSurfaceLock to(plane.Get(), made->GetRect(), 1, 0);
        if (from.GetBits() && to.GetBits())
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::memcpy(to.GetBits()->GetPixelAddress(r.left, y), from.GetBits()->GetPixelAddress(r.left, y),
                            size_t(r.Width()));
    } else if (m_key != 0xFFFFFFFFu) {
        made->AlphaFromColourKey(made->GetRect(), m_key, m_tolerance);
    }
    out = RKInterfacePtr<IRKGfxSurface>(static_cast<IRKGfxSurface*>(made.Get()));
}

PLXInternalImage::PLXInternalImage(const PLXResourceIdentifier& identifier, uint32_t transparentKey,
                                   int32_t tolerance, const RKRect& sourceRect)
    : m_source(new PLXInternalImageSource(identifier, transparentKey, tolerance, sourceRect))
{
}

PLXInternalImage::~PLXInternalImage()
{
    m_source->Release();
}

bool PLXInternalImage::CreateGfxImage(RKInterfacePtr<IRKGfxImage>& out)
{
    auto* image = new RKGfxBitmapImage;
    image->SetSource(m_source);
    out.Attach(static_cast<IRKGfxImage*>(image));
    return true;
}

PLXGfxImage* PLXInternalImage::Create(const PLXImageKindArguments& arguments)
{
    if (!arguments.key || !arguments.key->identifier.HasResourceNumber())
        return nullptr;
    const PLXImageKey& key = *arguments.key;
    return new PLXInternalImage(key.identifier, key.transparentColour, int32_t(key.transparencyByte), key.targetRect);
}
