#pragma once
// Wave output on the wave mapper: a queue of prepared headers played in
// order through the process's mixer, each marked done (and the callback
// event signalled) once played; the position counts the bytes consumed.
// The device plays PCM of 8 or 16 bits, mono or stereo; the mapper plays any
// other format the conversion streams (RKSysAcm.h) turn into 16-bit PCM, and
// then counts the converted bytes.
#include <cstdint>

#include "platform/RKSysAcm.h"
#include "platform/RKSysWaveFormat.h"

class RKSysEvent;
struct RKSysWaveOutDevice;
using RKSysHWAVEOUT = RKSysWaveOutDevice*;

constexpr uint32_t RKSYS_WAVE_MAPPER = 0xFFFFFFFFu;
constexpr uint32_t RKSYS_CALLBACK_EVENT = 0x00050000;
constexpr uint32_t RKSYS_WAVE_FORMAT_QUERY = 0x00000001;

constexpr uint32_t RKSYS_MMSYSERR_ERROR = 1;
constexpr uint32_t RKSYS_MMSYSERR_BADDEVICEID = 2;
constexpr uint32_t RKSYS_MMSYSERR_NODRIVER = 6;
constexpr uint32_t RKSYS_WAVERR_BADFORMAT = 32;
constexpr uint32_t RKSYS_WAVERR_STILLPLAYING = 33;
constexpr uint32_t RKSYS_WAVERR_UNPREPARED = 34;

constexpr uint32_t RKSYS_WHDR_DONE = 0x00000001;
constexpr uint32_t RKSYS_WHDR_PREPARED = 0x00000002;
constexpr uint32_t RKSYS_WHDR_INQUEUE = 0x00000010;
// The layer's own: the header ends the data written so far, so a mapper's
// conversion gives all it still holds (a codec's last frame) with it and
// starts afresh for data written after.
constexpr uint32_t RKSYS_WHDR_ENDOFDATA = 0x80000000;

constexpr uint32_t RKSYS_TIME_MS = 0x0001;
constexpr uint32_t RKSYS_TIME_SAMPLES = 0x0002;
constexpr uint32_t RKSYS_TIME_BYTES = 0x0004;

struct RKSysWaveHdr {
    const uint8_t* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
    uint32_t dwLoops = 0;
};

struct RKSysMMTime {
    uint32_t wType = RKSYS_TIME_MS;
    uint32_t value = 0; // ms, samples or bytes as wType says
};

// The number of output devices: 1 when the mixer has output, else 0.
uint32_t RKSysWaveOutGetNumDevs();
// With CALLBACK_EVENT the event is signalled for every finished header.
uint32_t RKSysWaveOutOpen(RKSysHWAVEOUT* out, uint32_t device, const RKSysWaveFormatEx* format, RKSysEvent* event,
                          uintptr_t instance, uint32_t flags);
uint32_t RKSysWaveOutClose(RKSysHWAVEOUT device);
uint32_t RKSysWaveOutPrepareHeader(RKSysHWAVEOUT device, RKSysWaveHdr* header);
uint32_t RKSysWaveOutUnprepareHeader(RKSysHWAVEOUT device, RKSysWaveHdr* header);
uint32_t RKSysWaveOutWrite(RKSysHWAVEOUT device, RKSysWaveHdr* header);
// Marks every queued header done and the position 0.
uint32_t RKSysWaveOutReset(RKSysHWAVEOUT device);
uint32_t RKSysWaveOutPause(RKSysHWAVEOUT device);
uint32_t RKSysWaveOutRestart(RKSysHWAVEOUT device);
// TIME_MS, TIME_SAMPLES or TIME_BYTES; another kind is answered in bytes.
uint32_t RKSysWaveOutGetPosition(RKSysHWAVEOUT device, RKSysMMTime* time);
