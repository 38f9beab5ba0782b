// Drawables on a real compositing tree: the base's attach, hiding, request
// split and cache, the shared size, the module table, and backgrounds whose
// frames are checked against pixman.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/tests/TreeFixture.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxObject/RKGfxBackground.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectSize.h"

namespace {

// A kind that records the rectangles and layer codes it is asked to paint.
class RecordingDrawable : public RKGfxObject {
public:
    struct Call {
        RKRect rect;
        int32_t layer;
    };
    std::vector<Call> calls;
    using RKGfxObject::Invalidate;
    using RKGfxObject::SetCacheMode;

protected:
    void DrawRect(IRKGfxDrawTarget*, const RKGfxTransformChain&, const RKRect& rect, int32_t layer) override
    {
        calls.push_back({rect, layer});
    }
};

class Listener : public RKUnknown, public virtual IRKGfxObjectSizeNotify {
public:
    void OnObjectSizeChanged(IRKGfxGetObjectSize*) override { ++told; }
    int32_t told = 0;
};

} // namespace

TEST_F(DrawablesTest, ModuleTableCreatesByClassIdAndLeavesOthersToLaterModules)
{
    int32_t rows = 0;
    for (const RKClassTableEntry* e = RKGetGfxObjectLibraryClassTable(); e->classId; ++e)
        ++rows;
    EXPECT_EQ(rows, 20);
    RKInterfacePtr<IRKGfxBackground> bg;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxBackground, bg));
    RKInterfacePtr<IRKGfxGetObjectSize> size;
    EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxGetObjectSize, size));
    RKInterfacePtr<IRKGfxObject> none;
    EXPECT_FALSE(app.CreateInstance(CLSID_RKGfxVideoStreamImage, IID_IRKGfxObject, none));
    EXPECT_FALSE(app.CreateInstance(RKMakeGUID("{00000000-1111-2222-3333-444444444444}"), IID_IRKGfxObject, none));
}

TEST_F(DrawablesTest, ObjectSizeTellsEveryListenerEveryTime)
{
    auto size = MakeSize(RKRect(0, 0, 10, 10));
    RKInterfacePtr<Listener> l;
    l.Attach(new Listener);
    size->AddSizeNotify(l.Get());
    size->AddSizeNotify(l.Get());
    RKGfxObjectRect area;
    area.SetRect(RKRect(1, 2, 3, 4));
    size->SetObjectRect(area);
    size->SetObjectRect(area);
    EXPECT_EQ(l->told, 4);
    EXPECT_EQ(size->GetObjectRect().GetOuterRect(), RKRect(1, 2, 3, 4));
    RKInterfacePtr<Listener> stranger;
    stranger.Attach(new Listener);
    size->RemoveSizeNotify(stranger.Get()); // not there: nothing released
    size->RemoveSizeNotify(l.Get());
    size->SetObjectRect(area);
    EXPECT_EQ(l->told, 5);
    size->RemoveSizeNotify(l.Get());
    size->SetObjectRect(area);
    EXPECT_EQ(l->told, 5);
}

TEST_F(DrawablesTest, HidingNestsAcrossAttachAndClose)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(0, 0, 20, 20));
    RKInterfacePtr<RecordingDrawable> d;
    d.Attach(new RecordingDrawable);
    RKRect unattached;
    d->GetBounds(unattached);
    EXPECT_EQ(unattached, RKRect(0, 0, 0, 0));
    EXPECT_TRUE(d->GetArea().GetOuterRect().IsEmpty());
    RKInterfacePtr<IRKGfxDrawContext> context;
    EXPECT_FALSE(d->QueryInterface(IID_IRKGfxDrawContext, context.GetVoidAddressOf()));

    d->Hide();
    d->Hide();
    ASSERT_TRUE(d->Init(root.Get(), size.Get()));
    ASSERT_TRUE(d->QueryInterface(IID_IRKGfxDrawContext, context.GetVoidAddressOf()));
    EXPECT_FALSE(context->IsVisible());
    d->Show(false);
    EXPECT_FALSE(context->IsVisible());
    d->Show(false);
    EXPECT_TRUE(context->IsVisible());
    d->Show(false); // unmatched: nothing
    EXPECT_TRUE(context->IsVisible());
    d->Hide();
    d->Hide();
    d->Show(true);
    EXPECT_TRUE(context->IsVisible());
    EXPECT_EQ(d->GetHideCount(), 0);
    d->Hide();
    d->Close();
    EXPECT_EQ(d->GetHideCount(), 0);
    RKInterfacePtr<IRKGfxDrawContextHost> host;
    d->GetDrawContext(host);
    EXPECT_FALSE(host);
    EXPECT_EQ(dynamic_cast<RKGfxObjectSize*>(size.Get())->GetListenerCount(), 0);
}

TEST_F(DrawablesTest, RequestsAreSplitIntoLayerCodes)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(0, 0, 40, 20));
    RKInterfacePtr<RecordingDrawable> d;
    d.Attach(new RecordingDrawable);
    ASSERT_TRUE(d->Init(root.Get(), size.Get()));
    auto target = MakeTarget(40, 20, false);
    struct Case {
        RKRect update, layer1, layer2;
        std::vector<int32_t> codes;
    } cases[] = {
        {RKRect(0, 0, 40, 20), RKRect(), RKRect(), {0}},
        {RKRect(0, 0, 40, 20), RKRect(0, 0, 40, 20), RKRect(), {1}},
        {RKRect(0, 0, 40, 20), RKRect(0, 0, 10, 20), RKRect(30, 0, 40, 20), {1, 2, 0}},
    };
    for (const Case& c : cases) {
        RKGfxDrawRequest request(RKGfxRegion(c.update), 255);
        if (!c.layer1.IsEmpty())
            request.layer1Region = RKGfxRegion(c.layer1);
        if (!c.layer2.IsEmpty())
            request.layer2Region = RKGfxRegion(c.layer2);
        d->calls.clear();
        d->Draw(target.Get(), request);
        ASSERT_EQ(d->calls.size(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(d->calls[i].layer, c.codes[i]) << i;
    }
    EXPECT_EQ(d->calls[2].rect, RKRect(10, 0, 30, 20));
    d->Close();
}

TEST_F(DrawablesTest, WholeAreaCacheIsMadeAtAttachAndRenderedOnlyWhenStale)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(0, 0, 16, 12));
    RKInterfacePtr<RecordingDrawable> d;
    d.Attach(new RecordingDrawable);
    d->SetCacheMode(RKGfxObject::kCacheWhole);
    EXPECT_EQ(d->GetCache(), nullptr);
    int32_t before = session->surfacesMade;
    ASSERT_TRUE(d->Init(root.Get(), size.Get()));
    EXPECT_EQ(session->surfacesMade, before + 1);
    ASSERT_NE(d->GetCache(), nullptr);
    EXPECT_EQ(d->GetCache()->GetRect().Width(), 16);

    auto target = MakeTarget(64, 64, false);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 64, 64)), 255);
    d->Draw(target.Get(), request);
    EXPECT_EQ(d->calls.size(), 1u); // rendered once into the cache
    RKInterfacePtr<IRKGfxDrawContext> context;
    ASSERT_TRUE(d->QueryInterface(IID_IRKGfxDrawContext, context.GetVoidAddressOf()));
    context->SetPosition(RKFloatPoint(20, 20)); // a pure move
    d->Draw(target.Get(), request);
    EXPECT_EQ(d->calls.size(), 1u);
    RKGfxObjectRect wider;
    wider.SetRect(RKRect(0, 0, 30, 12));
    size->SetObjectRect(wider);
    d->Draw(target.Get(), request);
    EXPECT_EQ(d->calls.size(), 2u);
    d->Invalidate();
    d->Draw(target.Get(), request);
    EXPECT_EQ(d->calls.size(), 3u);
    d->SetCacheMode(RKGfxObject::kNoCache);
    EXPECT_EQ(d->GetCache(), nullptr);
    d->Close();
}

TEST_F(DrawablesTest, ColourBackgroundsMatchPixmanAndWriteTheirOpacity)
{
    const int32_t w = 48, h = 32;
    RKRect whole(0, 0, w, h);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto full = MakeSize(whole);
    auto inner = MakeSize(RKRect(5, 4, 30, 20));
    auto off = MakeSize(RKRect(100, 100, 120, 120)); // outside every request
    MakeBackground(root.Get(), full.Get(), 0x00204060, 255, 200);
    MakeBackground(root.Get(), inner.Get(), 0x00C08010, 128, 100);
    MakeBackground(root.Get(), off.Get(), 0x000000FF, 255, 50);
    auto target = MakeTarget(w, h, true);
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaPlane(plane);
    plane->FillRect(whole, 7);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(whole), 255));

    // The colour branch paints the colour itself; the opacity goes to the plane.
    std::vector<uint32_t> expected(size_t(w * h), 0);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, expected.data(), w * 4);
    auto fill = [&](uint32_t colour, const RKRect& r) {
        uint32_t s = Stored(colour);
        pixman_color_t c = {uint16_t(((s >> 16) & 255) * 257), uint16_t(((s >> 8) & 255) * 257),
                            uint16_t((s & 255) * 257), 0xFFFF};
        pixman_box32_t box = {r.left, r.top, r.right, r.bottom};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &c, 1, &box);
    };
    fill(0x00204060, whole);
    fill(0x00C08010, RKRect(5, 4, 30, 20));
    pixman_image_unref(image);

    RKDibLockScope lock(target.Get(), whole, 1);
    RKGfxSurfaceLock alpha(plane.Get(), whole, 1, 0);
    int32_t wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
            bool inside = x >= 5 && x < 30 && y >= 4 && y < 20;
            uint8_t a = *alpha.GetBits()->GetPixelAddress(x, y);
            if ((v & 0xFFFFFF) != (expected[size_t(y * w + x)] & 0xFFFFFF) || a != (inside ? 128 : 255)) {
                if (!wrong)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << v << " / " << expected[size_t(y * w + x)]
                                  << " alpha " << int(a);
                ++wrong;
            }
        }
    EXPECT_EQ(wrong, 0);
}

// A background whose part to draw is cut into several rectangles by an
// opaque one above it paints the same colours and opacities into the
// display's off-screen buffer as into a plain bitmap.
TEST_F(DrawablesTest, CutBackgroundsPaintTheSameIntoAnOffscreenBuffer)
{
    RKSysUseVirtualClock(true, 1000);
    RKSysWndClass wc;
    wc.className = "RKDrawablesTest";
    wc.proc = [](RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) { return RKSysDefWindowProc(h, m, w, l); };
    RKSysRegisterClass(wc);
    uint32_t window = RKSysCreateWindowEx(0, "RKDrawablesTest", "bg", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 64, 48, 0, 0);
    ASSERT_NE(window, 0u);
    RKInterfacePtr<RKGfxSession> gfx;
    gfx.Attach(new RKGfxSession);
    ASSERT_TRUE(gfx->Init(window, 1, -1));

    const int32_t w = 48, h = 32;
    const RKRect whole(0, 0, w, h);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto full = MakeSize(whole), across = MakeSize(RKRect(10, 6, 22, 26)), corner = MakeSize(RKRect(30, 0, 48, 9));
    auto part = MakeSize(RKRect(5, 12, 40, 30));
    MakeBackground(root.Get(), full.Get(), 0x00204060, 255, 200);
    MakeBackground(root.Get(), part.Get(), 0x00C08010, 128, 150);
    MakeBackground(root.Get(), across.Get(), 0x000000FF, 255, 100);
    MakeBackground(root.Get(), corner.Get(), 0x0000FF00, 255, 90);

    auto plain = MakeTarget(w, h, true);
    RKInterfacePtr<RKDXSurface> buffer;
    buffer.Attach(new RKDXSurface(nullptr, gfx.Get()));
    buffer->SetAlphaMode(1);
    buffer->Create(whole);
    for (IRKGfxSurface* target : {static_cast<IRKGfxSurface*>(plain.Get()), static_cast<IRKGfxSurface*>(buffer.Get())}) {
        RKInterfacePtr<IRKAlphaSurface> plane;
        target->GetAlphaPlane(plane);
        ASSERT_TRUE(plane);
        plane->FillRect(whole, 7);
        root->Draw(static_cast<IRKGfxDrawTarget*>(target), RKGfxDrawRequest(RKGfxRegion(whole), 255));
    }
    RKInterfacePtr<IRKAlphaSurface> plainPlane, bufferPlane;
    plain->GetAlphaPlane(plainPlane);
    buffer->GetAlphaPlane(bufferPlane);
    {
        RKDibLockScope a(plain.Get(), whole, 1), b(buffer.Get(), whole, 1);
        RKGfxSurfaceLock pa(plainPlane.Get(), whole, 1, 0), pb(bufferPlane.Get(), whole, 1, 0);
        ASSERT_TRUE(a.GetBuffer() && b.GetBuffer() && pa.GetBits() && pb.GetBits());
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t u = a.GetBuffer()->GetPixel(x, y) & 0xFFFFFF, v = b.GetBuffer()->GetPixel(x, y) & 0xFFFFFF;
                uint8_t au = *pa.GetBits()->GetPixelAddress(x, y), av = *pb.GetBits()->GetPixelAddress(x, y);
                if (u != v || au != av) {
                    if (!wrong)
                        ADD_FAILURE() << x << "," << y << ": " << std::hex << u << " / " << v << " alpha " << int(au)
                                      << " / " << int(av);
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(a.GetBuffer()->GetPixel(0, 0) & 0xFFFFFF, 0x00204060u) << "colours read back as given";
        EXPECT_EQ(a.GetBuffer()->GetPixel(15, 20) & 0xFFFFFF, 0x000000FFu);
    }
    for (auto& o : closeDrawables)
        o->Close();
    closeDrawables.clear();
    buffer->Close();
    buffer.Release();
    gfx->Close();
    gfx.Release();
    RKSysDestroyWindow(window);
    RKSysUseVirtualClock(false);
}

TEST_F(DrawablesTest, OnlyFullyOpaqueBackgroundsReportTheirCover)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(2, 3, 12, 13));
    struct Case {
        uint8_t opacity;
        bool covers;
    } cases[] = {{255, true}, {254, false}};
    for (const Case& c : cases) {
        auto bg = MakeBackground(root.Get(), size.Get(), 0x123456, c.opacity, 100);
        RKGfxDrawContextState state(nullptr);
        dynamic_cast<RKGfxBackground*>(bg.Get())->UpdateDrawState(state);
        EXPECT_EQ(!state.coverage.IsEmpty(), c.covers) << int(c.opacity);
        if (c.covers) {
            EXPECT_EQ(state.coverage, RKGfxRegion(RKRect(2, 3, 12, 13)));
        }
    }
    struct Snap {
        uint32_t in, out;
    } snaps[] = {{0x00102030, 0x00172737}, {0xFF000000, 0x00070707}, {0x00FFFFFF, 0x00FFFFFF}};
    for (const Snap& s : snaps)
        EXPECT_EQ(RKGfxBackground::SnapTo555(s.in), s.out);

    // A colour fill is kept across calls; an empty background draws nothing.
    RKInterfacePtr<IRKGfxBackground> bg;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxBackground, bg));
    RKInterfacePtr<IRKGfxFillColour> a, b;
    bg->GetColourFill(a);
    bg->GetColourFill(b);
    EXPECT_EQ(a.Get(), b.Get());
    bg->SetFill(nullptr);
    EXPECT_EQ(dynamic_cast<RKGfxBackground*>(bg.Get())->GetFill(), nullptr);
}

// A change of a background's fill repaints where the background is drawn:
// its area moved by its context's place, once. In a buffered group the
// buffer is redrawn there, so the next frame shows the new colour.
TEST_F(DrawablesTest, ANewFillRepaintsAMovedBackgroundInABufferedGroup)
{
    const int32_t w = 48, h = 32;
    RKRect whole(0, 0, w, h);
    auto root = MakeRoot(RKGfxGroupBuffered, &whole);
    auto full = MakeSize(whole);
    auto inner = MakeSize(RKRect(5, 4, 30, 20));
    MakeBackground(root.Get(), full.Get(), 0x00204060, 255, 200);
    auto moved = MakeBackground(root.Get(), inner.Get(), 0x00C08010, 255, 100);
    RKInterfacePtr<IRKGfxDrawContext> context;
    ASSERT_TRUE(moved.QueryInto(IID_IRKGfxDrawContext, context));
    context->SetPosition(RKFloatPoint(10, 6)); // drawn at (15, 10)-(40, 26)
    auto target = MakeTarget(w, h, false);
    auto pixel = [&](int32_t x, int32_t y) {
        RKDibLockScope lock(target.Get(), whole, 1);
        uint32_t v;
        std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
        return v & 0xFFFFFF;
    };
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(whole), 255));
    EXPECT_EQ(pixel(20, 15), Stored(0x00C08010));
    EXPECT_EQ(pixel(10, 8), Stored(0x00204060));
    root->RenderBuffer();
    ASSERT_TRUE(root->DirtyIsEmpty());

    RKInterfacePtr<IRKGfxFillColour> colour;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, colour));
    colour->SetColour(0x0010E020);
    RKInterfacePtr<IRKGfxFill> fill;
    colour.QueryInto(IID_IRKGfxFill, fill);
    moved->SetFill(fill.Get());
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(15, 10, 40, 26));
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(whole), 255));
    EXPECT_EQ(pixel(15, 10), Stored(0x0010E020));
    EXPECT_EQ(pixel(39, 25), Stored(0x0010E020));
    EXPECT_EQ(pixel(14, 10), Stored(0x00204060));
    EXPECT_EQ(pixel(40, 25), Stored(0x00204060));
}
