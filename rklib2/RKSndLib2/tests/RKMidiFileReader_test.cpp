// The Standard MIDI File reader against python3-mido's view of the same
// files, and its stream buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "rklib2/RKSndLib2/RKMidiFileReader.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

struct StreamEvent {
    uint32_t delta;
    uint32_t word;
};

std::vector<StreamEvent> Events(const RKMidiStreamBuffer& b)
{
    std::vector<StreamEvent> out;
    for (uint32_t at = 0; at + 12 <= b.used; at += 12) {
        const uint8_t* p = b.memory.data() + at;
        auto u32 = [&](int k) {
            return uint32_t(p[k]) | (uint32_t(p[k + 1]) << 8) | (uint32_t(p[k + 2]) << 16) | (uint32_t(p[k + 3]) << 24);
        };
        EXPECT_EQ(u32(4), 0u);
        out.push_back({u32(0), u32(8)});
    }
    return out;
}

RKMidiStreamBuffer Buffer()
{
    RKMidiStreamBuffer b;
    b.memory.assign(RK_MIDI_BUFFER_BYTES, 0);
    b.header.lpData = b.memory.data();
    b.header.dwBufferLength = RK_MIDI_BUFFER_BYTES;
    return b;
}

struct Oracle {
    std::map<std::string, uint32_t> lengths;
    std::map<std::string, std::vector<std::pair<uint64_t, std::string>>> events;
};

Oracle ReadOracle()
{
    Oracle o;
    std::ifstream in(RKSoundFixture("midi-oracle.txt"));
    std::string kind, name, status;
    while (in >> kind >> name) {
        if (kind == "length") {
            in >> o.lengths[name];
        } else {
            uint64_t tick = 0;
            in >> tick >> status;
            o.events[name].push_back({tick, status});
        }
    }
    return o;
}

// A small SMF by hand: header, then tracks of raw event bytes.
std::vector<uint8_t> Smf(uint16_t format, uint16_t division, const std::vector<std::vector<uint8_t>>& tracks)
{
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), 0, uint8_t(tracks.size()),
                              uint8_t(division >> 8), uint8_t(division)};
    for (const auto& t : tracks) {
        f.insert(f.end(), {'M', 'T', 'r', 'k', uint8_t(t.size() >> 24), uint8_t(t.size() >> 16),
                           uint8_t(t.size() >> 8), uint8_t(t.size())});
        f.insert(f.end(), t.begin(), t.end());
    }
    return f;
}

TEST(RKMidiFileReader, MergesAndTimesAsMidoDoes)
{
    const Oracle oracle = ReadOracle();
    ASSERT_EQ(oracle.lengths.size(), 3u);
    for (const auto& [name, expected] : oracle.events) {
        SCOPED_TRACE(name);
        const auto bytes = RKSoundReadBytes(RKSoundFixture(name));
        RKMidiFileReader reader;
        ASSERT_TRUE(reader.Load(bytes.data(), uint32_t(bytes.size())));
        EXPECT_NEAR(double(reader.ComputeLength()), double(oracle.lengths.at(name)), 1.0);
        reader.Seek(0);
        std::vector<std::pair<uint64_t, std::string>> got;
        RKMidiFileReader::Event e;
        bool ended = false;
        while (reader.NextEvent(e, ended)) {
            char text[8];
            if (e.status == 0xFF)
                std::snprintf(text, sizeof text, "ff%02x", e.first);
            else
                std::snprintf(text, sizeof text, "%02x", e.status);
            // mido's merge moves each track's end to the end of the merge;
            // the track ends are compared by the length instead.
            if (std::string(text) != "ff2f")
                got.push_back({e.tick, text});
        }
        EXPECT_TRUE(ended);
        std::vector<std::pair<uint64_t, std::string>> want;
        for (const auto& w : expected)
            if (w.second != "ff2f")
                want.push_back(w);
        EXPECT_EQ(got, want);
    }
    // Events before the first tempo count nothing: a file without one is 0 ms.
    const auto none = RKSoundReadBytes(RKSoundFixture("notempo.mid"));
    RKMidiFileReader reader;
    ASSERT_TRUE(reader.Load(none.data(), uint32_t(none.size())));
    EXPECT_EQ(reader.ComputeLength(), 0u);
}

TEST(RKMidiFileReader, BuffersHoldTheSpanOrEightyFiveEvents)
{
    const auto bytes = RKSoundReadBytes(RKSoundFixture("smf0.mid"));
    RKMidiFileReader reader;
    ASSERT_TRUE(reader.Load(bytes.data(), uint32_t(bytes.size())));
    reader.ComputeLength();
    reader.Seek(0);
    RKMidiStreamBuffer b = Buffer();
    ASSERT_EQ(reader.FillBuffer(true, b), 0);
    // Tempo 500,000 at division 480: about 60 ms are 57 ticks.
    EXPECT_EQ(reader.GetSpan(), 57u);
    const auto first = Events(b);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0].word, (1u << 24) | 500000u);
    EXPECT_EQ(first[1].word, 0xC0u);
    EXPECT_EQ(first[2].word, 0x90u | (60u << 8) | (100u << 16));
    // The next buffer carries on with the delta from the last event.
    RKMidiStreamBuffer c = Buffer();
    ASSERT_EQ(reader.FillBuffer(false, c), 0);
    const auto next = Events(c);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].delta, 240u);

    // Two hundred notes on one tick: 85 stream events fill 1,024 bytes.
    std::vector<uint8_t> t = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    for (int i = 0; i < 200; ++i)
        t.insert(t.end(), {0x00, 0x90, uint8_t(i % 128), 0x40});
    t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    const auto dense = Smf(0, 480, {t});
    RKMidiFileReader many;
    ASSERT_TRUE(many.Load(dense.data(), uint32_t(dense.size())));
    many.Seek(0);
    RKMidiStreamBuffer d = Buffer();
    ASSERT_EQ(many.FillBuffer(true, d), 0);
    EXPECT_EQ(d.used, 85u * 12);
    int32_t total = 85;
    for (int32_t r = 0; r == 0;) {
        r = many.FillBuffer(false, d);
        total += int32_t(d.used / 12);
        if (d.used == 0)
            break;
    }
    EXPECT_EQ(total, 201);
}

TEST(RKMidiFileReader, SeekKeepsTempoAndProgramsAndEndStops)
{
    const auto bytes = RKSoundReadBytes(RKSoundFixture("long.mid"));
    RKMidiFileReader reader;
    ASSERT_TRUE(reader.Load(bytes.data(), uint32_t(bytes.size())));
    reader.ComputeLength();
    reader.Seek(5000);
    RKMidiStreamBuffer b = Buffer();
    ASSERT_EQ(reader.FillBuffer(true, b), 0);
    const auto events = Events(b);
    ASSERT_GE(events.size(), 8u);
    EXPECT_EQ(events[0].word, (1u << 24) | 500000u);
    for (uint32_t p = 0; p <= 4; ++p) {
        EXPECT_EQ(events[1 + p].delta, 0u);
        EXPECT_EQ(events[1 + p].word, 0xC0u | (p << 8)) << p;
    }
    // Then the events at 5 s (tick 4,800), on time: the program change
    // there and the note play at once.
    size_t at = 6;
    bool program5 = false;
    while (at < events.size() && (events[at].word & 0xF0) != 0x90) {
        EXPECT_EQ(events[at].delta, 0u);
        program5 = program5 || events[at].word == (0xC0u | (5u << 8));
        ++at;
    }
    EXPECT_TRUE(program5);
    ASSERT_LT(at, events.size());
    EXPECT_EQ(events[at].delta, 0u);

    // An end at 3,000 ms: the fill stops once the time passes it.
    reader.Seek(0);
    reader.SetEnd(3000);
    uint64_t ticks = 0;
    int32_t r = 0;
    for (bool first = true; r == 0; first = false) {
        r = reader.FillBuffer(first, b);
        for (const auto& e : Events(b))
            ticks += e.delta;
    }
    EXPECT_EQ(r, RK_MIDI_END);
    EXPECT_LE(ticks, 3000u * 480 / 500 + 96);
    EXPECT_GE(ticks, 3000u * 480 / 500);
}

// Two notes, A from 0 to 400 ms and C from 600 to 1,000 ms (one tick a ms).
// A start between them keeps the time to the next event; an end stops
// before the first event past it, and what came before stays in the buffer.
TEST(RKMidiFileReader, AStartKeepsTheTimeToTheNextEventAndAnEndKeepsWhatCameBefore)
{
    const auto file = Smf(0, 500, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x45, 0x6E, 0x83, 0x10, 0x80,
                                    0x45, 0x00, 0x81, 0x48, 0x90, 0x48, 0x6E, 0x83, 0x10, 0x80, 0x48, 0x00, 0x00, 0xFF,
                                    0x2F, 0x00}});
    RKMidiFileReader reader;
    ASSERT_TRUE(reader.Load(file.data(), uint32_t(file.size())));
    EXPECT_EQ(reader.ComputeLength(), 1000u);
    // Each stream event as (time since the start, status; 0x100 a tempo).
    auto played = [&](uint32_t from, uint32_t to, int32_t& result) {
        reader.Seek(from);
        reader.SetEnd(to);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        uint32_t at = 0;
        RKMidiStreamBuffer b = Buffer();
        result = 0;
        for (bool first = true; result == 0; first = false) {
            result = reader.FillBuffer(first, b);
            for (const auto& e : Events(b)) {
                at += e.delta;
                out.push_back({at, (e.word >> 24) == RKSYS_MEVT_TEMPO ? 0x100u : e.word & 0xFF});
            }
            if (result == 0 && b.used == 0)
                break;
        }
        return out;
    };
    using Played = std::vector<std::pair<uint32_t, uint32_t>>;
    const uint32_t tempo = 0x100;
    int32_t result = 0;
    EXPECT_EQ(played(200, 0xFFFFFFFFu, result), (Played{{0, tempo}, {200, 0x80}, {400, 0x90}, {800, 0x80}}));
    EXPECT_EQ(played(500, 0xFFFFFFFFu, result), (Played{{0, tempo}, {100, 0x90}, {500, 0x80}}));
    EXPECT_EQ(played(600, 0xFFFFFFFFu, result), (Played{{0, tempo}, {0, 0x90}, {400, 0x80}}));
    EXPECT_EQ(played(0, 500, result), (Played{{0, tempo}, {0, 0x90}, {400, 0x80}}));
    EXPECT_EQ(result, RK_MIDI_END);
    EXPECT_EQ(played(0, 600, result), (Played{{0, tempo}, {0, 0x90}, {400, 0x80}, {600, 0x90}}));
    // A range with no note in it: the tempo alone.
    EXPECT_EQ(played(700, 900, result), (Played{{0, tempo}}));
}

TEST(RKMidiFileReader, DamagedFilesFailOrEndTheFill)
{
    const std::vector<uint8_t> end = {0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool loads;
        int32_t fill;
    };
    std::vector<Case> cases = {
        {"no MTrk", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}, false, 0},
        {"division 0", Smf(0, 0, {end}), false, 0},
        {"header length 5", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 0, 1, 0xE0}, false, 0},
        {"track longer than the file", [] {
             auto f = Smf(0, 96, {{0x00, 0x90, 0x40, 0x40}});
             f[21] = 0x7F;
             return f;
         }(), false, 0},
        {"running status at the start", Smf(0, 96, {{0x00, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00}}), true,
         RK_MIDI_READ_ERROR},
        {"short tempo event", Smf(0, 96, {{0x00, 0xFF, 0x51, 0x01, 0x07, 0x00, 0x90, 0x40, 0x40, 0x00, 0xFF, 0x2F, 0x00}}),
         true, 0},
        {"system exclusive longer than the track", Smf(0, 96, {{0x00, 0xF0, 0x7F, 0x01}}), true, RK_MIDI_READ_ERROR},
        {"an empty track", Smf(1, 96, {{}, end}), true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RKMidiFileReader reader;
        ASSERT_EQ(reader.Load(c.file.data(), uint32_t(c.file.size())), c.loads);
        if (!c.loads)
            continue;
        reader.ComputeLength();
        reader.Seek(0);
        RKMidiStreamBuffer b = Buffer();
        EXPECT_EQ(reader.FillBuffer(true, b), c.fill);
        if (c.fill == RK_MIDI_READ_ERROR)
            EXPECT_EQ(reader.FillBuffer(false, b), RK_MIDI_ERROR_BEFORE);
        else
            EXPECT_EQ(reader.FillBuffer(false, b), RK_MIDI_END);
    }
}

} // namespace
