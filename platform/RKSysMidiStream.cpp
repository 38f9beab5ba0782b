#include "platform/RKSysMidiStream.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

#include "platform/RKSysAcm.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysEvent.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysQueuedDevice.h"

struct RKSysMidiStreamDevice
    : public RKSysQueuedDevice<RKSysMidiHdr, RKSysQueuedHeaderFlags{RKSYS_MHDR_DONE, RKSYS_MHDR_PREPARED,
                                                                   RKSYS_MHDR_INQUEUE, RKSYS_MIDIERR_STILLPLAYING}> {
    uint32_t readOffset = 0;
    bool running = false;
    uint32_t division = 96;
    uint32_t tempo = 500000;
    bool haveNext = false;
    double pendingFrames = 0;
    uint32_t nextWord = 0;
    uint64_t playedFrames = 0;
    std::vector<float> left, right;

    uint32_t GetLine() const override { return 0x1004; }
    void MixInto(int32_t* accumulator, uint32_t frames) override;
    bool LoadNext();
    void Dispatch(uint32_t word);
};

namespace RKSysMidiStreamImpl {

std::mutex g_synthLock;
fluid_settings_t* g_settings = nullptr;
fluid_synth_t* g_synth = nullptr;
bool g_tried = false;
RKSysMidiStreamDevice* g_open = nullptr;

void Quiet(int, const char*, void*)
{
}

// The one synthesizer, made with its font on first use.
fluid_synth_t* Synth()
{
    std::lock_guard<std::mutex> lock(g_synthLock);
    if (g_tried)
        return g_synth;
    g_tried = true;
    const std::string font = RKSysMidiSoundFont();
    if (font.empty())
        return nullptr;
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, Quiet, nullptr);
    g_settings = new_fluid_settings();
    if (!g_settings)
        return nullptr;
    fluid_settings_setnum(g_settings, "synth.sample-rate", double(RKSysAudioMixer::kRate));
    fluid_settings_setint(g_settings, "synth.cpu-cores", 1);
    g_synth = new_fluid_synth(g_settings);
    if (g_synth && fluid_synth_sfload(g_synth, font.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(g_synth);
        g_synth = nullptr;
    }
    return g_synth;
}

int32_t Sample(float v)
{
    const float s = std::lrint(v * 32768.0f);
    return int32_t(std::clamp(s, -32768.0f, 32767.0f));
}

} // namespace RKSysMidiStreamImpl

std::string RKSysMidiSoundFont()
{
    std::string font;
    if (RKSysGetEnvironmentVariable("RK_SOUNDFONT", font))
        return RKSysFileExists(font.c_str()) ? font : std::string();
    font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    return RKSysFileExists(font.c_str()) ? font : std::string();
}

uint32_t RKSysMidiOutGetNumDevs()
{
    return RKSysAudioMixer::Get().Start() && RKSysMidiStreamImpl::Synth() ? 1 : 0;
}

bool RKSysMidiStreamDevice::LoadNext()
{
    while (!queue.empty()) {
        RKSysMidiHdr* h = queue.front();
        const uint32_t end = std::min(h->dwBytesRecorded, h->dwBufferLength);
        if (readOffset + 12 <= end) {
            const uint8_t* p = h->lpData + readOffset;
            const uint32_t delta = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            nextWord = uint32_t(p[8]) | (uint32_t(p[9]) << 8) | (uint32_t(p[10]) << 16) | (uint32_t(p[11]) << 24);
            readOffset += 12;
            pendingFrames += double(delta) * double(tempo) / double(division) * RKSysAudioMixer::kRate / 1e6;
            haveNext = true;
            return true;
        }
        queue.pop_front();
        readOffset = 0;
        Finish(h);
    }
    return false;
}

void RKSysMidiStreamDevice::Dispatch(uint32_t word)
{
    fluid_synth_t* synth = RKSysMidiStreamImpl::g_synth;
    const uint32_t type = (word >> 24) & 0x3F;
    if (type == RKSYS_MEVT_TEMPO) {
        if (word & 0xFFFFFF)
            tempo = word & 0xFFFFFF;
    } else if (type == RKSYS_MEVT_SHORTMSG && synth) {
        const int status = int(word & 0xFF), d1 = int((word >> 8) & 0x7F), d2 = int((word >> 16) & 0x7F);
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, d1); break;
        case 0x90:
            if (d2 == 0)
                fluid_synth_noteoff(synth, channel, d1);
            else
                fluid_synth_noteon(synth, channel, d1, d2);
            break;
        case 0xA0: fluid_synth_key_pressure(synth, channel, d1, d2); break;
        case 0xB0: fluid_synth_cc(synth, channel, d1, d2); break;
        case 0xC0: fluid_synth_program_change(synth, channel, d1); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, d1); break;
        case 0xE0: fluid_synth_pitch_bend(synth, channel, d1 | (d2 << 7)); break;
        default: break;
        }
    }
    if (word & RKSYS_MEVT_F_CALLBACK)
        if (event)
            RKSysAudioMixer::Get().Signal(event);
}

void RKSysMidiStreamDevice::MixInto(int32_t* acc, uint32_t frames)
{
    using namespace RKSysMidiStreamImpl;
    if (!g_synth)
        return;
    if (left.size() < frames) {
        left.resize(frames);
        right.resize(frames);
    }
    uint32_t done = 0;
    while (done < frames) {
        if (running) {
            while ((haveNext || LoadNext()) && pendingFrames < 0.5) {
                haveNext = false;
                Dispatch(nextWord);
            }
        }
        uint32_t n = frames - done;
        if (running && haveNext)
            n = std::min<uint32_t>(n, uint32_t(std::max(1.0, std::floor(pendingFrames + 0.5))));
        fluid_synth_write_float(g_synth, int(n), left.data(), 0, 1, right.data(), 0, 1);
        for (uint32_t i = 0; i < n; ++i) {
            acc[2 * (done + i)] += Sample(left[i]);
            acc[2 * (done + i) + 1] += Sample(right[i]);
        }
        if (running) {
            pendingFrames -= n;
            playedFrames += n;
        }
        done += n;
    }
}

uint32_t RKSysMidiStreamOpen(RKSysHMIDISTRM* out, uint32_t* deviceId, uint32_t count, RKSysEvent* event, uintptr_t,
                             uint32_t flags)
{
    using namespace RKSysMidiStreamImpl;
    if (!out)
        return RKSYS_MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (count != 1 || (deviceId && *deviceId != 0xFFFFFFFFu && *deviceId != 0))
        return RKSYS_MMSYSERR_BADDEVICEID;
    if (!RKSysAudioMixer::Get().Start() || !Synth())
        return RKSYS_MMSYSERR_NODRIVER;
    return RKSysWithMixerCaughtUp([&](RKSysAudioMixer& mixer) -> uint32_t {
        if (g_open)
            return 4; // MMSYSERR_ALLOCATED: one stream at a time
        auto* d = new (std::nothrow) RKSysMidiStreamDevice;
        if (!d)
            return RKSYS_MMSYSERR_ERROR;
        d->event = (flags & RKSYS_CALLBACK_EVENT) ? event : nullptr;
        fluid_synth_system_reset(g_synth);
        g_open = d;
        mixer.AddSource(d);
        *out = d;
        return RKSYS_MMSYSERR_NOERROR;
    });
}

uint32_t RKSysMidiStreamClose(RKSysHMIDISTRM d)
{
    using namespace RKSysMidiStreamImpl;
    return RKSysQueuedDeviceClose(d, [&] {
        if (g_synth)
            fluid_synth_all_sounds_off(g_synth, -1);
        if (g_open == d)
            g_open = nullptr;
    });
}

uint32_t RKSysMidiOutPrepareHeader(RKSysHMIDISTRM d, RKSysMidiHdr* h)
{
    return RKSysQueuedDevicePrepare(d, h);
}

uint32_t RKSysMidiOutUnprepareHeader(RKSysHMIDISTRM d, RKSysMidiHdr* h)
{
    return RKSysQueuedDeviceUnprepare(d, h);
}

uint32_t RKSysMidiStreamOut(RKSysHMIDISTRM d, RKSysMidiHdr* h)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    if (!h || h->dwBytesRecorded > h->dwBufferLength || h->dwBytesRecorded % 12)
        return RKSYS_MMSYSERR_INVALPARAM;
    return RKSysQueuedDeviceWrite(d, h, [] {});
}

uint32_t RKSysMidiStreamRestart(RKSysHMIDISTRM d)
{
    return RKSysQueuedDeviceChange(d, [&] { d->running = true; });
}

uint32_t RKSysMidiStreamPause(RKSysHMIDISTRM d)
{
    return RKSysQueuedDeviceChange(d, [&] { d->running = false; });
}

uint32_t RKSysMidiStreamStop(RKSysHMIDISTRM d)
{
    using namespace RKSysMidiStreamImpl;
    return RKSysQueuedDeviceChange(d, [&] {
        d->FinishAll();
        d->readOffset = 0;
        d->haveNext = false;
        d->pendingFrames = 0;
        d->playedFrames = 0;
        d->running = false;
        if (g_synth)
            fluid_synth_all_notes_off(g_synth, -1);
    });
}

uint32_t RKSysMidiStreamPosition(RKSysHMIDISTRM d, RKSysMMTime* time)
{
    if (d && !time)
        return RKSYS_MMSYSERR_INVALPARAM;
    return RKSysQueuedDeviceChange(d, [&] {
        time->wType = RKSYS_TIME_MS;
        time->value = uint32_t(d->playedFrames * 1000 / RKSysAudioMixer::kRate);
    });
}

uint32_t RKSysMidiStreamProperty(RKSysHMIDISTRM d, uint32_t* data, uint32_t flags)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    if (!data || data[0] != 8)
        return RKSYS_MMSYSERR_INVALPARAM;
    std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
    uint32_t& field = (flags & RKSYS_MIDIPROP_TIMEDIV) ? d->division : d->tempo;
    if (!(flags & (RKSYS_MIDIPROP_TIMEDIV | RKSYS_MIDIPROP_TEMPO)))
        return RKSYS_MMSYSERR_INVALPARAM;
    if (flags & RKSYS_MIDIPROP_SET) {
        // A division of 0 or a SMPTE division (high bit) has no tick length here.
        if (data[1] == 0 || ((flags & RKSYS_MIDIPROP_TIMEDIV) && (data[1] & 0x8000)))
            return RKSYS_MMSYSERR_INVALPARAM;
        field = data[1];
    } else {
        data[1] = field;
    }
    return RKSYS_MMSYSERR_NOERROR;
}
