// The decoded video stream beside FFmpeg's own decode loop with sws_scale
// into a buffer (H.264 test pattern at three sizes), alone and drawn through
// the video-stream image that the page's frame drawable shows, the frame copy beside
// pixman's SRC composite of the same area, and reading a 10 MB folder of a
// publication through the internal stream beside pread.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "bench/RKBenchClipHost.h"
#include "RKBenchCompare.h"
#include "RKBenchFfmpegLoop.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKGfxObject/RKGfxVideoStreamImage.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVideoLib/RKInternalReader.h"
#include "rklib2/RKVideoLib/RKInternalStream.h"

namespace {

RKBenchClipHost& TheHost()
{
    static RKBenchClipHost host("RKVideoBench", "rk-video-bench");
    return host;
}

std::string Clip(int w, int h)
{
    return TheHost().Clip("clip", w, h, "mp4");
}

RKInterfacePtr<RKDIBSurface> Page(int w, int h)
{
    RKInterfacePtr<RKDIBSurface> s;
    s.Attach(new RKDIBSurface(nullptr, TheHost().gfx.Get()));
    s->CreateWithDepth(RKRect(0, 0, w, h), 32);
    return s;
}

// The stream's next frame, 40 ms on; at the end it starts again.
void NextFrame(RKDSVideoStream* s, RKRect& dirty, uint32_t& shown)
{
    RKSysAdvanceVirtualClock(40);
    if (!s->Update(RKSysTimeGetTime(), dirty, shown)) {
        s->Seek(0);
        s->Play(RKSysTimeGetTime());
        s->Update(RKSysTimeGetTime(), dirty, shown);
    }
}

void BM_UpdateAndDraw(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::string path = Clip(w, h);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    RKInterfacePtr<RKDSVideoStream> s;
    s.Attach(new RKDSVideoStream);
    s->SetPreferredMode(2);
    s->SetNoAudio(true);
    if (!s->Open(path.c_str(), TheHost().gfx.Get(), RKRect(0, 0, w, h), -1, 0)) {
        state.SkipWithError("the clip did not open");
        return;
    }
    auto page = Page(w, h);
    RKBench::FfmpegLoop theirs(path, w, h);
    s->Play(RKSysTimeGetTime());
    RKRect dirty;
    uint32_t shown = 0;
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, w, h)), 255);
    auto ours = [&] {
        NextFrame(s.Get(), dirty, shown);
        s->DrawToTarget(page.Get(), RKRect(0, 0, w, h), nullptr, 0);
    };
    RKBench::Compare(state, ours, [&] { theirs.Next(); }, 1.1);
    state.counters["pixels"] = double(w) * h;
    s->Close();
}
BENCHMARK(BM_UpdateAndDraw)->Args({160, 120})->Args({506, 380})->Args({1600, 1200})->UseManualTime()->Iterations(300);

// Each frame as a drawn-stream video shows it: the stream's update, the
// image's new-frame notice, and the image drawing the stream into the
// page's target as the frame drawable asks it to.
void BM_StreamImageFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::string path = Clip(w, h);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    RKInterfacePtr<RKDSVideoStream> s;
    s.Attach(new RKDSVideoStream);
    s->SetPreferredMode(3);
    s->SetNoAudio(true);
    RKInterfacePtr<RKGfxVideoStreamImage> image;
    image.Attach(new RKGfxVideoStreamImage);
    image->SetStream(s.Get());
    if (!s->Open(path.c_str(), TheHost().gfx.Get(), RKRect(0, 0, w, h), -1, 0)) {
        state.SkipWithError("the clip did not open");
        return;
    }
    auto page = Page(w, h);
    RKBench::FfmpegLoop theirs(path, w, h);
    s->Play(RKSysTimeGetTime());
    RKRect dirty;
    uint32_t shown = 0;
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, w, h)), 255);
    const RKGfxTransformChain chain;
    RKRect frame;
    image->GetRect(frame);
    auto ours = [&] {
        NextFrame(s.Get(), dirty, shown);
        image->OnNewFrame(0);
        image->Draw(page.Get(), frame, chain, all);
    };
    RKBench::Compare(state, ours, [&] { theirs.Next(); }, 1.2);
    state.counters["pixels"] = double(w) * h;
    image->Close();
    s->Close();
}
BENCHMARK(BM_StreamImageFrame)->Args({160, 120})->Args({506, 380})->Args({1600, 1200})->UseManualTime()->Iterations(300);

// A ready frame copied at equal depth, beside pixman's SRC composite.
class FrameCopy : public RKDSVideoStream {
public:
    void Ready() { m_frameReady = true; }
};

void BM_BlitFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto source = Page(w, h);
    auto target = Page(w, h);
    source->FillRect(source->GetRect(), 0x00336699);
    RKInterfacePtr<FrameCopy> s;
    s.Attach(new FrameCopy);
    s->Ready();
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, w, h)), 255);
    std::vector<uint32_t> a(size_t(w) * h, 0xFF336699u), b(size_t(w) * h);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, a.data(), w * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, b.data(), w * 4);
    RKBench::Compare(
        state, [&] { s->BlitFrame(source.Get(), target.Get(), RKRect(0, 0, w, h), nullptr, all); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h); }, 1.0);
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_BlitFrame)->Args({160, 120})->Args({506, 380})->Args({1600, 1200})->UseManualTime();

void BM_InternalStreamRead(benchmark::State& state)
{
    TheHost();
    const size_t size = 10u << 20;
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 2654435761u >> 24);
    const std::string pub = TheHost().folder + "/read.plx", working = pub + ".work";
    {
        RKInterfacePtr<IRKFile> f;
        f.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(f.Get(), 7, RKFileSignature("plxc")));
        c->Open(true, true);
        const uint8_t key[4] = {1, 0, 0, 0};
        c->OpenFolder(key, 4, true, false, false);
        c->Write(data.data(), uint32_t(size));
        c->CloseFolder();
        c->Close();
        c->Commit(pub.c_str(), working.c_str(), nullptr, nullptr);
    }
    RKInterfacePtr<IRKFile> f;
    f.Attach(static_cast<IRKFile*>(new RKWin32File(pub.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(f.Get(), 0, RKFileSignature("plxc")));
    c->Open(false, false);
    const int fd = open(pub.c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(65536);
    RKBench::Compare(
        state,
        [&] {
            RKInternalStream stream(c.Get(), 1);
            stream.Open();
            RKInternalReader reader(&stream, nullptr, nullptr);
            for (int64_t at = 0; at < int64_t(size); at += int64_t(buffer.size()))
                benchmark::DoNotOptimize(reader.ReadAt(at, buffer.data(), int32_t(buffer.size())));
        },
        [&] {
            for (off_t at = 0; at < off_t(size); at += off_t(buffer.size()))
                benchmark::DoNotOptimize(pread(fd, buffer.data(), buffer.size(), at));
        },
        1.2);
    close(fd);
}
BENCHMARK(BM_InternalStreamRead)->UseManualTime()->Iterations(20);

} // namespace
