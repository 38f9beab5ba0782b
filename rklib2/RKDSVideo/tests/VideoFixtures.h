#pragma once
// The clips of make-clips.sh and ffmpeg's decodes of them, and a headless
// window with a graphics session to play them in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "testsupport/RKTestPixels.h"
#include "testsupport/RKTestXvfb.h"

// The clips' picture size.
inline constexpr int32_t kW = 160, kH = 120;

inline std::string VideoFixture(const std::string& name)
{
    const char* dir = std::getenv("RK_VIDEO_FIXTURES");
    return std::string(dir ? dir : ".") + "/" + name;
}

inline std::vector<uint8_t> VideoFixtureBytes(const std::string& name)
{
    std::ifstream in(VideoFixture(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct VideoProbe {
    int32_t frames = 0;
    double seconds = 0;
};

inline VideoProbe VideoFixtureProbe(const std::string& base)
{
    VideoProbe p;
    std::ifstream in(VideoFixture(base + ".probe"));
    in >> p.frames >> p.seconds;
    return p;
}

// A window of its own on the headless display and its graphics session.
class VideoWindow {
public:
    VideoWindow(int32_t w = 320, int32_t h = 240)
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        RKSysWndClass wc;
        wc.className = "RKVideoTestWindow";
        wc.proc = [](RKSysHWND hw, uint32_t m, RKSysWPARAM wp, RKSysLPARAM lp) {
            return RKSysDefWindowProc(hw, m, wp, lp);
        };
        RKSysRegisterClass(wc);
        window = RKSysCreateWindowEx(0, "RKVideoTestWindow", "video", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, w, h, 0, 0);
        gfx.Attach(new RKGfxSession);
        ok = window && gfx->Init(window, 1, -1);
        if (ok)
            gfx->OnWindowMoved();
    }
    ~VideoWindow()
    {
        gfx->Close();
        gfx.Release();
        RKSysDestroyWindow(window);
    }
    // A 32-bit page to draw into.
    RKInterfacePtr<RKDIBSurface> Page(int32_t w, int32_t h, uint32_t colour = 0x00FFFFFF)
    {
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, gfx.Get()));
        EXPECT_TRUE(s->CreateWithDepth(RKRect(0, 0, w, h), 32));
        s->FillRect(s->GetRect(), colour);
        return s;
    }

    RKTestApp app;
    uint32_t window = 0;
    RKInterfacePtr<RKGfxSession> gfx;
    bool ok = false;
};

// The largest channel difference between the page's top-left w x h pixels
// and one frame of BGRX rows, and how many pixels differ by more than one.
struct FrameDifference {
    int32_t largest = 0;
    int32_t beyondOne = 0;
};

inline FrameDifference CompareFrame(RKDIBSurface* page, const std::vector<uint8_t>& frames, int32_t index, int32_t w,
                                    int32_t h)
{
    FrameDifference d;
    const size_t base = size_t(index) * size_t(w) * size_t(h) * 4;
    if (base + size_t(w) * size_t(h) * 4 > frames.size()) {
        d.largest = 999;
        return d;
    }
    RKDibLockScope lock(page, RKRect(0, 0, w, h), 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = lock.GetBuffer()->GetPixel(x, y); // 0x00BBGGRR
            const uint8_t* e = &frames[base + (size_t(y) * size_t(w) + size_t(x)) * 4];
            const int32_t diffs[3] = {std::abs(int32_t(c & 0xFF) - e[2]), std::abs(int32_t((c >> 8) & 0xFF) - e[1]),
                                      std::abs(int32_t((c >> 16) & 0xFF) - e[0])};
            const int32_t m = std::max({diffs[0], diffs[1], diffs[2]});
            d.largest = std::max(d.largest, m);
            if (m > 1)
                ++d.beyondOne;
        }
    return d;
}

// The mixer's capture from frame first on against ffmpeg's decode of the
// same sound (16-bit stereo), both aligned at their first sound: where the
// capture's sound starts (samples after first), the largest difference and
// how many samples were compared.
struct SoundDifference {
    size_t start = 0;
    int32_t largest = 0;
    size_t compared = 0;
};

inline SoundDifference CompareSound(const std::vector<int16_t>& capture, uint64_t first,
                                    const std::vector<int16_t>& expected)
{
    SoundDifference d;
    size_t at = size_t(first) * 2;
    while (at + 1 < capture.size() && capture[at] == 0 && capture[at + 1] == 0)
        at += 2;
    size_t from = 0;
    while (from + 1 < expected.size() && expected[from] == 0 && expected[from + 1] == 0)
        from += 2;
    d.start = at - size_t(first) * 2;
    for (; from < expected.size() && at < capture.size(); ++from, ++at, ++d.compared)
        d.largest = std::max(d.largest, std::abs(int32_t(capture[at]) - expected[from]));
    return d;
}

// The largest channel difference between w x h pixels of rows (0x00RRGGBB
// at pitch pixels a row) and frame index of BGRX rows.
inline int32_t LargestDifference(const uint32_t* rows, int32_t pitch, const std::vector<uint8_t>& frames,
                                 int32_t index, int32_t w, int32_t h)
{
    const size_t base = size_t(index) * size_t(w) * size_t(h) * 4;
    if (!rows || base + size_t(w) * size_t(h) * 4 > frames.size())
        return 999;
    int32_t worst = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = rows[size_t(y) * size_t(pitch) + size_t(x)];
            const uint8_t* e = &frames[base + (size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int s = 0; s < 3; ++s)
                worst = std::max(worst, std::abs(int32_t((c >> (8 * s)) & 0xFF) - int32_t(e[s])));
        }
    return worst;
}

// The same against a window's client area as the display shows it.
inline int32_t WindowDifference(RKSysHWND window, const std::vector<uint8_t>& frames, int32_t index, int32_t w,
                                int32_t h)
{
    RKSysWindowDC* dc = RKSysGetDC(window);
    if (!dc || !dc->GetPixels()) {
        RKSysReleaseDC(window, dc);
        return 999;
    }
    const RKSysPoint o = dc->GetOrigin();
    const int32_t d = LargestDifference(dc->GetPixels() + size_t(o.y) * size_t(dc->GetStoreWidth()) + size_t(o.x),
                                        dc->GetStoreWidth(), frames, index, w, h);
    RKSysReleaseDC(window, dc);
    return d;
}

// Whether the smoke-test Xvfb's screen (its frame buffer folder fb) comes to
// show frame of the 160 x 120 bgr0 frames at four points, within 2 a
// channel, before the Xvfb bound (real time) runs out. Before each look
// repaint asks the player to paint again and the window's messages are
// dispatched; seen is the last pixel looked at.
template <class Repaint>
bool VideoXvfbShowsFrame(const char* fb, const std::vector<uint8_t>& frames, int32_t frame, Repaint repaint,
                         uint32_t& seen)
{
    const int32_t points[][2] = {{5, 5}, {80, 60}, {150, 110}, {30, 90}};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RKTestXvfbBoundMs());
    while (std::chrono::steady_clock::now() < end) {
        repaint();
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, 1))
            RKSysDispatchMessage(msg);
        bool shown = true;
        for (const auto& p : points) {
            const uint8_t* e = &frames[(size_t(frame) * 160 * 120 + size_t(p[1]) * 160 + size_t(p[0])) * 4];
            const uint32_t expected = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
            if (!RKTestXvfbPixel(fb, p[0], p[1], seen) || RKTestChannelDifference(seen, expected) > 2)
                shown = false;
        }
        if (shown)
            return true;
        usleep(20000);
    }
    return false;
}
