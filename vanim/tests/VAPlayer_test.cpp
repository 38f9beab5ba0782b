// Time movies laid out and compiled, and the player stepping, seeking,
// nesting and drawing them.
#include <gtest/gtest.h>

#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "vanim/RKVACell.h"
#include "vanim/RKVAControlCommand.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/tests/VATestObjects.h"

namespace {

RKVAEntryInfo Entry(uint32_t flags, float duration)
{
    RKVAEntryInfo e;
    e.flags = flags;
    e.duration = duration;
    return e;
}

std::vector<RKVAShowCommand*> Shows(IRKVACell* cell)
{
    std::vector<RKVAShowCommand*> out;
    for (int32_t p = cell->GetFirstPosition(); p;)
        if (auto* s = dynamic_cast<RKVAShowCommand*>(cell->GetNext(p)))
            out.push_back(s);
    return out;
}

std::vector<RKVAControlCommand*> Controls(IRKVACell* cell)
{
    std::vector<RKVAControlCommand*> out;
    for (int32_t p = cell->GetFirstPosition(); p;)
        if (auto* s = dynamic_cast<RKVAControlCommand*>(cell->GetNext(p)))
            out.push_back(s);
    return out;
}

RKInterfacePtr<IRKVAMovie> AsMovie(RKVAMovie* m)
{
    return RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(m));
}

} // namespace

TEST(VATimeMovie, ComputeTimesLaysEntriesOut)
{
    struct Case {
        std::vector<std::pair<uint32_t, float>> entries;
        std::vector<std::pair<float, float>> times;
        float total;
    } cases[] = {
        {{{0, 2}, {0, 3}, {0, 1}}, {{0, 2}, {2, 5}, {5, 6}}, 6},
        {{{0x20, 2}, {0, 3}}, {{0, 2}, {0, 3}}, 3},
        // The mark: both start at 0, the third at the mark (4).
        {{{0x1000 | 0x20, 4}, {0x2000, 1}, {0, 1}}, {{0, 4}, {0, 1}, {4, 5}}, 5},
    };
    for (const Case& k : cases) {
        auto m = VANew<RKVATimeMovie>();
        std::vector<RKInterfacePtr<VATestObject>> objects;
        for (auto [flags, d] : k.entries) {
            objects.push_back(VANew<VATestObject>());
            m->AddTimedObject(objects.back().Get(), Entry(flags, d));
        }
        EXPECT_EQ(m->ComputeTimes(), k.total);
        size_t i = 0;
        for (const RKVATimedEntry& e : m->GetTimedEntries()) {
            EXPECT_EQ(e.start, k.times[i].first);
            EXPECT_EQ(e.end, k.times[i].second);
            ++i;
        }
        m->Dispose();
    }
    // A nested time movie's total is the length of an entry with 0x0001.
    auto outer = VANew<RKVATimeMovie>(), inner = VANew<RKVATimeMovie>();
    auto o = VANew<VATestObject>();
    inner->AddTimedObject(o.Get(), Entry(0x200, 7));
    outer->AddTimedObject(static_cast<IRKVAObject*>(inner.Get()), Entry(0x0001, 99));
    EXPECT_EQ(outer->ComputeTimes(), 7.0f);
    // A movie is never an entry of its own.
    outer->AddTimedObject(static_cast<IRKVAObject*>(outer.Get()), Entry(0x0001, 0));
    EXPECT_EQ(outer->ComputeTimes(), 7.0f);
    outer->Dispose();
}

TEST(VATimeMovie, CompileHoldEndAndStop)
{
    auto m = VANew<RKVATimeMovie>();
    auto o = VANew<VATestObject>();
    m->AddTimedObject(o.Get(), Entry(0x0400, 1));
    m->ComputeTimes();
    const float scale = 1.0f;
    m->Compile(&scale);
    ASSERT_EQ(m->GetCellCount(), 26);
    float t = 0.0f;
    for (int32_t j = 0; j < 25; ++j) {
        auto shows = Shows(m->GetCellAt(j));
        ASSERT_EQ(shows.size(), 1u) << j;
        EXPECT_EQ(shows[0]->GetRatio(), t * 1.0f) << j;
        EXPECT_TRUE(Controls(m->GetCellAt(j)).empty());
        t = t + 1.0f / 25.0f;
    }
    EXPECT_FLOAT_EQ(Shows(m->GetCellAt(24))[0]->GetRatio(), 0.96f);
    auto last = Shows(m->GetCellAt(25));
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]->GetRatio(), 1.0f);
    auto stops = Controls(m->GetCellAt(25));
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]->GetKind(), RKVAControlCommand::kStop);
    EXPECT_EQ(stops[0]->GetTarget(), -1);
    m->Dispose();
}

TEST(VATimeMovie, CompileEdgeCases)
{
    // No entries, no loop: cell 0 with one stop.
    auto empty = VANew<RKVATimeMovie>();
    empty->ComputeTimes();
    empty->Compile(nullptr);
    ASSERT_EQ(empty->GetCellCount(), 1);
    EXPECT_EQ(Controls(empty->GetCellAt(0)).size(), 1u);
    EXPECT_TRUE(Shows(empty->GetCellAt(0)).empty());
    empty->Dispose();

    // Flags 0: laid out, nothing compiled; hold start fills the frames before.
    auto m = VANew<RKVATimeMovie>();
    auto a = VANew<VATestObject>(), b = VANew<VATestObject>();
    m->SetFrameRate(20);
    m->AddTimedObject(a.Get(), Entry(0, 0.25f));
    m->AddTimedObject(b.Get(), Entry(0x0200, 0.25f));
    m->SetLoop(true);
    EXPECT_EQ(m->ComputeTimes(), 0.5f);
    const float scale = 1.0f;
    m->Compile(&scale);
    ASSERT_EQ(m->GetCellCount(), 10);
    for (int32_t j = 0; j < 5; ++j) {
        auto s = Shows(m->GetCellAt(j));
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0]->GetRatio(), 0.0f);
        EXPECT_EQ(s[0]->GetObjectIndex(), b->GetIndex());
    }
    for (int32_t j = 0; j < 10; ++j)
        EXPECT_TRUE(Controls(m->GetCellAt(j)).empty());
    m->Dispose();

    // Durations that are not numbers, or too long, stay bounded.
    for (float d : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f, 1e30f}) {
        auto w = VANew<RKVATimeMovie>();
        auto o = VANew<VATestObject>();
        w->AddTimedObject(o.Get(), Entry(0x0C00, d));
        w->ComputeTimes();
        w->Compile(&scale);
        EXPECT_LE(w->GetCellCount(), RKVAMovie::kMaxCells);
        EXPECT_LE(w->GetCommandCount(), int32_t(RKVAMovie::kMaxCommands) + 1);
        w->Dispose();
    }
}

TEST(VAPlayer, StepsAtTheMovieRate)
{
    auto m = VANew<RKVAMovie>();
    auto o = VANew<VATestObject>();
    for (int i = 0; i < 25; ++i)
        m->AddCell()->AddShowSimple(o.Get(), nullptr, 255);
    auto p = VANew<RKVAMoviePlayer>();
    p->SetMovie(AsMovie(m.Get()));
    p->Play();
    uint32_t due = 0;
    const std::pair<uint32_t, std::pair<int32_t, uint32_t>> steps[] = {
        {1000, {0, 1040}}, {1040, {1, 1080}}, {1080, {2, 1120}}, {1300, {7, 1320}}};
    for (auto [now, want] : steps) {
        p->Update(now, &due);
        EXPECT_EQ(p->GetCurrentFrame(), want.first) << now;
        EXPECT_EQ(due, want.second) << now;
    }
    // Stop at 7 then play: frame 8 falls due one period after the next update.
    p->Stop();
    p->Update(5000, &due);
    EXPECT_EQ(due, kRKVANothingDue);
    p->Play();
    p->Update(6000, &due);
    EXPECT_EQ(p->GetCurrentFrame(), 7);
    EXPECT_EQ(due, 6040u);
    // Seeks: absolute, relative, from the last frame, clamped.
    p->Seek(5, 1);
    EXPECT_EQ(p->GetCurrentFrame(), 5);
    p->Update(6040, &due);
    EXPECT_EQ(p->GetCurrentFrame(), 6);
    p->Seek(-1, 0);
    EXPECT_EQ(p->GetCurrentFrame(), 5);
    p->Seek(0, 2);
    EXPECT_EQ(p->GetCurrentFrame(), 24);
    p->Seek(1000, 1);
    EXPECT_EQ(p->GetCurrentFrame(), 24);
    p->Seek(-1000, 0);
    EXPECT_EQ(p->GetCurrentFrame(), 0);
    // After the last frame it wraps to 0, the update's time the new start.
    p->Seek(24, 1);
    p->Update(9000, &due);
    EXPECT_EQ(p->GetCurrentFrame(), 0);
    EXPECT_EQ(due, 9040u);
    p->Close();
    m->Dispose();
}

TEST(VAPlayer, LateUpdateRunsEveryFramesControls)
{
    auto m = VANew<RKVAMovie>();
    auto o = VANew<VATestObject>();
    for (int i = 0; i < 10; ++i)
        m->AddCell()->AddShowSimple(o.Get(), nullptr, 255);
    m->GetCellAt(3)->AddSeek(2, 0, nullptr); // 3 jumps to 5
    m->GetCellAt(7)->AddStop(nullptr);
    auto p = VANew<RKVAMoviePlayer>();
    p->SetMovie(AsMovie(m.Get()));
    p->Play();
    uint32_t due = 0;
    p->Update(0, &due);
    p->Update(1000, &due); // target 25: through 3 (seek to 5), 6, stop at 7
    EXPECT_EQ(p->GetCurrentFrame(), 7);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(due, 1000u);
    p->Update(1100, &due);
    EXPECT_EQ(due, kRKVANothingDue);
    p->Close();
    m->Dispose();
}

TEST(VAPlayer, CompiledMovieEndsAndNestedPlayersFollow)
{
    // Outer: a nested time movie from 0.25 s; the nested one 0.25 s long.
    auto outer = VANew<RKVATimeMovie>(), inner = VANew<RKVATimeMovie>();
    auto a = VANew<VATestObject>(), letter = VANew<VATestObject>(RKFloatRect(0, 0, 4, 4));
    outer->SetFrameRate(20);
    inner->SetFrameRate(20);
    outer->AddTimedObject(a.Get(), Entry(0x0200, 0.25f));
    inner->AddTimedObject(letter.Get(), Entry(0x0400, 0.25f));
    outer->AddTimedObject(static_cast<IRKVAObject*>(inner.Get()), Entry(0x0001 | 0x0400, 0));
    EXPECT_EQ(outer->ComputeTimes(), 0.5f);
    const float scale = 1.0f;
    outer->Compile(&scale);
    auto p = VANew<RKVAMoviePlayer>();
    p->SetMovie(AsMovie(outer.Get()));
    ASSERT_EQ(p->GetChildPlayerCount(), 1);
    auto nested = p->GetChild(inner->GetIndex());
    auto* child = dynamic_cast<RKVAMoviePlayer*>(nested.Get());
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->IsPlaying());
    p->Play();
    uint32_t due = 0;
    uint32_t now = 100;
    int32_t updates = 0;
    for (; due != kRKVANothingDue && updates < 100; ++updates) {
        p->Update(now, &due);
        if (p->GetCurrentFrame() >= 5)
            EXPECT_TRUE(child->IsPlaying() || child->GetCurrentFrame() == 5);
        now = due == kRKVANothingDue ? now : due;
    }
    EXPECT_EQ(due, kRKVANothingDue);
    EXPECT_EQ(p->GetCurrentFrame(), 10);
    EXPECT_EQ(child->GetCurrentFrame(), 5);
    p->Close();
    EXPECT_EQ(p->GetChildPlayerCount(), 0);
    outer->Dispose();
}

TEST(VAPlayer, DrawsWithOpacityProductsAndTheCommandsTransform)
{
    auto m = VANew<RKVAMovie>();
    auto o = VANew<VATestObject>();
    auto alpha = VANew<RKGfxDisplayData>();
    alpha->AppendProperty(1, 0, -91.0f); // 164 of base 200: 128
    IRKVAShowCommand* c = m->AddCell()->AddShow(o.Get(), 0.5f, alpha.Get(), nullptr, 0.0f, RKFloatPoint(30, 40), 200);
    ASSERT_NE(c, nullptr);
    auto p = VANew<RKVAMoviePlayer>();
    p->SetMovie(AsMovie(m.Get()));
    RKGfxTransformChain view;
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 1000, 1000)), 255);
    p->DrawTo(nullptr, &view, request);
    ASSERT_EQ(o->draws.size(), 1u);
    EXPECT_EQ(o->draws[0].opacity, 127);
    EXPECT_EQ(o->draws[0].ratio, 0.5f);
    EXPECT_TRUE(o->draws[0].hadParent);
    EXPECT_EQ(o->draws[0].combined[3], 30.0f);
    EXPECT_EQ(o->draws[0].combined[7], 40.0f);
    // Outside the clip: not drawn.
    RKGfxDrawRequest away(RKGfxRegion(RKRect(500, 500, 600, 600)), 255);
    p->DrawTo(nullptr, &view, away);
    EXPECT_EQ(o->draws.size(), 1u);
    p->Close();
    m->Dispose();
}
