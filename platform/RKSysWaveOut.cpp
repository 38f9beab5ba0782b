#include "platform/RKSysWaveOut.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/RKSysAcm.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysQueuedDevice.h"

struct RKSysWaveOutDevice
    : public RKSysQueuedDevice<RKSysWaveHdr, RKSysQueuedHeaderFlags{RKSYS_WHDR_DONE, RKSYS_WHDR_PREPARED,
                                                                   RKSYS_WHDR_INQUEUE, RKSYS_WAVERR_STILLPLAYING}> {
    RKSysWaveFormatEx format{};
    uint32_t offset = 0; // in the head of the queue
    uint64_t consumed = 0;
    bool paused = false;
    SwrContext* swr = nullptr;
    std::vector<int16_t> fifo;
    size_t fifoRead = 0;
    // The mapper's conversion of a format the device does not play: the
    // queued headers' data converted to 16-bit PCM as they are written, one
    // block of it for each header in the queue.
    std::vector<uint8_t> sourceBytes; // the source format with its extra bytes
    RKSysHACMSTREAM acm = nullptr;
    std::deque<std::vector<uint8_t>> converted;

    ~RKSysWaveOutDevice() override
    {
        swr_free(&swr);
        if (acm)
            RKSysAcmStreamClose(acm);
    }
    bool OpenConversion();
    void Convert(RKSysWaveHdr* header);
    void MixInto(int32_t* accumulator, uint32_t frames) override;
    // Copies up to count frames of the queue as 16-bit stereo into out.
    uint32_t Take(int16_t* out, uint32_t frames);
};

namespace RKSysWaveOutImpl {

bool ValidFormat(const RKSysWaveFormatEx* f)
{
    return f && f->wFormatTag == RKSYS_WAVE_FORMAT_PCM && (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nChannels >= 1 && f->nChannels <= 2 && f->nSamplesPerSec >= 1000 && f->nSamplesPerSec <= 200000 &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

} // namespace RKSysWaveOutImpl

bool RKSysWaveOutDevice::OpenConversion()
{
    if (acm)
        RKSysAcmStreamClose(acm);
    acm = nullptr;
    return RKSysAcmStreamOpen(&acm, reinterpret_cast<const RKSysWaveFormatEx*>(sourceBytes.data()), &format,
                              RKSYS_ACM_STREAMOPENF_NONREALTIME) == RKSYS_MMSYSERR_NOERROR;
}

void RKSysWaveOutDevice::Convert(RKSysWaveHdr* h)
{
    std::vector<uint8_t> out;
    uint32_t size = 0;
    if (acm && h->dwBufferLength) {
        // A block too small to give anything yet is held by the stream.
        if (RKSysAcmStreamSize(acm, h->dwBufferLength, &size, RKSYS_ACM_STREAMSIZEF_SOURCE) != RKSYS_MMSYSERR_NOERROR)
            size = 0;
        // The size is the format's estimate: what does not fit comes out
        // in further rounds without more input.
        const uint8_t* input = h->lpData;
        uint32_t inputLength = h->dwBufferLength;
        const bool last = (h->dwFlags & RKSYS_WHDR_ENDOFDATA) != 0;
        for (int round = 0; round < 4096; ++round) {
            const size_t at = out.size();
            const uint32_t room = size + 65536;
            out.resize(at + room);
            RKSysAcmStreamHeader a;
            a.pbSrc = input;
            a.cbSrcLength = inputLength;
            a.pbDst = out.data() + at;
            a.cbDstLength = room;
            RKSysAcmStreamPrepareHeader(acm, &a);
            if (RKSysAcmStreamConvert(acm, &a, last ? RKSYS_ACM_STREAMCONVERTF_END : 0) != RKSYS_MMSYSERR_NOERROR)
                a.cbDstLengthUsed = 0;
            RKSysAcmStreamUnprepareHeader(acm, &a);
            out.resize(at + a.cbDstLengthUsed);
            input = nullptr;
            inputLength = 0;
            if (a.cbDstLengthUsed < room)
                break;
        }
        // An ended stream decodes nothing more: data after it starts anew.
        if (last)
            OpenConversion();
    }
    converted.push_back(std::move(out));
}

uint32_t RKSysWaveOutDevice::Take(int16_t* out, uint32_t frames)
{
    const uint32_t block = format.nBlockAlign;
    uint32_t done = 0;
    while (done < frames && !queue.empty()) {
        RKSysWaveHdr* h = queue.front();
        const uint8_t* data = acm ? converted.front().data() : h->lpData;
        const uint32_t length =
            (acm ? uint32_t(converted.front().size()) : h->dwBufferLength) / block * block;
        while (done < frames && offset < length) {
            const uint8_t* p = data + offset;
            int32_t l, r;
            if (format.wBitsPerSample == 8) {
                l = (int32_t(p[0]) - 128) << 8;
                r = format.nChannels == 2 ? (int32_t(p[1]) - 128) << 8 : l;
            } else {
                l = int16_t(p[0] | (p[1] << 8));
                r = format.nChannels == 2 ? int16_t(p[2] | (p[3] << 8)) : l;
            }
            out[2 * done] = int16_t(l);
            out[2 * done + 1] = int16_t(r);
            offset += block;
            consumed += block;
            ++done;
        }
        if (offset >= length) {
            queue.pop_front();
            if (acm)
                converted.pop_front();
            offset = 0;
            Finish(h);
        }
    }
    return done;
}

void RKSysWaveOutDevice::MixInto(int32_t* acc, uint32_t frames)
{
    if (paused)
        return;
    if (format.nSamplesPerSec == RKSysAudioMixer::kRate) {
        std::vector<int16_t> pcm(size_t(frames) * 2);
        const uint32_t n = Take(pcm.data(), frames);
        for (size_t i = 0; i < size_t(n) * 2; ++i)
            acc[i] += pcm[i];
        return;
    }
    if (!swr) {
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, int(RKSysAudioMixer::kRate), &stereo,
                                AV_SAMPLE_FMT_S16, int(format.nSamplesPerSec), 0, nullptr) < 0 ||
            swr_init(swr) < 0) {
            swr_free(&swr);
            return;
        }
    }
    while ((fifo.size() - fifoRead) / 2 < frames && !queue.empty()) {
        const uint64_t missing = frames - (fifo.size() - fifoRead) / 2;
        const uint32_t want =
            uint32_t(std::max<uint64_t>(1, (missing * format.nSamplesPerSec + RKSysAudioMixer::kRate - 1) /
                                               RKSysAudioMixer::kRate));
        std::vector<int16_t> in(size_t(want) * 2);
        const uint32_t got = Take(in.data(), want);
        const int room = swr_get_out_samples(swr, int(got));
        const size_t at = fifo.size();
        fifo.resize(at + size_t(std::max(room, 0)) * 2);
        uint8_t* o = reinterpret_cast<uint8_t*>(fifo.data() + at);
        const uint8_t* i = reinterpret_cast<const uint8_t*>(in.data());
        const int made = swr_convert(swr, &o, room, &i, int(got));
        fifo.resize(at + size_t(std::max(made, 0)) * 2);
        if (queue.empty()) {
            // The queue ran dry: what the resampler holds belongs to it.
            const int tail = swr_get_out_samples(swr, 0);
            if (tail > 0) {
                const size_t end = fifo.size();
                fifo.resize(end + size_t(tail) * 2);
                uint8_t* p = reinterpret_cast<uint8_t*>(fifo.data() + end);
                const int flushed = swr_convert(swr, &p, tail, nullptr, 0);
                fifo.resize(end + size_t(std::max(flushed, 0)) * 2);
            }
        }
    }
    const size_t n = std::min<size_t>((fifo.size() - fifoRead) / 2, frames);
    for (size_t k = 0; k < n * 2; ++k)
        acc[k] += fifo[fifoRead + k];
    fifoRead += n * 2;
    if (fifoRead == fifo.size()) {
        fifo.clear();
        fifoRead = 0;
    }
}

uint32_t RKSysWaveOutGetNumDevs()
{
    return RKSysAudioMixer::Get().Start() ? 1 : 0;
}

uint32_t RKSysWaveOutOpen(RKSysHWAVEOUT* out, uint32_t device, const RKSysWaveFormatEx* format, RKSysEvent* event,
                          uintptr_t, uint32_t flags)
{
    if (out)
        *out = nullptr;
    if (device != RKSYS_WAVE_MAPPER && device != 0)
        return RKSYS_MMSYSERR_BADDEVICEID;
    // The mapper plays any other format the conversion streams turn into
    // 16-bit PCM of its rate (and at most two channels).
    RKSysWaveFormatEx pcm{};
    const bool mapped = !RKSysWaveOutImpl::ValidFormat(format) && device == RKSYS_WAVE_MAPPER && format;
    if (mapped) {
        pcm.wFormatTag = RKSYS_WAVE_FORMAT_PCM;
        pcm.nChannels = std::clamp<uint16_t>(format->nChannels, 1, 2);
        pcm.nSamplesPerSec = format->nSamplesPerSec;
        pcm.wBitsPerSample = 16;
        pcm.nBlockAlign = uint16_t(pcm.nChannels * 2);
        pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
        if (!RKSysWaveOutImpl::ValidFormat(&pcm) ||
            RKSysAcmStreamOpen(nullptr, format, &pcm, RKSYS_ACM_STREAMOPENF_QUERY) != RKSYS_MMSYSERR_NOERROR)
            return RKSYS_WAVERR_BADFORMAT;
    } else if (!RKSysWaveOutImpl::ValidFormat(format)) {
        return RKSYS_WAVERR_BADFORMAT;
    }
    if (flags & RKSYS_WAVE_FORMAT_QUERY)
        return RKSysAudioMixer::Get().Start() ? RKSYS_MMSYSERR_NOERROR : RKSYS_MMSYSERR_NODRIVER;
    if (!out)
        return RKSYS_MMSYSERR_INVALPARAM;
    if (!RKSysAudioMixer::Get().Start())
        return RKSYS_MMSYSERR_NODRIVER;
    auto* d = new (std::nothrow) RKSysWaveOutDevice;
    if (!d)
        return RKSYS_MMSYSERR_ERROR;
    d->format = mapped ? pcm : *format;
    d->format.cbSize = 0;
    d->format.nAvgBytesPerSec = d->format.nSamplesPerSec * d->format.nBlockAlign;
    if (mapped) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(format);
        d->sourceBytes.assign(bytes, bytes + RKSYS_WAVE_FORMAT_BYTES + format->cbSize);
        if (!d->OpenConversion()) {
            delete d;
            return RKSYS_WAVERR_BADFORMAT;
        }
    }
    d->event = (flags & RKSYS_CALLBACK_EVENT) ? event : nullptr;
    RKSysAudioMixer::Get().AddSource(d);
    *out = d;
    return RKSYS_MMSYSERR_NOERROR;
}

uint32_t RKSysWaveOutClose(RKSysHWAVEOUT d)
{
    return RKSysQueuedDeviceClose(d, [] {});
}

uint32_t RKSysWaveOutPrepareHeader(RKSysHWAVEOUT d, RKSysWaveHdr* h)
{
    return RKSysQueuedDevicePrepare(d, h);
}

uint32_t RKSysWaveOutUnprepareHeader(RKSysHWAVEOUT d, RKSysWaveHdr* h)
{
    return RKSysQueuedDeviceUnprepare(d, h);
}

uint32_t RKSysWaveOutWrite(RKSysHWAVEOUT d, RKSysWaveHdr* h)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    if (!h)
        return RKSYS_MMSYSERR_INVALPARAM;
    return RKSysQueuedDeviceWrite(d, h, [&] {
        if (d->acm)
            d->Convert(h);
    });
}

uint32_t RKSysWaveOutReset(RKSysHWAVEOUT d)
{
    return RKSysQueuedDeviceChange(d, [&] {
        d->FinishAll();
        // What the conversion held belongs to the data dropped.
        if (d->acm) {
            d->converted.clear();
            d->OpenConversion();
        }
        d->offset = 0;
        d->consumed = 0;
        d->paused = false;
        swr_free(&d->swr);
        d->fifo.clear();
        d->fifoRead = 0;
    });
}

uint32_t RKSysWaveOutPause(RKSysHWAVEOUT d)
{
    return RKSysQueuedDeviceChange(d, [&] { d->paused = true; });
}

uint32_t RKSysWaveOutRestart(RKSysHWAVEOUT d)
{
    return RKSysQueuedDeviceChange(d, [&] { d->paused = false; });
}

uint32_t RKSysWaveOutGetPosition(RKSysHWAVEOUT d, RKSysMMTime* time)
{
    if (d && !time)
        return RKSYS_MMSYSERR_INVALPARAM;
    return RKSysQueuedDeviceChange(d, [&] {
        const uint64_t bytes = d->consumed;
        switch (time->wType) {
        case RKSYS_TIME_MS:
            time->value = uint32_t(bytes * 1000 / d->format.nAvgBytesPerSec);
            break;
        case RKSYS_TIME_SAMPLES:
            time->value = uint32_t(bytes / d->format.nBlockAlign);
            break;
        default:
            time->wType = RKSYS_TIME_BYTES;
            time->value = uint32_t(bytes);
            break;
        }
    });
}
