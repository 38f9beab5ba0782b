// The wave converter beside FFmpeg's own decode loop and swr_convert: one
// second of µ-law and of IMA ADPCM (22,050 Hz mono) made 44.1 kHz 16-bit
// stereo PCM. Counter "ratio" is converter / FFmpeg over the run; the goal
// is at most 1.05.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/RKBenchCompare.h"
#include "rklib2/RKSndLib2/RKWaveConverter.h"

namespace {

#pragma pack(push, 1)
struct ImaFormat {
    RKSysWaveFormatEx head;
    uint16_t samplesPerBlock;
};
#pragma pack(pop)

std::vector<uint8_t> Noise(size_t n)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return v;
}

// FFmpeg: decode the blocks and resample, as a program of its own would,
// with its decoder and resampler made once.
struct Ffmpeg {
    Ffmpeg(AVCodecID id, const RKSysWaveFormatEx& f) : format(f)
    {
        const AVCodec* codec = avcodec_find_decoder(id);
        c = avcodec_alloc_context3(codec);
        av_channel_layout_default(&c->ch_layout, f.nChannels);
        c->sample_rate = int(f.nSamplesPerSec);
        c->block_align = f.nBlockAlign;
        c->bits_per_coded_sample = f.wBitsPerSample;
        avcodec_open2(c, codec, nullptr);
        av_channel_layout_default(&stereo, 2);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~Ffmpeg()
    {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&c);
    }
    void Convert(const std::vector<uint8_t>& in, std::vector<int16_t>& out)
    {
        out.clear();
        // Whole blocks, at least 4 KB a packet (PCM-like codecs have blocks
        // of one sample).
        const size_t step = std::max<size_t>(format.nBlockAlign, 4096 / format.nBlockAlign * format.nBlockAlign);
        for (size_t at = 0; at < in.size(); at += step) {
            const size_t n = std::min(step, in.size() - at);
            av_new_packet(packet, int(n));
            std::memcpy(packet->data, in.data() + at, n);
            avcodec_send_packet(c, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(c, frame) == 0) {
                if (!swr) {
                    swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 44100, &c->ch_layout, c->sample_fmt,
                                        c->sample_rate, 0, nullptr);
                    swr_init(swr);
                }
                const int room = swr_get_out_samples(swr, frame->nb_samples);
                const size_t old = out.size();
                out.resize(old + size_t(room) * 2);
                uint8_t* o = reinterpret_cast<uint8_t*>(out.data() + old);
                const int got = swr_convert(swr, &o, room, const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                out.resize(old + size_t(std::max(got, 0)) * 2);
            }
        }
    }
    RKSysWaveFormatEx format;
    AVCodecContext* c = nullptr;
    SwrContext* swr = nullptr;
    AVChannelLayout stereo{};
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

// One second of the format converted again and again by one converter
// (the way a channel converts its stream), beside FFmpeg's loop.
void Run(benchmark::State& state, const RKSysWaveFormatEx* format, AVCodecID id)
{
    const RKSysWaveFormatEx& f = *format;
    av_log_set_level(AV_LOG_QUIET);
    std::vector<uint8_t> in = Noise(size_t(f.nAvgBytesPerSec) / f.nBlockAlign * f.nBlockAlign);
    // ADPCM blocks begin with a valid step index.
    if (f.wFormatTag == 0x11)
        for (size_t at = 0; at + f.nBlockAlign <= in.size(); at += f.nBlockAlign) {
            in[at + 2] = uint8_t(in[at + 2] % 89);
            in[at + 3] = 0;
        }
    RKSysWaveFormatEx out{1, 2, 44100, 176400, 4, 16, 0};
    RKWaveConverter converter(format, &out);
    if (converter.Open() == 0) {
        state.SkipWithError("the converter does not open");
        return;
    }
    std::vector<uint8_t> ours(converter.GetOutputSize(uint32_t(in.size())) + 4096);
    std::vector<int16_t> theirs;
    Ffmpeg peer(id, f);
    RKBench::Compare(
        state,
        [&] {
            uint32_t used = 0, produced = 0;
            converter.Convert(in.data(), uint32_t(in.size()), ours.data(), uint32_t(ours.size()), &used, &produced);
        },
        [&] { peer.Convert(in, theirs); }, 1.05);
    converter.Close();
}

void BM_MuLaw(benchmark::State& state)
{
    RKSysWaveFormatEx f{7, 1, 22050, 22050, 1, 8, 0};
    Run(state, &f, AV_CODEC_ID_PCM_MULAW);
}

void BM_ImaAdpcm(benchmark::State& state)
{
    ImaFormat f{{0x11, 1, 22050, 11100, 512, 4, 2}, 1017};
    f.head.nAvgBytesPerSec = 22050 * 512 / 1017;
    Run(state, &f.head, AV_CODEC_ID_ADPCM_IMA_WAV);
}

BENCHMARK(BM_MuLaw)->UseManualTime();
BENCHMARK(BM_ImaAdpcm)->UseManualTime();

} // namespace
