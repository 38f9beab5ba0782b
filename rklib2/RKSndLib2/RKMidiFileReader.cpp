#include "rklib2/RKSndLib2/RKMidiFileReader.h"

#include <algorithm>
#include <cstring>

namespace RKMidiFileReaderImpl {

uint32_t BE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t BE16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

bool IsTwoByte(uint8_t status)
{
    return status >= 0xC0 && status <= 0xDF;
}

bool IsEndOfTrack(const RKMidiFileReader::Event& e)
{
    return e.status == 0xFF && e.first == 0x2F;
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace RKMidiFileReaderImpl

bool RKMidiFileReader::Load(const uint8_t* data, uint32_t size)
{
    using namespace RKMidiFileReaderImpl;
    m_data = data;
    m_size = size;
    m_tracks.clear();
    m_endMs = 0xFFFFFFFFu;
    m_seeking = false;
    m_tempo = 0;
    m_tempoTick = 0;
    m_tempoMs = 0;
    m_lastTick = 0;
    m_currentMs = 0;
    m_span = 0;
    m_status = 0;
    m_pending = Event{};
    if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0)
        return false;
    const uint32_t headerLength = BE32(data + 4);
    if (headerLength < 6)
        return false;
    m_format = BE16(data + 8);
    const uint16_t count = BE16(data + 10);
    m_division = BE16(data + 12);
    // Every time is ticks over the division: 0 would divide by zero.
    if (m_division == 0)
        return false;
    uint64_t at = 8 + uint64_t(headerLength);
    m_tracks.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        if (at + 8 > size || std::memcmp(data + at, "MTrk", 4) != 0)
            return false;
        const uint32_t length = BE32(data + at + 4);
        if (at + 8 + length > size)
            return false;
        Track t;
        t.length = length;
        t.start = data + at + 8;
        if (!ResetTrack(t))
            return false;
        m_tracks.push_back(t);
        at += 8 + uint64_t(length);
    }
    return true;
}

bool RKMidiFileReader::ResetTrack(Track& t)
{
    t.left = t.length;
    t.read = t.start;
    t.flags = 0;
    t.running = 0;
    t.nextTick = 0;
    // An empty track has simply ended.
    if (t.length == 0) {
        t.flags = 1;
        return true;
    }
    uint32_t delta = 0;
    if (!ReadVarLen(t, delta))
        return false;
    t.nextTick = delta;
    return true;
}

bool RKMidiFileReader::ReadVarLen(Track& t, uint32_t& value)
{
    value = 0;
    if (t.flags & 1)
        return false;
    while (t.left > 0) {
        const uint8_t b = *t.read++;
        --t.left;
        value = value * 128 + (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    t.flags |= 1;
    return false;
}

bool RKMidiFileReader::ReadEvent(Track& t, Event& e)
{
    using namespace RKMidiFileReaderImpl;
    e = Event{};
    if ((t.flags & 1) || t.left == 0)
        return false;
    uint8_t b = *t.read++;
    --t.left;
    if (b < 0x80) {
        if (!t.running)
            return false;
        e.status = t.running;
        e.first = b;
        if (!IsTwoByte(e.status)) {
            if (t.left == 0) {
                t.flags |= 1;
                return false;
            }
            e.second = *t.read++;
            --t.left;
        }
        e.length = IsTwoByte(e.status) ? 2 : 3;
    } else if (b < 0xF0) {
        e.status = b;
        t.running = b;
        const uint32_t need = IsTwoByte(b) ? 1 : 2;
        if (t.left < need) {
            t.flags |= 1;
            return false;
        }
        e.first = *t.read++;
        if (need == 2)
            e.second = *t.read++;
        t.left -= need;
        e.length = need + 1;
    } else if (b == 0xF0 || b == 0xF7) {
        e.status = b;
        uint32_t length = 0;
        if (!ReadVarLen(t, length))
            return false;
        if (t.left < length) {
            t.flags |= 1;
            return false;
        }
        e.data.assign(t.read, t.read + length);
        e.length = length;
        t.read += length;
        t.left -= length;
    } else if (b == 0xFF) {
        e.status = b;
        if (t.left == 0) {
            t.flags |= 1;
            return false;
        }
        e.first = *t.read++;
        --t.left;
        uint32_t length = 0;
        if (!ReadVarLen(t, length))
            return false;
        if (length != 0) {
            if (t.left < length) {
                t.flags |= 1;
                return false;
            }
            e.data.assign(t.read, t.read + length);
            t.read += length;
            t.left -= length;
        }
        e.length = length;
        if (e.first == 0x2F)
            t.flags |= 1;
    } else {
        return false;
    }
    e.tick = t.nextTick;
    if (!(t.flags & 1)) {
        uint32_t delta = 0;
        if (!ReadVarLen(t, delta))
            return false;
        t.nextTick += delta;
    }
    return true;
}

bool RKMidiFileReader::NextEvent(Event& e, bool& ended)
{
    Track* best = nullptr;
    for (Track& t : m_tracks)
        if (!(t.flags & 1) && (!best || t.nextTick < best->nextTick))
            best = &t;
    ended = best == nullptr;
    return best && ReadEvent(*best, e);
}

uint64_t RKMidiFileReader::TimeOf(uint64_t tick) const
{
    const double since = double(tick >= m_tempoTick ? tick - m_tempoTick : 0);
    return uint64_t(since * double(m_tempo) / (double(m_division) * 1000.0)) + m_tempoMs;
}

uint64_t RKMidiFileReader::TickAt(uint64_t ms, uint64_t low, uint64_t high) const
{
    if (m_tempo == 0 || ms <= m_tempoMs)
        return std::clamp(m_tempoTick, low, high);
    const double ticks = double(ms - m_tempoMs) * double(m_division) * 1000.0 / double(m_tempo);
    const double at = double(m_tempoTick) + ticks;
    return at >= double(high) ? high : std::clamp(uint64_t(at), low, high);
}

uint32_t RKMidiFileReader::ComputeLength()
{
    for (Track& t : m_tracks)
        if (!ResetTrack(t))
            return 0;
    double ms = 0;
    uint64_t tempoTick = 0, largest = 0;
    uint32_t tempo = 0;
    for (;;) {
        Event e;
        bool ended = false;
        if (!NextEvent(e, ended)) {
            if (!ended)
                return 0;
            break;
        }
        largest = std::max(largest, e.tick);
        // A tempo event needs its three bytes; a tempo of 0 is no tempo.
        if (e.status == 0xFF && e.first == 0x51 && e.data.size() >= 3) {
            const uint32_t next = (uint32_t(e.data[0]) << 16) | (uint32_t(e.data[1]) << 8) | e.data[2];
            if (next == 0)
                continue;
            ms += double(e.tick - tempoTick) * tempo / (double(m_division) * 1000.0);
            tempoTick = e.tick;
            tempo = next;
        }
    }
    ms += double(largest - tempoTick) * tempo / (double(m_division) * 1000.0);
    m_tempo = tempo;
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ms);
}

void RKMidiFileReader::Seek(uint32_t fromMs)
{
    for (Track& t : m_tracks)
        if (!ResetTrack(t))
            break;
    m_lastTick = 0;
    m_tempoTick = 0;
    m_tempoMs = 0;
    m_seeking = fromMs != 0;
    m_seekMs = fromMs;
}

int32_t RKMidiFileReader::AddEvent(RKMidiStreamBuffer& buffer, Event& e)
{
    using namespace RKMidiFileReaderImpl;
    // Skipped time takes none: while seeking the span counts from the
    // seek point, so the kept tempo and programs share one buffer.
    if (buffer.used == 0 || m_seeking)
        buffer.firstTick = m_lastTick;
    if (m_lastTick > buffer.firstTick + m_span) {
        if (buffer.overSpan) {
            buffer.overSpan = false;
            return RK_MIDI_FULL;
        }
        buffer.overSpan = true;
    }
    const uint64_t delta = m_seeking ? 0 : (e.tick >= m_lastTick ? e.tick - m_lastTick : 0);
    if (e.status == 0xF0 || e.status == 0xF7)
        return 0;
    uint32_t word;
    if (e.status == 0xFF) {
        if (e.first != 0x51 || e.data.size() < 3)
            return RK_MIDI_META_DROPPED;
        const uint32_t tempo = (uint32_t(e.data[0]) << 16) | (uint32_t(e.data[1]) << 8) | e.data[2];
        if (tempo == 0)
            return RK_MIDI_META_DROPPED;
        if (buffer.capacity - buffer.used < 12)
            return RK_MIDI_FULL;
        const uint64_t at = TimeOf(e.tick);
        m_lastTick = e.tick;
        word = (RKSYS_MEVT_TEMPO << 24) | tempo;
        m_tempoMs = at;
        m_tempoTick = e.tick;
        m_tempo = tempo;
        m_span = uint32_t(uint64_t(m_division) * 60000 / tempo);
    } else {
        m_lastTick = e.tick;
        if (m_seeking && (e.status & 0xF0) != 0xC0)
            return 0;
        if (buffer.capacity - buffer.used < 12)
            return RK_MIDI_FULL;
        word = uint32_t(e.status) | (uint32_t(e.first) << 8) | (uint32_t(e.second) << 16);
        if ((e.status & 0xF0) == 0xB0 && e.first == 7)
            word |= RKSYS_MEVT_F_CALLBACK;
    }
    uint8_t* p = buffer.header.lpData + buffer.offset + buffer.used;
    PutU32(p, uint32_t(std::min<uint64_t>(delta, 0xFFFFFFFFu)));
    PutU32(p + 4, 0);
    PutU32(p + 8, word);
    buffer.used += 12;
    return 0;
}

int32_t RKMidiFileReader::FillBuffer(bool first, RKMidiStreamBuffer& buffer)
{
    using namespace RKMidiFileReaderImpl;
    buffer.used = 0;
    if (buffer.capacity > buffer.memory.size())
        buffer.capacity = uint32_t(buffer.memory.size());
    if (first) {
        m_status = 0;
        m_pending = Event{};
    }
    if (m_status & 1)
        return RK_MIDI_END;
    if (m_status & 2)
        return RK_MIDI_ERROR_BEFORE;
    if (m_status & 4) {
        m_status &= ~4u;
        if (!IsEndOfTrack(m_pending)) {
            const int32_t r = AddEvent(buffer, m_pending);
            if (r == RK_MIDI_FULL) {
                m_status |= 4;
                return 0;
            }
            if (r != 0 && r != RK_MIDI_META_DROPPED)
                return 1;
        }
    }
    for (;;) {
        m_currentMs = TimeOf(m_lastTick);
        if (m_seeking && m_currentMs >= m_seekMs)
            m_seeking = false;
        if (m_currentMs > m_endMs) {
            m_status |= 1;
            return RK_MIDI_END;
        }
        Event e;
        bool ended = false;
        if (!NextEvent(e, ended)) {
            if (ended) {
                m_status |= 1;
                return 0;
            }
            m_status |= 2;
            return RK_MIDI_READ_ERROR;
        }
        if (IsEndOfTrack(e))
            continue;
        // Read literally an event past the end would still go into the
        // buffer: it does not, so nothing after the end time sounds.
        if (TimeOf(e.tick) > m_endMs) {
            m_status |= 1;
            return RK_MIDI_END;
        }
        // The first event at or after the start: the time from the start
        // to it stays (read literally it was dropped, and the rest timed
        // from the last event before the start).
        if (m_seeking && TimeOf(e.tick) >= m_seekMs) {
            m_seeking = false;
            m_lastTick = TickAt(m_seekMs, m_lastTick, e.tick);
            buffer.firstTick = m_lastTick;
        }
        const int32_t r = AddEvent(buffer, e);
        if (r == 0 || r == RK_MIDI_META_DROPPED)
            continue;
        if (r == RK_MIDI_FULL) {
            m_pending = std::move(e);
            m_status |= 4;
            return 0;
        }
        return 1;
    }
}
