// The push source over MP3s of 1, 10 and 100 times a two-second sound
// beside FFmpeg's own decode loop with swr_convert to the same 16-bit PCM
// (goal: ratio at most 1.05, time linear in the length); and a decoded-whole
// channel made again from the one that holds the sound, reusing its buffer,
// beside memcpy of that buffer (goal 1.2). The sound is the sound tests'
// sound.mp3 (RK_SOUND_FIXTURES names their folder), repeated end to end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "bench/RKBenchCompare.h"
#include "platform/RKSysAudioMixer.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKFileDSWaveSource.h"

namespace {

std::string MediaBenchFile(int64_t times)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    std::ifstream in(std::string(folder ? folder : ".") + "/sound.mp3", std::ios::binary);
    const std::vector<char> one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = "/tmp/rk-media-bench-" + std::to_string(getpid()) + "-" + std::to_string(times) + ".mp3";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int64_t i = 0; i < times; ++i)
        out.write(one.data(), std::streamsize(one.size()));
    return path;
}

// FFmpeg's decode loop: every frame resampled to interleaved 16-bit at the
// stream's own rate and channels.
size_t FfmpegDecode(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    SwrContext* swr = nullptr;
    AVChannelLayout layout{};
    av_channel_layout_copy(&layout, &decoder->ch_layout);
    swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, decoder->sample_rate, &layout, decoder->sample_fmt,
                        decoder->sample_rate, 0, nullptr);
    swr_init(swr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int16_t> out;
    size_t bytes = 0;
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0) {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                out.resize(size_t(frame->nb_samples + 64) * size_t(layout.nb_channels));
                uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
                const int n = swr_convert(swr, &dst, frame->nb_samples + 64,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                bytes += size_t(std::max(n, 0)) * size_t(layout.nb_channels) * 2;
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    av_channel_layout_uninit(&layout);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return bytes;
}

size_t PushSourceDecode(const std::string& path)
{
    auto* source = new RKFileDSWaveSource(path.c_str());
    size_t bytes = 0;
    if (source->Open()) {
        uint32_t position = 0;
        for (;;) {
            const uint8_t* data = nullptr;
            uint32_t size = RKDSWaveSource::kBlockSize;
            const int32_t id = source->GetData(position, data, size);
            if (id < 0)
                break;
            position += size;
            bytes += size;
            source->ReleaseData(id);
        }
        source->Close();
    }
    source->Release();
    return bytes;
}

void BM_PushSource(benchmark::State& state)
{
    const std::string path = MediaBenchFile(state.range(0));
    size_t ours = 0, theirs = 0;
    RKBench::Compare(state, [&] { ours = PushSourceDecode(path); }, [&] { theirs = FfmpegDecode(path); }, 1.05);
    state.counters["bytes"] = benchmark::Counter(double(ours));
    state.counters["peer_bytes"] = benchmark::Counter(double(theirs));
    std::remove(path.c_str());
}

void BM_DecodedReplay(benchmark::State& state)
{
    RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
    auto* device = new RKDirectSound;
    if (!device->Init(nullptr)) {
        state.SkipWithError("no mixer");
        device->Release();
        return;
    }
    const std::string path = MediaBenchFile(state.range(0));
    auto* source = new RKFileDSWaveSource(path.c_str());
    auto* first = new RKDSWaveSourceChannel(device, source, 0, -1);
    source->Release();
    if (!first->Open()) {
        state.SkipWithError("the sound does not open");
        first->Release();
        device->Release();
        return;
    }
    const size_t length = first->GetOutputLength();
    std::vector<uint8_t> from(length, 1), to(length);
    RKBench::Compare(
        state,
        [&] {
            auto* copy = new RKDSWaveSourceChannel(device, first, 0, -1);
            copy->Open();
            copy->Close();
            copy->Release();
        },
        [&] {
            std::memcpy(to.data(), from.data(), length);
            benchmark::DoNotOptimize(to.data());
        },
        1.2);
    state.counters["bytes"] = benchmark::Counter(double(length));
    first->Close();
    first->Release();
    device->Close();
    device->Release();
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_PushSource)->Arg(1)->Arg(10)->Arg(100)->UseManualTime();
BENCHMARK(BM_DecodedReplay)->Arg(1)->Arg(10)->UseManualTime();
