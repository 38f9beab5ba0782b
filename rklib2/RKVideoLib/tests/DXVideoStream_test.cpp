// The display-surface base: modes and their fallbacks on a real headless
// display device, the overlay key painted into the page, the overlay's
// grace period, rectangle changes and window moves, and the surface-fed
// stream on top of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKGfxObject/RKGfxVideoStreamImage.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVideoLib/RKDXVideoStream.h"
#include "rklib2/RKVideoLib/RKDummyDXVideoStream.h"

namespace {

RKSysLRESULT Proc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) { return RKSysDefWindowProc(h, m, w, l); }

// Sets up each mode as a decoding stream does, writing down the modes tried.
class PresentingStream : public RKDXVideoStream {
public:
    bool Open(const char*, IRKGfxSession* session, const RKRect& rect, int32_t key, int32_t tolerance) override
    {
        m_session = session;
        m_displayRect = rect;
        RegisterWindowPositionNotify();
        SetColorKey(key, tolerance);
        m_frameRect = RKRect(0, 0, rect.right - rect.left, rect.bottom - rect.top);
        SetMode(m_preferredMode, false);
        return m_mode != kNone;
    }
    void Play(uint32_t) override {}
    void Stop() override {}
    int32_t Seek(int32_t) override { return 0; }
    int32_t ReservedQueryA() override { return 1; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& c, int32_t& u) override { c = u = 0; }
    const RKSysBitmapInfoHeader* GetFormat() override { return nullptr; }
    bool Update(uint32_t, RKRect&, uint32_t&) override
    {
        if (RetryMode())
            return true;
        if (m_videoSurface)
            m_videoSurface->FillRect(m_videoSurface->GetRect(), 0x000000FF);
        m_frameReady = true;
        if (m_mode == kOverlay)
            UpdateOverlay();
        return true;
    }
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return false; }
    void GetTimes(int32_t& p, int32_t& l) override { p = l = 0; }
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}
    void Mode(int32_t mode, bool force) { SetMode(mode, force); }

    std::vector<int32_t> tried;
    bool refuseAll = false;

protected:
    bool PrepareMode() override
    {
        tried.push_back(m_mode);
        if (refuseAll)
            return false;
        DropVideoSurface();
        switch (m_mode) {
        case kOverlay:
            return CreateVideoSurface(0, false);
        case kSessionOverlay:
            return EnterSessionOverlay();
        default:
            return CreateOffscreenSurface();
        }
    }
};

// The copy the stream is handed in the session's overlay mode; closing it
// is how the stream lets it go.
class RecordingCopy : public RKGfxVideoStreamImage {
public:
    explicit RecordingCopy(std::vector<std::string>& calls) : m_calls(calls) {}
    void Close() override
    {
        m_calls.push_back("detach");
        RKGfxVideoStreamImage::Close();
    }

private:
    std::vector<std::string>& m_calls;
};

class RecordingOwner : public RKUnknown, public virtual IRKGfxVideoStreamImage {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKGfxVideoStreamImage)
            return Answer(static_cast<IRKGfxVideoStreamImage*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetStream(IRKVideoStream*) override {}
    void UpdateRect() override { calls.push_back("opened"); }
    void CreateCopy(RKInterfacePtr<IRKGfxVideoStreamImage>& out) override
    {
        calls.push_back("overlay image");
        out.Attach(new RecordingCopy(calls));
    }
    void OnNewFrame(int32_t) override { calls.push_back("frame"); }
    void OnVideoRectChanged(const RKRect& r) override
    {
        calls.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                        std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    void SetDirectOutput(bool on) override { calls.push_back(on ? "overlay on" : "overlay off"); }
    void UpdateAxisAlignment() override { calls.push_back("mode"); }
    std::vector<std::string> calls;
};

class DXVideoStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        RKSysDDInject::Reset();
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        RKSysWndClass wc;
        wc.className = "RKDXVideoStreamTest";
        wc.proc = Proc;
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "RKDXVideoStreamTest", "video", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 640, 480,
                                     0, 0);
        ASSERT_NE(window, 0u);
        gfx.Attach(new RKGfxSession);
        ASSERT_TRUE(gfx->Init(window, 1, -1));
        gfx->OnWindowMoved();
        stream.Attach(new PresentingStream);
        owner.Attach(new RecordingOwner);
    }
    void TearDown() override
    {
        if (stream)
            stream->Close();
        stream.Release();
        gfx->Close();
        gfx.Release();
        RKSysDestroyWindow(window);
        RKSysDDInject::Reset();
        RKSysUseVirtualClock(false);
    }
    RKInterfacePtr<RKDIBSurface> Page(uint32_t colour)
    {
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, gfx.Get()));
        EXPECT_TRUE(s->CreateWithDepth(RKRect(0, 0, 320, 240), 32));
        s->FillRect(s->GetRect(), colour);
        return s;
    }
    static uint32_t At(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        return lock.GetBuffer() ? lock.GetBuffer()->GetPixel(x, y) : 0xDEADBEEF;
    }
    // An overlay held elsewhere: the process has one, so the stream gets none.
    void TakeTheOverlay()
    {
        blocker.Attach(new RKDXOverlaySurface(nullptr, gfx.Get()));
        blocker->CreateWithFormat(RKRect(0, 0, 16, 16), 0);
        ASSERT_EQ(RKDXOverlaySurface::GetOverlayCount(), 1);
    }

    RKTestApp app;
    uint32_t window = 0;
    RKInterfacePtr<RKGfxSession> gfx;
    RKInterfacePtr<PresentingStream> stream;
    RKInterfacePtr<RecordingOwner> owner;
    RKInterfacePtr<RKDXOverlaySurface> blocker;
};

TEST_F(DXVideoStreamTest, ModesAndTheirFallbacks)
{
    struct {
        int32_t preferred;
        bool overlayTaken, sessionOverlayRefused, surfacesRefused;
        std::vector<int32_t> tried;
        int32_t mode;
    } cases[] = {
        {0, false, false, false, {0}, 0},
        {0, true, false, false, {0, 1}, 1},
        {0, true, true, false, {0, 1, 2}, 2},
        {1, false, true, false, {1, 2}, 2},
        {3, false, false, false, {3}, 3},
        {3, false, false, true, {3}, 4},
        {0, true, true, true, {0, 1, 2}, 4},
    };
    int i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(i++);
        stream.Attach(new PresentingStream);
        if (c.overlayTaken && !blocker)
            TakeTheOverlay();
        if (!c.overlayTaken && blocker) {
            blocker->Close();
            blocker.Release();
        }
        // Without an owner the session's overlay cannot show the video.
        if (!c.sessionOverlayRefused)
            stream->SetOwner(owner.Get());
        if (c.surfacesRefused)
            RKSysDDInject::Refuse(RKSysDDInject::Refusal::SurfaceCreate, 1000);
        stream->SetPreferredMode(c.preferred);
        EXPECT_EQ(stream->Open("v", gfx.Get(), RKRect(10, 10, 170, 130), -1, 0), c.mode != 4);
        EXPECT_EQ(stream->tried, c.tried);
        EXPECT_EQ(stream->GetMode(), c.mode);
        stream->Close();
        RKSysDDInject::Reset();
    }
}

TEST_F(DXVideoStreamTest, SetModeToTheCurrentModeNeedsForce)
{
    stream->SetPreferredMode(3);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 64, 48), -1, 0));
    stream->Mode(3, false);
    EXPECT_EQ(stream->tried.size(), 1u);
    stream->Mode(3, true);
    EXPECT_EQ(stream->tried.size(), 2u);
}

TEST_F(DXVideoStreamTest, OwnerHearsTheModeSetUp)
{
    stream->SetOwner(owner.Get());
    EXPECT_EQ(owner->calls, std::vector<std::string>{"overlay off"}) << "mode 4 at first";
    owner->calls.clear();
    TakeTheOverlay();
    stream->SetPreferredMode(0);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 64, 48), -1, 0));
    const std::vector<std::string> want = {"overlay on", "overlay on", "overlay on", "overlay image", "mode", "rect 0,0,64,48"};
    EXPECT_EQ(owner->calls, want);
    EXPECT_EQ(stream->GetMode(), 1);
    EXPECT_TRUE(gfx->IsColorKeyed()) << "the session is in its overlay mode";
    owner->calls.clear();
    stream->Close();
    EXPECT_EQ(owner->calls, std::vector<std::string>{"detach"});
    EXPECT_FALSE(gfx->IsColorKeyed()) << "the session's overlay mode is left";
}

TEST_F(DXVideoStreamTest, OverlayKeyIsPaintedClippedToTheRegion)
{
    stream->SetPreferredMode(0);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(40, 30, 200, 150), -1, 0));
    ASSERT_EQ(stream->GetMode(), 0);
    RKRect dirty;
    uint32_t next = 0;
    stream->Update(0, dirty, next);
    struct {
        RKRect clip;
        bool filled;
    } cases[] = {{RKRect(0, 0, 100, 100), true}, {RKRect(250, 0, 320, 240), false}};
    for (auto c : cases) {
        auto page = Page(0x00FFFFFF);
        stream->Draw(page.Get(), RKRect(40, 30, 200, 150), nullptr, RKGfxDrawRequest(RKGfxRegion(c.clip), 255));
        EXPECT_EQ(stream->GetOverlayRect(), RKRect(40, 30, 200, 150));
        EXPECT_TRUE(stream->IsOverlayPlaced());
        const uint32_t key = 0x80008;
        EXPECT_EQ(At(page.Get(), 50, 40), c.filled ? key : 0x00FFFFFFu) << "in the clip and the video";
        EXPECT_EQ(At(page.Get(), 150, 40), 0x00FFFFFFu) << "in the video, outside the clip";
        EXPECT_EQ(At(page.Get(), 20, 20), 0x00FFFFFFu) << "in the clip, outside the video";
        EXPECT_EQ(At(page.Get(), 40, 30), c.filled ? key : 0x00FFFFFFu) << "the corner";
        EXPECT_EQ(At(page.Get(), 39, 30), 0x00FFFFFFu);
    }
}

TEST_F(DXVideoStreamTest, TheOverlayGoesToTheTransformedRectangleOnTheScreen)
{
    // The rectangle's corners carried through the page's transform, as
    // edges: a translation with a scale adds no pixel. The destination is
    // in screen coordinates and is cut only at the display's edges, not at
    // the window's (640 x 480 here, on a 1024 x 768 display).
    stream->SetPreferredMode(0);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    ASSERT_EQ(stream->GetMode(), 0);
    RKRect dirty;
    uint32_t next = 0;
    stream->Update(0, dirty, next);
    auto* overlay = dynamic_cast<RKDXOverlaySurface*>(stream->GetOverlaySurface());
    ASSERT_NE(overlay, nullptr);
    struct {
        float scale, dx, dy;
        RKRect screen, source;
    } cases[] = {
        {1.0f, 20.0f, 0.0f, RKRect(20, 0, 180, 120), RKRect(0, 0, 160, 120)},
        {2.0f, 10.0f, 5.0f, RKRect(10, 5, 330, 245), RKRect(0, 0, 160, 120)},
        {0.5f, 0.25f, 0.0f, RKRect(0, 0, 81, 60), RKRect(0, 0, 160, 120)},
        {1.0f, 600.0f, 0.0f, RKRect(600, 0, 760, 120), RKRect(0, 0, 160, 120)},
        {1.0f, 900.0f, 700.0f, RKRect(900, 700, 1060, 820), RKRect(0, 0, 124, 68)},
    };
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 320, 240)), 255);
    for (const auto& c : cases) {
        RKGfxTransform t;
        t.Scale(c.scale, c.scale, 1.0f);
        t.Offset(c.dx, c.dy, 0.0f);
        RKGfxTransformChain chain;
        t.FillChain(chain);
        auto page = Page(0x00FFFFFF);
        stream->Draw(page.Get(), RKRect(0, 0, 160, 120), &chain, all);
        SCOPED_TRACE(c.dx);
        EXPECT_EQ(stream->GetOverlayRect(), c.screen);
        EXPECT_FALSE(stream->IsTroublePending()) << "the display took the overlay";
        const RKPoint origin = gfx->GetClientOrigin();
        RKRect onScreen = c.screen + origin;
        onScreen.right = std::min(onScreen.right, 1024);
        onScreen.bottom = std::min(onScreen.bottom, 768);
        EXPECT_EQ(overlay->GetLastDestination(), onScreen);
        EXPECT_EQ(overlay->GetLastSource(), c.source);
    }
}

TEST_F(DXVideoStreamTest, OverlayGraceOf250Milliseconds)
{
    struct {
        uint32_t failingFor;
        int32_t mode;
    } cases[] = {{200, 0}, {251, 1}};
    for (auto c : cases) {
        stream.Attach(new PresentingStream);
        stream->SetOwner(owner.Get());
        stream->SetPreferredMode(0);
        ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
        RKRect dirty;
        uint32_t next = 0;
        stream->Update(0, dirty, next);
        auto page = Page(0);
        const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 320, 240)), 255);
        RKSysDDInject::Refuse(RKSysDDInject::Refusal::OutOfCaps, 1000);
        stream->Draw(page.Get(), RKRect(0, 0, 160, 120), nullptr, all);
        EXPECT_TRUE(stream->IsTroublePending());
        EXPECT_TRUE(stream->Update(0, dirty, next)) << "a frame is skipped while the overlay fails";
        RKSysAdvanceVirtualClock(c.failingFor);
        if (c.failingFor < 250)
            RKSysDDInject::Reset();
        stream->Draw(page.Get(), RKRect(0, 0, 160, 120), nullptr, all);
        EXPECT_EQ(stream->GetMode(), c.mode) << c.failingFor;
        EXPECT_FALSE(stream->IsTroublePending());
        stream->Close();
        RKSysDDInject::Reset();
    }
}

TEST_F(DXVideoStreamTest, RectChangesAndWindowMoves)
{
    stream->SetPreferredMode(0);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    ASSERT_EQ(stream->GetMode(), 0);
    auto* overlay = dynamic_cast<RKDXOverlaySurface*>(stream->GetOverlaySurface());
    ASSERT_NE(overlay, nullptr);
    const RKPoint before = overlay->GetOriginPoint();
    stream->OnWindowPositionChanged(RKPoint(300, 200), false);
    EXPECT_EQ(overlay->GetOriginPoint(), before) << "not placed yet: the move is not passed on";

    stream->SetRect(RKRect(0, 0, 160, 120));
    EXPECT_EQ(stream->tried.size(), 1u) << "the same rectangle does nothing";
    stream->SetRect(RKRect(0, 0, 200, 150));
    EXPECT_EQ(stream->tried.size(), 1u) << "in the preferred mode already";
    stream->Close();

    // Fallen back to the session's overlay, a new size tries the overlay again.
    TakeTheOverlay();
    stream.Attach(new PresentingStream);
    stream->SetOwner(owner.Get());
    stream->SetPreferredMode(0);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    ASSERT_EQ(stream->GetMode(), 1);
    blocker->Close();
    blocker.Release();
    stream->SetRect(RKRect(0, 0, 200, 150));
    EXPECT_EQ(stream->tried, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(stream->GetMode(), 0);
    EXPECT_FALSE(gfx->IsColorKeyed()) << "mode 1 was left";

    stream->Close();
    stream.Attach(new PresentingStream);
    stream->SetPreferredMode(2);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    stream->SetRect(RKRect(30, 40, 190, 160));
    EXPECT_EQ(stream->GetDisplayRect(), RKRect(30, 40, 190, 160));
    EXPECT_EQ(stream->tried.size(), 1u) << "a pure move only stores the rectangle";
}

TEST_F(DXVideoStreamTest, OffscreenModeCopiesTheFrameAndTransparencyFollowsTheKey)
{
    stream->SetPreferredMode(3);
    ASSERT_TRUE(stream->Open("v", gfx.Get(), RKRect(0, 0, 64, 48), -1, 0));
    auto page = Page(0x00FFFFFF);
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 320, 240)), 255);
    stream->Draw(page.Get(), RKRect(0, 0, 64, 48), nullptr, all);
    EXPECT_EQ(At(page.Get(), 10, 10), 0x00FFFFFFu) << "nothing before the first frame";
    RKRect dirty;
    uint32_t next = 0;
    stream->Update(0, dirty, next);
    stream->Draw(page.Get(), RKRect(0, 0, 64, 48), nullptr, all);
    const uint32_t red = At(page.Get(), 10, 10);
    EXPECT_NE(red, 0x00FFFFFFu);
    auto other = Page(0x00FFFFFF);
    stream->DrawToTarget(other.Get(), RKRect(0, 0, 64, 48), nullptr, 0);
    EXPECT_EQ(At(other.Get(), 10, 10), red);
    EXPECT_EQ(At(other.Get(), 70, 10), 0x00FFFFFFu);
    EXPECT_FALSE(stream->IsTransparent());
    stream->SetColorKey(0x00FF00, 0);
    EXPECT_TRUE(stream->IsTransparent());
}

TEST_F(DXVideoStreamTest, SurfaceFedStream)
{
    RKInterfacePtr<RKDummyDXVideoStream> dummy;
    dummy.Attach(new RKDummyDXVideoStream);
    RKInterfacePtr<RKDIBSurface> source;
    source.Attach(new RKDIBSurface(nullptr, gfx.Get()));
    ASSERT_TRUE(source->CreateWithDepth(RKRect(0, 0, 640, 480), 16));
    int32_t count = -1, unit = -1;
    dummy->GetFrameInfo(count, unit);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(unit, 0);
    EXPECT_FALSE(dummy->Open("x", gfx.Get(), RKRect(), -1, 0));
    dummy->SetOwner(owner.Get());
    dummy->SetPreferredMode(0);
    dummy->SetSourceSurface(source.Get());
    const RKSysBitmapInfoHeader* h = dummy->GetFormat();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, 640);
    EXPECT_EQ(h->biHeight, 480);
    EXPECT_EQ(h->biBitCount, 16);
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(dummy->GetMode(), 1) << "mode 0 is not honoured; the session offers its overlay";
    EXPECT_EQ(owner->calls.back(), "opened");
    dummy->Close();
    EXPECT_EQ(dummy->GetFormat(), nullptr);

    RKInterfacePtr<RKDummyDXVideoStream> plain;
    plain.Attach(new RKDummyDXVideoStream);
    plain->SetPreferredMode(0);
    plain->SetSourceSurface(source.Get());
    EXPECT_EQ(plain->GetMode(), 2) << "without an owner the session's overlay is not used";
    EXPECT_FALSE(plain->IsTransparent());
    plain->SetSourceSurface(nullptr);
    EXPECT_EQ(plain->GetFormat(), nullptr);
    plain->Close();
}

} // namespace
