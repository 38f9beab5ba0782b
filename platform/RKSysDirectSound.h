#pragma once
// "DSOUND", the built-in sound device library: DirectSoundCreate gives a
// device whose secondary buffers of any 8- or 16-bit PCM format play through
// the process's mixer (RKSysAudioMixer), converted to 44.1 kHz stereo.
// Buffers loop or play once, keep a play cursor, report their status, take
// an attenuation in 1/100 dB (gain 10^(dB/2000)) and signal events when
// their cursor reaches a position and when they stop.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysDirectDraw.h"
#include "platform/RKSysWaveFormat.h"
#include "platform/RKSysWindowDefs.h"

class RKSysEvent;
struct SwrContext;

constexpr RKSysHRESULT RKSYS_DS_OK = 0;
constexpr RKSysHRESULT RKSYS_DSERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
constexpr RKSysHRESULT RKSYS_DSERR_BADFORMAT = static_cast<int32_t>(0x88780064u);
constexpr RKSysHRESULT RKSYS_DSERR_NODRIVER = static_cast<int32_t>(0x88780078u);
constexpr RKSysHRESULT RKSYS_DSERR_INVALIDCALL = static_cast<int32_t>(0x88780032u);
constexpr RKSysHRESULT RKSYS_DSERR_CONTROLUNAVAIL = static_cast<int32_t>(0x8878001Eu);
constexpr RKSysHRESULT RKSYS_DSERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);

constexpr uint32_t RKSYS_DSSCL_NORMAL = 1;
constexpr uint32_t RKSYS_DSSCL_PRIORITY = 2;
constexpr uint32_t RKSYS_DSSCL_EXCLUSIVE = 3;
constexpr uint32_t RKSYS_DSSCL_WRITEPRIMARY = 4;

constexpr uint32_t RKSYS_DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr uint32_t RKSYS_DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr uint32_t RKSYS_DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr uint32_t RKSYS_DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr uint32_t RKSYS_DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

constexpr uint32_t RKSYS_DSBPLAY_LOOPING = 0x00000001;
constexpr uint32_t RKSYS_DSBSTATUS_PLAYING = 0x00000001;
constexpr uint32_t RKSYS_DSBSTATUS_LOOPING = 0x00000004;
constexpr uint32_t RKSYS_DSBPN_OFFSETSTOP = 0xFFFFFFFFu;
constexpr uint32_t RKSYS_DSBLOCK_ENTIREBUFFER = 0x00000002;
constexpr int32_t RKSYS_DSBVOLUME_MIN = -10000;
constexpr int32_t RKSYS_DSBVOLUME_MAX = 0;
constexpr uint32_t RKSYS_DSBSIZE_MIN = 4;
constexpr uint32_t RKSYS_DSBSIZE_MAX = 0x0FFFFFFF;

// DSBUFFERDESC with a native pointer (its 32-bit layout is not carried over).
struct RKSysDSBufferDesc {
    uint32_t dwSize = 20;
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0;
    uint32_t dwReserved = 0;
    const RKSysWaveFormatEx* lpwfxFormat = nullptr;
};

struct RKSysDSBPositionNotify {
    uint32_t dwOffset;
    RKSysEvent* hEventNotify;
};

class RKSysDirectSoundBuffer;

class RKSysDirectSoundNotify : public RKSysDDObject {
public:
    RKSysHRESULT SetNotificationPositions(uint32_t count, const RKSysDSBPositionNotify* positions);

private:
    friend class RKSysDirectSoundBuffer;
    explicit RKSysDirectSoundNotify(RKSysDirectSoundBuffer* buffer);
    ~RKSysDirectSoundNotify() override;
    RKSysDirectSoundBuffer* m_buffer;
};

class RKSysDirectSoundBuffer : public RKSysDDObject, public RKSysAudioMixerSource {
public:
    // Position notifications need RKSYS_DSBCAPS_CTRLPOSITIONNOTIFY.
    RKSysHRESULT QueryNotify(RKSysDirectSoundNotify** out);
    RKSysHRESULT GetCurrentPosition(uint32_t* play, uint32_t* write);
    RKSysHRESULT SetCurrentPosition(uint32_t position);
    RKSysHRESULT GetStatus(uint32_t* status);
    RKSysHRESULT GetFormat(RKSysWaveFormatEx* format);
    // The primary buffer takes a format; secondary buffers refuse.
    RKSysHRESULT SetFormat(const RKSysWaveFormatEx* format);
    // Two regions of the ring; the second is empty unless the range wraps.
    RKSysHRESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                      uint32_t* secondBytes, uint32_t flags);
    RKSysHRESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
    RKSysHRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags);
    RKSysHRESULT Stop();
    RKSysHRESULT SetVolume(int32_t hundredthsOfDb);
    RKSysHRESULT GetVolume(int32_t* hundredthsOfDb);
    uint32_t GetSize() const { return m_size; }
    // The notification offsets set, in order (RKSYS_DSBPN_OFFSETSTOP for the stop).
    std::vector<uint32_t> GetNotificationOffsets() const;

    void MixInto(int32_t* accumulator, uint32_t frames) override;

private:
    friend class RKSysDirectSound;
    friend class RKSysDirectSoundNotify;
    RKSysDirectSoundBuffer() = default;
    ~RKSysDirectSoundBuffer() override;
    bool Init(const RKSysDSBufferDesc& desc);
    void Advance(uint32_t from, uint32_t to);
    void EndOfBuffer();
    void ReadFrame(uint32_t at, int32_t& left, int32_t& right) const;
    void MixDirect(int32_t* accumulator, uint32_t frames);
    void MixResampled(int32_t* accumulator, uint32_t frames);
    void ResetResampler();

    bool m_primary = false;
    uint32_t m_flags = 0;
    RKSysWaveFormatEx m_format{};
    // The samples; a duplicate shares them and writes reach both.
    std::shared_ptr<std::vector<uint8_t>> m_store;
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_cursor = 0;
    bool m_playing = false;
    bool m_looping = false;
    int32_t m_volume = 0;
    float m_gain = 1.0f;
    std::vector<RKSysDSBPositionNotify> m_notify;
    SwrContext* m_swr = nullptr;
    std::vector<int16_t> m_fifo;
    size_t m_fifoRead = 0;
    bool m_locked = false;
};

class RKSysDirectSound : public RKSysDDObject {
public:
    RKSysHRESULT SetCooperativeLevel(RKSysHWND window, uint32_t level);
    RKSysHRESULT CreateSoundBuffer(const RKSysDSBufferDesc* desc, RKSysDirectSoundBuffer** out, void* outer);
    // A buffer over the same samples with its own cursor, state and
    // notifications, stopped at 0 with the original's volume.
    RKSysHRESULT DuplicateSoundBuffer(RKSysDirectSoundBuffer* original, RKSysDirectSoundBuffer** out);
    uint32_t GetCooperativeLevel() const { return m_level; }

private:
    friend RKSysHRESULT RKSysDirectSoundCreate(const void*, RKSysDirectSound**, void*);
    RKSysDirectSound() = default;
    // The checks every way of making a buffer shares, then the buffer itself.
    RKSysHRESULT NewBuffer(RKSysDirectSoundBuffer** out, bool argumentsValid, RKSysDirectSoundBuffer*& buffer) const;
    uint32_t m_level = 0;
};

// The entry point "DirectSoundCreate" of "DSOUND": a device on the mixer;
// RKSYS_DSERR_NODRIVER when the mixer has no output.
RKSysHRESULT RKSysDirectSoundCreate(const void* guid, RKSysDirectSound** out, void* outer);
using RKSysDirectSoundCreateProc = RKSysHRESULT (*)(const void*, RKSysDirectSound**, void*);
// Registers "DSOUND" among the built-in libraries (once).
void RKSysRegisterDirectSound();
