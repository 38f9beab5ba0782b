#pragma once
// Reads a Standard MIDI File held in memory, merges its tracks in time order
// and writes stream events into MIDI stream buffers; computes the length in
// ms, seeks to a start time (sending only tempo and program changes before
// it) and stops at an end time. Before the first tempo event time stands
// still (tempo 0), so such events count 0 ms.
#include <cstdint>
#include <vector>

#include "rklib2/RKSndLib2/RKMidiStreamBuffer.h"

// FillBuffer's answers besides 0 (filled, or the file ended) and 1 (an
// event that could not be added).
constexpr int32_t RK_MIDI_READ_ERROR = -101;
constexpr int32_t RK_MIDI_ERROR_BEFORE = -102;
constexpr int32_t RK_MIDI_END = -103;
constexpr int32_t RK_MIDI_FULL = -104;
constexpr int32_t RK_MIDI_META_DROPPED = -105;

class RKMidiFileReader {
public:
    struct Track {
        uint32_t flags = 0; // bit 0: ended
        uint32_t length = 0;
        uint32_t left = 0;
        const uint8_t* start = nullptr;
        const uint8_t* read = nullptr;
        uint64_t nextTick = 0;
        uint8_t running = 0;
    };
    struct Event {
        uint64_t tick = 0;
        uint8_t status = 0;
        uint8_t first = 0; // first data byte, or the meta type
        uint8_t second = 0;
        uint32_t length = 0;
        std::vector<uint8_t> data; // system exclusive and meta events
    };

    bool Load(const uint8_t* data, uint32_t size);
    // 0 on a read error.
    uint32_t ComputeLength();
    void Seek(uint32_t fromMs);
    // −1 (0xFFFFFFFF): no end.
    void SetEnd(uint32_t toMs) { m_endMs = toMs; }
    int32_t FillBuffer(bool first, RKMidiStreamBuffer& buffer);
    bool ReadEvent(Track& track, Event& event);
    bool ReadVarLen(Track& track, uint32_t& value);
    // The next event of the merged tracks; false at the end (ended set) or
    // on a read error (ended clear).
    bool NextEvent(Event& event, bool& ended);

    uint16_t GetDivision() const { return m_division; }
    uint16_t GetFormat() const { return m_format; }
    int32_t GetTrackCount() const { return int32_t(m_tracks.size()); }
    uint32_t GetTempo() const { return m_tempo; }
    uint32_t GetSpan() const { return m_span; }
    // The ms time of a tick position under the present tempo state.
    uint64_t TimeOf(uint64_t tick) const;
    // The tick that falls at ms under the current tempo, kept within
    // [low, high].
    uint64_t TickAt(uint64_t ms, uint64_t low, uint64_t high) const;

private:
    bool ResetTrack(Track& track);
    int32_t AddEvent(RKMidiStreamBuffer& buffer, Event& event);

    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint16_t m_division = 0;
    uint16_t m_format = 0;
    std::vector<Track> m_tracks;
    uint64_t m_lastTick = 0;
    uint64_t m_currentMs = 0;
    uint32_t m_seekMs = 0;
    uint32_t m_endMs = 0xFFFFFFFFu;
    bool m_seeking = false;
    uint32_t m_span = 0;
    uint32_t m_tempo = 0;
    uint64_t m_tempoTick = 0;
    uint64_t m_tempoMs = 0;
    uint32_t m_status = 0; // 1 end, 2 read error, 4 an event pending
    Event m_pending;
};
