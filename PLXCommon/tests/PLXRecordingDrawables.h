#pragma once
// Stand-ins for the drawable kinds the build has no drawing for: each
// keeps the class it was made as, its size source and the last settings
// it was given, and draws nothing. Registered by the tests that need them
// after the real libraries, so that they are found first.
#include <cstdint>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "PLXCommon/Resources/PLXGfxImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxVectorImage.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

// The image drawable's settings, kept for the tests: the picture it was
// handed (as the bitmap the image cache made) and its placement.
class PLXRecordingImageSettings : public virtual IRKGfxImageObject {
public:
    void SetImage(IRKGfxImage* image) override
    {
        m_image = RKInterfacePtr<IRKGfxImage>(image);
        m_bitmap.Release();
        if (m_image)
            m_image.QueryInto(IID_IRKGfxBitmapImage, m_bitmap);
        shownPicture = m_bitmap.Get();
    }
    void SetOwner(IRKGfxImageObjectOwner*) override {}
    bool GetImageSize(RKPoint&) override { return false; }
    int32_t GetPlacement() override { return placement; }
    void SetPlacement(int32_t p) override { placement = p; }
    void OnImageChanged() override {}
    void OnImageFrame(int32_t) override {}
    void Clone(RKInterfacePtr<IRKGfxImageObject>&) override {}
    RKInterfacePtr<IRKGfxImage>& GetImage() override { return m_image; }
    void SetOffset(const RKFloatPoint&) override {}
    void SetAxisAligned(bool) override {}

    IRKGfxBitmapImage* shownPicture = nullptr;
    int32_t placement = 0;

private:
    RKInterfacePtr<IRKGfxImage> m_image;
    RKInterfacePtr<IRKGfxBitmapImage> m_bitmap;
};

class PLXRecordingDrawable : public RKGfxObject,
                             public virtual IRKGfxBorder,
                             public virtual IRKGfxAlphaElement,
                             public virtual IRKGfxFlare,
                             public virtual IRKGfxBlur,
                             public virtual IRKGfxShadow,
                             public virtual IRKGfxTexture,
                             public virtual IRKGfxGreyscaleTextureResource,
                             public PLXRecordingImageSettings {
public:
    explicit PLXRecordingDrawable(const char* kind) : made(kind) {}

    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKGfxBorder))
            return Answer(static_cast<IRKGfxBorder*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxAlphaElement))
            return Answer(static_cast<IRKGfxAlphaElement*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxFlare))
            return Answer(static_cast<IRKGfxFlare*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxBlur))
            return Answer(static_cast<IRKGfxBlur*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxShadow))
            return Answer(static_cast<IRKGfxShadow*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxTexture))
            return Answer(static_cast<IRKGfxTexture*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxGreyscaleTextureResource))
            return Answer(static_cast<IRKGfxGreyscaleTextureResource*>(this), out);
        if (IsEqualGUID(iid, IID_IRKGfxImageObject))
            return Answer(static_cast<IRKGfxImageObject*>(this), out);
        return RKGfxObject::QueryInterface(iid, out);
    }
    bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* source) override
    {
        sizeSource = source;
        return RKGfxObject::Init(group, source);
    }
    void SetBorder(const int32_t& s, int32_t f, const float& w, const float& w2, uint32_t c, uint32_t c2, int16_t a,
                   bool, int32_t e) override
    {
        style = s, flag = uint8_t(f), x = w, y = w2, colour = c, colour2 = c2, alpha = a, edges = uint32_t(e);
        calls.push_back("border");
    }
    void SetPen(IRKVectorPenProperties* p) override { pen = p; }
    bool IsShaped() override { return needsDirect; }
    void SetVectorImage(IRKGfxVectorImage* v) override { vector = v; }
    void GetShape(std::vector<RKVectorImageElement>**, RKVectorImageElement**, RKFloatRect) override {}
    void SetFill(IRKGfxFill* f) override
    {
        fill = f;
        calls.push_back("fill");
    }
    void SetVideoSource(IRKVideoStream*, bool tile, bool) override { flag = tile ? 1 : 0; }
    void SetSpread(const RKPoint& s) override { x = float(s.x), y = float(s.y); }
    void SetColour(uint32_t c) override { colour = c; }
    void SetSoftness(int32_t s) override { softness = s; }
    void SetHorizontalSize(int32_t h) override { x = float(h); }
    void SetVerticalSize(int32_t v) override { y = float(v); }
    void SetPasses(int32_t p) override { passes = p; }
    void SetOffset(const RKPoint& o) override { x = float(o.x), y = float(o.y); }
    void SetOpacity(int32_t a) override { alpha = a; }
    void SetStrength(const float& d) override
    {
        relief = d;
        calls.push_back("depth");
    }
    void SetImageSource(IRKGfxImage* i, bool tile) override
    {
        picture = dynamic_cast<IRKGfxBitmapImage*>(i), flag = tile ? 1 : 0;
    }
    void SetImage(IRKGfxImage* i) override
    {
        PLXRecordingImageSettings::SetImage(i);
        picture = shownPicture;
    }
    void SetOffset(const RKFloatPoint& o) override { PLXRecordingImageSettings::SetOffset(o); }
    using RKGfxObject::SetDepth;

    std::string made;
    IRKGfxGetObjectSize* sizeSource = nullptr;
    IRKGfxBitmapImage* picture = nullptr;
    IRKGfxVectorImage* vector = nullptr; // the border's outline picture
    int32_t style = -1, alpha = -1, softness = -1, passes = -1;
    uint8_t flag = 9;
    float x = -1, y = -1, relief = 99;
    uint32_t colour = 7, colour2 = 7, edges = 0;
    RKInterfacePtr<IRKGfxFill> fill;
    IRKUnknown* pen = nullptr;
    bool needsDirect = false;
    std::vector<std::string> calls; // the border, fill and depth settings, in order

protected:
    void DrawRect(IRKGfxDrawTarget*, const RKGfxTransformChain&, const RKRect&, int32_t) override {}
};

namespace PLXRecordingDrawablesDetail {
template <const char* Kind>
IRKUnknown* Make(void*)
{
    return static_cast<IRKGfxObject*>(new PLXRecordingDrawable(Kind));
}
inline constexpr char kBorder[] = "border", kShadow[] = "shadow", kFlare[] = "flare", kBlur[] = "blur",
                      kAlpha[] = "alpha", kTexture[] = "texture", kImage[] = "image";
inline const RKClassTableEntry kTable[] = {
    {&CLSID_RKGfxBorder, Make<kBorder>},   {&CLSID_RKGfxShadow, Make<kShadow>},
    {&CLSID_RKGfxFlare, Make<kFlare>},     {&CLSID_RKGfxBlur, Make<kBlur>},
    {&CLSID_RKGfxAlphaElement, Make<kAlpha>}, {&CLSID_RKGfxTexture, Make<kTexture>},
    {&CLSID_RKGfxImageObject, Make<kImage>}, {nullptr, nullptr},
};
} // namespace PLXRecordingDrawablesDetail

// The library of stand-ins, one reference for the caller.
inline IRKLibraryEntryPoint* PLXMakeRecordingDrawables()
{
    return new RKLibraryEntryPoint(PLXRecordingDrawablesDetail::kTable, -1);
}

// A cached picture as a bitmap kind hands it: a bitmap image the cache can
// count and load, which draws nothing.
class PLXRecordingPicture : public RKGfxBitmapImage {
public:
    void Draw(IRKGfxDrawTarget*, const RKRect&, const RKGfxTransformChain&, const RKGfxDrawRequest&) override {}
    void GetRect(RKRect& out) override { out = RKRect(0, 0, 8, 8); }
};

class PLXRecordingPictureKind : public PLXGfxImage {
public:
    bool Load() override { return true; }
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override
    {
        out.Attach(static_cast<IRKGfxImage*>(new PLXRecordingPicture));
    }
    void AttachDrawable(IRKGfxImage*) override {}
    void Reload() override {}
};

// A vector picture kind: a real vector image with no elements.
class PLXRecordingVectorKind : public PLXGfxImage {
public:
    bool Load() override { return true; }
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override
    {
        out.Attach(static_cast<IRKGfxImage*>(new RKGfxVectorImage));
    }
    void AttachDrawable(IRKGfxImage*) override {}
    void Reload() override {}
};

inline PLXGfxImage* PLXMakeRecordingVector(const PLXImageKindArguments&)
{
    return new PLXRecordingVectorKind;
}

// The image manager's constructor for the recording picture kind.
inline PLXGfxImage* PLXMakeRecordingPicture(const PLXImageKindArguments&)
{
    return new PLXRecordingPictureKind;
}
