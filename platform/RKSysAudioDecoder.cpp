#include "platform/RKSysAudioDecoder.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/RKSysCodePage.h"
#include "platform/RKSysMediaSource.h"
#include "platform/RKSysMediaSourceIO.h"
#include "platform/RKSysPath.h"

namespace {

constexpr int64_t kAudioUnits = 10000000;
// A damaged stream must not make the reader walk without end.
constexpr int kAudioMaxPackets = 4096;
// Rates and channel counts past these are damage: a resampler for them would
// take gigabytes.
constexpr int kAudioMaxRate = 768000;
constexpr int kAudioMaxChannels = 64;

} // namespace

struct RKSysAudioDecoder::State {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    RKSysMediaSourceIO reader;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int index = -1;
    uint32_t rate = 0, channels = 0;
    int64_t duration = 0;
    bool drained = false, ended = false;
    // After a seek: the target, until the first frame's time says how many
    // output frames to drop.
    int64_t seekTarget = -1;
    int64_t dropFrames = 0;
    std::string formatName;
    // What the resampler was made for: a damaged stream may change it.
    int inFormat = -1, inRate = 0, inChannels = 0;

    ~State()
    {
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        RKSysCloseMediaInput(format, io);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    bool Open(const std::string& path, RKSysMediaSource* source, const char* hint)
    {
        if (!RKSysOpenMediaInput(format, io, reader, path, source, hint) ||
            !RKSysOpenMediaDecoder(format, AVMEDIA_TYPE_AUDIO, index, decoder))
            return false;
        if (decoder->sample_rate <= 0 || decoder->sample_rate > kAudioMaxRate ||
            decoder->ch_layout.nb_channels > kAudioMaxChannels)
            return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        formatName = format->iformat && format->iformat->name ? format->iformat->name : "";
        const AVStream* s = format->streams[index];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            duration = av_rescale_q(s->duration, s->time_base, AVRational{1, int32_t(kAudioUnits)});
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            duration = format->duration * 10;
        return packet && frame;
    }

    bool MakeResampler(uint32_t wantRate, uint32_t wantChannels)
    {
        const int inChannels = decoder->ch_layout.nb_channels > 0 ? decoder->ch_layout.nb_channels : 2;
        rate = wantRate ? wantRate : uint32_t(decoder->sample_rate);
        channels = wantChannels ? wantChannels : uint32_t(std::min(inChannels, 2));
        return Configure(&decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate);
    }

    // The resampler from this input to the fixed output.
    bool Configure(const AVChannelLayout* layout, int format, int sampleRate)
    {
        if (format < 0 || sampleRate <= 0 || sampleRate > kAudioMaxRate || layout->nb_channels > kAudioMaxChannels)
            return false;
        const int count = layout->nb_channels > 0 ? layout->nb_channels : 2;
        AVChannelLayout out{};
        av_channel_layout_default(&out, int(channels));
        AVChannelLayout in{};
        if (layout->nb_channels > 0 && layout->order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&in, layout);
        else
            av_channel_layout_default(&in, count);
        swr_free(&resampler);
        const int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, int(rate), &in, AVSampleFormat(format),
                                          sampleRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        inFormat = format;
        inRate = sampleRate;
        inChannels = count;
        if (r < 0 || swr_init(resampler) < 0) {
            swr_free(&resampler);
            return false;
        }
        return true;
    }

    int64_t FrameTime() const
    {
        const AVStream* s = format->streams[index];
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = frame->pts;
        if (ts == AV_NOPTS_VALUE)
            return -1;
        if (s->start_time != AV_NOPTS_VALUE)
            ts -= s->start_time;
        return av_rescale_q(ts, s->time_base, AVRational{1, int32_t(kAudioUnits)});
    }

    bool NextFrame()
    {
        for (int guard = 0; guard < kAudioMaxPackets; ++guard) {
            const int got = avcodec_receive_frame(decoder, frame);
            if (got == 0)
                return true;
            if (got != AVERROR(EAGAIN) || drained)
                return false;
            if (av_read_frame(format, packet) < 0) {
                drained = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (packet->stream_index == index)
                avcodec_send_packet(decoder, packet); // a damaged packet is skipped
            av_packet_unref(packet);
        }
        return false;
    }
};

RKSysAudioDecoder::RKSysAudioDecoder()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

RKSysAudioDecoder::~RKSysAudioDecoder() = default;

bool RKSysAudioDecoder::Finish(std::unique_ptr<State> state, uint32_t rate, uint32_t channels)
{
    if (!state->MakeResampler(rate, channels))
        return false;
    m_state = std::move(state);
    return true;
}

bool RKSysAudioDecoder::OpenFile(const char* path, uint32_t rate, uint32_t channels)
{
    Close();
    if (!path)
        return false;
    std::string native;
    if (!RKSysResolvePath(path, native))
        native = RKSysAnsiToUtf8(path);
    auto state = std::make_unique<State>();
    if (!state->Open(native, nullptr, nullptr))
        return false;
    return Finish(std::move(state), rate, channels);
}

bool RKSysAudioDecoder::OpenSource(RKSysMediaSource* source, uint32_t rate, uint32_t channels)
{
    Close();
    if (!source)
        return false;
    auto state = std::make_unique<State>();
    const char* hint = source->GetFormatHint();
    bool ok = state->Open({}, source, hint);
    if (!ok && hint) {
        state = std::make_unique<State>();
        ok = state->Open({}, source, nullptr);
    }
    return ok && Finish(std::move(state), rate, channels);
}

void RKSysAudioDecoder::Close() { m_state.reset(); }
bool RKSysAudioDecoder::IsOpen() const { return m_state != nullptr; }
uint32_t RKSysAudioDecoder::GetRate() const { return m_state ? m_state->rate : 0; }
uint32_t RKSysAudioDecoder::GetChannels() const { return m_state ? m_state->channels : 0; }
int64_t RKSysAudioDecoder::GetDuration() const { return m_state ? m_state->duration : 0; }
std::string RKSysAudioDecoder::GetFormatName() const { return m_state ? m_state->formatName : std::string(); }
bool RKSysAudioDecoder::IsEnded() const { return !m_state || m_state->ended; }

bool RKSysAudioDecoder::Decode(std::vector<int16_t>& out)
{
    if (!m_state)
        return false;
    State& s = *m_state;
    if (s.ended || !s.resampler)
        return false;
    if (!s.NextFrame()) {
        // What the resampler still holds comes last.
        const int room = swr_get_out_samples(s.resampler, 0);
        if (room > 0) {
            const size_t at = out.size();
            out.resize(at + size_t(room) * s.channels);
            uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
            const int n = swr_convert(s.resampler, &dst, room, nullptr, 0);
            out.resize(at + size_t(std::max(n, 0)) * s.channels);
            if (n > 0)
                return true;
        }
        s.ended = true;
        return false;
    }
    if (s.seekTarget >= 0) {
        const int64_t start = std::max<int64_t>(0, s.FrameTime());
        s.dropFrames = std::max<int64_t>(0, (s.seekTarget - start) * int64_t(s.rate) / kAudioUnits);
        s.seekTarget = -1;
    }
    AVFrame* f = s.frame;
    if (f->nb_samples <= 0 || !f->extended_data || !f->extended_data[0])
        return true;
    const int frameChannels = f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : s.inChannels;
    if (f->format != s.inFormat || f->sample_rate != s.inRate || frameChannels != s.inChannels) {
        // A frame unlike the ones before: the resampler is made again for it,
        // and a frame it cannot take is passed over.
        if (!s.Configure(&f->ch_layout, f->format, f->sample_rate))
            return true;
    }
    const int room = swr_get_out_samples(s.resampler, s.frame->nb_samples);
    if (room <= 0)
        return true;
    // Converted straight onto the end of out; frames before a seek's target
    // are taken off again.
    const size_t at = out.size();
    out.resize(at + size_t(room) * s.channels);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int n = swr_convert(s.resampler, &dst, room, const_cast<const uint8_t**>(s.frame->extended_data),
                              s.frame->nb_samples);
    const size_t frames = size_t(std::max(n, 0));
    out.resize(at + frames * s.channels);
    const size_t drop = size_t(std::min<int64_t>(s.dropFrames, int64_t(frames)));
    if (drop) {
        s.dropFrames -= int64_t(drop);
        out.erase(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at + drop * s.channels));
    }
    return true;
}

bool RKSysAudioDecoder::Seek(int64_t time)
{
    if (!m_state)
        return false;
    State& s = *m_state;
    time = std::max<int64_t>(0, time);
    const AVStream* st = s.format->streams[s.index];
    const int64_t target = av_rescale_q(time, AVRational{1, int32_t(kAudioUnits)}, st->time_base) +
                           (st->start_time != AV_NOPTS_VALUE ? st->start_time : 0);
    int r = av_seek_frame(s.format, s.index, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = av_seek_frame(s.format, s.index, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (r < 0)
        r = avformat_seek_file(s.format, s.index, INT64_MIN, target, target, 0);
    avcodec_flush_buffers(s.decoder);
    if (s.resampler)
        swr_init(s.resampler);
    s.drained = false;
    s.ended = false;
    s.seekTarget = time;
    s.dropFrames = 0;
    return r >= 0;
}
