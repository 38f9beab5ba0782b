#include "platform/RKSysAcm.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

struct RKSysAcmStream {
    RKSysWaveFormatEx source{};
    RKSysWaveFormatEx destination{};
    std::vector<uint8_t> sourceExtra;
    bool decode = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    bool linear = false;   // fixed bytes per frame: PCM, float, A-law, µ-law
    uint64_t channelMask = 0;
    uint32_t samplesPerBlock = 0;
    SwrContext* swr = nullptr;
    AVSampleFormat swrInput = AV_SAMPLE_FMT_NONE;
    int swrRate = 0;
    AVCodecContext* decoder = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::vector<uint8_t> pendingIn;  // a partial block or frame of the source
    std::vector<uint8_t> pendingOut; // converted bytes that did not fit
    size_t pendingRead = 0;
    bool failed = false;
};

namespace RKSysAcmImpl {

// Rates beyond these are not wave data; they would only make the resampler
// allocate without bound.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 384000;

bool ValidPcm(const RKSysWaveFormatEx& f)
{
    return f.wFormatTag == RKSYS_WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nChannels >= 1 && f.nChannels <= 2 && f.nSamplesPerSec >= kMinRate && f.nSamplesPerSec <= kMaxRate &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// What a format decodes as: the codec, the real tag behind an extended
// record, its channel mask and the codec's own extra bytes.
struct Resolved {
    uint16_t tag = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
    bool linear = false;
    uint64_t mask = 0;
    const uint8_t* extra = nullptr;
    uint32_t extraSize = 0;
};

// Channels of one frame beyond these are no wave file's.
constexpr uint32_t kMaxChannels = 32;

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

AVCodecID LinearCodec(uint16_t tag, uint32_t bits, uint32_t channels, uint32_t blockAlign)
{
    const uint32_t bytes = (bits + 7) / 8;
    if (bits == 0 || blockAlign != channels * bytes)
        return AV_CODEC_ID_NONE;
    if (tag == RKSYS_WAVE_FORMAT_PCM) {
        switch (bytes) {
        case 1: return AV_CODEC_ID_PCM_U8;
        case 2: return AV_CODEC_ID_PCM_S16LE;
        case 3: return AV_CODEC_ID_PCM_S24LE;
        case 4: return AV_CODEC_ID_PCM_S32LE;
        case 8: return AV_CODEC_ID_PCM_S64LE;
        default: return AV_CODEC_ID_NONE;
        }
    }
    if (tag == RKSYS_WAVE_FORMAT_IEEE_FLOAT)
        return bytes == 4 ? AV_CODEC_ID_PCM_F32LE : bytes == 8 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_NONE;
    if (tag == RKSYS_WAVE_FORMAT_ALAW || tag == RKSYS_WAVE_FORMAT_MULAW)
        return bytes == 1 ? (tag == RKSYS_WAVE_FORMAT_ALAW ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW)
                          : AV_CODEC_ID_NONE;
    return AV_CODEC_ID_NONE;
}

// The codec FFmpeg's table of wave format tags names for tag.
AVCodecID TaggedCodec(uint16_t tag)
{
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return av_codec_get_id(tables, tag);
}

bool Resolve(const RKSysWaveFormatEx* f, Resolved& r)
{
    if (f->nChannels < 1 || f->nChannels > kMaxChannels || f->nSamplesPerSec < kMinRate ||
        f->nSamplesPerSec > kMaxRate || f->nBlockAlign == 0)
        return false;
    r.tag = f->wFormatTag;
    r.extra = f->cbSize ? RKSysWaveFormatExtra(f) : nullptr;
    r.extraSize = f->cbSize;
    if (r.tag == RKSYS_WAVE_FORMAT_EXTENSIBLE) {
        // Valid bits, the speakers' mask, then a GUID whose first two bytes
        // are the tag and whose rest is the fixed tail of such GUIDs.
        static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        if (f->cbSize < 22)
            return false;
        const uint8_t* guid = r.extra + 6;
        if (guid[2] || guid[3] || std::memcmp(guid + 4, kTail, sizeof kTail) != 0)
            return false;
        r.mask = U32(r.extra + 2);
        r.tag = U16(guid);
        r.extra = f->cbSize > 22 ? r.extra + 22 : nullptr;
        r.extraSize = f->cbSize - 22u;
        if (r.tag == RKSYS_WAVE_FORMAT_EXTENSIBLE)
            return false;
    }
    switch (r.tag) {
    case RKSYS_WAVE_FORMAT_PCM:
    case RKSYS_WAVE_FORMAT_IEEE_FLOAT:
    case RKSYS_WAVE_FORMAT_ALAW:
    case RKSYS_WAVE_FORMAT_MULAW:
        r.codec = LinearCodec(r.tag,
                              r.tag == RKSYS_WAVE_FORMAT_ALAW || r.tag == RKSYS_WAVE_FORMAT_MULAW ? 8u
                                                                                                  : f->wBitsPerSample,
                              f->nChannels, f->nBlockAlign);
        r.linear = true;
        break;
    default:
        r.codec = TaggedCodec(r.tag);
        break;
    }
    return r.codec != AV_CODEC_ID_NONE && avcodec_find_decoder(r.codec) != nullptr;
}

uint32_t SamplesPerBlock(const RKSysWaveFormatEx& f, const Resolved& r)
{
    const uint32_t ch = f.nChannels;
    if (r.extraSize >= 2 && (r.codec == AV_CODEC_ID_ADPCM_MS || r.codec == AV_CODEC_ID_ADPCM_IMA_WAV)) {
        const uint32_t stored = U16(r.extra);
        if (stored)
            return stored;
    }
    if (r.codec == AV_CODEC_ID_ADPCM_MS)
        return f.nBlockAlign > 7 * ch ? (f.nBlockAlign - 7 * ch) * 8 / (4 * ch) + 2 : 0;
    if (r.codec == AV_CODEC_ID_ADPCM_IMA_WAV)
        return f.nBlockAlign > 4 * ch ? (f.nBlockAlign - 4 * ch) * 8 / (4 * ch) + 1 : 0;
    return 0;
}

// Whether the pair converts; fills the stream's description when given.
bool Describe(const RKSysWaveFormatEx* src, const RKSysWaveFormatEx* dst, RKSysAcmStream* s)
{
    if (!src || !dst || !ValidPcm(*dst))
        return false;
    if (ValidPcm(*src)) {
        if (s)
            s->decode = false;
        return true;
    }
    Resolved r;
    if (!Resolve(src, r))
        return false;
    // A decoder gives 16-bit PCM of the source's rate and channels; more
    // than two channels fold to the stereo or mono asked for.
    if (dst->wBitsPerSample != 16 || dst->nSamplesPerSec != src->nSamplesPerSec ||
        (dst->nChannels != src->nChannels && src->nChannels <= 2))
        return false;
    uint32_t spb = 0;
    if (r.codec == AV_CODEC_ID_ADPCM_MS || r.codec == AV_CODEC_ID_ADPCM_IMA_WAV) {
        spb = SamplesPerBlock(*src, r);
        if (spb == 0)
            return false;
    } else if (!r.linear && src->nAvgBytesPerSec == 0) {
        return false; // nothing tells how long the data plays
    }
    if (s) {
        s->decode = true;
        s->codec = r.codec;
        s->linear = r.linear;
        s->channelMask = r.mask;
        s->samplesPerBlock = spb;
        if (r.extraSize)
            s->sourceExtra.assign(r.extra, r.extra + r.extraSize);
    }
    return true;
}

void FreeStream(RKSysAcmStream* s)
{
    swr_free(&s->swr);
    avcodec_free_context(&s->decoder);
    if (s->parser)
        av_parser_close(s->parser);
    s->parser = nullptr;
    av_packet_free(&s->packet);
    av_frame_free(&s->frame);
    delete s;
}

AVSampleFormat PcmFormat(const RKSysWaveFormatEx& f)
{
    return f.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

// The layout of input channels: the frame's own when it names its speakers,
// else the mask the format gave, else the usual one for that count.
void InputLayout(const RKSysAcmStream* s, const AVChannelLayout* given, int channels, AVChannelLayout* out)
{
    if (given && given->order == AV_CHANNEL_ORDER_NATIVE && given->nb_channels == channels &&
        av_channel_layout_copy(out, given) == 0)
        return;
    if (s->channelMask && __builtin_popcountll(s->channelMask) == channels &&
        av_channel_layout_from_mask(out, s->channelMask) == 0)
        return;
    av_channel_layout_default(out, channels);
}

bool MakeResampler(RKSysAcmStream* s, AVSampleFormat inFormat, int inRate, int inChannels,
                   const AVChannelLayout* given = nullptr)
{
    AVChannelLayout inLayout{}, outLayout{};
    InputLayout(s, given, inChannels, &inLayout);
    av_channel_layout_default(&outLayout, s->destination.nChannels);
    const int rc = swr_alloc_set_opts2(&s->swr, &outLayout, PcmFormat(s->destination), int(s->destination.nSamplesPerSec),
                                       &inLayout, inFormat, inRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(s->swr) < 0) {
        swr_free(&s->swr);
        return false;
    }
    s->swrInput = inFormat;
    s->swrRate = inRate;
    return true;
}

// Runs frames (planes as given) through the resampler into pendingOut; a null
// input drains it.
bool Resample(RKSysAcmStream* s, const uint8_t** planes, int frames)
{
    const int room = swr_get_out_samples(s->swr, frames);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    const size_t block = s->destination.nBlockAlign;
    const size_t at = s->pendingOut.size();
    s->pendingOut.resize(at + size_t(room) * block);
    uint8_t* out = s->pendingOut.data() + at;
    const int got = swr_convert(s->swr, &out, room, planes, frames);
    if (got < 0) {
        s->pendingOut.resize(at);
        return false;
    }
    s->pendingOut.resize(at + size_t(got) * block);
    return true;
}

bool TakeFrames(RKSysAcmStream* s)
{
    for (;;) {
        const int rc = avcodec_receive_frame(s->decoder, s->frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        const AVSampleFormat fmt = AVSampleFormat(s->frame->format);
        // A stream whose frames change shape (a damaged MP3) ends here.
        if (s->frame->ch_layout.nb_channels != s->source.nChannels ||
            s->frame->sample_rate != int(s->source.nSamplesPerSec)) {
            av_frame_unref(s->frame);
            return false;
        }
        if (!s->swr || s->swrInput != fmt) {
            swr_free(&s->swr);
            if (!MakeResampler(s, fmt, s->frame->sample_rate, s->frame->ch_layout.nb_channels, &s->frame->ch_layout)) {
                av_frame_unref(s->frame);
                return false;
            }
        }
        const bool ok = Resample(s, const_cast<const uint8_t**>(s->frame->extended_data), s->frame->nb_samples);
        av_frame_unref(s->frame);
        if (!ok)
            return false;
    }
}

bool DecodePacket(RKSysAcmStream* s, const uint8_t* data, int size)
{
    if (data) {
        if (av_new_packet(s->packet, size) < 0)
            return false;
        std::memcpy(s->packet->data, data, size_t(size));
    }
    const int rc = avcodec_send_packet(s->decoder, data ? s->packet : nullptr);
    av_packet_unref(s->packet);
    // A damaged block is skipped, as a codec skips what it cannot read.
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && rc != AVERROR_INVALIDDATA)
        return false;
    return TakeFrames(s);
}

bool DecodeInput(RKSysAcmStream* s, bool end)
{
    std::vector<uint8_t>& in = s->pendingIn;
    if (s->parser) {
        // The parser reads a little past the bytes it is given; zeros there
        // keep it inside the buffer.
        const size_t size = in.size();
        in.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const uint8_t* p = in.data();
        int left = int(size);
        while (left > 0 || end) {
            uint8_t* out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(s->parser, s->decoder, &out, &outSize, left ? p : nullptr, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0)
                return false;
            p += used;
            left -= used;
            if (outSize > 0 && !DecodePacket(s, out, outSize))
                return false;
            if (left == 0 && (!end || outSize == 0))
                break;
        }
        in.clear();
    } else {
        // Whole blocks: one a packet for the ADPCM kinds, else as many as
        // make about 4 KB, as a wave file's packets are cut.
        const size_t block = s->source.nBlockAlign;
        const bool single = s->codec == AV_CODEC_ID_ADPCM_MS || s->codec == AV_CODEC_ID_ADPCM_IMA_WAV;
        const size_t most = single ? block : std::max<size_t>(1, 4096 / block) * block;
        size_t at = 0;
        while (in.size() - at >= block) {
            const size_t n = std::min(most, (in.size() - at) / block * block);
            if (!DecodePacket(s, in.data() + at, int(n)))
                return false;
            at += n;
        }
        // The last, partial block of a codec still holds sound; a partial
        // frame of linear samples does not.
        if (end && at < in.size() && !s->linear) {
            if (!DecodePacket(s, in.data() + at, int(in.size() - at)))
                return false;
            at = in.size();
        }
        in.erase(in.begin(), in.begin() + ptrdiff_t(at));
    }
    if (end) {
        if (!DecodePacket(s, nullptr, 0))
            return false;
        if (s->swr && !Resample(s, nullptr, 0))
            return false;
    }
    return true;
}

bool OpenDecoder(RKSysAcmStream* s)
{
    const AVCodec* codec = avcodec_find_decoder(s->codec);
    s->decoder = avcodec_alloc_context3(codec);
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->decoder || !s->packet || !s->frame)
        return false;
    const RKSysWaveFormatEx& f = s->source;
    s->decoder->sample_rate = int(f.nSamplesPerSec);
    AVChannelLayout layout{};
    InputLayout(s, nullptr, f.nChannels, &layout);
    av_channel_layout_uninit(&s->decoder->ch_layout);
    s->decoder->ch_layout = layout;
    s->decoder->block_align = f.nBlockAlign;
    s->decoder->bits_per_coded_sample = f.wBitsPerSample;
    s->decoder->bit_rate = int64_t(f.nAvgBytesPerSec) * 8;
    // G.726 files give the bits of a code only through their rate.
    if (s->codec == AV_CODEC_ID_ADPCM_G726 && f.nSamplesPerSec)
        s->decoder->bits_per_coded_sample = int(uint64_t(f.nAvgBytesPerSec) * 8 / f.nSamplesPerSec);
    if (!s->sourceExtra.empty()) {
        const size_t n = s->sourceExtra.size();
        s->decoder->extradata = static_cast<uint8_t*>(av_mallocz(n + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!s->decoder->extradata)
            return false;
        std::memcpy(s->decoder->extradata, s->sourceExtra.data(), n);
        s->decoder->extradata_size = int(n);
    }
    // Codecs whose packets are frames of their own length are cut by
    // FFmpeg's parser for them; the rest by blocks.
    if (!s->linear)
        s->parser = av_parser_init(s->codec);
    return avcodec_open2(s->decoder, codec, nullptr) >= 0;
}

uint64_t CeilDiv(uint64_t a, uint64_t b)
{
    return (a + b - 1) / b;
}

} // namespace RKSysAcmImpl

uint32_t RKSysAcmStreamOpen(RKSysHACMSTREAM* out, const RKSysWaveFormatEx* source,
                            const RKSysWaveFormatEx* destination, uint32_t flags)
{
    using namespace RKSysAcmImpl;
    if (out)
        *out = nullptr;
    if (flags & RKSYS_ACM_STREAMOPENF_QUERY)
        return Describe(source, destination, nullptr) ? RKSYS_MMSYSERR_NOERROR : RKSYS_ACMERR_NOTPOSSIBLE;
    if (!out)
        return RKSYS_MMSYSERR_INVALPARAM;
    auto* s = new (std::nothrow) RKSysAcmStream;
    if (!s)
        return RKSYS_ACMERR_NOTPOSSIBLE;
    if (!Describe(source, destination, s)) {
        FreeStream(s);
        return RKSYS_ACMERR_NOTPOSSIBLE;
    }
    s->source = *source;
    s->destination = *destination;
    const bool ok = s->decode ? OpenDecoder(s)
                              : MakeResampler(s, PcmFormat(*source), int(source->nSamplesPerSec), source->nChannels);
    if (!ok) {
        FreeStream(s);
        return RKSYS_ACMERR_NOTPOSSIBLE;
    }
    *out = s;
    return RKSYS_MMSYSERR_NOERROR;
}

uint32_t RKSysAcmStreamClose(RKSysHACMSTREAM stream)
{
    if (!stream)
        return RKSYS_MMSYSERR_INVALHANDLE;
    RKSysAcmImpl::FreeStream(stream);
    return RKSYS_MMSYSERR_NOERROR;
}

uint32_t RKSysAcmStreamSize(RKSysHACMSTREAM s, uint32_t input, uint32_t* output, uint32_t flags)
{
    using namespace RKSysAcmImpl;
    if (!s || !output)
        return RKSYS_MMSYSERR_INVALPARAM;
    *output = 0;
    const bool fromSource = (flags & RKSYS_ACM_STREAMSIZEF_DESTINATION) == 0;
    const uint64_t srcBlock = s->source.nBlockAlign, dstBlock = s->destination.nBlockAlign;
    const uint64_t srcRate = s->source.nSamplesPerSec, dstRate = s->destination.nSamplesPerSec;
    uint64_t answer = 0;
    if (!s->decode) {
        if (fromSource)
            answer = CeilDiv(input / srcBlock * dstRate, srcRate) * dstBlock;
        else
            answer = input / dstBlock * srcRate / dstRate * srcBlock;
    } else if (s->codec == AV_CODEC_ID_ADPCM_MS || s->codec == AV_CODEC_ID_ADPCM_IMA_WAV) {
        const uint64_t blockOut = uint64_t(s->samplesPerBlock) * dstBlock;
        answer = fromSource ? input / srcBlock * blockOut : input / blockOut * srcBlock;
    } else if (s->linear) {
        answer = fromSource ? input / srcBlock * dstBlock : input / dstBlock * srcBlock;
    } else {
        // Frames of their own length: the average byte rate tells.
        const uint64_t pcmRate = dstRate * dstBlock;
        answer = fromSource ? CeilDiv(uint64_t(input) * pcmRate, s->source.nAvgBytesPerSec * dstBlock) * dstBlock
                            : uint64_t(input) * s->source.nAvgBytesPerSec / pcmRate;
    }
    if (answer == 0 || answer > 0xFFFFFFFFu)
        return RKSYS_ACMERR_NOTPOSSIBLE;
    *output = uint32_t(answer);
    return RKSYS_MMSYSERR_NOERROR;
}

uint32_t RKSysAcmStreamPrepareHeader(RKSysHACMSTREAM stream, RKSysAcmStreamHeader* header)
{
    if (!stream || !header)
        return RKSYS_MMSYSERR_INVALPARAM;
    header->fdwStatus |= RKSYS_ACMSTREAMHEADER_STATUSF_PREPARED;
    return RKSYS_MMSYSERR_NOERROR;
}

uint32_t RKSysAcmStreamUnprepareHeader(RKSysHACMSTREAM stream, RKSysAcmStreamHeader* header)
{
    if (!stream || !header)
        return RKSYS_MMSYSERR_INVALPARAM;
    if (!(header->fdwStatus & RKSYS_ACMSTREAMHEADER_STATUSF_PREPARED))
        return RKSYS_ACMERR_UNPREPARED;
    header->fdwStatus &= ~RKSYS_ACMSTREAMHEADER_STATUSF_PREPARED;
    return RKSYS_MMSYSERR_NOERROR;
}

uint32_t RKSysAcmStreamConvert(RKSysHACMSTREAM s, RKSysAcmStreamHeader* h, uint32_t flags)
{
    using namespace RKSysAcmImpl;
    if (!s || !h || (h->cbSrcLength && !h->pbSrc) || (h->cbDstLength && !h->pbDst))
        return RKSYS_MMSYSERR_INVALPARAM;
    if (!(h->fdwStatus & RKSYS_ACMSTREAMHEADER_STATUSF_PREPARED))
        return RKSYS_ACMERR_UNPREPARED;
    h->fdwStatus &= ~RKSYS_ACMSTREAMHEADER_STATUSF_DONE;
    h->cbSrcLengthUsed = 0;
    h->cbDstLengthUsed = 0;
    const bool end = (flags & RKSYS_ACM_STREAMCONVERTF_END) != 0;
    if (!s->failed && h->cbSrcLength) {
        s->pendingIn.insert(s->pendingIn.end(), h->pbSrc, h->pbSrc + h->cbSrcLength);
        if (!s->decode) {
            const size_t block = s->source.nBlockAlign;
            const size_t frames = s->pendingIn.size() / block;
            const uint8_t* planes[1] = {s->pendingIn.data()};
            if (frames && !Resample(s, planes, int(frames)))
                s->failed = true;
            s->pendingIn.erase(s->pendingIn.begin(), s->pendingIn.begin() + ptrdiff_t(frames * block));
        } else if (!DecodeInput(s, false)) {
            s->failed = true;
        }
    }
    if (!s->failed && end) {
        if (!s->decode)
            s->failed = !Resample(s, nullptr, 0);
        else
            s->failed = !DecodeInput(s, true);
    }
    h->cbSrcLengthUsed = h->cbSrcLength;
    // Whole destination frames only.
    const size_t block = s->destination.nBlockAlign;
    const size_t room = h->cbDstLength / block * block;
    const size_t give = std::min(room, s->pendingOut.size() - s->pendingRead);
    if (give)
        std::memcpy(h->pbDst, s->pendingOut.data() + s->pendingRead, give);
    s->pendingRead += give;
    if (s->pendingRead == s->pendingOut.size()) {
        s->pendingOut.clear();
        s->pendingRead = 0;
    } else if (s->pendingRead > (1u << 20)) {
        s->pendingOut.erase(s->pendingOut.begin(), s->pendingOut.begin() + ptrdiff_t(s->pendingRead));
        s->pendingRead = 0;
    }
    h->cbDstLengthUsed = uint32_t(give);
    h->fdwStatus |= RKSYS_ACMSTREAMHEADER_STATUSF_DONE;
    return s->failed && give == 0 ? RKSYS_ACMERR_NOTPOSSIBLE : RKSYS_MMSYSERR_NOERROR;
}
