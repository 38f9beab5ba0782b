#pragma once
// MIDI streams on the MIDI mapper: buffers of 12-byte stream events (delta
// ticks, stream id, event word) played in order by the process's mixer into
// a FluidSynth synthesizer with a General MIDI sound font, on the mixer's
// synthesizer line. Events are placed on the mixer's frames by their ticks,
// the time division and the tempo events, so a headless capture is the same
// on every run. Without a sound font there is no device.
//
// The font is RK_SOUNDFONT, else Debian's TimGM6mb.
#include <cstdint>
#include <string>

#include "platform/RKSysWaveOut.h"

class RKSysEvent;
struct RKSysMidiStreamDevice;
using RKSysHMIDISTRM = RKSysMidiStreamDevice*;

constexpr uint32_t RKSYS_MHDR_DONE = 0x00000001;
constexpr uint32_t RKSYS_MHDR_PREPARED = 0x00000002;
constexpr uint32_t RKSYS_MHDR_INQUEUE = 0x00000004;
constexpr uint32_t RKSYS_MEVT_SHORTMSG = 0x00;
constexpr uint32_t RKSYS_MEVT_TEMPO = 0x01;
constexpr uint32_t RKSYS_MEVT_NOP = 0x02;
constexpr uint32_t RKSYS_MEVT_F_CALLBACK = 0x40000000;
constexpr uint32_t RKSYS_MIDIPROP_SET = 0x80000000;
constexpr uint32_t RKSYS_MIDIPROP_GET = 0x40000000;
constexpr uint32_t RKSYS_MIDIPROP_TIMEDIV = 0x00000001;
constexpr uint32_t RKSYS_MIDIPROP_TEMPO = 0x00000002;
constexpr uint32_t RKSYS_MIDIERR_STILLPLAYING = 65;

struct RKSysMidiHdr {
    uint8_t* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
    uint32_t dwOffset = 0;
};

// The sound font the synthesizer loads ("" when none is found).
std::string RKSysMidiSoundFont();
// 1 when the synthesizer can play (a sound font and an output), else 0.
uint32_t RKSysMidiOutGetNumDevs();
// deviceId: the mapper (0xFFFFFFFF) or 0; with CALLBACK_EVENT the event is
// signalled for each finished buffer and each MEVT_F_CALLBACK event. The
// stream starts paused.
uint32_t RKSysMidiStreamOpen(RKSysHMIDISTRM* out, uint32_t* deviceId, uint32_t count, RKSysEvent* event,
                             uintptr_t instance, uint32_t flags);
uint32_t RKSysMidiStreamClose(RKSysHMIDISTRM stream);
uint32_t RKSysMidiOutPrepareHeader(RKSysHMIDISTRM stream, RKSysMidiHdr* header);
uint32_t RKSysMidiOutUnprepareHeader(RKSysHMIDISTRM stream, RKSysMidiHdr* header);
uint32_t RKSysMidiStreamOut(RKSysHMIDISTRM stream, RKSysMidiHdr* header);
uint32_t RKSysMidiStreamRestart(RKSysHMIDISTRM stream);
uint32_t RKSysMidiStreamPause(RKSysHMIDISTRM stream);
// Marks every queued buffer done, silences every note, position 0.
uint32_t RKSysMidiStreamStop(RKSysHMIDISTRM stream);
// TIME_MS since the stream was restarted from a stop.
uint32_t RKSysMidiStreamPosition(RKSysHMIDISTRM stream, RKSysMMTime* time);
// MIDIPROP_SET or MIDIPROP_GET with TIMEDIV or TEMPO: data points at a
// 32-bit size (8) and the 32-bit value.
uint32_t RKSysMidiStreamProperty(RKSysHMIDISTRM stream, uint32_t* data, uint32_t flags);
