#include "PLXCommon/Resources/PLXExternalImage.h"

#include <cstring>
#include <vector>

#include "PLXCommon/Resources/PLXImageManager.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKFile2/RKImageLoader.h"
#include "rklib2/RKFile2/RKLoadedImage.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

PLXExternalImage::PLXExternalImage(const PLXResourceIdentifier& identifier, uint32_t transparentKey,
                                   int32_t tolerance, IRKGfxSession* session, const RKRect& sourceRect,
                                   int32_t displayMode)
    : PLXDIBImage(transparentKey, tolerance, session, sourceRect, displayMode), m_identifier(identifier)
{
}

RKInterfacePtr<RKDIBSurface> PLXExternalImage::WidenTo8Bits(RKInterfacePtr<RKDIBSurface> dib, bool keyed)
{
    const RKSysBitmapInfo* info = dib ? dib->GetBitmapInfo() : nullptr;
    if (!info || info->bmiHeader.biBitCount >= 8)
        return dib;
    const int32_t bits = info->bmiHeader.biBitCount;
    const int32_t w = info->bmiHeader.biWidth;
    const int32_t h = info->bmiHeader.biHeight;
    // The same table, so every index keeps its colour.
    std::vector<uint8_t> header(40 + 256 * 4, 0);
    RKSysBitmapInfoHeader wide = info->bmiHeader;
    wide.biBitCount = 8;
    wide.biClrUsed = 0;
    wide.biSizeImage = 0;
    wide.biCompression = RKSYS_BI_RGB;
    std::memcpy(header.data(), &wide, 40);
    RKPackedDIBLayout layout;
    if (!RKPackedDIB::ComputeLayout(&info->bmiHeader, &layout))
        return dib;
    std::memcpy(header.data() + 40, reinterpret_cast<const uint8_t*>(info) + 40, size_t(layout.colourCount) * 4);
    RKInterfacePtr<RKDIBSurface> widened;
    widened.Attach(new RKDIBSurface(nullptr, nullptr));
    if (keyed)
        widened->SetAlphaMode(1);
    if (!widened->CreateFromBitmapInfo(reinterpret_cast<const RKSysBitmapInfo*>(header.data())))
        return dib;
    RKPackedDIB from, to;
    if (!from.Attach(info, dib->GetBits()) || !to.Attach(widened->GetBitmapInfo(), widened->GetBits()))
        return dib;
    const int32_t rows = h < 0 ? -h : h;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* out = to.GetPixelPointer(0, y, nullptr);
        for (int32_t x = 0; x < w; ++x) {
            int32_t position = 0;
            const uint8_t* p = from.GetPixelPointer(x, y, &position);
            out[x] = uint8_t((*p >> (position * bits)) & ((1 << bits) - 1));
        }
    }
    dib->Close();
    return widened;
}

bool PLXExternalImage::Load()
{
    RKString path;
    if (!m_identifier.ResolveName(path) || path.IsEmpty())
        return false;
    RKLoadedImage loaded;
    if (!RKLoadImageFile(&loaded, path.GetText()))
        return false;
    const bool alpha = loaded.alpha != 0;
    if (GetKey() == 0xFFFFFFFFu)
        SetKey(loaded.transparentColour); // kept for later loads
    const uint32_t key = GetKey();
    RKInterfacePtr<RKDIBSurface> dib;
    dib.Attach(new RKDIBSurface(nullptr, nullptr));
    if (key != 0xFFFFFFFFu || alpha)
        dib->SetAlphaMode(1);
    // A picture that is only copied onto the surface below is read where the
    // loader left it; one that is widened or given alpha here is copied first.
    const RKSysBitmapInfoHeader* made = loaded.GetBitmap() ? &loaded.GetBitmap()->bmiHeader : nullptr;
    const bool readInPlace = made && key == 0xFFFFFFFFu && !alpha && made->biCompression == RKSYS_BI_RGB &&
                             (made->biBitCount == 24 || made->biBitCount == 32);
    if (!(readInPlace ? dib->AttachBitmapInfoInPlace(loaded.GetBitmap(), loaded.GetBlockSize())
                      : dib->AttachBitmapInfoCopy(loaded.GetBitmap(), loaded.GetBlockSize())))
        return false;
    dib = WidenTo8Bits(dib, key != 0xFFFFFFFFu || alpha);
    const RKSysBitmapInfoHeader& h = dib->GetBitmapInfo()->bmiHeader;
    const RKRect all(0, 0, h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight);
    // The key first; a file's own alpha then replaces it everywhere.
    if (key != 0xFFFFFFFFu)
        dib->AlphaFromColourKey(all, key, GetTolerance());
    if (alpha)
        dib->AlphaFromPixels(all);
    SetBitmap(dib.Get());
    dib->Close();
    return true;
}

PLXGfxImage* PLXExternalImage::Create(const PLXImageKindArguments& arguments)
{
    if (!arguments.key)
        return nullptr;
    const PLXImageKey& key = *arguments.key;
    return new PLXExternalImage(key.identifier, key.transparentColour, int32_t(key.transparencyByte),
                                arguments.session, key.targetRect, int32_t(key.imageOption));
}
