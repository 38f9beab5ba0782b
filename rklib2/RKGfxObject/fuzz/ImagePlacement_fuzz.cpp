// Fuzz target: an image drawable of any area (16-bit edges, empty and
// inverted ones too), picture size, placement, scroll offset (raw floats)
// and upright flag, under a move, scale or turn, drawn into a 64 x 48
// target through a real group and asked for its draw information.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint32_t Byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    int16_t Short() { return int16_t(Byte() | Byte() << 8); }
    float Float()
    {
        uint32_t w = Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24;
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
};

class Session : public RKUnknown, public virtual IRKGfxSession {
public:
    Session() { screen.SetDepth(32, false); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format = screen; }
    int32_t GetMode() override { return 0; }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
    RKInterfacePtr<IRKGfxSurface> CreateSurface() override
    {
        RKInterfacePtr<IRKGfxSurface> s;
        s.Attach(static_cast<IRKGfxSurface*>(new RKDIBSurface(nullptr, this)));
        return s;
    }
    RKGfxPixelFormat screen;
};

class Size : public RKUnknown, public virtual IRKGfxGetObjectSize {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
            return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    const RKGfxObjectRect& GetObjectRect() override { return area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify*) override {}
    void RemoveSizeNotify(IRKGfxObjectSizeNotify*) override {}
    RKGfxObjectRect area;
};

// A picture that loads but may report any rectangle (empty, inverted).
class Odd : public RKGfxImageBase {
public:
    void Draw(IRKGfxDrawTarget*, const RKRect&, const RKGfxTransformChain&, const RKGfxDrawRequest&) override {}
    void GetRect(RKRect& out) override { out = rect; }
    void Close() override {}
    void GetOpaqueRegion(RKGfxRegion& region) override { region.SetInfinite(); }
    bool Load() override { return AddLoad(); }
    void Unload() override { RemoveLoad(); }
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return false; }
    RKRect rect;
};

float Sane(float v, float limit)
{
    return std::isfinite(v) ? std::fmax(-limit, std::fmin(limit, v)) : 0.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp;
        for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint(),
                                        RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            a->RegisterLibrary(e);
            e->Release();
        }
        return a;
    }();
    (void)app;
    Reader in{data, size};
    RKInterfacePtr<Session> session;
    session.Attach(new Session);
    RKInterfacePtr<RKGfxDrawContextGroup> root;
    root.Attach(new RKGfxDrawContextGroup(nullptr, session.Get()));
    RKInterfacePtr<Size> area;
    area.Attach(new Size);
    int16_t edges[4];
    for (int16_t& e : edges)
        e = in.Short();
    area->area.SetRect(RKRect(edges[0], edges[1], edges[2], edges[3]));

    RKInterfacePtr<RKGfxImageObject> d;
    d.Attach(new RKGfxImageObject);
    d->Init(root.Get(), area.Get());
    const uint32_t w = in.Byte() % 40, h = in.Byte() % 40;
    RKInterfacePtr<IRKGfxImage> image;
    if (w > 0 && h > 0) {
        RKInterfacePtr<RKDIBSurface> dib;
        dib.Attach(new RKDIBSurface(nullptr, session.Get()));
        if (dib->CreateWithDepth(RKRect(0, 0, int32_t(w), int32_t(h)), 32)) {
            dib->FillRect(RKRect(0, 0, int32_t(w), int32_t(h)), 0x00336699);
            auto* bitmap = new RKGfxBitmapImage;
            bitmap->SetSurface(RKInterfacePtr<IRKGfxSurface>(dib.Get()), true);
            image.Attach(static_cast<IRKGfxImage*>(bitmap));
        }
    } else {
        auto* odd = new Odd;
        odd->rect = RKRect(in.Short(), in.Short(), in.Short(), in.Short());
        image.Attach(static_cast<IRKGfxImage*>(odd));
    }
    d->SetImage(image.Get());
    d->SetPlacement(int32_t(in.Byte() % 7) - 1);
    d->SetOffset(RKFloatPoint(in.Float(), in.Float()));
    d->SetAxisAligned(in.Byte() & 1);
    RKGfxTransform t;
    switch (in.Byte() % 4) {
    case 1:
        t.Offset(Sane(in.Float(), 1e5f), Sane(in.Float(), 1e5f), 0.0f);
        break;
    case 2:
        t.Scale(Sane(in.Float(), 64.0f), Sane(in.Float(), 64.0f), 1.0f);
        t.Offset(Sane(in.Float(), 1e4f), Sane(in.Float(), 1e4f), 0.0f);
        break;
    case 3:
        t.Rotate(0.0f, 0.0f, Sane(in.Float(), 100.0f), false);
        t.Offset(32.0f, 24.0f, 0.0f);
        break;
    default:
        break;
    }
    RKInterfacePtr<IRKGfxTransformOwner> owner;
    if (d->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf()))
        owner->SetTransform(t);

    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    if (target->CreateWithDepth(RKRect(0, 0, 64, 48), 32))
        root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 64, 48)), 255));
    RKGfxDrawContextState state(nullptr);
    d->UpdateDrawState(state);
    RKPoint picture;
    d->GetImageSize(picture);
    d->Close();
    target->Close();
    static_cast<IRKGfxDrawContext*>(root.Get())->Close();
    return 0;
}
