#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

namespace {

// A target that records its calls and runs an action on each.
class Probe : public RKUpdateTarget {
public:
    std::vector<uint32_t> calls;
    bool keep = true;
    std::function<void(uint32_t)> onUpdate;

    void Update(uint32_t time, bool& keepOut) override
    {
        calls.push_back(time);
        if (onUpdate)
            onUpdate(time);
        keepOut = keep;
    }
};

// A target that schedules itself.
class Scheduled : public RKUpdateTarget {
public:
    std::vector<uint32_t> calls;
    uint32_t next = 0;
    bool UpdateScheduled(uint32_t time, uint32_t& nextOut) override
    {
        calls.push_back(time);
        nextOut = next;
        return true;
    }
};

struct UpdateFixture : testing::Test {
    RKTestApp app;
    RKUpdateTargetRegistry& registry = *app.GetUpdateTargetRegistry();

    void EnableAt(uint32_t now, RKUpdateTarget& t, int32_t interval, int32_t selector = 0)
    {
        app.SetCurrentTime(now);
        t.SetUpdating(true, interval, selector);
    }
};

}

TEST_F(UpdateFixture, FirstCallAfterTheIntervalThenWholeIntervals)
{
    Probe p;
    EnableAt(1000, p, 50);
    EXPECT_TRUE(registry.HasTargets());
    EXPECT_EQ(registry.GetNextDueTime(), 1050u);
    app.Pass(1049);
    EXPECT_TRUE(p.calls.empty());
    app.Pass(1073);
    EXPECT_EQ(p.calls, (std::vector<uint32_t>{1073}));
    EXPECT_EQ(registry.GetNextDueTime(), 1100u); // from the due time, not from 1073
    // A slow pass leaves the due time behind: called again at the next pass,
    // once per pass.
    app.Pass(1300);
    app.Pass(1301);
    EXPECT_EQ(p.calls, (std::vector<uint32_t>{1073, 1300, 1301}));
    EXPECT_EQ(registry.GetNextDueTime(), 1200u);
}

TEST_F(UpdateFixture, DispatchWithoutTargetsChangesNothing)
{
    Probe p;
    EnableAt(1000, p, 50);
    p.SetUpdating(false, 0);
    EXPECT_FALSE(registry.HasTargets());
    uint32_t before = registry.GetNextDueTime();
    app.Pass(5000);
    EXPECT_EQ(registry.GetNextDueTime(), before);
    EXPECT_TRUE(p.calls.empty());
}

TEST_F(UpdateFixture, ChangesDuringADispatchApplyAfterIt)
{
    Probe stopper, starter, late;
    stopper.keep = false; // disables itself
    starter.onUpdate = [&](uint32_t) {
        late.SetUpdating(true, 30);
        EXPECT_EQ(registry.GetRegisteredCount(), 2); // not yet
    };
    EnableAt(0, stopper, 10);
    EnableAt(0, starter, 10);
    app.Pass(10);
    EXPECT_EQ(stopper.calls.size(), 1u);
    EXPECT_EQ(starter.calls.size(), 1u);
    EXPECT_TRUE(late.calls.empty()); // registered during the dispatch: not called in it
    EXPECT_EQ(registry.GetRegisteredCount(), 2); // stopper gone, late added
    EXPECT_EQ(registry.GetNextDueTime(), 20u);
    app.Pass(40); // late's due time counts from the time at the end of that dispatch: 10 + 30
    EXPECT_EQ(late.calls, (std::vector<uint32_t>{40}));
    EXPECT_EQ(stopper.calls.size(), 1u);
}

TEST_F(UpdateFixture, TargetDestroyedByAnotherIsSkippedAndANewOneInItsMemoryCounts)
{
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    Probe* victim = new (storage) Probe;
    Probe killer;
    Probe* successor = nullptr;
    killer.onUpdate = [&](uint32_t) {
        victim->~Probe();
        // The memory is reused at once by a new target that asks for updates.
        successor = new (storage) Probe;
        successor->SetUpdating(true, 5);
    };
    EnableAt(0, killer, 10);
    EnableAt(0, *victim, 10); // after the killer in the walk
    app.Pass(10);
    ASSERT_NE(successor, nullptr);
    EXPECT_TRUE(successor->calls.empty());
    EXPECT_EQ(registry.GetRegisteredCount(), 2); // killer and the successor
    app.Pass(15);
    EXPECT_EQ(successor->calls, (std::vector<uint32_t>{15}));
    killer.onUpdate = nullptr;
    successor->~Probe();
    EXPECT_EQ(registry.GetRegisteredCount(), 1);
}

TEST_F(UpdateFixture, RemovedTargetsRequestsInTheSameDispatchAreDropped)
{
    Probe a, b;
    a.keep = false;
    a.onUpdate = [&](uint32_t) { a.SetUpdating(true, 100); }; // asks again, then stops
    b.onUpdate = [&](uint32_t) { registry.Remove(&b); b.SetUpdating(true, 5); };
    EnableAt(0, a, 10);
    EnableAt(0, b, 10);
    app.Pass(10);
    EXPECT_FALSE(registry.HasTargets());
}

TEST_F(UpdateFixture, SkipFlagDispatchesOnlyTheAlwaysList)
{
    Probe mainTarget, alwaysTarget;
    EnableAt(0, mainTarget, 10);
    EnableAt(0, alwaysTarget, 25, 1);
    app.SetCurrentTime(30);
    registry.Dispatch(30, true);
    EXPECT_TRUE(mainTarget.calls.empty());
    EXPECT_EQ(alwaysTarget.calls.size(), 1u);
    EXPECT_EQ(registry.GetNextDueTime(), 50u); // the always list's only
    alwaysTarget.SetUpdating(false, 0, 1);
    registry.Dispatch(31, true);
    EXPECT_EQ(registry.GetNextDueTime(), RKUpdateTargetRegistry::kNoTime);
    app.Pass(31);
    EXPECT_EQ(mainTarget.calls.size(), 1u);
    EXPECT_EQ(registry.GetNextDueTime(), 20u);
}

TEST_F(UpdateFixture, BlockingLoopInsideAnUpdateDispatchesTheAlwaysList)
{
    Probe ticker, blocker, other;
    EnableAt(0, ticker, 1, 1);
    EnableAt(0, other, 10);
    blocker.keep = false;
    blocker.onUpdate = [&](uint32_t t) {
        // A transition loop: three frames on the always list only.
        for (uint32_t frame = 1; frame <= 3; ++frame)
            registry.Dispatch(t + frame, true);
        EXPECT_TRUE(registry.IsDispatching());
    };
    EnableAt(0, blocker, 10);
    app.Pass(10);
    EXPECT_EQ(ticker.calls, (std::vector<uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(other.calls.size(), 1u); // the main list walked once
    EXPECT_EQ(registry.GetRegisteredCount(), 2); // blocker's removal applied once, at the end
}

TEST_F(UpdateFixture, BlockingLoopInsideAnUpdateKeepsTheOuterWalksDueTimes)
{
    Probe waiting, blocker;
    EnableAt(0, waiting, 40); // walked before the blocker, not yet due
    blocker.keep = false;
    blocker.onUpdate = [&](uint32_t t) { registry.Dispatch(t + 1, true); };
    EnableAt(0, blocker, 10);
    app.Pass(10);
    EXPECT_EQ(registry.GetRegisteredCount(), 1);
    EXPECT_EQ(registry.GetNextDueTime(), 40u); // the main loop still wakes for it
}

TEST_F(UpdateFixture, ScheduledTargetsGiveTheirOwnNextTime)
{
    Scheduled s;
    EnableAt(0, s, 10);
    s.next = 100;
    app.Pass(10);
    EXPECT_EQ(registry.GetNextDueTime(), 100u);
    app.Pass(99);
    EXPECT_EQ(s.calls.size(), 1u);
    s.next = RKUpdateTargetRegistry::kNoTime; // stop
    app.Pass(100);
    EXPECT_EQ(s.calls.size(), 2u);
    EXPECT_FALSE(registry.HasTargets());
}

// A target that names this tick or an earlier one as its next, or keeps an
// interval of none or less, is called again the next millisecond: the loop
// never finds it due at the moment it was just called.
TEST_F(UpdateFixture, ADueTimeAtOrBeforeTheTickIsTheNextMillisecond)
{
    struct Case {
        const char* what;
        bool scheduled;
        uint32_t next;    // scheduled: the time given, as an offset from the tick
        int32_t interval; // kept: the interval
    } cases[] = {
        {"next is now", true, 0, 10},
        {"next is before now", true, uint32_t(-500), 10},
        {"kept, no interval", false, 0, 0},
        {"kept, interval below zero", false, 0, -40},
    };
    for (const Case& c : cases) {
        Scheduled s;
        Probe p;
        RKUpdateTarget* target = c.scheduled ? static_cast<RKUpdateTarget*>(&s) : &p;
        EnableAt(1000, *target, c.interval);
        const uint32_t tick = 1000 + uint32_t(std::max(0, c.interval));
        s.next = tick + c.next;
        for (int i = 0; i < 3; ++i)
            app.Pass(tick);
        const size_t calls = c.scheduled ? s.calls.size() : p.calls.size();
        EXPECT_EQ(calls, 1u) << c.what;
        EXPECT_EQ(registry.GetNextDueTime(), tick + 1) << c.what;
        app.Pass(tick + 1);
        EXPECT_EQ(c.scheduled ? s.calls.size() : p.calls.size(), 2u) << c.what;
        target->SetUpdating(false, 0);
    }
}

TEST_F(UpdateFixture, FailingTargetsAreDroppedAndTheRestGoOn)
{
    Probe before, thrower, pointerThrower, after;
    thrower.onUpdate = [](uint32_t) { throw 3; };
    pointerThrower.onUpdate = [](uint32_t) { throw new RKAssertException("x.cpp", 1); };
    for (Probe* p : {&before, &thrower, &pointerThrower, &after})
        EnableAt(0, *p, 10);
    app.Pass(10);
    EXPECT_EQ(before.calls.size(), 1u);
    EXPECT_EQ(after.calls.size(), 1u);
    EXPECT_EQ(registry.GetRegisteredCount(), 2);
    app.Pass(20);
    EXPECT_EQ(thrower.calls.size(), 1u);
    EXPECT_EQ(after.calls.size(), 2u);
}

TEST_F(UpdateFixture, DueTimesSurviveTheClockWrap)
{
    struct Case {
        uint32_t enabledAt;
        int32_t interval;
        uint32_t notYet;
        uint32_t due;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 0x30, 0xFFFFFFFFu, 0x20},  // due wraps past 0: no call just before the wrap
        {0xFFFFFFF0u, 0x30, 0x1Fu, 0x20},        //
        {0x7FFFFFF0u, 0x20, 0x8000000Fu, 0x80000010u},
        {0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        Probe p;
        EnableAt(c.enabledAt, p, c.interval);
        app.Pass(c.notYet);
        EXPECT_TRUE(p.calls.empty()) << std::hex << c.enabledAt << " at " << c.notYet;
        app.Pass(c.due);
        EXPECT_EQ(p.calls.size(), 1u) << std::hex << c.enabledAt << " at " << c.due;
        EXPECT_EQ(registry.GetNextDueTime(), c.due + static_cast<uint32_t>(c.interval));
    }
    // The earliest due time is the earliest on the wrapping clock.
    Probe late, early;
    EnableAt(0xFFFFFF00u, late, 0x200);   // due 0x100
    EnableAt(0xFFFFFF00u, early, 0x50);   // due 0xFFFFFF50
    EXPECT_EQ(registry.GetNextDueTime(), 0xFFFFFF50u);
}

TEST(Update, TargetsWithoutARegistry)
{
    Probe orphan; // no application on this thread
    EXPECT_EQ(orphan.GetRegistry(), nullptr);
    orphan.SetUpdating(true, 10);
    Probe* survivor = nullptr;
    {
        RKTestApp app;
        survivor = new Probe;
        EXPECT_EQ(survivor->GetRegistry(), app.GetUpdateTargetRegistry());
        survivor->SetUpdating(true, 10);
    }
    EXPECT_EQ(survivor->GetRegistry(), nullptr); // the registry went first: the target forgets it
    delete survivor;
}

TEST(Update, MainLoopContractOnTheVirtualClock)
{
    RKSysUseVirtualClock(true, 1000);
    {
        RKTestApp app;
        Probe p;
        int stopAfter = 3;
        p.onUpdate = [&](uint32_t) { p.keep = --stopAfter > 0; };
        app.SetCurrentTime(RKSysTimeGetTime());
        p.SetUpdating(true, 250);
        int32_t passes = app.RunUntil(10000);
        EXPECT_EQ(p.calls, (std::vector<uint32_t>{1250, 1500, 1750}));
        EXPECT_EQ(passes, 3);
        EXPECT_EQ(RKSysTimeGetTime(), 1750u); // stopped when no target was left
    }
    RKSysUseVirtualClock(false);
}

// The registry against a plain model of its rules, on random operations and
// targets that change the schedule from inside their own updates, across the
// clock's wrap.
namespace {

constexpr int kModelTargets = 6;
constexpr uint32_t kNone = RKUpdateTargetRegistry::kNoTime;

bool Earlier(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) < 0;
}

// What a target does on one call, drawn from (target, time, its call count),
// so the model and the registry see the same choice.
struct Step {
    enum Kind { Keep, Stop, Schedule, StopScheduled, NextUnhandled, EnableOther, DisableOther, RemoveOther, Throw } kind;
    int other;
    int32_t interval;
    int32_t selector;
    uint32_t offset;
};

Step Decide(int target, uint32_t time, int count)
{
    uint32_t h = 0x9E3779B1u * static_cast<uint32_t>(target + 1) ^ 0x85EBCA6Bu * time ^ 0xC2B2AE35u * static_cast<uint32_t>(count + 7);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    static const Step::Kind kinds[16] = {Step::Keep,         Step::Keep,          Step::Keep,        Step::Keep,
                                         Step::Keep,         Step::Keep,          Step::Keep,        Step::Stop,
                                         Step::Schedule,     Step::StopScheduled, Step::NextUnhandled, Step::EnableOther,
                                         Step::EnableOther,  Step::DisableOther,  Step::RemoveOther, Step::Throw};
    Step s;
    s.kind = kinds[h & 15];
    s.other = static_cast<int>((h >> 4) % kModelTargets);
    s.interval = static_cast<int32_t>((h >> 8) % 60);
    s.selector = ((h >> 14) & 3) == 0 ? 1 : 0;
    s.offset = 1 + (h >> 16) % 100;
    return s;
}

// The rules written out plainly: two lists, changes during a dispatch kept
// aside and applied after it (requests first, dropped for removed targets,
// then the removals), signed comparison of due times.
class RegistryModel {
public:
    uint32_t now = 0;
    std::vector<std::pair<int, uint32_t>> calls;

    void SetUpdate(int t, bool enable, int32_t interval, int32_t selector)
    {
        if (m_dispatching) {
            m_pending.push_back({t, enable, interval, selector});
            return;
        }
        auto& list = m_lists[selector != 0 ? 1 : 0];
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->target != t)
                continue;
            if (!enable) {
                list.erase(it);
            } else {
                it->due = now + static_cast<uint32_t>(interval);
                it->interval = interval;
                Lower(it->due);
            }
            return;
        }
        if (enable) {
            list.push_back({t, now + static_cast<uint32_t>(interval), interval});
            Lower(list.back().due);
        }
    }
    void Remove(int t)
    {
        if (m_dispatching) {
            m_removed.insert(t);
            return;
        }
        for (auto& list : {&m_lists[0], &m_lists[1]}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (it->target == t) {
                    list->erase(it);
                    break;
                }
            }
        }
    }
    void Dispatch(uint32_t time, bool skip)
    {
        if (Count() == 0)
            return;
        m_dispatching = true;
        m_hasEarliest = false;
        Walk(m_lists[1], time);
        if (!skip)
            Walk(m_lists[0], time);
        m_dispatching = false;
        auto pending = std::move(m_pending);
        m_pending.clear();
        auto removed = std::move(m_removed);
        m_removed.clear();
        for (const Request& r : pending)
            if (!removed.count(r.target))
                SetUpdate(r.target, r.enable, r.interval, r.selector);
        for (int t : removed)
            Remove(t);
    }
    int32_t Count() const { return static_cast<int32_t>(m_lists[0].size() + m_lists[1].size()); }
    uint32_t NextDue() const { return m_hasEarliest ? m_earliest : kNone; }

private:
    struct Entry {
        int target;
        uint32_t due;
        int32_t interval;
    };
    struct Request {
        int target;
        bool enable;
        int32_t interval;
        int32_t selector;
    };

    void Lower(uint32_t due)
    {
        if (!m_hasEarliest || Earlier(due, m_earliest)) {
            m_earliest = due;
            m_hasEarliest = true;
        }
    }
    void Walk(std::vector<Entry>& list, uint32_t t)
    {
        for (Entry& e : list) { // nothing is added or erased while walking
            if (m_removed.count(e.target))
                continue;
            if (Earlier(t, e.due)) {
                Lower(e.due);
                continue;
            }
            calls.push_back({e.target, t});
            Step s = Decide(e.target, t, m_callCount[e.target]++);
            bool stays = true;
            switch (s.kind) {
            case Step::Schedule:
            case Step::NextUnhandled:
                e.due = t + s.offset;
                break;
            case Step::Stop:
            case Step::StopScheduled:
            case Step::Throw:
                Remove(e.target);
                stays = false;
                break;
            case Step::EnableOther:
                SetUpdate(s.other, true, s.interval, s.selector);
                e.due += static_cast<uint32_t>(e.interval);
                break;
            case Step::DisableOther:
                SetUpdate(s.other, false, 0, s.selector);
                e.due += static_cast<uint32_t>(e.interval);
                break;
            case Step::RemoveOther:
                Remove(s.other);
                e.due += static_cast<uint32_t>(e.interval);
                break;
            case Step::Keep:
                e.due += static_cast<uint32_t>(e.interval);
                break;
            }
            // A due time not after the tick is the next millisecond, but for
            // whole intervals that still catch up.
            const bool stepped = s.kind != Step::Schedule && s.kind != Step::NextUnhandled;
            if (stays && !Earlier(t, e.due) && !(stepped && e.interval > 0))
                e.due = t + 1;
            if (stays && !m_removed.count(e.target))
                Lower(e.due);
        }
    }

    std::vector<Entry> m_lists[2]; // main, always
    bool m_dispatching = false;
    std::vector<Request> m_pending;
    std::set<int> m_removed;
    uint32_t m_earliest = kNone;
    bool m_hasEarliest = false;
    int m_callCount[kModelTargets] = {};
};

class ModelTarget;
struct RealSide {
    RKUpdateTargetRegistry* registry = nullptr;
    std::unique_ptr<ModelTarget> targets[kModelTargets];
    std::vector<std::pair<int, uint32_t>> calls;
    int callCount[kModelTargets] = {};
};

class ModelTarget : public RKUpdateTarget {
public:
    ModelTarget(RealSide& side, int index) : m_side(side), m_index(index) {}

    bool UpdateScheduled(uint32_t time, uint32_t& next) override
    {
        m_side.calls.push_back({m_index, time});
        m_step = Decide(m_index, time, m_side.callCount[m_index]++);
        switch (m_step.kind) {
        case Step::Schedule:
            next = time + m_step.offset;
            return true;
        case Step::StopScheduled:
            next = kNone;
            return true;
        case Step::NextUnhandled:
            next = time + m_step.offset; // given, but the tick is left to Update
            return false;
        default:
            return false;
        }
    }
    void Update(uint32_t, bool& keep) override
    {
        keep = true;
        switch (m_step.kind) {
        case Step::Stop:
        case Step::NextUnhandled:
            keep = false;
            break;
        case Step::EnableOther:
            m_side.targets[m_step.other]->SetUpdating(true, m_step.interval, m_step.selector);
            break;
        case Step::DisableOther:
            m_side.targets[m_step.other]->SetUpdating(false, 0, m_step.selector);
            break;
        case Step::RemoveOther:
            m_side.registry->Remove(m_side.targets[m_step.other].get());
            break;
        case Step::Throw:
            throw 1;
        default:
            break;
        }
    }

private:
    RealSide& m_side;
    int m_index;
    Step m_step{};
};

}

TEST(Update, RegistryFollowsAPlainModelOfItsRules)
{
    RKTestApp app;
    RealSide real;
    real.registry = app.GetUpdateTargetRegistry();
    for (int i = 0; i < kModelTargets; ++i)
        real.targets[i] = std::make_unique<ModelTarget>(real, i);
    RegistryModel model;

    std::mt19937 random(20240611u);
    uint32_t now = 0xFFFFF000u; // the clock wraps a few seconds in
    for (int step = 0; step < 3000; ++step) {
        uint32_t r = random();
        int target = static_cast<int>((r >> 8) % kModelTargets);
        app.SetCurrentTime(now);
        model.now = now;
        switch (r % 10) {
        case 0:
        case 1:
        case 2: {
            bool enable = (r >> 12) % 4 != 0;
            int32_t interval = static_cast<int32_t>((r >> 14) % 80);
            int32_t selector = (r >> 22) % 5 == 0 ? 2 : 0;
            real.targets[target]->SetUpdating(enable, interval, selector);
            model.SetUpdate(target, enable, interval, selector);
            break;
        }
        case 3:
            real.registry->Remove(real.targets[target].get());
            model.Remove(target);
            break;
        case 4: // destroyed and made anew
            real.targets[target].reset();
            real.targets[target] = std::make_unique<ModelTarget>(real, target);
            model.Remove(target);
            break;
        default: {
            now += (r >> 12) % 16 == 0 ? 3000 + (r >> 16) % 5000 : (r >> 16) % 40;
            bool skip = (r >> 20) % 4 == 0;
            app.SetCurrentTime(now);
            model.now = now;
            real.registry->Dispatch(now, skip);
            model.Dispatch(now, skip);
            break;
        }
        }
        ASSERT_EQ(real.calls, model.calls) << "step " << step;
        ASSERT_EQ(real.registry->GetRegisteredCount(), model.Count()) << "step " << step;
        ASSERT_EQ(real.registry->HasTargets(), model.Count() > 0) << "step " << step;
        ASSERT_EQ(real.registry->GetNextDueTime(), model.NextDue()) << "step " << step;
    }
    // Enough happened to mean something.
    EXPECT_GT(model.calls.size(), 500u) << model.calls.size();
    EXPECT_LT(now, 0xFFFFF000u) << "the clock did not wrap";
}
