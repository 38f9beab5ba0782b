// The page graphics session on a real headless window: its layer tree, the
// window and page backgrounds placed by the page offset and zoom, frames
// compared with pixman, and the mode, zoom and colour rules.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXTestSupport.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include <cstring>
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestPixels.h"
#include "testsupport/RKTestWindowPixels.h"

namespace {

RKSysLRESULT PageSessionProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

class PageSessionZoomListener : public RKUnknown, public virtual IPLXPageZoomChangeNotify {
public:
    void OnZoomChanged() override { ++told; }
    int32_t told = 0;
};

class PageSessionTest : public ::testing::Test {
protected:
    static constexpr int32_t kW = 320, kH = 240;

    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(app);
        RKSysUseVirtualClock(true, 1000);
        RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr);
        backend->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "PLXPageSessionTest";
        wc.proc = PageSessionProc;
        wc.background = 0x00FFFFFF;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "PLXPageSessionTest", "Page", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, kW, kH, 0, 0);
        ASSERT_NE(window, 0u);
        session.Attach(new PLXPageGraphicsSession(window));
    }
    void TearDown() override
    {
        if (session)
            session->Close();
        session.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
        PLXPageGraphicsSession::SetVersionForTesting(0, 0, 0);
    }
    // The window's pixels as 0x00RRGGBB.
    std::vector<uint32_t> Frame() { return RKTestWindowPixels(window, kW, kH); }
    // What pixman makes of opaque rectangles of 0x00BBGGRR colours, in order.
    struct Box {
        RKRect rect;
        uint32_t colour;
    };
    static std::vector<uint32_t> Expected(const std::vector<Box>& boxes)
    {
        std::vector<uint32_t> pixels(size_t(kW * kH), 0);
        pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, pixels.data(), kW * 4);
        for (const Box& b : boxes) {
            uint32_t c = b.colour;
            pixman_color_t colour = {uint16_t((c & 255) * 257), uint16_t(((c >> 8) & 255) * 257),
                                     uint16_t(((c >> 16) & 255) * 257), 0xFFFF};
            RKRect r;
            if (!r.Intersect(b.rect, RKRect(0, 0, kW, kH)))
                continue; // pixman fills boxes unclipped
            pixman_box32_t box = {r.left, r.top, r.right, r.bottom};
            pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &colour, 1, &box);
        }
        pixman_image_unref(image);
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    static int32_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::string& first)
    {
        return RKTestDifferingPixels(a, b, kW, first);
    }

    PLXTestApp app;
    uint32_t window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> session;
};

} // namespace

TEST_F(PageSessionTest, PageBackgroundLiesUnderThePageAtItsOffsetAndZoom)
{
    ASSERT_TRUE(session->Open(RKRect(0, 0, 200, 100), 1, -1));
    EXPECT_EQ(session->GetBackgroundColour(), 0x00ABABAB);
    PLXBackgroundAppearance element(PLXBackgroundAppearance::kColour, 0x00336699, 0, 0);
    ASSERT_TRUE(session->SetPageAppearance(&element, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(session->GetPageBackground(), nullptr);
    struct Case {
        RKFloatPoint offset;
        RKRect fit; // empty: zoom 1
        float zoomX, zoomY;
    } cases[] = {
        {RKFloatPoint(60, 70), RKRect(), 1.0f, 1.0f},
        {RKFloatPoint(10, 20), RKRect(0, 0, 100, 50), 0.5f, 0.5f},
        {RKFloatPoint(0, 0), RKRect(0, 0, 320, 240), 1.6f, 2.4f},
        {RKFloatPoint(-50, 30), RKRect(0, 0, 400, 100), 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Where the graphics core puts the page area under that offset and
        // zoom (a scaled area covers every pixel it touches).
        RKGfxTransform t;
        t.Offset(c.offset.x, c.offset.y, 0.0f);
        t.Scale(c.zoomX, c.zoomY, 1.0f);
        RKGfxTransformChain chain;
        t.GetChain(chain);
        RKGfxObjectRect area;
        area.SetRect(RKRect(0, 0, 200, 100));
        area.Transform(chain);
        RKRect page = area.GetOuterRect();
        SCOPED_TRACE(std::to_string(page.left) + "," + std::to_string(page.top) + "," + std::to_string(page.right));
        if (!c.fit.IsEmpty())
            session->ZoomToFit(c.fit);
        else
            session->SetZoom(1.0f, 1.0f, 1, false, false);
        session->SetPageOffset(c.offset);
        float zx, zy;
        int32_t kind;
        session->GetZoom(zx, zy, kind);
        EXPECT_FLOAT_EQ(zx, c.zoomX);
        EXPECT_FLOAT_EQ(zy, c.zoomY);
        ASSERT_TRUE(session->Update(false));
        std::string where;
        EXPECT_EQ(Differences(Frame(), Expected({{RKRect(0, 0, kW, kH), 0x00ABABAB}, {page, 0x00336699}}), where), 0)
            << "first at " << where;
    }
}

TEST_F(PageSessionTest, WindowColourShowsHidesAndRepaints)
{
    ASSERT_TRUE(session->Open(RKRect(0, 0, 100, 100), 0, -1));
    session->SetBackgroundColour(0x00102030);
    session->Update(false);
    std::string where;
    EXPECT_EQ(Differences(Frame(), Expected({{RKRect(0, 0, kW, kH), 0x00102030}}), where), 0) << where;
    auto context = [&] {
        RKInterfacePtr<IRKGfxDrawContext> c;
        session->GetWindowBackground()->QueryInterface(IID_IRKGfxDrawContext, c.GetVoidAddressOf());
        return c;
    };
    session->SetBackgroundColour(-1);
    EXPECT_FALSE(context()->IsVisible());
    session->SetBackgroundColour(0x00405060);
    EXPECT_TRUE(context()->IsVisible());
    session->Update(false);
    EXPECT_EQ(Differences(Frame(), Expected({{RKRect(0, 0, kW, kH), 0x00405060}}), where), 0) << where;
    // No background element, or one without a fill: no page drawable.
    PLXBackgroundAppearance none(PLXBackgroundAppearance::kNoFill, 0, 0, 0);
    EXPECT_TRUE(session->SetPageAppearance(&none, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(session->GetPageBackground(), nullptr);
    EXPECT_FALSE(session->HasPlainBackground());
}

TEST_F(PageSessionTest, DirectDrawingEntersTheGraphicsSessionAndHidesTheWindowColour)
{
    ASSERT_TRUE(session->Open(RKRect(0, 0, 100, 100), 1, -1));
    auto gfx = session->GetGfxSession();
    auto objects = session->GetPageObjectsGroup();
    auto visible = [&] {
        RKInterfacePtr<IRKGfxDrawContext> c;
        session->GetWindowBackground()->QueryInterface(IID_IRKGfxDrawContext, c.GetVoidAddressOf());
        return c->IsVisible();
    };
    session->SetPage(nullptr, true);
    EXPECT_TRUE(session->IsDirectMode());
    EXPECT_TRUE(gfx->IsDirectMode());
    EXPECT_FALSE(gfx->GetDirectModeBackground()); // no page background or image
    EXPECT_FALSE(visible());
    EXPECT_EQ(objects->GetMode(), RKGfxGroupBuffered);
    // Again in direct mode: entered once only.
    session->SetPage(nullptr, true);
    session->SetPage(nullptr, false);
    EXPECT_FALSE(session->IsDirectMode());
    EXPECT_FALSE(gfx->IsDirectMode());
    EXPECT_TRUE(visible());
    EXPECT_EQ(objects->GetMode(), RKGfxGroupDirectClipped);
}

TEST_F(PageSessionTest, ADisplayRefreshDrawsTheWholeWindowAgain)
{
    // Without a graphics session nothing happens.
    session->RefreshDisplay();
    ASSERT_TRUE(session->Open(RKRect(0, 0, 100, 50), 1, -1));
    session->SetBackgroundColour(0x00102030);
    PLXBackgroundAppearance background(PLXBackgroundAppearance::kColour, 0x00336699, 0, 0);
    ASSERT_TRUE(session->SetPageAppearance(&background, nullptr, nullptr, nullptr, nullptr));
    session->SetPageOffset(RKFloatPoint(20, 30));
    session->ShowPageObjects(true);
    session->Update(false);
    const auto expected = Expected({{RKRect(0, 0, kW, kH), 0x00102030}, {RKRect(20, 30, 120, 80), 0x00336699}});
    std::string where;
    ASSERT_EQ(Differences(Frame(), expected, where), 0) << where;
    // The display lost what the window showed (a mode change).
    RKSysWindowAccess::With(window, [&](RKSysWindow& w) { std::fill(w.store.begin(), w.store.end(), 0u); });
    session->Update(false);
    EXPECT_NE(Differences(Frame(), expected, where), 0); // nothing changed in the page: nothing drawn
    session->RefreshDisplay();
    EXPECT_EQ(Differences(Frame(), expected, where), 0) << where;
    // The buffers made again keep drawing changes.
    session->SetBackgroundColour(0x00405060);
    session->Update(false);
    EXPECT_EQ(Differences(Frame(), Expected({{RKRect(0, 0, kW, kH), 0x00405060}, {RKRect(20, 30, 120, 80), 0x00336699}}),
                          where),
              0)
        << where;
}

TEST_F(PageSessionTest, ZoomKindsModesAndListeners)
{
    ASSERT_TRUE(session->Open(RKRect(0, 0, 200, 100), 1, -1));
    auto objects = session->GetPageObjectsGroup();
    ASSERT_TRUE(objects);
    EXPECT_EQ(objects->GetMode(), RKGfxGroupDirectClipped);
    RKInterfacePtr<PageSessionZoomListener> listener;
    listener.Attach(new PageSessionZoomListener);
    session->AddZoomChangeNotify(listener.Get());
    session->AddZoomChangeNotify(listener.Get()); // once only
    session->ZoomToFit(RKRect(0, 0, 400, 200));
    float zx, zy;
    int32_t kind;
    session->GetZoom(zx, zy, kind);
    EXPECT_FLOAT_EQ(zx, 2.0f);
    EXPECT_FLOAT_EQ(zy, 2.0f);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(listener->told, 1);
    session->SetZoom(1.0f, 1.0f, 0, false, false);
    EXPECT_EQ(objects->GetMode(), RKGfxGroupTransformedClipped);
    session->SetZoom(1.0f, 1.0f, 1, false, true);
    EXPECT_EQ(objects->GetMode(), RKGfxGroupBuffered);
    session->SetZoom(1.0f, 1.0f, 1, false, false); // same kind, no force: mode kept
    EXPECT_EQ(objects->GetMode(), RKGfxGroupBuffered);
    EXPECT_EQ(listener->told, 4);
    session->RemoveZoomChangeNotify(listener.Get());
    session->SetZoom(1.0f, 1.0f, 1, false, false);
    EXPECT_EQ(listener->told, 4);

    // A page without area, or a zoom that places nothing, keeps zoom 1.
    session->SetPageRect(RKRect(0, 0, 0, 0));
    session->ZoomToFit(RKRect(0, 0, 300, 300));
    session->GetZoom(zx, zy, kind);
    EXPECT_FLOAT_EQ(zx, 1.0f);
    EXPECT_FLOAT_EQ(zy, 1.0f);
    session->SetZoom(std::numeric_limits<float>::infinity(), -2.0f, 1, false, false);
    session->GetZoom(zx, zy, kind);
    EXPECT_FLOAT_EQ(zx, 1.0f);
    EXPECT_FLOAT_EQ(zy, 1.0f);
    EXPECT_EQ(session->GetPageSize(), RKPoint(0, 0));
}

TEST_F(PageSessionTest, OpenModeFollowsTheSystemVersion)
{
    struct Case {
        int32_t open;
        uint32_t platform, major, minor;
        int32_t gfx;
    } cases[] = {
        {1, 2, 6, 1, 1}, {1, 2, 6, 2, 0}, {1, 2, 10, 0, 0}, {1, 1, 6, 3, 0}, {1, 1, 7, 0, 1},
        {0, 2, 6, 1, 0}, {2, 2, 6, 1, 2}, {3, 2, 10, 0, 3}, {7, 2, 6, 1, 0}, {-1, 2, 6, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXPageGraphicsSession::ChooseGfxMode(c.open, c.platform, c.major, c.minor), c.gfx)
            << c.open << " " << c.platform << " " << c.major << "." << c.minor;
    // Whatever mode the version picks, the window still gets a screen.
    for (uint32_t minor : {1u, 2u}) {
        PLXPageGraphicsSession::SetVersionForTesting(2, 6, minor);
        RKInterfacePtr<PLXPageGraphicsSession> s;
        s.Attach(new PLXPageGraphicsSession(window));
        ASSERT_TRUE(s->Open(RKRect(0, 0, 10, 10), 1, -1)) << minor;
        EXPECT_TRUE(s->GetGfxSession()->GetScreen()) << minor;
        EXPECT_EQ(s->GetMode(), 1);
        s->Close();
    }
}

TEST_F(PageSessionTest, SnapshotsHoldTheScreenAndMissingTransitionsShowThePage)
{
    ASSERT_TRUE(session->Open(RKRect(0, 0, 100, 100), 1, -1));
    session->SetBackgroundColour(0x00445566);
    session->Update(false);
    RKRect screen;
    session->GetScreenRect(screen);
    EXPECT_EQ(screen.Width(), kW);
    EXPECT_EQ(screen.Height(), kH);
    session->TakeSnapshot();
    ASSERT_NE(session->GetSnapshot(), nullptr);
    EXPECT_EQ(session->GetSnapshot()->GetRect(), screen);
    session->ReleaseSnapshot();
    EXPECT_EQ(session->GetSnapshot(), nullptr);

    // No transitions module: no transition session, the page just shows.
    PLXTransition transition;
    RKInterfacePtr<IRKTransitionSession> running;
    session->StartTransition(running, &transition, nullptr, 4);
    EXPECT_FALSE(running);
    EXPECT_FALSE(session->IsTransitionRunning());
    session->ShowPageObjects(false);
    session->ShowPageObjects(true);
    session->RunPageTransition(&transition, true);
    session->Update(false);
    std::string where;
    EXPECT_EQ(Differences(Frame(), Expected({{RKRect(0, 0, kW, kH), 0x00445566}}), where), 0) << where;
}

TEST_F(PageSessionTest, RenderToTargetDrawsThePageObjectsAndSaysSo)
{
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, nullptr));
    ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 100, 50), 32));
    EXPECT_FALSE(session->RenderToTarget(target.Get(), RKRect(0, 0, 100, 50), false)); // not open
    ASSERT_TRUE(session->Open(RKRect(0, 0, 200, 100), 1, -1));
    session->SetPageOffset(RKFloatPoint(60, 70));
    // One object: a background over the page's left half.
    RKInterfacePtr<IRKGfxObjectSize> size;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, size));
    RKGfxObjectRect area;
    area.SetRect(RKRect(0, 0, 100, 100));
    size->SetObjectRect(area);
    RKInterfacePtr<IRKGfxObject> object;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxObject, object));
    ASSERT_TRUE(object->Init(session->GetPageObjectsGroup().Get(), size.Get()));
    RKInterfacePtr<IRKGfxBackground> bg;
    object.QueryInto(IID_IRKGfxBackground, bg);
    RKInterfacePtr<IRKGfxFillColour> fill;
    bg->GetColourFill(fill);
    fill->SetColour(0x000080FF);
    session->ShowPageObjects(true);
    float zx, zy;
    int32_t kind;
    session->GetZoom(zx, zy, kind);
    const int32_t mode = session->GetPageObjectsGroup()->GetMode();

    EXPECT_TRUE(session->RenderToTarget(target.Get(), RKRect(0, 0, 100, 50), false));
    // Zoomed to half: the object covers the target's left half.
    RKDibLockScope lock(target.Get(), target->GetRect(), 1);
    uint32_t left, right;
    std::memcpy(&left, lock.GetBuffer()->GetPixelAddress(10, 25), 4);
    std::memcpy(&right, lock.GetBuffer()->GetPixelAddress(90, 25), 4);
    EXPECT_EQ(left & 0xFFFFFF, 0xFF8000u);
    EXPECT_NE(right & 0xFFFFFF, 0xFF8000u);
    float zx2, zy2;
    int32_t kind2;
    session->GetZoom(zx2, zy2, kind2);
    EXPECT_FLOAT_EQ(zx2, zx);
    EXPECT_FLOAT_EQ(zy2, zy);
    EXPECT_EQ(session->GetPageObjectsGroup()->GetMode(), mode);
    object->Close();
    target->Close();
}
