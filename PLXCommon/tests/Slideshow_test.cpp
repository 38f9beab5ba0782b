// Slideshows over recording graphics sessions on the test clock: passes and
// repeats, the requests and script methods, pausing and continuing, random
// passes, slide transitions, stored records and a real folder scanned for
// pictures made by ImageMagick.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"
#include "PLXCommon/Appearance/PLXBlindTransitionBlockData.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Objects/PLXPlayerSlideshow.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptValue.h"
#include "PLXCommon/tests/PLXTestWrittenFile.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "testsupport/RKTestTempDir.h"

namespace SlideshowTest {

struct Fixture {
    PLXTestTimedApp app;
    PLXFileManager files;
    RKScriptObjectTable objects;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    PLXPlayerSlideshow* show = new PLXPlayerSlideshow(PLXObjectCode(1, 8, 5));

    // Slides of these durations; flags and repeats as given.
    Fixture(const std::vector<int32_t>& durations, uint32_t flags = 0, int32_t repeat = 0)
    {
        show->DesignRect() = RKRect(0, 0, 100, 100);
        auto* p = show->GetKindProperties();
        p->flags = flags;
        p->repeatCount = repeat;
        p->durations = durations;
        for (size_t i = 0; i < durations.size(); ++i) {
            PLXResourceIdentifier id;
            id.SetFileName(("slide" + std::to_string(i) + ".png").c_str(), -1);
            p->images.push_back(id);
        }
        instance->AddChild(show, nullptr);
        app.SetFileManager(&files);
        app.SetCurrentTime(1000);
    }
    ~Fixture()
    {
        PLXTestHideChildren(instance);
        delete instance;
        app.SetFileManager(nullptr);
    }
    void Start() { PLXTestShowActiveChildren(instance); }
    // The slide standing at each of these times.
    std::vector<int32_t> Visit(const std::vector<uint32_t>& times)
    {
        std::vector<int32_t> seen;
        for (uint32_t t : times) {
            app.Pass(t);
            app.Pass(t);
            seen.push_back(show->GetCurrent());
        }
        return seen;
    }
    void Request(int32_t code, int32_t slide = 0, bool events = true)
    {
        PLXFrameStreamObjectAction a;
        a.SetActionCode(code);
        a.SetSlide(slide);
        a.SetEventFlag(events);
        EXPECT_EQ(show->ReceiveAction(&a, nullptr), 1) << code;
    }
    // The synchronisation events posted so far, then forgotten.
    std::vector<int32_t> Events()
    {
        std::vector<int32_t> out;
        for (int32_t c : app.broadcast)
            if (c == 700 || c == 701)
                out.push_back(c);
        app.broadcast.clear();
        return out;
    }
    RKScriptValue Call(const char* name, std::vector<RKScriptValue> args = {})
    {
        for (const PLXScriptMethodEntry* e = PLXSlideshow::MethodTable; e->name; ++e)
            if (std::string(e->name) == name) {
                RKScriptObjectTable::RunScope run(&objects);
                RKScriptExecutionContext context(static_cast<RKScriptSession*>(nullptr), nullptr, GlobalCode);
                RKScriptValue self(static_cast<RKScriptObject*>(show));
                RKScriptStatus status;
                e->callback(status, &context, args.empty() ? nullptr : args.data(), int32_t(args.size()), self);
                return context.GetReturnValue();
            }
        ADD_FAILURE() << name;
        return RKScriptValue();
    }
};

} // namespace SlideshowTest

// An alias, not a using: in unity batches a using leaks into neighbours.
using SlideshowFixture = SlideshowTest::Fixture;

TEST(Slideshow, PassesRepeatsAndTheEndEvent)
{
    const struct {
        int32_t repeat;
        std::vector<int32_t> seen;
        bool playingAtEnd;
    } cases[] = {
        {0, {0, 1, 2, 2, 2, 2, 2}, false}, // stops on the last slide with 701
        {1, {0, 1, 2, 0, 1, 2, 2}, false},
        {-1, {0, 1, 2, 0, 1, 2, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        SlideshowFixture f({100, 100, 100}, PLXSlideshow::kAutoPlay, c.repeat);
        f.Start();
        EXPECT_TRUE(f.show->IsPlaying());
        EXPECT_EQ(f.Events(), std::vector<int32_t>{700});
        EXPECT_EQ(f.Visit({1050, 1150, 1250, 1350, 1450, 1550, 1650}), c.seen);
        EXPECT_EQ(f.show->IsPlaying(), c.playingAtEnd);
        EXPECT_EQ(f.Events(), c.playingAtEnd ? std::vector<int32_t>{} : std::vector<int32_t>{701});
    }
}

TEST(Slideshow, ZeroTimesNoSlidesAndNoAutomaticStart)
{
    // A slide of no time stands 200 ms however it was reached.
    SlideshowFixture f({0, 0});
    f.Start();
    EXPECT_FALSE(f.show->IsPlaying()); // flag 1 is off
    f.show->Play(0, false);
    EXPECT_EQ(f.show->GetNextChange(), 1200u);
    EXPECT_EQ(f.Visit({1199, 1200}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(f.show->GetNextChange(), 1400u);

    // Without slides nothing starts by itself, and a play stops at the first change.
    for (int32_t repeat : {0, -1}) {
        SlideshowFixture empty({}, PLXSlideshow::kAutoPlay, repeat);
        empty.Start();
        EXPECT_FALSE(empty.show->IsPlaying());
        empty.show->Play(3, true);
        EXPECT_TRUE(empty.show->IsPlaying());
        empty.Visit({1300});
        EXPECT_FALSE(empty.show->IsPlaying()) << repeat;
        EXPECT_EQ(empty.Events(), (std::vector<int32_t>{700, 701}));
        EXPECT_FALSE(empty.show->ShowSlide(0));
    }
}

TEST(Slideshow, RequestsAndScriptMethods)
{
    SlideshowFixture f({100, 200, 300, 400}, 0, -1);
    f.Start();
    using A = PLXFrameStreamObjectAction;
    f.Request(A::kShow, 1); // frame 1 is slide 0
    EXPECT_EQ(f.show->GetCurrent(), 0);
    f.Request(A::kShow, 3);
    EXPECT_EQ(f.show->GetCurrent(), 2);
    f.Request(A::kPlayFrom, 3, false); // slide 2, no 700
    EXPECT_TRUE(f.show->IsPlaying());
    EXPECT_EQ(f.Events(), std::vector<int32_t>{});
    EXPECT_EQ(f.show->GetNextChange(), 1300u);
    f.Request(A::kStop, 0, true);
    EXPECT_FALSE(f.show->IsPlaying());
    EXPECT_EQ(f.Events(), std::vector<int32_t>{701});
    const struct {
        int32_t code, slide, current;
    } steps[] = {
        {A::kNext, 0, 3}, {A::kNext, 0, 0}, {A::kPrevious, 0, 3}, {A::kFirst, 0, 0}, {A::kLast, 0, 3},
        {A::kShow, 0, 3}, {A::kShow, 5, 3}, {A::kShow, 2, 1},
    };
    for (const auto& s : steps) {
        f.Request(s.code, s.slide);
        EXPECT_EQ(f.show->GetCurrent(), s.current) << s.code << "/" << s.slide;
    }
    f.Request(A::kPlay, 0, true);
    EXPECT_EQ(f.show->GetCurrent(), 0);
    EXPECT_EQ(f.Events(), std::vector<int32_t>{700});

    // Scripts count slides from 0; -1 is the last slide, the count itself nothing.
    f.Call("Stop");
    EXPECT_EQ(f.Events(), std::vector<int32_t>{701});
    EXPECT_FALSE(f.Call("IsPlaying").ToBoolean());
    EXPECT_EQ(f.Call("GetSlideCount").ToInteger(), 4);
    f.Call("GotoSlide", {RKScriptValue(-1)});
    EXPECT_EQ(f.Call("GetSlide").ToInteger(), 3);
    f.Call("GotoSlide", {RKScriptValue(4)});
    EXPECT_EQ(f.Call("GetSlide").ToInteger(), 3);
    f.Call("GotoSlide");
    EXPECT_EQ(f.Call("GetSlide").ToInteger(), 0);
    f.Call("Play", {RKScriptValue(2)});
    EXPECT_TRUE(f.Call("IsPlaying").ToBoolean());
    EXPECT_EQ(f.Call("GetSlide").ToInteger(), 2);
    EXPECT_EQ(f.Events(), std::vector<int32_t>{700});
    EXPECT_FALSE(f.Call("UpdateFiles").ToBoolean()); // not a folder show

    // Going to the current slide while playing restarts its time.
    f.app.SetCurrentTime(1100);
    f.Call("GotoSlide", {RKScriptValue(2)});
    EXPECT_EQ(f.show->GetNextChange(), 1400u);

    // On another object the methods do nothing.
    PLXTestActive other(9);
    RKScriptObjectTable::RunScope run(&f.objects);
    for (const PLXScriptMethodEntry* e = PLXSlideshow::MethodTable; e->name; ++e) {
        RKScriptValue self(static_cast<RKScriptObject*>(&other));
        RKScriptStatus status;
        e->callback(status, nullptr, nullptr, 0, self);
        EXPECT_EQ(status.Get(), RKScriptStatusNormal) << e->name;
    }
}

TEST(Slideshow, PauseAndContinueStartTheSlidesFullTimeAgain)
{
    SlideshowFixture f({300, 300});
    f.Start();
    f.show->Play(0, true);
    EXPECT_EQ(f.Events(), std::vector<int32_t>{700});
    f.Visit({1200});
    f.Call("Pause");
    EXPECT_FALSE(f.show->IsPlaying());
    EXPECT_EQ(f.Events(), std::vector<int32_t>{}); // no event for a pause
    EXPECT_EQ(f.Visit({1400, 1600}), (std::vector<int32_t>{0, 0}));
    f.Call("Continue");
    EXPECT_EQ(f.Events(), std::vector<int32_t>{700});
    EXPECT_EQ(f.show->GetNextChange(), 1900u);
    EXPECT_EQ(f.Visit({1899, 1900}), (std::vector<int32_t>{0, 1}));
}

TEST(Slideshow, RandomPassesShowEverySlideOncePerPass)
{
    for (int run = 0; run < 8; ++run) {
        SlideshowFixture f({100, 100, 100, 100, 100}, PLXSlideshow::kAutoPlay | PLXSlideshow::kRandomOrder, 1);
        f.Start();
        ASSERT_TRUE(f.show->IsPlaying());
        std::vector<uint32_t> times;
        for (uint32_t t = 1050; t < 2100; t += 100)
            times.push_back(t);
        const std::vector<int32_t> seen = f.Visit(times);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int32_t> one(seen.begin() + pass * 5, seen.begin() + pass * 5 + 5);
            std::sort(one.begin(), one.end());
            EXPECT_EQ(one, (std::vector<int32_t>{0, 1, 2, 3, 4})) << "pass " << pass;
        }
        EXPECT_FALSE(f.show->IsPlaying()); // two passes, then 701 on the last slide
        EXPECT_EQ(seen.back(), seen[9]);
        EXPECT_EQ(f.Events(), (std::vector<int32_t>{700, 701}));
    }
}

TEST(Slideshow, SlideTransitionsByTheirKind)
{
    SlideshowFixture f({100, 100, 100}, 0, -1);
    auto* info = new PLXTransitionsInfo();
    auto add = [&](int32_t key, int32_t duration, uint8_t blocking) {
        auto* t = new PLXTransition();
        t->durationMs = duration;
        t->blocking = blocking;
        t->AddBlock(new PLXBlindTransitionBlockData());
        info->Add(key, t);
    };
    add(11, 400, 0); // slide 1: stepped
    add(12, 0, 0);   // slide 2: no time, no transition
    add(10, 400, 1); // slide 0: blocking
    f.show->GetKindProperties()->SetTransitions(info);
    f.Start();
    PLXTestObjectSession* session = PLXTestSessionScope::Of(f.show);
    ASSERT_NE(session, nullptr);
    f.show->Play(0, false);
    f.Visit({1100});
    EXPECT_EQ(f.show->GetCurrent(), 1);
    EXPECT_TRUE(f.show->IsTransitionRunning());
    EXPECT_EQ(session->log.back(), "start 4");
    // The next change waits for the transition: it ends after its steps.
    f.Visit({1101, 1102, 1103, 1104});
    EXPECT_FALSE(f.show->IsTransitionRunning());
    EXPECT_EQ(f.show->GetCurrent(), 1);
    session->log.clear();
    f.Visit({1250});
    EXPECT_EQ(f.show->GetCurrent(), 2);
    EXPECT_TRUE(session->log.empty()); // duration 0: at once
    f.Visit({1400});
    EXPECT_EQ(f.show->GetCurrent(), 0);
    EXPECT_EQ(session->log, std::vector<std::string>{"run 4"});
    // Stopping stops a stepped transition.
    f.show->GoToSlide(1);
    EXPECT_TRUE(f.show->IsTransitionRunning());
    f.show->StopShow(false);
    EXPECT_FALSE(f.show->IsTransitionRunning());
    EXPECT_EQ(session->log.back(), "stop");
}

TEST(Slideshow, AFolderGivesItsPictureFilesInOrderWithTheFolderPrefixed)
{
    RKTestTempDir dir;
    for (const char* name : {"a.jpg", "b.PNG"}) {
        const std::string command = "convert -size 8x8 xc:red '" + (dir / name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    dir.Write("c.txt", "text");
    dir.Write("d.wav", "RIFF");
    SlideshowFixture f({250}, PLXSlideshow::kFromFolder);
    f.show->GetKindProperties()->images[0].SetFileName((dir / "*.*").c_str(), -1);
    f.Start();
    ASSERT_EQ(f.show->GetCount(), 2);
    EXPECT_EQ(std::string(f.show->GetFiles()[0].GetText()), dir / "a.jpg");
    EXPECT_EQ(std::string(f.show->GetFiles()[1].GetText()), dir / "b.PNG");
    // Every slide stands for the first duration.
    f.show->Play(0, false);
    EXPECT_EQ(f.Visit({1249, 1250, 1499, 1500}), (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_FALSE(f.show->IsPlaying());
    // A new picture appears on a rescan; while playing a rescan changes nothing.
    ASSERT_EQ(std::system(("convert -size 8x8 xc:blue '" + (dir / "e.Gif") + "'").c_str()), 0);
    f.show->Play(0, false);
    EXPECT_FALSE(f.Call("UpdateFiles").ToBoolean());
    EXPECT_EQ(f.show->GetCount(), 2);
    f.show->StopShow(false);
    EXPECT_TRUE(f.Call("UpdateFiles").ToBoolean());
    EXPECT_EQ(f.show->GetCount(), 3);
    // A folder without pictures, and a folder show without its path, have no slides.
    RKTestTempDir none;
    none.Write("x.txt", "x");
    f.show->GetKindProperties()->images[0].SetFileName((none / "*.*").c_str(), -1);
    EXPECT_TRUE(f.show->UpdateFiles());
    EXPECT_EQ(f.show->GetCount(), 0);
    f.show->GetKindProperties()->images.clear();
    EXPECT_TRUE(f.show->UpdateFiles());
    EXPECT_EQ(f.show->GetCount(), 0);
}

namespace SlideshowTest {

std::string Container(const std::string& records, const char* version = "0x5000110")
{
    return std::string("container plain version ") + version + "\nfolder 0\n" + records;
}

} // namespace SlideshowTest

TEST(Slideshow, StoredFieldsCutShortAndCopied)
{
    const struct {
        const char* version;
        const char* body;
        bool read;
        uint32_t flags;
        int32_t repeat;
        std::vector<int32_t> durations;
        uint32_t placement, mode, colour, tolerance, lastWord;
    } cases[] = {
        {"0x5000110",
         "      flags 6\n      repeats -1\n      slide 1500 type 2 name \"a.png\"\n      slide 0 type 2 name \"b.jpg\"\n"
         "      placement 3 mode 1 colour 0x00112233 variant 0 tolerance 9\n      lastword 77\n",
         true, 6, -1, {1500, 0}, 3, 1, 0x00112233, 9, 77},
        // Before 0x5000011 there is no tolerance byte; the last word is optional.
        {"0x5000010", "      slide 700 type 2 name \"a.png\"\n      mode 2 index 4\n      end variant\n", true, 1, 0,
         {700}, 1, 2, 0x00FF00FF, 0, 0},
        {"0x5000110", "      count -4\n", true, 1, 0, {}, 1, 0, 0x00FF00FF, 0, 0}, // no slides
        // Every field but the last word is required.
        {"0x5000110", "      slide 700 type 2 name \"a.png\"\n      end placement\n", false, 0, 0, {}, 0, 0, 0, 0, 0},
        {"0x5000110", "      count 3\n      slide 700 type 2 name \"a.png\"\n", false, 0, 0, {}, 0, 0, 0, 0, 0},
        {"0x5000110", "      end flags\n", false, 0, 0, {}, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        PLXTestApp app;
        PLXTestWrittenFile made(
            SlideshowTest::Container(std::string("  slideshow 1/8/3\n    properties\n") + c.body, c.version));
        ASSERT_TRUE(made.IsReady());
        PLXPlayerSlideshow show(PLXObjectCode(1, 8, 3));
        if (!c.read) {
            EXPECT_ANY_THROW(show.Read(made.File()));
            continue;
        }
        show.Read(made.File());
        auto* p = show.GetKindProperties();
        EXPECT_EQ(p->flags, c.flags);
        EXPECT_EQ(p->repeatCount, c.repeat);
        EXPECT_EQ(p->durations, c.durations);
        ASSERT_EQ(p->GetSlideCount(), int32_t(c.durations.size()));
        if (!c.durations.empty())
            EXPECT_STREQ(p->images[0].GetName().GetText(), "a.png");
        EXPECT_EQ(p->request.reserved1, c.placement);
        EXPECT_EQ(p->request.transparencyMode, c.mode);
        EXPECT_EQ(p->request.transparentColour, c.colour);
        EXPECT_EQ(p->request.transparencyByte, c.tolerance);
        EXPECT_EQ(p->request.imageOption, c.lastWord);
        // A copy holds the same slides, settings and request.
        PLXSlideshow::PLXSlideshowProperties copy;
        copy.CopyFrom(*p);
        EXPECT_EQ(copy.durations, p->durations);
        EXPECT_EQ(copy.GetSlideCount(), p->GetSlideCount());
        EXPECT_EQ(copy.flags, p->flags);
        EXPECT_TRUE(copy.request == p->request);
    }
}

TEST(Slideshow, FrameStreamActionFields)
{
    PLXTestApp app;
    const struct {
        const char* line;
        int32_t code, slide;
        bool events;
    } cases[] = {
        {"action 209 slide 3 events 0", 209, 3, false},
        {"action 210 slide 2", 210, 2, true},
        {"action 361 end parameter", 361, 0, true}, // older records end early: the defaults
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        PLXTestWrittenFile made(
            SlideshowTest::Container(std::string("  entry \"ACT_\"\n    framestreamaction 3/26/0 ") + c.line + "\n"));
        ASSERT_TRUE(made.IsReady());
        RKCompiledFile& f = made.File();
        f.OpenFolder("ACT_", 4, false, false, true);
        PLXFrameStreamObjectAction a;
        a.Read(f);
        f.CloseFolder();
        EXPECT_EQ(a.GetActionCode(), c.code);
        EXPECT_EQ(a.GetSlide(), c.slide);
        EXPECT_EQ(a.GetEventFlag(), c.events);
        std::unique_ptr<PLXActionListEntry, void (*)(PLXActionListEntry*)> clone(
            a.Clone(), [](PLXActionListEntry* e) { e->Release(); });
        EXPECT_TRUE(a.IsEqual(clone.get()));
        PLXFrameStreamObjectAction other(a);
        other.SetSlide(c.slide + 1);
        EXPECT_FALSE(a.IsEqual(&other));
    }
    PLXFrameStreamObjectAction fresh;
    EXPECT_EQ(fresh.GetSlide(), 0);
    EXPECT_TRUE(fresh.GetEventFlag());
}
