// The Flash video stream: the control in its hidden window drawn into a
// page straight through the page's context, or through a surface for a
// colour key or a rotation, against ffmpeg's decode; the update times and
// answers; the preview that refuses FLV files.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/RKSysClock.h"
#include "platform/RKSysFlash.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKDSVideo/RKFlashVideoStream.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

namespace {

class FlashStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok);
        stream.Attach(new RKFlashVideoStream);
    }
    void TearDown() override
    {
        if (stream)
            stream->Close();
        stream.Release();
        EXPECT_EQ(RKSysFlash::GetLiveControls(), 0);
    }
    IRKVideoStream* S() { return static_cast<IRKVideoStream*>(stream.Get()); }
    // The protocol's polls until no command waits, a tick apart.
    void Settle()
    {
        for (int i = 0; i < 20 && stream->IsCommandPending(); ++i) {
            RKSysAdvanceVirtualClockTo(RKSysGetTickCount64() + 1);
            uint32_t next = 0;
            stream->UpdateScheduled(RKSysTimeGetTime(), next);
        }
        ASSERT_FALSE(stream->IsCommandPending());
    }
    void Poll()
    {
        RKSysAdvanceVirtualClockTo(RKSysGetTickCount64() + 1);
        uint32_t next = 0;
        stream->UpdateScheduled(RKSysTimeGetTime(), next);
    }
    VideoWindow window;
    RKInterfacePtr<RKFlashVideoStream> stream;
};

} // namespace

TEST_F(FlashStreamTest, UpdateAsksForTheNextFrameAtTheMoviesRate)
{
    struct Case {
        const char* file;
        int32_t rate;
        uint32_t step;
        int32_t unitUs;
    };
    // A movie's rate comes from its head; a rate below one frame a second waits a second and reports no unit.
    for (const Case& c : {Case{"flash/plain.swf", 12, 83, 83333}, Case{"flash/odd.swf", 0, 1000, 0},
                          Case{"clipsnd.flv", 25, 40, 40000}}) {
        SCOPED_TRACE(c.file);
        stream.Attach(new RKFlashVideoStream);
        S()->Open(VideoFixture(c.file).c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0);
        EXPECT_EQ(stream->GetFrameRate(), c.rate);
        RKRect dirty;
        uint32_t next = 0;
        EXPECT_TRUE(S()->Update(1000, dirty, next));
        EXPECT_EQ(next, 1000 + c.step);
        EXPECT_EQ(dirty, RKRect(-1000, -1000, 1000, 1000)) << "always the whole area";
        int32_t count = 0, unit = 0;
        S()->GetFrameInfo(count, unit);
        EXPECT_EQ(unit, c.unitUs);
        stream->Close();
    }
    // A Flash movie's length is its frames at its rate; with rate 0 none.
    stream.Attach(new RKFlashVideoStream);
    EXPECT_TRUE(S()->Open(VideoFixture("flash/odd.swf").c_str(), window.gfx.Get(), RKRect(0, 0, 10, 10), -1, 0));
    int32_t position = 0, length = 0;
    S()->GetTimes(position, length);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(position, -1) << "the frame number read, with no rate";
    EXPECT_EQ(S()->GetLengthBytes(), -1);
    EXPECT_EQ(S()->GetBufferLength(), -1);
}

TEST_F(FlashStreamTest, TheHiddenWindowShowsAnFlvDrawnStraightIntoThePage)
{
    const auto frames = VideoFixtureBytes("clipsnd_flv.bgr0");
    ASSERT_TRUE(S()->Open(VideoFixture("clipsnd.flv").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    const RKSysHWND hidden = stream->GetHostWindow();
    ASSERT_NE(hidden, 0u);
    EXPECT_FALSE(RKSysIsWindowVisible(hidden));
    EXPECT_EQ(RKSysGetWindowText(hidden), "PLX_RENDER");
    const RKSysBitmapInfoHeader* format = S()->GetFormat();
    EXPECT_EQ(format->biSize, 40u);
    EXPECT_EQ(format->biWidth, 320);
    EXPECT_EQ(format->biHeight, 240);
    EXPECT_EQ(format->biBitCount, 24);
    Settle();
    auto page = window.Page(160, 120);
    const RKGfxTransformChain identity;
    S()->Draw(page.Get(), RKRect(0, 0, 160, 120), &identity, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 160, 120)), 255));
    EXPECT_FALSE(stream->LastDrawUsedSurface());
    EXPECT_EQ(stream->GetSurface(), nullptr);
    EXPECT_LE(CompareFrame(page.Get(), frames, 0, 160, 120).largest, 1);
    // Played: each frame at its time; once the movie says it stopped by
    // itself, Update answers false until Stop.
    S()->Play(0);
    Settle();
    const uint64_t start = RKSysGetTickCount64();
    RKRect dirty;
    uint32_t next = 0;
    for (int32_t k = 1; k < 50; k += 7) {
        RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
        Poll();
        EXPECT_TRUE(S()->Update(RKSysTimeGetTime(), dirty, next));
        S()->Draw(page.Get(), RKRect(0, 0, 160, 120), nullptr,
                  RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 160, 120)), 255));
        ASSERT_LE(CompareFrame(page.Get(), frames, k, 160, 120).largest, 1) << "frame " << k;
    }
    RKSysAdvanceVirtualClockTo(start + 2300);
    Poll();
    Poll();
    EXPECT_FALSE(S()->Update(RKSysTimeGetTime(), dirty, next));
    S()->Stop();
    EXPECT_TRUE(S()->Update(RKSysTimeGetTime(), dirty, next));
    S()->Close();
    EXPECT_EQ(stream->GetHostWindow(), 0u);
    EXPECT_FALSE(RKSysIsWindow(hidden));
}

TEST_F(FlashStreamTest, AFrameDrawnStraightIntoThePageEqualsTheControlsDrawing)
{
    // A page whose rows the converter writes as its own takes the frame
    // converted there; a wider page takes the control's frame row by row;
    // an update region short of the frame gets the control's own drawing.
    // Every byte of the frame's area is the same, frame after frame, for
    // both codecs, and the wider pages' other pixels stay as they were.
    const RKRect area(0, 0, 160, 120);
    RKGfxRegion part(area);
    part.Subtract(RKGfxRegion(RKRect(159, 119, 160, 120)));
    for (const char* file : {"clipsnd.flv", "cliph264.flv"}) {
        SCOPED_TRACE(file);
        stream.Attach(new RKFlashVideoStream);
        ASSERT_TRUE(S()->Open(VideoFixture(file).c_str(), window.gfx.Get(), area, -1, 0));
        Settle();
        S()->Play(0);
        Settle();
        constexpr uint32_t kPaper = 0x00654321;
        auto converted = window.Page(160, 120, 0x00123456);
        auto rows = window.Page(176, 120, kPaper);
        auto drawn = window.Page(184, 120, kPaper);
        const uint64_t start = RKSysGetTickCount64();
        RKRect dirty;
        uint32_t next = 0;
        int32_t compared = 0;
        for (int32_t k = 1; k < 50; k += 4) {
            SCOPED_TRACE(k);
            RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
            Poll();
            S()->Update(RKSysTimeGetTime(), dirty, next);
            const RKGfxDrawRequest all(RKGfxRegion(area), 255);
            S()->Draw(converted.Get(), area, nullptr, all);
            ASSERT_TRUE(stream->LastDrawWasStraight());
            S()->Draw(rows.Get(), area, nullptr, all);
            ASSERT_TRUE(stream->LastDrawWasStraight());
            S()->Draw(drawn.Get(), area, nullptr, RKGfxDrawRequest(part, 255));
            ASSERT_FALSE(stream->LastDrawWasStraight());
            RKDibLockScope a(converted.Get(), area, 1), b(rows.Get(), RKRect(0, 0, 176, 120), 1),
                c(drawn.Get(), RKRect(0, 0, 184, 120), 1);
            for (int32_t y = 0; y < 120; ++y) {
                const uint8_t* rowA = a.GetBuffer()->GetPixelAddress(0, y);
                ASSERT_EQ(std::memcmp(rowA, b.GetBuffer()->GetPixelAddress(0, y), 640), 0) << "row " << y;
                ASSERT_EQ(std::memcmp(rowA, c.GetBuffer()->GetPixelAddress(0, y), y == 119 ? 636 : 640), 0)
                    << "row " << y;
                for (int32_t x = 160; x < 176; ++x)
                    ASSERT_EQ(b.GetBuffer()->GetPixel(x, y), kPaper) << x << "," << y;
            }
            ASSERT_EQ(c.GetBuffer()->GetPixel(159, 119), kPaper);
            ++compared;
        }
        EXPECT_EQ(compared, 13);
        stream->Close();
    }
}

TEST_F(FlashStreamTest, AColourKeyOrARotationDrawsThroughASurface)
{
    const auto frames = VideoFixtureBytes("clipsnd_flv.bgr0");
    // A key colour the picture does not hold: the picture is unchanged.
    ASSERT_TRUE(S()->Open(VideoFixture("clipsnd.flv").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), 0x123456,
                          0));
    EXPECT_FALSE(S()->IsTransparent()) << "also with a key";
    Settle();
    auto page = window.Page(160, 120);
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 160, 120)), 255);
    S()->Draw(page.Get(), RKRect(0, 0, 160, 120), nullptr, all);
    EXPECT_TRUE(stream->LastDrawUsedSurface());
    ASSERT_NE(stream->GetSurface(), nullptr);
    EXPECT_LE(CompareFrame(page.Get(), frames, 0, 160, 120).largest, 1);
    IRKGfxSurface* made = stream->GetSurface();
    S()->Draw(page.Get(), RKRect(0, 0, 80, 60), nullptr, all);
    EXPECT_EQ(stream->GetSurface(), made) << "made once, kept";
    S()->Close();
    // Without a key a rotation needs the surface too, a scale does not.
    stream.Attach(new RKFlashVideoStream);
    ASSERT_TRUE(S()->Open(VideoFixture("clipsnd.flv").c_str(), window.gfx.Get(), RKRect(0, 0, 160, 120), -1, 0));
    Settle();
    RKMatrix4x4 twice, rotated;
    twice[0] = twice[5] = 2.0f;
    twice.SetFlags(RK_MATRIX_SCALE_XY);
    rotated[0] = rotated[5] = 0.866f;
    rotated[1] = -0.5f;
    rotated[4] = 0.5f;
    rotated.SetFlags(RK_MATRIX_LINEAR_XY);
    const RKGfxTransformChain scale(twice), turn(rotated);
    auto big = window.Page(320, 240);
    S()->Draw(big.Get(), RKRect(0, 0, 160, 120), &scale, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 320, 240)), 255));
    EXPECT_FALSE(stream->LastDrawUsedSurface());
    S()->Draw(big.Get(), RKRect(0, 0, 160, 120), &turn, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 320, 240)), 255));
    EXPECT_TRUE(stream->LastDrawUsedSurface());
}

TEST_F(FlashStreamTest, APreviewRefusesFlvFilesWithoutMakingTheControl)
{
    for (const char* name : {"clip.FLV", "clip.flv", "x.Flv"}) {
        int32_t time = -1, size[2] = {0, 0};
        EXPECT_FALSE(S()->OpenPreview(name, time, nullptr, RKRect(0, 0, 10, 10), -1, 0, size)) << name;
        EXPECT_EQ(RKSysFlash::GetLiveControls(), 0);
    }
    // A stream answers no window-player id on either side.
    void* p = nullptr;
    EXPECT_FALSE(S()->QueryInterface(IID_IRKWndVideoPlayer, &p));
    EXPECT_EQ(stream->QueryInterface(RKSysGUID{0x6217FE02, 0x2365, 0x49FA, {0x95, 0xD9, 0x80, 0x27, 0x40, 0x93, 0x5C, 0xEA}},
                                     &p),
              RKSysCom::kNoInterface);
}
