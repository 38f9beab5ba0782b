#pragma once
// What the wave and MIDI outputs share: a mixer source playing a queue of
// prepared headers, each marked done (and the callback event signalled) once
// played; the handle and header checks of their calls; and the opening of a
// call that changes how a device plays, which first brings the mixer up to
// now and then takes its lock, so the change starts where the sound is.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/RKSysAcm.h"
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysWaveOut.h"

class RKSysEvent;

// The header flags of one kind of device and its "still playing" answer.
struct RKSysQueuedHeaderFlags {
    uint32_t done;
    uint32_t prepared;
    uint32_t inQueue;
    uint32_t stillPlaying;
};

template <class Header, RKSysQueuedHeaderFlags Flags>
struct RKSysQueuedDevice : public RKSysAudioMixerSource {
    using HeaderType = Header;
    static constexpr RKSysQueuedHeaderFlags kFlags = Flags;

    RKSysEvent* event = nullptr;
    std::deque<Header*> queue;

    void Finish(Header* h)
    {
        // The player's thread polls the done bit without the mixer's lock:
        // the release hands it the buffer back.
        std::atomic_ref<uint32_t> flags(h->dwFlags);
        flags.store((flags.load(std::memory_order_relaxed) & ~Flags.inQueue) | Flags.done, std::memory_order_release);
        if (event)
            RKSysAudioMixer::Get().Signal(event);
    }
    // Every queued header done, the queue empty.
    void FinishAll()
    {
        for (Header* h : queue)
            Finish(h);
        queue.clear();
    }
};

// Runs fn(mixer) with the mixer brought up to now and its lock held.
template <class Fn>
auto RKSysWithMixerCaughtUp(Fn&& fn)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    return fn(mixer);
}

// A device call that changes how it plays: a null handle is refused, else
// change() runs with the mixer caught up and locked.
template <class Device, class Fn>
uint32_t RKSysQueuedDeviceChange(Device* d, Fn&& change)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    RKSysWithMixerCaughtUp([&](RKSysAudioMixer&) { change(); });
    return RKSYS_MMSYSERR_NOERROR;
}

template <class Device>
uint32_t RKSysQueuedDevicePrepare(Device* d, typename Device::HeaderType* h)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    if (!h || (h->dwBufferLength && !h->lpData))
        return RKSYS_MMSYSERR_INVALPARAM;
    h->dwFlags |= Device::kFlags.prepared;
    return RKSYS_MMSYSERR_NOERROR;
}

template <class Device>
uint32_t RKSysQueuedDeviceUnprepare(Device* d, typename Device::HeaderType* h)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    if (!h)
        return RKSYS_MMSYSERR_INVALPARAM;
    std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
    if (h->dwFlags & Device::kFlags.inQueue)
        return Device::kFlags.stillPlaying;
    h->dwFlags &= ~Device::kFlags.prepared;
    return RKSYS_MMSYSERR_NOERROR;
}

// Queues a header the caller has checked; queued() runs under the lock once
// the header is marked queued, before it joins the queue.
template <class Device, class Fn>
uint32_t RKSysQueuedDeviceWrite(Device* d, typename Device::HeaderType* h, Fn&& queued)
{
    if (!(h->dwFlags & Device::kFlags.prepared))
        return RKSYS_WAVERR_UNPREPARED;
    std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
    if (h->dwFlags & Device::kFlags.inQueue)
        return Device::kFlags.stillPlaying;
    h->dwFlags = (h->dwFlags & ~Device::kFlags.done) | Device::kFlags.inQueue;
    queued();
    d->queue.push_back(h);
    return RKSYS_MMSYSERR_NOERROR;
}

// Closes a device whose queue is empty; removed() runs under the lock as
// the device leaves the mixer.
template <class Device, class Fn>
uint32_t RKSysQueuedDeviceClose(Device* d, Fn&& removed)
{
    if (!d)
        return RKSYS_MMSYSERR_INVALHANDLE;
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    mixer.CatchUp();
    {
        std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
        if (!d->queue.empty())
            return Device::kFlags.stillPlaying;
        removed();
        mixer.RemoveSource(d);
    }
    if (d->event)
        mixer.ForgetEvent(d->event);
    delete d;
    return RKSYS_MMSYSERR_NOERROR;
}
