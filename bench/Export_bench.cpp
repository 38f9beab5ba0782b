// The video export stream taking every frame of a clip at the caller's pace
// beside FFmpeg's own decode loop with sws_scale to the same 24-bit RGB
// (goal: ratio at most 1.1); and the sound renderer's ReadData beside memcpy
// of the same bytes (goal 1.2). The clip (10 s, 320 × 240, 25 frames a
// second, with a tone) is made by ffmpeg when the benchmark starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "bench/RKBenchCompare.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace {

const std::string& ExportBenchClip()
{
    static const std::string path = [] {
        const std::string p = "/tmp/rk-export-bench-" + std::to_string(getpid()) + ".avi";
        const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=10 "
                                    "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -c:v mpeg4 -q:v 3 "
                                    "-c:a pcm_s16le " + p;
        return std::system(command.c_str()) == 0 ? p : std::string();
    }();
    return path;
}

size_t FfmpegFrames(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    SwsContext* sws = nullptr;
    std::vector<uint8_t> rgb(size_t(decoder->width) * size_t(decoder->height) * 3 + 64);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    size_t frames = 0;
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
            uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
            int pitches[4] = {frame->width * 3, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, pitches);
            ++frames;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            take();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(sws);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return frames;
}

size_t ExportFrames(RKTestApp& app, const std::string& path)
{
    auto* stream = new RKDSVideoExportStream(&app);
    stream->Open(path.c_str(), nullptr, RKRect(), -1, 0);
    stream->Play(0);
    size_t frames = 0;
    RKRect dirty;
    uint32_t shown = 0;
    for (uint32_t t = 0;; t += 40) {
        if (!stream->Update(t, dirty, shown))
            break;
        RKInterfacePtr<IRKDIBSurface> frame;
        const int32_t at = int32_t(t) + 20;
        stream->GetVideoFilter()->GetFrame(frame, &at, false);
        if (!frame)
            break;
        benchmark::DoNotOptimize(frame->GetBits());
        ++frames;
        if (t > 11000)
            break;
    }
    stream->Stop();
    stream->Release();
    return frames;
}

void BM_ExportFrames(benchmark::State& state)
{
    static RKTestApp app;
    static const bool registered = [] {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
        return true;
    }();
    (void)registered;
    const std::string& path = ExportBenchClip();
    if (path.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    size_t ours = 0, theirs = 0;
    RKBench::Compare(state, [&] { ours = ExportFrames(app, path); }, [&] { theirs = FfmpegFrames(path); }, 1.1);
    state.counters["frames"] = benchmark::Counter(double(ours));
    state.counters["peer_frames"] = benchmark::Counter(double(theirs));
}

void BM_ReadData(benchmark::State& state)
{
    // Ten seconds of 44.1 kHz stereo arriving in blocks of a tenth of a second,
    // read in pieces of 100 ms as an export takes them.
    const size_t block = 17640, total = block * 100;
    std::vector<uint8_t> bytes(total, 3), out(total);
    std::vector<uint8_t> format(18, 0);
    const uint8_t wave[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
    std::memcpy(format.data(), wave, 18);
    double oursTotal = 0, theirsTotal = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        RKAudioCaptureFilter filter;
        filter.CheckMediaType(RKFormatWaveFormatEx, format.data(), 18);
        for (size_t at = 0; at < total; at += block)
            filter.DoRenderSample(bytes.data() + at, uint32_t(block));
        filter.EndOfStream();
        auto t0 = clock::now();
        for (size_t got = 0; got < total;) {
            const uint8_t* data = nullptr;
            uint32_t count = uint32_t(block);
            filter.ReadData(nullptr, &data, &count, nullptr);
            if (count == 0)
                break;
            benchmark::DoNotOptimize(data);
            got += count;
        }
        auto t1 = clock::now();
        for (size_t at = 0; at < total; at += block)
            std::memcpy(out.data() + at, bytes.data() + at, block);
        benchmark::DoNotOptimize(out.data());
        auto t2 = clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursTotal += a;
        theirsTotal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    RKBench::Report(state, oursTotal, theirsTotal, 1.2);
}

} // namespace

BENCHMARK(BM_ExportFrames)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReadData)->UseManualTime();
