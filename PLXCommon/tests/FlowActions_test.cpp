// The delay, script and set-variable actions: their records and defaults,
// their answers and notifications on the update passes of the tests' own
// application, on a page that is its own script scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXActionDelay.h"
#include "PLXCommon/Actions/PLXActionGroup.h"
#include "PLXCommon/Actions/PLXEventLoop.h"
#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"
#include "PLXCommon/Actions/PLXScoreAction.h"
#include "PLXCommon/Actions/PLXScriptAction.h"
#include "PLXCommon/Actions/PLXSetVariableAction.h"
#include "PLXCommon/Actions/PLXShuffleAction.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "script/RKScriptStandardObjects.h"

namespace FlowActionsTest {

using namespace PLXTestBytes;

void WS(RKFolderFile& f, const char* text)
{
    W32(f, uint32_t(std::strlen(text)));
    f.Write(text, int32_t(std::strlen(text)));
}

// Opens the record of the class in folder 0 and lets fill write its fields.
PLXTestContainer::Writer Record(int16_t classId, const std::function<void(RKCompiledFile&)>& fill)
{
    return [classId, fill](RKCompiledFile& c) {
        uint8_t key[8];
        PLXObjectCode(3, classId, 0).ToBytes(key);
        c.OpenFolder(key, 4, true, false, false);
        fill(c);
        c.CloseFolder();
    };
}

// The virtual clock for the test's life, at a start near the wrap.
struct Clock {
    explicit Clock(uint32_t start) { RKSysUseVirtualClock(true, start); }
    ~Clock() { RKSysUseVirtualClock(false); }
    void Advance(uint32_t ms) { RKSysAdvanceVirtualClock(ms); }
    uint32_t Now() const { return RKSysTimeGetTime(); }
};

std::string Text(PLXScriptGlobalObject& scope, const char* name)
{
    RKScriptValue* v = scope.FindVariable(name);
    if (!v)
        return "<none>";
    RKString t;
    v->ToString(t);
    return t.GetText();
}

// With the script's standard objects, so values can hold objects.
class ObjectsApp : public PLXTestApp {
public:
    RKScriptStandardObjects* GetStandardObjectSet() override { return objects; }
    RKScriptStandardObjects* objects = nullptr;
};

} // namespace FlowActionsTest

using namespace FlowActionsTest;

TEST(ActionDelay, RecordsAndTheirVersionGate)
{
    struct Case {
        uint32_t version;
        bool withName;
        bool fixed;
    } cases[] = {{0x5000008, true, true}, {0x5000009, true, false}, {0x5000009, false, true}};
    for (const Case& k : cases) {
        PLXTestContainer box(k.version, Record(49, [&](RKCompiledFile& c) {
                                 W32(c, 750);
                                 if (k.withName)
                                     WS(c, "Wait");
                             }));
        ASSERT_TRUE(box.IsReady());
        PLXActionDelay d;
        d.Read(box.File());
        EXPECT_EQ(d.GetDelay(), 750u);
        EXPECT_EQ(d.IsFixed(), k.fixed) << std::hex << k.version;
        int32_t kind = 0;
        EXPECT_EQ(d.GetDuration(nullptr, kind), k.fixed ? 750 : 0);
        EXPECT_EQ(kind, k.fixed ? 1 : 2);
        PLXActionListEntry* copy = d.Clone();
        EXPECT_TRUE(d.Equals(copy));
        static_cast<PLXActionDelay*>(copy)->SetDelay(751);
        EXPECT_FALSE(d.Equals(copy));
        copy->Release();
    }
    // The delay is mandatory: an empty record does not read.
    PLXTestContainer empty(0x5000009, Record(49, [](RKCompiledFile&) {}));
    PLXActionDelay d;
    EXPECT_THROW(d.Read(empty.File()), RKFileNonFatalException);
}

TEST(ActionDelay, NotifiesOnTheFirstPassAtItsEndNeverWithinExecute)
{
    PLXTestApp app;
    Clock clock(0xFFFFFF00u);
    PLXTestPage page(1);
    app.Pass(clock.Now());
    for (uint32_t wait : {0u, 500u}) {
        PLXActionDelay d;
        d.SetDelay(wait);
        d.Attach(&page);
        PLXTestCallback cb;
        EXPECT_EQ(d.Execute(&cb, 0), 0);
        EXPECT_TRUE(cb.results.empty());
        if (wait) {
            clock.Advance(wait - 1);
            app.Pass(clock.Now());
            EXPECT_TRUE(cb.results.empty());
            // Across the wrap of the 32-bit clock.
            clock.Advance(1);
        }
        app.Pass(clock.Now());
        EXPECT_EQ(cb.results, std::vector<int32_t>{1}) << wait;
        clock.Advance(1);
        app.Pass(clock.Now());
        EXPECT_EQ(cb.results.size(), 1u);
        d.Detach(&page);
    }
}

TEST(ActionDelay, VariableSecondsAreReadAtEveryPass)
{
    PLXTestApp app;
    Clock clock(1000);
    app.Pass(clock.Now());
    PLXTestPage page(1);
    struct Case {
        RKScriptValue value;
        uint32_t wait;
    } cases[] = {{RKScriptValue("2.5"), 2500}, {RKScriptValue("soon"), 0}, {RKScriptValue(-3), 0},
                 {RKScriptValue(1e12), 0xFFFFFFFFu}, {RKScriptValue(0.0015), 1}};
    for (const Case& k : cases) {
        page.DefineVariable("Pause", k.value);
        PLXActionDelay d;
        d.SetVariableName("Pause");
        d.Attach(&page);
        EXPECT_EQ(d.GetWait(), k.wait);
        d.Detach(&page);
    }
    PLXActionDelay d;
    d.SetVariableName("Pause");
    d.Attach(&page);
    page.SetVariable("Pause", RKScriptValue("2.5"));
    PLXTestCallback cb;
    EXPECT_EQ(d.Execute(&cb, 0), 0);
    clock.Advance(1000);
    app.Pass(clock.Now());
    EXPECT_TRUE(cb.results.empty());
    // Lengthened while it waits: the end moves.
    page.SetVariable("Pause", RKScriptValue(4));
    clock.Advance(1500);
    app.Pass(clock.Now());
    EXPECT_TRUE(cb.results.empty());
    clock.Advance(1499);
    app.Pass(clock.Now());
    EXPECT_TRUE(cb.results.empty());
    clock.Advance(1);
    app.Pass(clock.Now());
    EXPECT_EQ(cb.results, std::vector<int32_t>{1});
    // No such variable anywhere: ends at the next pass.
    PLXActionDelay missing;
    missing.SetVariableName("Nowhere");
    missing.Attach(&page);
    PLXTestCallback cb2;
    EXPECT_EQ(missing.Execute(&cb2, 0), 0);
    app.Pass(clock.Now());
    EXPECT_EQ(cb2.results, std::vector<int32_t>{1});
    // Detached while waiting: nobody hears.
    PLXTestCallback cb3;
    d.Execute(&cb3, 0);
    d.Detach(&page);
    clock.Advance(5000);
    app.Pass(clock.Now());
    EXPECT_TRUE(cb3.results.empty());
    missing.Detach(&page);
    page.ClearProperties();
}

TEST(ScriptAction, RunsInThePageScopeAndParsesOnce)
{
    PLXTestApp app;
    PLXTestPage page(1);
    page.DefineVariable("n", RKScriptValue(1));
    PLXScriptAction a;
    a.Attach(&page);
    PLXTestCallback cb;
    // Empty: done at once, never a parser.
    EXPECT_EQ(a.Execute(&cb, 0), 1);
    EXPECT_FALSE(a.WasParseTried());
    a.SetScriptText("n = n * 10 + 2;");
    EXPECT_EQ(a.Execute(&cb, 0), 1);
    EXPECT_EQ(a.Execute(&cb, 0), 1);
    EXPECT_EQ(Text(page, "n"), "122");
    PLXActionListEntry* copy = a.Clone();
    EXPECT_TRUE(a.Equals(copy));
    EXPECT_FALSE(static_cast<PLXScriptAction*>(copy)->WasParseTried());
    static_cast<PLXScriptAction*>(copy)->SetScriptText("n = 0;");
    EXPECT_FALSE(a.Equals(copy));
    copy->Release();

    PLXScriptAction bad;
    bad.SetScriptText("if (");
    bad.Attach(&page);
    EXPECT_EQ(bad.Execute(&cb, 0), 1);
    EXPECT_TRUE(bad.WasParseTried());
    EXPECT_FALSE(bad.IsParsed());
    bad.SetScriptText("n = 7;");
    EXPECT_EQ(bad.Execute(&cb, 0), 1);
    EXPECT_EQ(Text(page, "n"), "122");
    // Without a host nothing runs.
    PLXScriptAction lone;
    lone.SetScriptText("n = 9;");
    EXPECT_EQ(lone.Execute(&cb, 0), 1);
    EXPECT_EQ(Text(page, "n"), "122");
    EXPECT_TRUE(cb.results.empty());
    a.Detach(&page);
    bad.Detach(&page);
    page.ClearProperties();
}

TEST(SetVariableAction, RecordsDefaultsAndComparison)
{
    // Name, kind 3, expression, then the record ends: the defaults follow.
    PLXTestContainer box(0x5000100, Record(86, [](RKCompiledFile& c) {
                             WS(c, "v");
                             W8(c, 3);
                             WS(c, "a + 1");
                         }));
    ASSERT_TRUE(box.IsReady());
    PLXSetVariableAction a;
    a.Read(box.File());
    EXPECT_EQ(std::string(a.GetVariableName().GetText()), "v");
    EXPECT_EQ(a.GetSourceKind(), 3);
    EXPECT_EQ(std::string(a.GetSourceText().GetText()), "a + 1");
    EXPECT_FALSE(a.GetAppend());
    EXPECT_EQ(a.GetElementIndex(), -1);
    EXPECT_EQ(a.GetExpressionStyle(), 109u);
    PLXTestContainer stored(0x5000100, Record(86, [](RKCompiledFile& c) {
                                WS(c, "v");
                                W8(c, 1);
                                W8(c, 3);
                                double d = 5;
                                uint8_t b[8];
                                std::memcpy(b, &d, 8);
                                c.Write(b, 8);
                                W8(c, 1);
                                W32(c, 3);
                                W32(c, 7);
                            }));
    PLXSetVariableAction s;
    s.Read(stored.File());
    EXPECT_EQ(s.GetSourceKind(), 1);
    EXPECT_EQ(s.GetStoredValue().ToNumber(), 5);
    EXPECT_TRUE(s.GetAppend());
    EXPECT_EQ(s.GetElementIndex(), 3);
    EXPECT_EQ(s.GetExpressionStyle(), 7u);
    PLXSetVariableAction t(s);
    EXPECT_TRUE(s.Equals(&t));
    // The style is not compared; the stored value by the == rule.
    t.SetExpressionStyle(108);
    EXPECT_TRUE(s.Equals(&t));
    t.SetStoredValue(RKScriptValue("5"));
    EXPECT_TRUE(s.Equals(&t));
    t.SetStoredValue(RKScriptValue(6));
    EXPECT_FALSE(s.Equals(&t));
    PLXTestContainer empty(0x5000100, Record(86, [](RKCompiledFile&) {}));
    PLXSetVariableAction e;
    e.Read(empty.File());
    EXPECT_EQ(e.GetSourceKind(), 1);
    EXPECT_EQ(e.GetExpressionStyle(), 108u);
}

TEST(SetVariableAction, AssignsAppendsAndAddressesElements)
{
    ObjectsApp app;
    PLXTestPage page(1);
    page.DefineVariable("v", RKScriptValue("AB"));
    page.DefineVariable("src", RKScriptValue(4));
    page.DefineVariable("a", RKScriptValue(2));
    PLXSetVariableAction s;
    s.SetVariableName("v");
    s.SetStoredValue(RKScriptValue(12));
    s.SetAppend(true);
    // No host: busy, nothing changed.
    EXPECT_EQ(s.Execute(nullptr, 0), 2);
    EXPECT_EQ(Text(page, "v"), "AB");
    s.Attach(&page);
    EXPECT_EQ(s.Execute(nullptr, 0), 1);
    EXPECT_EQ(Text(page, "v"), "AB12");
    // Appending to a variable no scope has is a plain assignment, ignored.
    s.SetVariableName("ghost");
    EXPECT_EQ(s.Execute(nullptr, 0), 1);
    EXPECT_EQ(Text(page, "ghost"), "<none>");
    // A stored 0 stays a number.
    s.SetVariableName("v");
    s.SetAppend(false);
    s.SetStoredValue(RKScriptValue(0));
    s.Execute(nullptr, 0);
    EXPECT_EQ(page.FindVariable("v")->GetKind(), RKScriptKindNumber);
    s.SetSourceVariable("src");
    s.Execute(nullptr, 0);
    EXPECT_EQ(Text(page, "v"), "4");
    s.SetSourceVariable("missing");
    s.Execute(nullptr, 0);
    EXPECT_EQ(page.FindVariable("v")->GetKind(), RKScriptKindUndefined);
    s.SetExpression("a * 10 + src");
    s.Execute(nullptr, 0);
    EXPECT_EQ(Text(page, "v"), "24");
    // An expression that does not parse makes the variable undefined.
    s.SetExpression("a *");
    s.Execute(nullptr, 0);
    EXPECT_EQ(page.FindVariable("v")->GetKind(), RKScriptKindUndefined);
    // Element 3 of the object the variable holds; absent reads undefined.
    // The object table the values of objects go through.
    auto objects = std::make_unique<RKScriptStandardObjects>();
    app.objects = objects.get();
    page.DefineVariable("arr", RKScriptValue(new RKScriptObject()));
    page.SetObjectProperty("arr", "3", RKScriptValue("x"));
    s.SetVariableName("arr");
    s.SetElementIndex(3);
    s.SetStoredValue(RKScriptValue("y"));
    s.SetAppend(true);
    s.Execute(nullptr, 0);
    s.SetElementIndex(4);
    s.Execute(nullptr, 0);
    s.SetElementIndex(5);
    s.SetAppend(false);
    s.SetStoredValue(RKScriptValue(8));
    s.Execute(nullptr, 0);
    std::string got;
    for (const char* n : {"3", "4", "5"}) {
        RKScriptValue v;
        page.GetObjectProperty("arr", n, v);
        RKString t;
        got += std::string(v.ToString(t).GetText()) + "/";
    }
    EXPECT_EQ(got, "xy/y/8/");
    page.SetVariable("arr", RKScriptValue(0));
    objects->Release();
    app.objects = nullptr;
    s.Detach(&page);
    page.ClearProperties();
}

TEST(EventLoop, CountedPassesOnePerUpdatePass)
{
    PLXTestApp app;
    PLXTestPage page(1);
    struct Case {
        uint32_t count;
        int passes;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}};
    for (const Case& k : cases) {
        PLXEventLoop loop;
        loop.SetMode(PLXEventLoop::kCounted);
        loop.SetCount(k.count);
        auto* entry = new PLXTestEntry(1);
        loop.GetInnerList()->AddEntry(entry);
        loop.Attach(&page);
        PLXTestCallback cb;
        const int32_t answer = loop.Execute(&cb, 0);
        EXPECT_EQ(answer, k.passes ? 0 : 1) << k.count;
        EXPECT_EQ(entry->executed, std::min(k.passes, 1));
        if (answer == 0) {
            // Running: a second Execute is refused.
            EXPECT_EQ(loop.Execute(&cb, 0), 2);
        }
        for (int pass = 1; pass <= 5; ++pass) {
            app.Pass(uint32_t(pass));
            EXPECT_EQ(entry->executed, std::min(k.passes, pass + 1)) << k.count << " " << pass;
        }
        EXPECT_EQ(cb.results, k.passes ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        EXPECT_EQ(loop.GetRunState(), PLXEventLoop::kIdle);
        loop.Detach(&page);
        entry->Release();
    }
}

TEST(EventLoop, WaitingPassesConditionsAndDetach)
{
    PLXTestApp app;
    PLXTestPage page(1);
    page.DefineVariable("go", RKScriptValue(0));
    // The inner entry waits: the next pass starts from its report.
    PLXEventLoop loop;
    loop.SetMode(PLXEventLoop::kWhile);
    loop.SetCondition("go < 2");
    auto* entry = new PLXTestEntry(1);
    entry->answer = 0;
    loop.GetInnerList()->AddEntry(entry);
    loop.Attach(&page);
    PLXTestCallback cb;
    EXPECT_EQ(loop.Execute(&cb, 0), 0);
    EXPECT_EQ(entry->executed, 1);
    page.SetVariable("go", RKScriptValue(1));
    // The list goes on from the report at its next update pass.
    entry->Finish(1);
    app.Pass(1);
    EXPECT_EQ(entry->executed, 2);
    page.SetVariable("go", RKScriptValue(2));
    entry->Finish(1);
    app.Pass(2);
    EXPECT_EQ(entry->executed, 2);
    EXPECT_EQ(cb.results, std::vector<int32_t>{1});
    // False from the start: the list never runs.
    EXPECT_EQ(loop.Execute(&cb, 0), 1);
    EXPECT_EQ(entry->executed, 2);
    // Endless, detached mid-run: nobody hears, nothing runs again.
    PLXEventLoop endless;
    auto* quick = new PLXTestEntry(2);
    endless.GetInnerList()->AddEntry(quick);
    endless.Attach(&page);
    PLXTestCallback cb2;
    EXPECT_EQ(endless.Execute(&cb2, 0), 0);
    app.Pass(3);
    app.Pass(4);
    EXPECT_EQ(quick->executed, 3);
    endless.Detach(&page);
    app.Pass(5);
    EXPECT_EQ(quick->executed, 3);
    EXPECT_TRUE(cb2.results.empty());
    loop.Detach(&page);
    entry->Release();
    quick->Release();
    page.ClearProperties();
}

TEST(ActionGroup, ParallelCountsEveryEntrySequentialRunsTheList)
{
    PLXTestApp app;
    PLXTestPage page(1);
    PLXActionGroup all(PLXObjectCode(3, 84, 1));
    auto* a = new PLXTestEntry(1);
    auto* b = new PLXTestEntry(2);
    auto* c = new PLXTestEntry(3);
    a->answer = 0;
    b->answer = 0;
    c->SetState(2); // disabled: not run, counted as done
    for (PLXTestEntry* e : {a, b, c})
        all.GetInnerList()->AddEntry(e);
    all.Attach(&page);
    PLXTestCallback cb;
    EXPECT_EQ(all.Execute(&cb, 0), 0);
    EXPECT_EQ(all.GetOutstanding(), 2);
    EXPECT_EQ(c->executed, 0);
    b->Finish(2);
    EXPECT_TRUE(cb.results.empty());
    a->Finish(1);
    EXPECT_EQ(cb.results, std::vector<int32_t>{1});
    a->answer = b->answer = 1;
    EXPECT_EQ(all.Execute(&cb, 0), 1);
    PLXActionListEntry* copy = all.Clone();
    EXPECT_TRUE(all.Equals(copy));
    PLXActionGroup seq(PLXObjectCode(3, 83, 1));
    EXPECT_FALSE(all.Equals(&seq));
    seq.Attach(&page);
    EXPECT_EQ(seq.Execute(&cb, 0), 1);
    all.Detach(&page);
    seq.Detach(&page);
    copy->Release();
    for (PLXTestEntry* e : {a, b, c})
        e->Release();
}

namespace FlowActionsTest {

const char* const kScoreNames[] = {"SCORE_VALUE", "SCORE_VALUE_TOTAL", "SCORE_VALUE_PERCENT", "SCORE_CORRECT",
                                   "SCORE_INCORRECT", "SCORE_TOTAL", "SCORE_PERCENT", "SCORE_SCALED"};

// The eight score variables as "V/T/P% C/I/N P% S".
std::string Scores(PLXScriptGlobalObject& s)
{
    std::string out;
    for (const char* name : kScoreNames)
        out += Text(s, name) + " ";
    return out;
}

} // namespace FlowActionsTest

TEST(ScoreAction, AddsTakesBackAndScoresQuestionsInThePublicationScope)
{
    PLXTestApp app;
    PLXTestPage page(1);
    PLXScriptGlobalObject publication;
    page.SetParentScope(&publication);
    for (const char* name : kScoreNames)
        publication.DefineVariable(name, RKScriptValue(0));
    page.DefineVariable("Q1", RKScriptValue(""));
    PLXScoreAction add;
    add.SetAnswer(true, 7, 10);
    EXPECT_EQ(add.Execute(nullptr, 0), 2);
    add.Attach(&page);
    EXPECT_EQ(add.Execute(nullptr, 0), 1);
    EXPECT_EQ(Scores(publication), "7 10 70 1 0 1 100 1 ");
    PLXScoreAction back(add);
    EXPECT_TRUE(back.Equals(&add));
    back.SetCommand(PLXScoreAction::kTakeBack);
    EXPECT_FALSE(back.Equals(&add));
    back.Attach(&page);
    back.Execute(nullptr, 0);
    EXPECT_EQ(Scores(publication), "0 0 0 0 0 0 0 0 ");
    add.SetAnswer(true, 1, 3);
    add.Execute(nullptr, 0);
    EXPECT_EQ(Text(publication, "SCORE_VALUE_PERCENT"), "33");
    add.SetAnswer(false, 1, 0);
    add.Execute(nullptr, 0);
    EXPECT_EQ(Text(publication, "SCORE_VALUE_PERCENT"), "67");
    EXPECT_EQ(Text(publication, "SCORE_PERCENT"), "50");
    EXPECT_EQ(Text(publication, "SCORE_SCALED"), "0.5");
    PLXScoreAction clear;
    clear.SetCommand(PLXScoreAction::kClear);
    clear.Attach(&page);
    clear.Execute(nullptr, 0);
    EXPECT_EQ(Scores(publication), "0 0 0 0 0 0 0 0 ");
    // Scored wrong with 0, then right with 5: one answer, counted once.
    PLXScoreAction q;
    q.SetCommand(PLXScoreAction::kScoreQuestion);
    q.SetQuestionVariable("Q1");
    q.Attach(&page);
    q.SetAnswer(false, 0, 5);
    q.Execute(nullptr, 0);
    EXPECT_EQ(Text(page, "Q1"), "false;0");
    q.SetAnswer(true, 5, 5);
    q.Execute(nullptr, 0);
    EXPECT_EQ(Text(page, "Q1"), "true;5");
    EXPECT_EQ(Scores(publication), "5 5 100 1 0 1 100 0 ");
    // Cumulative: 2 and 2 again record 4 and add 2 more.
    page.SetVariable("Q1", RKScriptValue(""));
    clear.Execute(nullptr, 0);
    q.SetCumulative(true);
    q.SetAnswer(true, 2, 2);
    q.Execute(nullptr, 0);
    q.Execute(nullptr, 0);
    EXPECT_EQ(Text(page, "Q1"), "true;4");
    EXPECT_EQ(Text(publication, "SCORE_VALUE"), "4");
    // A missing question variable does nothing.
    q.SetQuestionVariable("Nowhere");
    q.Execute(nullptr, 0);
    EXPECT_EQ(Text(publication, "SCORE_VALUE"), "4");
    for (PLXScoreAction* a : {&add, &back, &clear, &q})
        a->Detach(&page);
    page.ClearProperties();
    publication.ClearProperties();
}

TEST(ScoreAction, OlderRecordsKeptOneSignedNumber)
{
    struct Case {
        uint32_t version;
        uint8_t correct;
        int32_t stored;
        bool correctOut;
        int32_t score, total;
    } cases[] = {{0x5000044, 2, 9, true, 3, 9}, {0x5000044, 0, -5, false, -5, 5}, {0x5000045, 0, -5, false, 3, -5}};
    for (const Case& k : cases) {
        PLXTestContainer box(k.version, Record(107, [&](RKCompiledFile& c) {
                                 W32(c, 800);
                                 W8(c, k.correct);
                                 W32(c, 3);
                                 WS(c, "");
                                 W32(c, uint32_t(k.stored));
                             }));
        PLXScoreAction a;
        a.Read(box.File());
        EXPECT_EQ(a.GetCorrect(), k.correctOut) << std::hex << k.version;
        EXPECT_EQ(a.GetScore(), k.score);
        EXPECT_EQ(a.GetTotal(), k.total);
        EXPECT_FALSE(a.GetCumulative());
    }
    PLXTestContainer empty(0x5000100, Record(107, [](RKCompiledFile&) {}));
    PLXScoreAction d;
    d.Read(empty.File());
    EXPECT_EQ(d.GetCommand(), 800);
    EXPECT_TRUE(d.GetCorrect());
}

TEST(ShuffleAction, EveryPlaceIsDrawnOnce)
{
    PLXShuffleAction shuffle(PLXObjectCode(3, 130, 0));
    int32_t kind = 0;
    EXPECT_EQ(shuffle.GetDuration(nullptr, kind), 0);
    EXPECT_EQ(kind, 1);
    // No host: nothing to shuffle.
    EXPECT_EQ(shuffle.Execute(nullptr, 0), 1);
    for (int32_t n : {0, 1, 300}) {
        std::vector<int32_t> p = PLXShuffleAction::DrawPermutation(n);
        std::sort(p.begin(), p.end());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(p[size_t(i)], i + 1);
    }
}

TEST(MultiObjectVariableAction, CopiesCarryTheNameAndTheWaiterHearsAfterTheLast)
{
    PLXTestApp app;
    PLXWrittenFolder folder(0x05000110, "  multivariable 3/118/0 target 0/0/17 action 2502 parameter -1 variable \"Colour\"\n"
                                        "    each 1/4/1\n    each 1/4/2\n");
    PLXMultiObjectVariableAction a;
    a.Read(folder.File());
    EXPECT_EQ(a.GetActionCode(), 2502);
    EXPECT_EQ(a.GetParameter(), PLXMultiObjectVariableAction::kFromVariable);
    EXPECT_EQ(std::string(a.GetVariableName().GetText()), "Colour");
    ASSERT_EQ(a.GetTargets().size(), 2u);
    PLXMultiObjectVariableAction other(a);
    EXPECT_TRUE(a.Equals(&other));
    other.SetVariableName("Tint");
    EXPECT_FALSE(a.Equals(&other));
    PLXProlongedObjectAction* one = a.CloneForTarget(PLXObjectCode(1, 4, 2));
    auto* typed = dynamic_cast<PLXMultiObjectVariableAction*>(one);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetTarget(), PLXObjectCode(1, 4, 2));
    EXPECT_EQ(std::string(typed->GetVariableName().GetText()), "Colour");
    one->Release();
    // One queued copy per object, each of this kind; the caller hears once.
    PLXTestCallback cb;
    EXPECT_EQ(a.Execute(&cb, 0), 0);
    ASSERT_EQ(app.queued.size(), 2u);
    for (PLXObjectAction* q : app.queued)
        EXPECT_NE(dynamic_cast<PLXMultiObjectVariableAction*>(q), nullptr);
    static_cast<PLXProlongedObjectAction*>(app.queued[0])->Abort();
    EXPECT_TRUE(cb.results.empty());
    static_cast<PLXProlongedObjectAction*>(app.queued[1])->Complete();
    EXPECT_EQ(cb.results, std::vector<int32_t>{1});
}
