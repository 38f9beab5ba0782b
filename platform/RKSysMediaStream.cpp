#include "platform/RKSysMediaStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysMediaSource.h"
#include "platform/RKSysMediaSourceIO.h"
#include "platform/RKSysPath.h"

namespace {

constexpr int64_t kUnits = 10000000; // 100-ns units per second
// A damaged file must not make the reader walk without end.
constexpr int kMaxPacketsPerFrame = 4096;

int64_t ToUnits(int64_t value, AVRational base)
{
    return av_rescale_q(value, base, AVRational{1, int32_t(kUnits)});
}

// A demuxer over a file or a source, with one decoder.
struct Demuxer {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    RKSysMediaSourceIO reader;
    AVCodecContext* decoder = nullptr;
    int index = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    bool drained = false; // the demuxer ended and the decoder was flushed

    ~Demuxer() { Close(); }

    void Close()
    {
        avcodec_free_context(&decoder);
        RKSysCloseMediaInput(format, io);
        av_packet_free(&packet);
        av_frame_free(&frame);
        index = -1;
        drained = false;
    }

    bool OpenInput(const std::string& path, RKSysMediaSource* source, const char* hint)
    {
        if (!RKSysOpenMediaInput(format, io, reader, path, source, hint))
            return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame;
    }

    bool OpenDecoder(AVMediaType type)
    {
        if (!RKSysOpenMediaDecoder(format, type, index, decoder))
            return false;
        if (type == AVMEDIA_TYPE_VIDEO && (decoder->width <= 0 || decoder->height <= 0))
            return false;
        return true;
    }

    AVStream* Stream() const { return index >= 0 ? format->streams[index] : nullptr; }

    int64_t StartOffset() const
    {
        const AVStream* s = Stream();
        return s && s->start_time != AV_NOPTS_VALUE ? ToUnits(s->start_time, s->time_base) : 0;
    }

    // The next decoded frame into frame; false at the end or on a hard error.
    bool NextFrame()
    {
        for (int guard = 0; guard < kMaxPacketsPerFrame; ++guard) {
            const int got = avcodec_receive_frame(decoder, frame);
            if (got == 0)
                return true;
            if (got == AVERROR_EOF)
                return false;
            if (got != AVERROR(EAGAIN))
                return false;
            if (drained)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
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

    bool SeekTo(int64_t time)
    {
        const AVStream* s = Stream();
        if (!s)
            return false;
        const int64_t target = av_rescale_q(time, AVRational{1, int32_t(kUnits)}, s->time_base) +
                               (s->start_time != AV_NOPTS_VALUE ? s->start_time : 0);
        int r = av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
        if (r < 0)
            r = av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        if (r < 0)
            r = avformat_seek_file(format, index, INT64_MIN, target, target, 0);
        avcodec_flush_buffers(decoder);
        drained = false;
        return r >= 0;
    }

    int64_t FrameStart() const
    {
        const AVStream* s = Stream();
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = frame->pts;
        if (ts == AV_NOPTS_VALUE)
            return -1;
        return ToUnits(ts, s->time_base) - StartOffset();
    }
};

// Containers that store no duration (FLC and FLI among them): the end of
// the video's last packet, read by a demuxer of its own (its reader keeps
// its own position), or 0 when the packets say no time or do not end.
int64_t ScanVideoDuration(const std::string& path, RKSysMediaSource* source, const char* format)
{
    constexpr int kMaxPackets = 1 << 20;
    Demuxer scan;
    if (!scan.OpenInput(path, source, format && *format ? format : nullptr))
        return 0;
    const int index = av_find_best_stream(scan.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return 0;
    const AVStream* v = scan.format->streams[index];
    const int64_t first = v->start_time != AV_NOPTS_VALUE ? v->start_time : 0;
    int64_t end = AV_NOPTS_VALUE;
    for (int n = 0; n < kMaxPackets; ++n) {
        if (av_read_frame(scan.format, scan.packet) < 0)
            return end == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, ToUnits(end - first, v->time_base));
        if (scan.packet->stream_index == index && scan.packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, scan.packet->pts + std::max<int64_t>(scan.packet->duration, 0));
        av_packet_unref(scan.packet);
    }
    return 0;
}

AVPixelFormat PictureFormat(const RKSysMediaPicture& p)
{
    if (p.fourCC == RKSYS_FOURCC_YUY2)
        return AV_PIX_FMT_YUYV422;
    if (p.fourCC == RKSysMakeFourCC('U', 'Y', 'V', 'Y'))
        return AV_PIX_FMT_UYVY422;
    if (p.fourCC != 0)
        return AV_PIX_FMT_NONE;
    if (p.bitsPerPixel == 32 && p.redMask == 0xFF0000 && p.greenMask == 0xFF00 && p.blueMask == 0xFF)
        return AV_PIX_FMT_BGR0;
    if (p.bitsPerPixel == 32 && p.redMask == 0xFF && p.greenMask == 0xFF00 && p.blueMask == 0xFF0000)
        return AV_PIX_FMT_RGB0;
    if (p.bitsPerPixel == 24 && p.redMask == 0xFF0000 && p.greenMask == 0xFF00 && p.blueMask == 0xFF)
        return AV_PIX_FMT_BGR24;
    if (p.bitsPerPixel == 16 && p.greenMask == 0x07E0)
        return AV_PIX_FMT_RGB565LE;
    if (p.bitsPerPixel == 16 && p.greenMask == 0x03E0)
        return AV_PIX_FMT_RGB555LE;
    return AV_PIX_FMT_NONE;
}

} // namespace

bool RKSysMediaPictureFormatSupported(const RKSysMediaPicture& picture)
{
    return PictureFormat(picture) != AV_PIX_FMT_NONE;
}

// The sound of a stream, mixed while the stream runs.
class RKSysMediaSound : public RKSysAudioMixerSource {
public:
    Demuxer demuxer;
    SwrContext* resampler = nullptr;
    std::vector<int16_t> pending; // resampled frames not yet mixed, interleaved
    size_t pendingAt = 0;
    int64_t skipFrames = 0; // output frames to drop after a seek
    bool running = false;
    bool render = true;
    bool ended = false;
    double gainLeft = 1.0, gainRight = 1.0;

    ~RKSysMediaSound() override { swr_free(&resampler); }

    bool Open(const std::string& path, RKSysMediaSource* source, const char* hint)
    {
        if (!demuxer.OpenInput(path, source, hint) || !demuxer.OpenDecoder(AVMEDIA_TYPE_AUDIO))
            return false;
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        if (demuxer.decoder->ch_layout.nb_channels > 0)
            av_channel_layout_copy(&in, &demuxer.decoder->ch_layout);
        else
            av_channel_layout_default(&in, 2);
        const int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, int(RKSysAudioMixer::kRate), &in,
                                          demuxer.decoder->sample_fmt, demuxer.decoder->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        return r >= 0 && swr_init(resampler) >= 0 && demuxer.decoder->sample_rate > 0;
    }

    // Called under the mixer's lock.
    void SeekTo(int64_t time)
    {
        pending.clear();
        pendingAt = 0;
        ended = false;
        demuxer.SeekTo(time);
        swr_init(resampler);
        // The frames before the target, counted from the first decoded one.
        skipFrames = -1 - time; // resolved by the first frame's time
    }

    bool Refill()
    {
        if (ended || !demuxer.NextFrame()) {
            ended = true;
            return false;
        }
        AVFrame* f = demuxer.frame;
        if (skipFrames < 0) {
            const int64_t target = -1 - skipFrames;
            const int64_t start = std::max<int64_t>(0, demuxer.FrameStart());
            skipFrames = std::max<int64_t>(0, (target - start) * int64_t(RKSysAudioMixer::kRate) / kUnits);
        }
        const int room = swr_get_out_samples(resampler, f->nb_samples);
        if (room <= 0)
            return true;
        pending.resize(size_t(room) * 2);
        uint8_t* out = reinterpret_cast<uint8_t*>(pending.data());
        const int n = swr_convert(resampler, &out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        pending.resize(size_t(std::max(n, 0)) * 2);
        pendingAt = 0;
        const int64_t drop = std::min<int64_t>(skipFrames, int64_t(pending.size() / 2));
        pendingAt = size_t(drop) * 2;
        skipFrames -= drop;
        return true;
    }

    void MixInto(int32_t* accumulator, uint32_t frames) override
    {
        if (!running)
            return;
        for (uint32_t i = 0; i < frames;) {
            if (pendingAt >= pending.size()) {
                if (!Refill())
                    return;
                continue;
            }
            const int16_t l = pending[pendingAt], r = pending[pendingAt + 1];
            pendingAt += 2;
            if (render) {
                accumulator[2 * i] += int32_t(std::lround(l * gainLeft));
                accumulator[2 * i + 1] += int32_t(std::lround(r * gainRight));
            }
            ++i;
        }
    }
};

// Room the scaler may need past the end of a picture it writes in place.
constexpr size_t kScalerOverrunBytes = RKSysMediaStream::kConverterSlack;

struct RKSysMediaStream::State {
    Demuxer video;
    std::unique_ptr<RKSysMediaSound> sound;
    bool registered = false;
    SwsContext* scaler = nullptr;
    // What the scaler was made for. The scaler's own record cannot be
    // compared: it turns formats without alpha into ones with it, so asking
    // for a cached context made it anew for every frame.
    struct {
        int srcW = 0, srcH = 0, srcFormat = -1, dstW = 0, dstH = 0, dstFormat = -1;
    } scalerFor;
    std::vector<uint8_t> scratch;
    std::string formatName;
    int64_t timePerFrame = 0;
    int64_t duration = 0;
    std::string path; // of a file; empty for a source
    // The frame taken into the sample and the one decoded ahead of it.
    int64_t sampleStart = -1, sampleEnd = -1;
    bool haveNext = false;
    int64_t nextStart = 0, nextEnd = 0;
    bool ended = false;
    // The clock: the stream time at the last run or stop, and when it ran.
    bool running = false;
    int64_t baseTime = 0;
    uint64_t runSince = 0;
    int32_t volume = 0, balance = 0;
    int32_t decoded = 0;

    bool catchUp = false;
    // The frame last taken by TakeSample, kept for its conversion.
    AVFrame* taken = nullptr;
    // The frame kept while the one after it is decoded, when catching up.
    AVFrame* held = nullptr;

    ~State()
    {
        if (registered)
            RKSysAudioMixer::Get().RemoveSource(sound.get());
        sws_freeContext(scaler);
        av_frame_free(&held);
        av_frame_free(&taken);
    }

    // Passes over the decoded frames whose time is already over; the last
    // frame is kept.
    void SkipFramesPast()
    {
        if (!held)
            held = av_frame_alloc();
        if (!held)
            return;
        while (haveNext && nextEnd <= Now()) {
            std::swap(video.frame, held);
            const int64_t start = nextStart, end = nextEnd;
            haveNext = false;
            if (!DecodeNext()) {
                std::swap(video.frame, held);
                nextStart = start;
                nextEnd = end;
                haveNext = true;
                return;
            }
        }
    }

    int64_t Now() const
    {
        if (!running)
            return baseTime;
        return baseTime + int64_t(RKSysGetTickCount64() - runSince) * 10000;
    }

    // Whether the frame after the sample's is due (take set), or the sample
    // stays (kOk), or the stream has ended.
    int32_t NextDue(bool continuous, bool& take)
    {
        take = false;
        if (!DecodeNext()) {
            // The last frame stays until its time is over.
            if (continuous && running && sampleEnd > Now())
                return RKSysMediaStream::kOk;
            return RKSysMediaStream::kEndOfStream;
        }
        if (continuous && running && sampleStart >= 0 && nextStart > Now())
            return RKSysMediaStream::kOk;
        if (continuous && running && catchUp)
            SkipFramesPast();
        take = true;
        return RKSysMediaStream::kOk;
    }

    // The frame decoded ahead becomes the sample's.
    void TakeNext()
    {
        sampleStart = nextStart;
        sampleEnd = nextEnd;
        haveNext = false;
    }

    // Decodes the frame after the sample's.
    bool DecodeNext()
    {
        if (haveNext)
            return true;
        if (ended || !video.NextFrame()) {
            ended = true;
            return false;
        }
        ++decoded;
        int64_t start = video.FrameStart();
        if (start < 0)
            start = sampleEnd >= 0 ? sampleEnd : 0;
        int64_t length = 0;
        if (video.frame->pkt_duration > 0)
            length = ToUnits(video.frame->pkt_duration, video.Stream()->time_base);
        if (length <= 0)
            length = timePerFrame > 0 ? timePerFrame : 400000;
        nextStart = start;
        nextEnd = start + length;
        haveNext = true;
        return true;
    }

    // The scaler for a frame into a picture of that shape and format.
    bool PrepareScaler(const AVFrame* f, const RKSysMediaPicture& p)
    {
        const AVPixelFormat to = PictureFormat(p);
        if (to == AV_PIX_FMT_NONE || p.width <= 0 || p.height <= 0 || f->width <= 0 || f->height <= 0)
            return false;
        if (!scaler || scalerFor.srcW != f->width || scalerFor.srcH != f->height || scalerFor.srcFormat != f->format ||
            scalerFor.dstW != p.width || scalerFor.dstH != p.height || scalerFor.dstFormat != to) {
            sws_freeContext(scaler);
            scaler = sws_getContext(f->width, f->height, AVPixelFormat(f->format), p.width, p.height, to, SWS_BICUBIC,
                                    nullptr, nullptr, nullptr);
            if (!scaler)
                return false;
            scalerFor = {f->width, f->height, f->format, p.width, p.height, int(to)};
        }
        return true;
    }

    bool Convert(const AVFrame* f, const RKSysMediaPicture& p)
    {
        if (!p.data || !PrepareScaler(f, p))
            return false;
        // The scaler's vector loops may write past a row's end, and how they
        // treat a row's last pixels depends on the step between rows: it
        // writes into a picture of its own whose rows are a padded step
        // apart, and these are then copied. A picture whose rows are that
        // same step apart and that has memory after its last row is written
        // in place instead, with what lies after it put back.
        const int bytesPerPixel = p.fourCC ? 2 : (p.bitsPerPixel + 7) / 8;
        const int row = p.width * bytesPerPixel;
        const int stride = (row + 63) & ~63;
        if (RKSysMediaStream::ConvertsInPlace(p)) {
            uint8_t* end = p.data + size_t(stride) * size_t(p.height);
            uint8_t after[kScalerOverrunBytes];
            std::memcpy(after, end, sizeof after);
            uint8_t* planes[4] = {p.data, nullptr, nullptr, nullptr};
            int pitches[4] = {stride, 0, 0, 0};
            const bool scaled = sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, pitches) > 0;
            std::memcpy(end, after, sizeof after);
            return scaled;
        }
        scratch.resize(size_t(stride) * size_t(p.height) + 256);
        uint8_t* planes[4] = {scratch.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {stride, 0, 0, 0};
        if (sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, pitches) <= 0)
            return false;
        for (int y = 0; y < p.height; ++y)
            std::memcpy(p.data + ptrdiff_t(y) * p.pitch, scratch.data() + size_t(y) * size_t(stride), size_t(row));
        return true;
    }

    void ApplyGains()
    {
        if (!sound)
            return;
        const double v = std::pow(10.0, std::clamp(volume, -10000, 0) / 2000.0);
        const int32_t b = std::clamp(balance, -10000, 10000);
        sound->gainLeft = volume <= -10000 ? 0.0 : v * (b > 0 ? std::pow(10.0, -b / 2000.0) : 1.0);
        sound->gainRight = volume <= -10000 ? 0.0 : v * (b < 0 ? std::pow(10.0, b / 2000.0) : 1.0);
    }
};

RKSysMediaStream::RKSysMediaStream()
{
    // Damaged input is reported by the answers, not on the console.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}
RKSysMediaStream::~RKSysMediaStream()
{
    Close();
}

bool RKSysMediaStream::OpenFile(const char* path, Audio audio)
{
    Close();
    if (!path)
        return false;
    std::string native;
    if (!RKSysResolvePath(path, native))
        native = RKSysAnsiToUtf8(path);
    auto state = std::make_unique<State>();
    if (!state->video.OpenInput(native, nullptr, nullptr) || !state->video.OpenDecoder(AVMEDIA_TYPE_VIDEO))
        return false;
    state->path = native;
    m_state = std::move(state);
    State& s = *m_state;
    s.formatName = s.video.format->iformat ? s.video.format->iformat->name : "";
    if (audio != Audio::None) {
        auto sound = std::make_unique<RKSysMediaSound>();
        if (sound->Open(native, nullptr, s.video.format->iformat ? s.video.format->iformat->name : nullptr))
            s.sound = std::move(sound);
        if (s.sound)
            s.sound->render = audio == Audio::Render;
    }
    return OpenSource(nullptr, audio, false);
}

bool RKSysMediaStream::OpenSource(RKSysMediaSource* source, Audio audio, bool tryHint)
{
    if (source) {
        Close();
        auto state = std::make_unique<State>();
        const char* hint = tryHint ? source->GetFormatHint() : nullptr;
        bool ok = state->video.OpenInput({}, source, hint) && state->video.OpenDecoder(AVMEDIA_TYPE_VIDEO);
        if (!ok && hint) {
            // The hint was wrong: the content decides.
            state = std::make_unique<State>();
            ok = state->video.OpenInput({}, source, nullptr) && state->video.OpenDecoder(AVMEDIA_TYPE_VIDEO);
        }
        if (!ok)
            return false;
        m_state = std::move(state);
        State& s = *m_state;
        s.formatName = s.video.format->iformat ? s.video.format->iformat->name : "";
        if (audio != Audio::None) {
            auto sound = std::make_unique<RKSysMediaSound>();
            if (sound->Open({}, source, s.formatName.c_str()))
                s.sound = std::move(sound);
            if (s.sound)
                s.sound->render = audio == Audio::Render;
        }
    }
    if (!m_state)
        return false;
    State& s = *m_state;
    const AVStream* v = s.video.Stream();
    if (v->avg_frame_rate.num > 0 && v->avg_frame_rate.den > 0)
        s.timePerFrame = av_rescale(kUnits, v->avg_frame_rate.den, v->avg_frame_rate.num);
    else if (v->r_frame_rate.num > 0 && v->r_frame_rate.den > 0)
        s.timePerFrame = av_rescale(kUnits, v->r_frame_rate.den, v->r_frame_rate.num);
    if (v->duration != AV_NOPTS_VALUE && v->duration > 0)
        s.duration = ToUnits(v->duration, v->time_base);
    else if (s.video.format->duration != AV_NOPTS_VALUE && s.video.format->duration > 0)
        s.duration = s.video.format->duration * 10;
    else
        s.duration = ScanVideoDuration(s.path, s.path.empty() ? source : nullptr, s.formatName.c_str());
    if (s.sound) {
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        if (mixer.Start()) {
            std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
            mixer.AddSource(s.sound.get());
            s.registered = true;
            s.sound->skipFrames = -1; // from time 0
        } else {
            s.sound.reset();
        }
    }
    return true;
}

void RKSysMediaStream::Close()
{
    if (!m_state)
        return;
    if (m_state->registered) {
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
        mixer.RemoveSource(m_state->sound.get());
        m_state->registered = false;
    }
    m_state.reset();
}

bool RKSysMediaStream::IsOpen() const { return m_state != nullptr; }
bool RKSysMediaStream::HasVideo() const { return m_state && m_state->video.decoder; }
bool RKSysMediaStream::HasAudio() const { return m_state && m_state->sound; }
int32_t RKSysMediaStream::GetWidth() const { return m_state ? m_state->video.decoder->width : 0; }
int32_t RKSysMediaStream::GetHeight() const { return m_state ? m_state->video.decoder->height : 0; }
int64_t RKSysMediaStream::GetDuration() const { return m_state ? m_state->duration : 0; }
int64_t RKSysMediaStream::GetTimePerFrame() const { return m_state ? m_state->timePerFrame : 0; }
std::string RKSysMediaStream::GetFormatName() const { return m_state ? m_state->formatName : std::string(); }
int32_t RKSysMediaStream::GetFramesDecoded() const { return m_state ? m_state->decoded : 0; }

void RKSysMediaStream::SetRunning(bool run)
{
    if (!m_state || m_state->running == run)
        return;
    State& s = *m_state;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (s.sound)
        mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    s.baseTime = s.Now();
    s.running = run;
    s.runSince = RKSysGetTickCount64();
    if (s.sound)
        s.sound->running = run;
}

bool RKSysMediaStream::IsRunning() const { return m_state && m_state->running; }
int64_t RKSysMediaStream::GetTime() const { return m_state ? m_state->Now() : 0; }

bool RKSysMediaStream::Seek(int64_t time)
{
    if (!m_state)
        return false;
    State& s = *m_state;
    time = std::max<int64_t>(0, time);
    const bool ok = s.video.SeekTo(time);
    s.ended = false;
    s.haveNext = false;
    // Frames before the target are decoded and passed over.
    while (s.DecodeNext() && s.nextEnd <= time)
        s.haveNext = false;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (s.sound)
        mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> guard(mixer.GetLock());
    s.baseTime = time;
    s.runSince = RKSysGetTickCount64();
    if (s.sound)
        s.sound->SeekTo(time);
    return ok;
}

int32_t RKSysMediaStream::UpdateSample(const RKSysMediaPicture& picture, bool continuous)
{
    if (!m_state)
        return kFailed;
    State& s = *m_state;
    bool take = false;
    const int32_t due = s.NextDue(continuous, take);
    if (!take)
        return due;
    if (!s.Convert(s.video.frame, picture))
        return kFailed;
    s.TakeNext();
    return kOk;
}

int32_t RKSysMediaStream::TakeSample(const RKSysMediaPicture& shape, bool continuous, bool& taken)
{
    taken = false;
    if (!m_state)
        return kFailed;
    State& s = *m_state;
    bool take = false;
    const int32_t due = s.NextDue(continuous, take);
    if (!take)
        return due;
    // What would fail the conversion fails here, as UpdateSample's does.
    if (!s.taken)
        s.taken = av_frame_alloc();
    if (!s.taken || !s.PrepareScaler(s.video.frame, shape))
        return kFailed;
    av_frame_unref(s.taken);
    if (av_frame_ref(s.taken, s.video.frame) < 0)
        return kFailed;
    s.TakeNext();
    taken = true;
    return kOk;
}

bool RKSysMediaStream::ConvertTakenSample(const RKSysMediaPicture& picture)
{
    if (!m_state || !m_state->taken || !m_state->taken->data[0])
        return false;
    return m_state->Convert(m_state->taken, picture);
}

bool RKSysMediaStream::ConvertsInPlace(const RKSysMediaPicture& picture)
{
    const int bytesPerPixel = picture.fourCC ? 2 : (picture.bitsPerPixel + 7) / 8;
    const int row = picture.width * bytesPerPixel;
    const int stride = (row + 63) & ~63;
    return picture.pitch == stride && reinterpret_cast<uintptr_t>(picture.data) % 16 == 0 &&
           picture.slack >= kScalerOverrunBytes;
}

void RKSysMediaStream::SetCatchUp(bool catchUp)
{
    if (m_state)
        m_state->catchUp = catchUp;
}

void RKSysMediaStream::GetSampleTimes(int64_t& start, int64_t& end, int64_t& current) const
{
    start = m_state ? std::max<int64_t>(0, m_state->sampleStart) : 0;
    end = m_state ? std::max<int64_t>(0, m_state->sampleEnd) : 0;
    current = GetTime();
}

void RKSysMediaStream::SetVolume(int32_t volume)
{
    if (!m_state)
        return;
    std::lock_guard<std::recursive_mutex> guard(RKSysAudioMixer::Get().GetLock());
    m_state->volume = std::clamp(volume, -10000, 0);
    m_state->ApplyGains();
}

int32_t RKSysMediaStream::GetVolume() const { return m_state ? m_state->volume : -10000; }

void RKSysMediaStream::SetBalance(int32_t balance)
{
    if (!m_state)
        return;
    std::lock_guard<std::recursive_mutex> guard(RKSysAudioMixer::Get().GetLock());
    m_state->balance = std::clamp(balance, -10000, 10000);
    m_state->ApplyGains();
}

int32_t RKSysMediaStream::GetBalance() const { return m_state ? m_state->balance : 0; }
