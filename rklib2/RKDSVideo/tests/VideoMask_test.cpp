// A decoded clip made by ffmpeg as the picture of an alpha mask: the plane
// under the mask takes the grey of ffmpeg's own decode of the frame shown,
// the frame stays while the mask is not playing, and a playing mask moves
// on with the clock and starts again after the clip's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/RKGfxAlphaElement.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace VideoMaskTest {

class VideoMask : public DrawablesTest {
protected:
    VideoMask()
    {
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        RKSysWndClass wc;
        wc.className = "RKVideoMaskWindow";
        wc.proc = [](RKSysHWND hw, uint32_t m, RKSysWPARAM wp, RKSysLPARAM lp) {
            return RKSysDefWindowProc(hw, m, wp, lp);
        };
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "RKVideoMaskWindow", "mask", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 320, 240, 0, 0);
        gfx.Attach(new RKGfxSession);
        ok = window && gfx->Init(window, 1, -1);
    }
    ~VideoMask() override
    {
        gfx->Close();
        gfx.Release();
        RKSysDestroyWindow(window);
    }
    // The grey of one of ffmpeg's frames by the surfaces' own conversion
    // (the weights are theirs), times the opaque plane: m x 255 >> 8.
    std::vector<uint8_t> Expected(const std::vector<uint8_t>& frames, int32_t index)
    {
        auto colour = MakeTarget(kW, kH, false);
        {
            RKDibLockScope lock(colour.Get(), colour->GetRect(), 0);
            const uint8_t* e = &frames[size_t(index) * kW * kH * 4];
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x, e += 4)
                    lock.GetBuffer()->SetPixel(x, y, uint32_t(e[2]) | uint32_t(e[1]) << 8 | uint32_t(e[0]) << 16);
        }
        RKInterfacePtr<IRKGfxSurface> grey;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, grey));
        RKInterfacePtr<IRKDIBSurface> dib;
        grey.QueryInto(IID_IRKDIBSurface, dib);
        dib->CreateGrey(RKRect(0, 0, kW, kH));
        colour->MakeGreyMask(grey, RKRect(0, 0, kW, kH));
        std::vector<uint8_t> out;
        {
            RKDibLockScope lock(grey.Get(), RKRect(0, 0, kW, kH), 1);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    out.push_back(uint8_t((uint32_t(*lock.GetBuffer()->GetPixelAddress(x, y)) * 255) >> 8));
        }
        grey->Close();
        return out;
    }
    static std::vector<uint8_t> Plane(RKDIBSurface* t)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        t->GetAlphaPlane(plane);
        RKGfxSurfaceLock lock(plane.Get(), t->GetRect(), 1, 0);
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                out.push_back(*lock.GetBits()->GetPixelAddress(x, y));
        return out;
    }
    // Which of ffmpeg's frames the plane shows: the nearest in the sum of
    // differences, when no value is more than 2 from it (the decoders
    // round apart by one in a channel); -1 for none.
    int32_t Shown(RKDIBSurface* t, const std::vector<std::vector<uint8_t>>& expected)
    {
        const std::vector<uint8_t> got = Plane(t);
        int32_t best = -1;
        int64_t bestSum = INT64_MAX;
        for (size_t i = 0; i < expected.size(); ++i) {
            int64_t sum = 0;
            for (size_t j = 0; j < got.size(); ++j)
                sum += std::abs(int32_t(got[j]) - int32_t(expected[i][j]));
            if (sum < bestSum)
                best = int32_t(i), bestSum = sum;
        }
        for (size_t j = 0; best >= 0 && j < got.size(); ++j)
            if (std::abs(int32_t(got[j]) - int32_t(expected[size_t(best)][j])) > 2)
                return -1;
        return best;
    }

    uint32_t window = 0;
    RKInterfacePtr<RKGfxSession> gfx;
    bool ok = false;
};

TEST_F(VideoMask, TheMaskShowsTheClipsFramesAsFfmpegDecodesThem)
{
    ASSERT_TRUE(ok);
    const VideoProbe probe = VideoFixtureProbe("clip_avi");
    const auto frames = VideoFixtureBytes("clip_avi.bgr0");
    ASSERT_GT(probe.frames, 10);
    ASSERT_EQ(frames.size(), size_t(probe.frames) * kW * kH * 4);
    std::vector<std::vector<uint8_t>> expected;
    for (int32_t i = 0; i < probe.frames; ++i)
        expected.push_back(Expected(frames, i));
    ASSERT_NE(expected[0], expected[probe.frames / 2]) << "the clip's frames differ";

    for (bool play : {false, true}) {
        SCOPED_TRACE(play);
        RKInterfacePtr<RKDSVideoStream> stream;
        stream.Attach(new RKDSVideoStream);
        stream->SetPreferredMode(3);
        stream->SetNoAudio(true);
        ASSERT_TRUE(stream->Open(VideoFixture("clip.avi").c_str(), gfx.Get(), RKRect(0, 0, kW, kH), -1, 0));

        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(RKRect(0, 0, kW, kH));
        // What the mask works on: an opaque background.
        MakeBackground(root.Get(), size.Get(), 0x00306090, 255, 100);
        RKInterfacePtr<IRKGfxObject> object;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxAlphaElement, IID_IRKGfxObject, object));
        ASSERT_TRUE(object->Init(root.Get(), size.Get()));
        closeDrawables.push_back(object);
        auto element = RKQueryInterface<IRKGfxAlphaElement>(object.Get(), IID_IRKGfxAlphaElement);
        RKInterfacePtr<IRKGfxFillAlphaEffect> effect;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxFillAlphaEffect, IID_IRKGfxFillAlphaEffect, effect));
        RKInterfacePtr<IRKGfxFill> fill;
        effect.QueryInto(IID_IRKGfxFill, fill);
        fill->SetOpacity(0); // the plain multiply
        element->SetFill(fill.Get());
        auto* kind = dynamic_cast<RKGfxAlphaElement*>(element.Get());
        ASSERT_TRUE(kind);
        // The virtual clock is the application's time and the stream's.
        const uint32_t start = RKSysTimeGetTime();
        app.SetCurrentTime(start);
        if (!play) {
            // A stopped clip at its first frame.
            RKRect dirty;
            uint32_t shownTime = 0;
            stream->Play(start);
            RKSysAdvanceVirtualClockTo(uint64_t(start) + 1);
            ASSERT_TRUE(stream->Update(RKSysTimeGetTime(), dirty, shownTime));
            stream->Stop();
        }
        kind->SetVideoSource(stream.Get(), false, play);

        auto target = MakeTarget(kW, kH, true);
        const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, kW, kH)), 255);
        root->Draw(target.Get(), all);
        int32_t last = 0, restarts = 0, moved = 0;
        if (!play) {
            // The stream hands over the frame it holds: one of the first two.
            last = Shown(target.Get(), expected);
            EXPECT_GE(last, 0);
            EXPECT_LE(last, 1);
        }

        // Ticks over the clip's length and half again.
        const uint32_t length = uint32_t(probe.seconds * 1000);
        for (uint32_t t = 41; t <= length * 3 / 2; t += 40) {
            bool keep = false;
            RKSysAdvanceVirtualClockTo(uint64_t(start) + t);
            app.SetCurrentTime(RKSysTimeGetTime());
            kind->Update(RKSysTimeGetTime(), keep);
            EXPECT_EQ(keep, play);
            root->Draw(target.Get(), all);
            const int32_t shown = Shown(target.Get(), expected);
            ASSERT_GE(shown, 0) << "at " << t << " ms the plane is none of the clip's frames";
            if (shown < last)
                ++restarts;
            else if (shown > last)
                ++moved;
            last = shown;
        }
        if (play) {
            EXPECT_GE(moved, probe.frames / 2);
            EXPECT_EQ(restarts, 1);
        } else {
            EXPECT_EQ(moved + restarts, 0);
        }
        kind->SetVideoSource(nullptr, false, false);
        stream->Close();
    }
}

} // namespace VideoMaskTest
