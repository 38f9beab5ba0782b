// The session in the device-context mode on real headless windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TreeFixture.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKGfxLib2/IRKGfxWindowPositionChangeNotify.h"
#include "rklib2/RKGfxLib2/RKGDISurface.h"
#include "rklib2/RKGfxLib2/RKGfxCaret.h"
#include "rklib2/RKGfxLib2/RKGfxCursor.h"
#include "rklib2/RKGfxLib2/RKGfxException.h"
#include "rklib2/RKGfxLib2/RKGfxOffscreen.h"
#include "rklib2/RKGfxLib2/RKGfxScreen.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysMonitor.h"
#include "rklib2/RKGfxLib2/RKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/RKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/RKDXPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestWindowPixels.h"

namespace {

RKSysLRESULT SessionTestProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

// A square cursor image of one colour.
class SquareImage : public RKUnknown, public virtual IRKGfxImage {
public:
    void Draw(IRKGfxDrawTarget* target, const RKRect& bounds, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request) override
    {
        ++draws;
        RKFloatPoint t;
        chain.GetTranslation(t);
        RKRect r = bounds;
        r.right = r.left + painted;
        r.bottom = r.top + painted;
        r.Offset(int32_t(t.x), int32_t(t.y));
        RKInterfacePtr<IRKGfxSurface> surface;
        if (target->QueryInterface(IID_IRKGfxSurface, surface.GetVoidAddressOf())) {
            RKGfxRegion part(request.updateRegion);
            part.ClipToRect(r);
            int32_t n = 0;
            const RKRect* rects = part.GetRects(&n);
            for (int32_t i = 0; i < n; ++i)
                surface->FillRect(rects[i], colour);
        }
    }
    void GetRect(RKRect& out) override { out = RKRect(0, 0, 8, 8); }
    void AddUser() override { ++uses; }
    void RemoveUser() override { --uses; }
    // Nothing else of an image is asked of a cursor's picture.
    void Close() override {}
    void GetOpaqueRegion(RKGfxRegion&) override {}
    bool HasUsers() override { return uses > 0; }
    bool Load() override { return true; }
    void Unload() override {}
    bool IsLoaded() override { return true; }
    int32_t GetFlag() override { return 0; }
    void AddListener(IRKGfxImageObject*) override {}
    void RemoveListener(IRKGfxImageObject*) override {}
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return true; }
    void Reload() override {}
    int32_t draws = 0;
    int32_t uses = 0;
    uint32_t colour = 0x0000FF;
    int32_t painted = 8; // the side of the painted square, from the top-left
};

class GfxSessionTest : public TreeTest {
protected:
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr);
        backend->SetFramesFolder("");
        RKSysWndClass wc;
        wc.className = "RKGfxSessionTest";
        wc.proc = SessionTestProc;
        wc.background = 0x00FFFFFF;
        RKSysRegisterClass(wc);
    }
    void TearDown() override
    {
        RKSysDDInject::Reset();
        background = Leaf();
        if (gfx)
            gfx->Close();
        gfx.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
    }
    void Open(uint32_t style = RK_WS_POPUP | RK_WS_VISIBLE, int32_t mode = 0)
    {
        window = RKSysCreateWindowEx(0, "RKGfxSessionTest", "Session", style, 100, 50, 160, 120, 0, 0);
        ASSERT_NE(window, 0u);
        gfx.Attach(new RKGfxSession);
        ASSERT_TRUE(gfx->Init(window, mode, -1));
        gfx->OnWindowMoved();
        // The page's background: the buffer keeps colour where nothing draws.
        background = Solid(0, 0, 400, 300, 0xFFFFFF);
        background.host->SetDepth(200, false);
    }
    // The store holds 0x00RRGGBB; colours are 0x00BBGGRR.
    static uint32_t Store(uint32_t colour)
    {
        return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    }
    uint32_t PixelAt(int32_t x, int32_t y)
    {
        return RKTestWindowPixel(window, x, y);
    }
    Leaf Solid(float x, float y, int32_t w, int32_t h, int64_t fill = -1)
    {
        RKInterfacePtr<IRKGfxDrawContextParent> parent = gfx->GetOffscreenParent();
        Leaf leaf;
        leaf.host.Attach(new RKGfxDrawContextHost(parent.Get(), gfx.Get()));
        leaf.client.Attach(new PictureClient);
        leaf.client->host = leaf.host.Get();
        leaf.client->MakePicture(gfx.Get(), w, h, 3, true);
        if (fill >= 0)
            leaf.client->picture->FillRect(leaf.client->picture->GetRect(), uint32_t(fill));
        leaf.host->SetClient(leaf.client.Get());
        leaf.host->SetPosition(RKFloatPoint(x, y));
        return leaf;
    }

    RKSysHeadlessBackend* backend = nullptr;
    Leaf background;
    uint32_t window = 0;
    RKInterfacePtr<RKGfxSession> gfx;
};

TEST_F(GfxSessionTest, RefusedModesStartNothing)
{
    window = RKSysCreateWindowEx(0, "RKGfxSessionTest", "Session", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 50, 50, 0, 0);
    gfx.Attach(new RKGfxSession);
    const int32_t users = RKGfxSession::GetLibraryUsers();
    // The display-device modes fail as when the device does not start.
    for (int32_t mode : {4, -1, 1, 2, 3}) {
        RKSysDDInject::Refuse(RKSysDDInject::Refusal::DeviceCreate, 1);
        EXPECT_FALSE(gfx->Init(window, mode, -1)) << mode;
        EXPECT_FALSE(gfx->IsInitialised());
        EXPECT_TRUE(gfx->GetScreen().IsNull());
        EXPECT_EQ(RKGfxSession::GetLibraryUsers(), users) << "nothing is kept on any path";
    }
    RKSysDDInject::Reset();
}

TEST_F(GfxSessionTest, ModeZeroPresentsOnlyWhatIsDirty)
{
    Open();
    EXPECT_EQ(gfx->GetMode(), 0);
    auto surface = gfx->CreateSurface();
    EXPECT_NE(dynamic_cast<RKGDISurface*>(surface.Get()), nullptr);
    RKInterfacePtr<IRKGfxSurface> primary;
    gfx->GetScreen()->GetPrimarySurface(primary);
    ASSERT_TRUE(primary.IsValid());

    auto leaf = Solid(10, 10, 20, 20);
    uint32_t before = backend->GetPresentCount();
    gfx->UpdateScreen(0);
    EXPECT_GT(backend->GetPresentCount(), before);
    RKDibLockScope lock(leaf.client->picture.Get(), leaf.client->picture->GetRect(), 1);
    EXPECT_EQ(PixelAt(10, 10), Store(lock.GetBuffer()->GetPixel(0, 0) & 0xFFFFFF));

    // Nothing dirty: nothing presented.
    before = backend->GetPresentCount();
    gfx->UpdateScreen(0);
    EXPECT_EQ(backend->GetPresentCount(), before);

    // A move presents the old and the new place only.
    leaf.host->SetPosition(RKFloatPoint(50, 10));
    gfx->UpdateScreen(0);
    ASSERT_GT(backend->GetPresentCount(), before);
    RKRect damage;
    for (const RKSysRect& r : backend->GetLastDamage())
        damage = damage.IsUnset() ? RKRect(r.left, r.top, r.right, r.bottom)
                                  : (damage.Union(RKRect(r.left, r.top, r.right, r.bottom)), damage);
    EXPECT_TRUE(RKRect(9, 9, 71, 31).ContainsRect(damage)) << damage.left << "," << damage.top << "," << damage.right
                                                           << "," << damage.bottom;
    EXPECT_EQ(PixelAt(15, 15), 0xFFFFFFu); // background again
}

TEST_F(GfxSessionTest, WindowContextsNest)
{
    Open();
    RKSysDC* a = gfx->GetDC();
    RKSysDC* b = gfx->GetDC();
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    gfx->ReleaseDC();
    EXPECT_EQ(gfx->GetDC(), a);
    gfx->ReleaseDC();
    gfx->ReleaseDC();
    gfx->ReleaseDC(); // one too many changes nothing
}

TEST_F(GfxSessionTest, MovesAndListeners)
{
    Open();
    class Position : public RKUnknown, public virtual IRKGfxWindowPositionChangeNotify {
    public:
        void OnWindowPositionChanged(const RKPoint& p, bool changed) override
        {
            seen.push_back(p);
            device = changed;
        }
        std::vector<RKPoint> seen;
        bool device = true;
    };
    RKInterfacePtr<Position> listener;
    listener.Attach(new Position);
    gfx->AddWindowPositionNotify(listener.Get());
    RKSysMoveWindow(window, 30, 40, 200, 100, true);
    gfx->OnWindowMoved();
    ASSERT_EQ(listener->seen.size(), 1u);
    EXPECT_EQ(listener->seen[0], RKPoint(30, 40));
    EXPECT_FALSE(listener->device);
    EXPECT_EQ(gfx->GetClientOrigin(), RKPoint(30, 40));
    EXPECT_EQ(gfx->GetScreen()->GetOrigin(), RKPoint(30, 40));
    // The buffer follows the new client size.
    EXPECT_EQ(dynamic_cast<RKGfxOffscreen*>(gfx->GetOffscreen().Get())->GetContentRect(), RKRect(0, 0, 200, 100));
    gfx->RemoveWindowPositionNotify(listener.Get());
    gfx->OnWindowMoved();
    EXPECT_EQ(listener->seen.size(), 1u);
}

TEST_F(GfxSessionTest, NestedStatesOfTheDeviceContextMode)
{
    Open();
    int32_t key = 0x00FF00;
    // The device-context buffer takes no key; the back buffer begun for it is undone.
    EXPECT_FALSE(gfx->BeginColorKey(&key, false));
    EXPECT_FALSE(gfx->IsColorKeyed());
    EXPECT_FALSE(gfx->IsBackBuffer());
    EXPECT_TRUE(gfx->BeginBackBuffer(false));
    bool video = true;
    EXPECT_TRUE(gfx->GetScreen()->GetBackBuffer(&video));
    EXPECT_FALSE(video);
    EXPECT_TRUE(gfx->BeginBackBuffer(true));
    gfx->EndBackBuffer();
    EXPECT_TRUE(gfx->GetScreen()->GetBackBuffer(&video));
    gfx->EndBackBuffer();
    EXPECT_FALSE(gfx->GetScreen()->GetBackBuffer(&video));
    EXPECT_FALSE(gfx->CanClipOverlappedWindows());
    EXPECT_FALSE(gfx->BeginOverlapClipping());
    EXPECT_EQ(gfx->BeginWindowShaping(true, false), 1);
    EXPECT_EQ(gfx->BeginWindowShaping(false, false), 2);
    EXPECT_FALSE(gfx->IsWholeReshape());
    gfx->EndWindowShaping();
    gfx->EndWindowShaping();
    EXPECT_FALSE(gfx->IsWindowShaping());
}

TEST_F(GfxSessionTest, BackBufferFramesMatchDirectOnes)
{
    Open();
    auto leaf = Solid(5, 5, 30, 20);
    ASSERT_TRUE(gfx->BeginBackBuffer(false));
    gfx->UpdateScreen(0);
    RKDibLockScope lock(leaf.client->picture.Get(), leaf.client->picture->GetRect(), 1);
    EXPECT_EQ(PixelAt(6, 6), Store(lock.GetBuffer()->GetPixel(1, 1) & 0xFFFFFF));
    leaf.host->SetPosition(RKFloatPoint(60, 5));
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(61, 6), Store(lock.GetBuffer()->GetPixel(1, 1) & 0xFFFFFF));
    EXPECT_EQ(PixelAt(6, 6), PixelAt(150, 110));
    gfx->EndBackBuffer();
}

TEST_F(GfxSessionTest, TransparentPictureShapesAwayTheClientButKeepsTheFrame)
{
    Open(RK_WS_OVERLAPPEDWINDOW | RK_WS_VISIBLE);
    RKPoint offset;
    RKRect window0 = gfx->GetWindowRect(&offset);
    ASSERT_GT(offset.y, 0);
    background.host->Hide(true);
    gfx->BeginWindowShaping(true, false);
    gfx->UpdateScreen(0);
    RKSysRegion shape;
    ASSERT_NE(RKSysGetWindowRgn(window, shape), 0);
    EXPECT_TRUE(shape.PtInRegion(window0.Width() / 2, 1)) << "caption kept";
    EXPECT_FALSE(shape.PtInRegion(offset.x + 10, offset.y + 10)) << "client removed";

    // An opaque picture brings its rectangle back.
    auto leaf = Solid(20, 20, 30, 10);
    gfx->UpdateScreen(0);
    ASSERT_NE(RKSysGetWindowRgn(window, shape), 0);
    EXPECT_TRUE(shape.PtInRegion(offset.x + 25, offset.y + 25));
    EXPECT_FALSE(shape.PtInRegion(offset.x + 10, offset.y + 10));
    gfx->EndWindowShaping();
}

TEST_F(GfxSessionTest, SoftwareCursorFollowsThePointerOverTheClient)
{
    Open();
    RKInterfacePtr<SquareImage> image;
    image.Attach(new SquareImage);
    gfx->GetCursor()->SetImage(image.Get());
    EXPECT_EQ(image->uses, 1);
    RKSysSetCursorPos(100 + 40, 50 + 30);
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& t) { traces.push_back(t); });
    gfx->UpdateScreen(0); // the system cursor: the software one is hidden
    gfx->SetCursorMode(true, true, false);
    gfx->UpdateScreen(0);
    auto* cursor = dynamic_cast<RKGfxCursor*>(gfx->GetCursor().Get());
    EXPECT_TRUE(cursor->IsVisible());
    EXPECT_EQ(cursor->GetCursorPosition(), RKPoint(40, 30));
    EXPECT_FALSE(gfx->IsSystemCursorShown());
    EXPECT_EQ(PixelAt(41, 31), 0xFF0000u); // COLORREF red in the BGRX store
    // Away from the window: hidden, the system cursor back.
    RKSysSetCursorPos(5, 5);
    gfx->UpdateScreen(0);
    RKSetTraceCapture({});
    EXPECT_FALSE(cursor->IsVisible());
    EXPECT_TRUE(gfx->IsSystemCursorShown());
    EXPECT_NE(PixelAt(41, 31), 0xFF0000u);
    bool enabled = false, disabled = false;
    for (auto& t : traces) {
        enabled |= t.find("Software Cursor Enabled!") != std::string::npos;
        disabled |= t.find("Software Cursor disabled") != std::string::npos;
    }
    EXPECT_TRUE(enabled && disabled);
    gfx->GetCursor()->SetImage(nullptr);
    EXPECT_EQ(image->uses, 0);
    RKRect b;
    cursor->GetBounds(b);
    EXPECT_TRUE(b.IsEmpty());
}

TEST_F(GfxSessionTest, CaretBlinksAtTheLayersRate)
{
    Open();
    gfx->EnableCaret(true);
    auto* caret = dynamic_cast<RKGfxCaret*>(gfx->GetCaret().Get());
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->GetDepth(), 2);
    caret->SetLine(RKPoint(20, 20), RKPoint(20, 20));
    RKRect b;
    caret->GetBounds(b);
    EXPECT_EQ(b, RKRect(18, 18, 23, 23)); // (1 + 2 x 2) square
    caret->SetLine(RKPoint(20, 20), RKPoint(20, 30));
    gfx->UpdateScreen(0);
    uint32_t background = PixelAt(20, 10);
    static_cast<IRKGfxCaret*>(caret)->Show(true);
    EXPECT_TRUE(caret->GetBlinkPhase());
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(20, 25), ~background & 0xFFFFFFu);
    uint32_t next = 0;
    caret->UpdateScheduled(1000, next);
    EXPECT_EQ(next, 1530u);
    EXPECT_FALSE(caret->GetBlinkPhase());
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(20, 25), background);
    caret->UpdateScheduled(next, next);
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(20, 25), ~background & 0xFFFFFFu);
    gfx->EnableCaret(false);
    EXPECT_TRUE(gfx->GetCaret().IsNull());
}

TEST_F(GfxSessionTest, SaveUnderComposesWhatLiesBelowTheCursor)
{
    Open();
    RKInterfacePtr<SquareImage> image;
    image.Attach(new SquareImage);
    image->painted = 4; // the rest of its 8 x 8 bounds shows what lies below
    gfx->GetCursor()->SetImage(image.Get());
    gfx->SetCursorMode(true, true, false);
    RKSysSetCursorPos(100 + 40, 50 + 30);
    gfx->UpdateScreen(0);
    auto* screen = dynamic_cast<RKGfxScreen*>(gfx->GetScreen().Get());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetSaveUnder(), nullptr);
    EXPECT_EQ(screen->GetSaveUnder()->GetRect(), RKRect(40, 30, 48, 38));
    EXPECT_EQ(PixelAt(41, 31), 0xFF0000u);
    EXPECT_EQ(PixelAt(46, 36), 0xFFFFFFu); // the page's white background

    // A picture slides in under the cursor: composed through the save-under
    // surface there, straight onto the screen elsewhere.
    auto leaf = Solid(30, 20, 30, 30, 0x00FF00);
    uint32_t before = backend->GetPresentCount();
    gfx->UpdateScreen(0);
    EXPECT_GT(backend->GetPresentCount(), before);
    EXPECT_EQ(PixelAt(41, 31), 0xFF0000u);
    EXPECT_EQ(PixelAt(46, 36), 0x00FF00u);
    EXPECT_EQ(PixelAt(32, 22), 0x00FF00u);
    EXPECT_EQ(PixelAt(55, 45), 0x00FF00u);
    {
        RKDibLockScope lock(screen->GetSaveUnder(), screen->GetSaveUnder()->GetRect(), 1);
        ASSERT_NE(lock.GetBuffer(), nullptr);
        EXPECT_EQ(lock.GetBuffer()->GetPixel(41, 31) & 0xFFFFFF, 0x0000FFu); // COLORREF red
        EXPECT_EQ(lock.GetBuffer()->GetPixel(46, 36) & 0xFFFFFF, 0x00FF00u);
    }
    // Everything that frame needed was drawn: the next one presents nothing.
    EXPECT_TRUE(screen->DirtyIsEmpty());
    before = backend->GetPresentCount();
    gfx->UpdateScreen(0);
    EXPECT_EQ(backend->GetPresentCount(), before);

    // The cursor moves on: what it covered shows the picture again.
    RKSysSetCursorPos(100 + 100, 50 + 70);
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(41, 31), 0x00FF00u);
    EXPECT_EQ(PixelAt(101, 71), 0xFF0000u);
    // That frame's save-under covered the old place and the new one.
    EXPECT_EQ(screen->GetSaveUnder()->GetRect(), RKRect(40, 30, 108, 78));
    EXPECT_TRUE(screen->DirtyIsEmpty());
    gfx->GetCursor()->SetImage(nullptr);
}

// What the layered-window update hands the window system, recorded.
struct LayeredCall {
    int32_t calls = 0;
    RKSysSize size{0, 0};
    uint32_t flags = 0;
    uint8_t blend[4] = {};
    std::vector<uint32_t> pixels; // the source context's pixels, 0x00BBGGRR
};
LayeredCall g_layered;

bool RecordLayered(RKSysHWND, RKSysDC*, const RKSysPoint*, const RKSysSize* size, RKSysDC* source,
                   const RKSysPoint*, uint32_t, const void* blend, uint32_t flags)
{
    ++g_layered.calls;
    g_layered.size = size ? *size : RKSysSize{0, 0};
    g_layered.flags = flags;
    if (blend)
        std::memcpy(g_layered.blend, blend, 4);
    g_layered.pixels.clear();
    for (int32_t y = 0; source && y < g_layered.size.cy; ++y)
        for (int32_t x = 0; x < g_layered.size.cx; ++x)
            g_layered.pixels.push_back(source->GetPixel(x, y));
    return true;
}

TEST_F(GfxSessionTest, LayeredShapingHandsOverPremultipliedPixels)
{
    Open();
    RKSysRegisterBuiltinLibrary("User32", "UpdateLayeredWindow",
                                reinterpret_cast<void*>(static_cast<RKSysUpdateLayeredWindowProc>(RecordLayered)));
    g_layered = LayeredCall();
    // A translucent picture over a transparent page.
    background.host->Hide(true);
    auto leaf = Solid(10, 10, 20, 10, 0x2040C0);
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        leaf.client->picture->GetAlphaPlane(plane);
        ASSERT_TRUE(plane.IsValid());
        plane->FillRect(leaf.client->picture->GetRect(), 128);
    }
    gfx->BeginWindowShaping(true, true);
    gfx->UpdateScreen(0);
    RKSysRegisterBuiltinLibrary("User32", "UpdateLayeredWindow",
                                reinterpret_cast<void*>(static_cast<RKSysUpdateLayeredWindowProc>(RKSysUpdateLayeredWindow)));
    ASSERT_GE(g_layered.calls, 1);
    EXPECT_EQ(g_layered.size.cx, 160);
    EXPECT_EQ(g_layered.size.cy, 120);
    EXPECT_EQ(g_layered.flags, 2u); // ULW_ALPHA
    const uint8_t blend[4] = {0, 0, 255, 1};
    EXPECT_EQ(std::memcmp(g_layered.blend, blend, 4), 0);
    ASSERT_EQ(g_layered.pixels.size(), size_t(160 * 120));
    // Inside the picture: each channel times 128, shifted right by 8;
    // outside it nothing is left.
    const uint32_t inside = g_layered.pixels[size_t(15 * 160 + 20)];
    EXPECT_EQ(inside & 0xFF, (0xC0u * 128) >> 8) << std::hex << inside;
    EXPECT_EQ(inside >> 8 & 0xFF, (0x40u * 128) >> 8) << std::hex << inside;
    EXPECT_EQ(inside >> 16 & 0xFF, (0x20u * 128) >> 8) << std::hex << inside;
    EXPECT_EQ(g_layered.pixels[size_t(5 * 160 + 5)] & 0xFFFFFF, 0u);
    gfx->EndWindowShaping();
}

} // namespace

namespace {

// Listens for moves and the device changes they report.
class MoveListener : public RKUnknown, public virtual IRKGfxWindowPositionChangeNotify {
public:
    void OnWindowPositionChanged(const RKPoint& p, bool changed) override
    {
        last = p;
        deviceChanged = changed;
        ++calls;
    }
    RKPoint last;
    bool deviceChanged = false;
    int32_t calls = 0;
};

} // namespace

TEST_F(GfxSessionTest, TheDisplayDeviceModesDrawTheSameFrames)
{
    // The same scene in the device-context mode and in the display-device modes.
    std::vector<uint32_t> frames[2];
    for (int32_t mode : {0, 1}) {
        Open(RK_WS_POPUP | RK_WS_VISIBLE, mode);
        auto a = Solid(10, 10, 40, 30);
        auto b = Solid(30, 20, 50, 50, 0x00336699);
        gfx->UpdateScreen(0);
        a.host->SetPosition(RKFloatPoint(70, 40));
        gfx->UpdateScreen(0);
        RKSysWindowAccess::With(window, [&](RKSysWindow& w) {
            for (int32_t y = 0; y < 120; ++y)
                for (int32_t x = 0; x < 160; ++x)
                    frames[mode].push_back(w.store[size_t(y) * size_t(w.storeWidth) + size_t(x)] & 0xFFFFFF);
        });
        if (mode == 1) {
            RKInterfacePtr<IRKGfxSurface> primary;
            gfx->GetScreen()->GetPrimarySurface(primary);
            EXPECT_NE(dynamic_cast<RKDXPrimaryWindowedSurface*>(primary.Get()), nullptr);
            EXPECT_NE(dynamic_cast<RKDXSurface*>(gfx->CreateSurface().Get()), nullptr);
            RKGfxPixelFormat f;
            gfx->GetScreenFormat(f);
            EXPECT_EQ(f.bitsPerPixel, 32);
        }
        background = Leaf();
        gfx->Close();
        gfx.Release();
        RKSysDestroyWindow(window);
        window = 0;
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    size_t differ = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
        differ += frames[0][i] != frames[1][i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(GfxSessionTest, BackBufferFallsBackToSystemMemory)
{
    Open(RK_WS_POPUP | RK_WS_VISIBLE, 1);
    auto leaf = Solid(5, 5, 30, 20);
    RKSysDDInject::Refuse(RKSysDDInject::Refusal::VideoMemory, 1);
    ASSERT_TRUE(gfx->BeginBackBuffer(false));
    bool video = true;
    EXPECT_TRUE(gfx->GetScreen()->GetBackBuffer(&video));
    EXPECT_FALSE(video);
    auto* screen = dynamic_cast<RKGfxScreen*>(gfx->GetScreen().Get());
    ASSERT_NE(screen, nullptr);
    RKInterfacePtr<IRKGfxSurface> primary;
    gfx->GetScreen()->GetPrimarySurface(primary);
    EXPECT_NE(dynamic_cast<RKDXPrimaryWindowedSurface*>(primary.Get()), nullptr);
    gfx->UpdateScreen(0);
    RKDibLockScope lock(leaf.client->picture.Get(), leaf.client->picture->GetRect(), 1);
    EXPECT_EQ(PixelAt(6, 6), Store(lock.GetBuffer()->GetPixel(1, 1) & 0xFFFFFF));
    // A keyed buffer in this mode: the key goes on the off-screen buffer's surface.
    int32_t key = 0x00FF00FF;
    EXPECT_TRUE(gfx->BeginColorKey(&key, false));
    gfx->EndColorKey();
    gfx->EndBackBuffer();
    EXPECT_FALSE(gfx->GetScreen()->GetBackBuffer(&video));
}

TEST_F(GfxSessionTest, ColourKeyInVideoMemoryGoesOnADisplayCopy)
{
    Open(RK_WS_POPUP | RK_WS_VISIBLE, 1);
    auto leaf = Solid(5, 5, 30, 20, 0x000000FF);
    int32_t key = 0x00FF00FF;
    ASSERT_TRUE(gfx->BeginColorKey(&key, true));
    auto* offscreen = dynamic_cast<RKGfxOffscreen*>(gfx->GetOffscreen().Get());
    ASSERT_NE(offscreen, nullptr);
    RKInterfacePtr<IRKGfxSurface> second;
    offscreen->GetSecondSurface(second);
    auto* dx = dynamic_cast<RKDXSurface*>(second.Get());
    ASSERT_NE(dx, nullptr) << "a keyed copy in display memory";
    EXPECT_TRUE(dx->IsInVideoMemory());
    EXPECT_EQ(dx->GetColorKey(), 0x00FF00FF);
    auto* surface = dynamic_cast<RKDXSurface*>(offscreen->GetSurfacePointer());
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(surface->HasColorKey());
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(10, 10), 0xFF0000u);
    gfx->EndColorKey();
    offscreen->GetSecondSurface(second);
    EXPECT_TRUE(second.IsNull());
}

TEST_F(GfxSessionTest, LostScreenIsRebuiltInTheSameUpdate)
{
    Open(RK_WS_POPUP | RK_WS_VISIBLE, 1);
    auto leaf = Solid(5, 5, 30, 20, 0x000000FF);
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(10, 10), 0xFF0000u);
    leaf.client->picture->FillRect(leaf.client->picture->GetRect(), 0x0000FF00);
    leaf.host->SetPosition(RKFloatPoint(6, 5));
    RKSysDDInject::LoseSurfaces(false);
    gfx->UpdateScreen(0);
    EXPECT_EQ(PixelAt(10, 10), 0x00FF00u) << "rebuilt and composed again";
}

TEST_F(GfxSessionTest, ExclusiveFullScreenFlips)
{
    const int32_t users = RKGfxSession::GetLibraryUsers();
    Open(RK_WS_POPUP | RK_WS_VISIBLE, 2);
    RKSysRect client;
    RKSysGetClientRect(window, client);
    EXPECT_EQ(client.right, 1024);
    RKInterfacePtr<IRKGfxSurface> primary;
    gfx->GetScreen()->GetPrimarySurface(primary);
    auto* flip = dynamic_cast<RKDXFlipSurface*>(primary.Get());
    ASSERT_NE(flip, nullptr);
    auto leaf = Solid(5, 5, 30, 20, 0x000000FF);
    gfx->UpdateScreen(0);
    EXPECT_EQ(flip->GetCurrentIndex(), 1);
    EXPECT_EQ(PixelAt(10, 10), 0xFF0000u) << "the flipped frame is seen";
    gfx->UpdateScreen(0);
    EXPECT_EQ(flip->GetCurrentIndex(), 1) << "nothing dirty, no flip";
    setenv("RK_DISPLAY_MODES", "1024x768x32@60,800x600x16@60", 1);
    EXPECT_TRUE(gfx->SetDisplayMode(800, 600, 16));
    EXPECT_FALSE(gfx->SetDisplayMode(640, 480, 16));
    unsetenv("RK_DISPLAY_MODES");
    gfx->Close();
    RKSysGetClientRect(window, client);
    EXPECT_EQ(client.right, 160) << "the cooperative level goes back to normal";
    gfx.Release();

    // A refused exclusive level (another window holds it) closes the session.
    uint32_t other = RKSysCreateWindowEx(0, "RKGfxSessionTest", "Other", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 50, 50, 0, 0);
    RKSysDDRef<RKSysDirectDraw> holder;
    ASSERT_EQ(RKSysDirectDrawCreate(nullptr, holder.Out(), nullptr), RKSYS_DD_OK);
    ASSERT_EQ(holder->SetCooperativeLevel(other, RKSYS_DDSCL_EXCLUSIVE | RKSYS_DDSCL_FULLSCREEN), RKSYS_DD_OK);
    const int32_t before = RKGfxSession::GetLibraryUsers();
    gfx.Attach(new RKGfxSession);
    EXPECT_FALSE(gfx->Init(window, 2, -1));
    EXPECT_FALSE(gfx->IsInitialised());
    EXPECT_EQ(RKGfxSession::GetLibraryUsers(), before);
    (void)users;
    holder.Reset();
    RKSysDestroyWindow(other);
}

TEST_F(GfxSessionTest, OverlayModeKeepsOneOverlay)
{
    const int32_t users = RKGfxSession::GetLibraryUsers();
    Open(RK_WS_POPUP | RK_WS_VISIBLE, 3);
    auto* screen = dynamic_cast<RKGfxScreen*>(gfx->GetScreen().Get());
    ASSERT_NE(screen, nullptr);
    screen->PrepareBuffer();
    RKDXOverlaySurface* overlay = screen->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    screen->ReleaseSurfaces(3);
    screen->PrepareBuffer();
    EXPECT_EQ(screen->GetOverlay(), overlay) << "one overlay, not one per rebuild";
    background = Leaf();
    gfx->Close();
    gfx.Release();
    EXPECT_EQ(RKGfxSession::GetLibraryUsers(), users) << "mode 3 gives the library back too";
}

TEST_F(GfxSessionTest, DevicesFollowTheWindowAcrossDisplays)
{
    RKSysSetEnvironmentVariable("RK_SCREEN", "1024x768,1280x1024");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    window = RKSysCreateWindowEx(0, "RKGfxSessionTest", "Session", RK_WS_POPUP | RK_WS_VISIBLE, 1000, 50, 160, 120,
                                 0, 0);
    gfx.Attach(new RKGfxSession);
    ASSERT_TRUE(gfx->Init(window, 1, -1));
    EXPECT_EQ(gfx->GetDeviceCount(), 2);
    EXPECT_TRUE(gfx->IsOnEmulationDevice()) << "straddling: the default device";
    EXPECT_EQ(gfx->GetDesktopRect(), RKRect(0, 0, 2304, 1024));
    RKInterfacePtr<MoveListener> listener;
    listener.Attach(new MoveListener);
    gfx->AddWindowPositionNotify(listener.Get());
    RKSysDDRef<RKSysDirectDraw> before = gfx->GetDevice();

    RKSysMoveWindow(window, 1100, 50, 160, 120, false);
    gfx->OnWindowMoved();
    EXPECT_FALSE(gfx->IsOnEmulationDevice());
    EXPECT_NE(gfx->GetDevice().Get(), before.Get());
    EXPECT_EQ(gfx->GetDevice()->GetMonitorIndex(), 1);
    EXPECT_TRUE(listener->deviceChanged);
    EXPECT_EQ(listener->last, RKPoint(76, 50)) << "relative to the second display";
    EXPECT_EQ(gfx->GetClientOrigin(), RKPoint(76, 50));
    RKInterfacePtr<IRKGfxSurface> primary;
    gfx->GetScreen()->GetPrimarySurface(primary);
    ASSERT_TRUE(primary.IsValid());
    auto* dx = dynamic_cast<RKDXSurface*>(primary.Get());
    ASSERT_NE(dx, nullptr);
    ASSERT_NE(dx->GetDirectDrawSurface(), nullptr);
    EXPECT_EQ(dx->GetDirectDrawSurface()->GetWidth(), 1280) << "the screen was rebuilt on the new device";

    // The move after a device change repaints the whole window.
    RKSysValidateRect(window, nullptr);
    RKSysMoveWindow(window, 1110, 50, 160, 120, false);
    gfx->OnWindowMoved();
    EXPECT_FALSE(listener->deviceChanged);
    RKSysRect update;
    EXPECT_TRUE(RKSysGetUpdateRect(window, &update, false));
    gfx->RemoveWindowPositionNotify(listener.Get());
    background = Leaf();
    gfx->Close();
    gfx.Release();
    RKSysSetEnvironmentVariable("RK_SCREEN", nullptr);
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
}

// The graphics library's exception names where it was thrown, in its trace.
TEST(GfxException, TraceThrownNamesTheThrowingSite)
{
    std::vector<std::string> traced;
    RKSetTraceCapture([&](const std::string& text) { traced.push_back(text); });
    RKGfxException e("rklib2/RKGfxLib2/RKDXSurface.cpp", 353);
    e.TraceThrown();
    RKSetTraceCapture({});
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("rklib2/RKGfxLib2/RKDXSurface.cpp(353) : ******** RKGfxException thrown *********\n"),
              std::string::npos)
        << traced[0];
}
