// Writer-made publications whose scripts and triggers run in the player
// headless, with scripted input and scripted controllers; what the scripts
// write to the trace is compared with what the timeline gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/RKTestPlayerRun.h"

namespace {

struct PageSpec {
    std::string script;  // the page's script definition ("" for none)
    std::string trigger; // a joystick trigger's event going to the other page ("" for none)
};

// Two pages of 320x240; each may hold a script and a joystick trigger that
// goes to the other page.
std::string ScriptRunsDescription(const PageSpec& first, const PageSpec& second, uint32_t behaviour = 0x10)
{
    std::string d = "container plain version 0x05000110\n"
                    "translations\n  text 161 \"Run\"\n"
                    "publication\n  properties\n    title \"Run\"\n    size 320 240\n    window 0x4E\n"
                    "    behaviour " +
                    std::to_string(behaviour) +
                    "\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Run\"\n";
    const PageSpec* pages[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1), other = std::to_string(2 - i);
        const char* name = i == 0 ? "First" : "Second";
        d += "    page 0/4/" + n + " name \"" + name + "\" content " + std::to_string(10 + i) + "\n";
        d += "      properties rect 0 0 320 240 name \"" + std::string(name) + "\" colour 0x000000FF\n";
        if (!pages[i]->trigger.empty())
            d += "        events\n          event 3/0/1 name \"stick\"\n"
                 "            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/4/" +
                 other + "\n            trigger 3/119/1 event " + pages[i]->trigger + "\n";
        if (!pages[i]->script.empty())
            d += "      definition 0/13/" + n + "\n        properties\n          text \"" + RKTestDescriptionText(pages[i]->script) +
                 "\"\n        name \"Logic\"\n";
    }
    return d;
}

RKTestPlayerResult RunHeadless(const std::string& description, const std::string& joystick, uint32_t endMs = 3000)
{
    RKTestPlayerOptions options;
    options.input = std::to_string(endMs) + " key 27\n";
    options.joystick = joystick;
    return RKTestRunPlayerOnDescription(description, options);
}

TEST(ScriptRuns, WaitsResumeAtTheirTimeAndAForkedFunctionOutlivesItsScript)
{
    // Every wait resumes on the first pass at or after its time; the
    // virtual clock goes straight there, so the times are the waits'.
    const std::string script =
        "t0 = new Date().getTime();"
        "function since() { return new Date().getTime() - t0; }"
        "function later() { wait(0.2); Debug.trace('forked ' + since() + '\\n'); wait(1.1);"
        "  Debug.trace('forked again ' + since() + '\\n'); }"
        "fork(later); Debug.trace('started\\n');"
        "wait(0.5); Debug.trace('resumed ' + since() + '\\n');";
    RKTestPlayerResult run = RunHeadless(ScriptRunsDescription({script, ""}, {"", ""}), "");
    ASSERT_TRUE(RKTestRanCleanly(run));
    // The script ended at 500; its forked function goes on to 1300.
    EXPECT_EQ(run.trace, "started\nforked 200\nresumed 500\nforked again 1300\n");
}

TEST(ScriptRuns, EscapeHeldDuringABusyLoopLetsTheLoopTakeItsTurn)
{
    // The loop never waits, and the virtual clock stands still while it
    // runs. Escape goes down as the loop starts: the script gives way at a
    // counted check, the loop delivers the key to the page's handler, and
    // the script resumes to find it set. Without Escape it would never end.
    const std::string script = "stop = 0; function K(e) { if (e.key == 27) stop = stop + 1; }"
                               "RegisterEventHandler('keydown', K); wait(0.05); Debug.trace('looping\\n');"
                               "n = 0; while (stop == 0) n++; Debug.trace('stopped ' + stop + ' ' + (n > 0) + '\\n');";
    RKTestPlayerOptions options;
    options.input = "50 move 5 5\n50 keydown 27\n100 keyup 27\n200 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(ScriptRunsDescription({script, ""}, {"", ""}, 0), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "looping\nstopped 1 true\n");
}

TEST(ScriptRuns, JoystickTriggersAndPageEventsFollowTheController)
{
    const std::string first = "Debug.trace('First shown\\n');"
                              "function L() { Debug.trace('First left\\n'); }"
                              "function F() { Debug.trace('First fire1\\n'); }"
                              "RegisterEventHandler('joystickleft', L); RegisterEventHandler('joystickfire1', F);";
    const std::string second = "Debug.trace('Second shown\\n');"
                               "function F() { Debug.trace('Second fire1\\n'); }"
                               "RegisterEventHandler('joystickfire1', F);";
    const struct {
        const char* what;
        PageSpec first, second;
        const char* joystick;
        const char* trace;
    } cases[] = {
        // Left goes to the second page; the first button there goes back.
        {"both pages", {first, "0x840003"}, {second, "0x840005"},
         "1000 axis 0 -32768\n1500 axis 0 0\n2000 down 0\n2100 up 0\n",
         "First shown\nFirst left\nSecond shown\nSecond fire1\nFirst shown\n"},
        // The button is pressed on the first page: its trigger wants left,
        // its page event fires; nothing goes anywhere.
        {"button first", {first, "0x840003"}, {second, "0x840005"}, "1000 down 0\n1200 up 0\n",
         "First shown\nFirst fire1\n"},
        // Input lost for ten reads while the button is held is no release
        // and no second press.
        {"input lost", {first, "0x840003"}, {second, "0x840005"}, "1000 down 0\n1200 lost 10\n1400 up 0\n",
         "First shown\nFirst fire1\n"},
        // Without a joystick trigger on the second page nothing polls there.
        {"no trigger there", {first, "0x840003"}, {second, ""},
         "1000 axis 0 -32768\n1500 axis 0 0\n2000 down 0\n2100 up 0\n", "First shown\nFirst left\nSecond shown\n"},
        // Resting near the centre is no movement.
        {"dead zone", {first, "0x840003"}, {second, ""}, "1000 axis 0 -6000\n", "First shown\n"},
        {"no controller", {first, "0x840003"}, {second, ""}, "", "First shown\n"},
    };
    for (const auto& c : cases) {
        RKTestPlayerResult run = RunHeadless(ScriptRunsDescription(c.first, c.second), c.joystick);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.what;
        EXPECT_EQ(run.trace, c.trace) << c.what;
    }
}

TEST(ScriptRuns, TheRepeatSettingFiresWhileHeld)
{
    // The page counts its left events while the stick is held for 10 ms.
    const std::string script = "n = 0; function L() { n = n + 1; } RegisterEventHandler('joystickleft', L);"
                               "function report() { wait(2); Debug.trace('left ' + n + '\\n'); } fork(report);";
    const struct {
        uint32_t behaviour;
        const char* trace;
    } cases[] = {{0x10, "left 1\n"}, {0x8010, "left 10\n"}};
    for (const auto& c : cases) {
        RKTestPlayerResult run =
            RunHeadless(ScriptRunsDescription({script, "0x840005"}, {"", ""}, c.behaviour), "1000 axis 0 -32768\n1010 axis 0 0\n");
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace) << c.behaviour;
    }
}

// Pages that leave on keys, clicks, tickers, a variable their script sets
// after a wait, or as soon as they have started; each page's script prints
// its name and the time since the run began, and may fork a loop that
// prints every so many milliseconds while its page is shown.
struct Exit {
    enum Kind { KeyDown, KeyUp, AnyKey, LeftClick, RightClick, Ticker, Variable, AutoStart } kind;
    int32_t value; // the key, the ticker's interval, or the script's wait before it sets the variable
    int32_t page;  // where it goes, from 1
};

struct TriggerPage {
    std::vector<Exit> exits;
    int32_t tickEvery = 0; // the forked loop's period (0: none)
};

struct Input {
    enum Kind { Key, LeftClick, RightClick } kind;
    uint32_t time;
    int32_t key = 0;
};

std::string TriggerRecord(const Exit& e, int32_t n)
{
    const std::string code = std::to_string(n);
    switch (e.kind) {
    case Exit::KeyDown:
        return "trigger 3/15/" + code + " key " + std::to_string(e.value);
    case Exit::KeyUp:
        return "trigger 3/15/" + code + " key " + std::to_string(e.value) + " event 0x800402";
    case Exit::AnyKey:
        return "trigger 3/15/" + code + " key 10000";
    case Exit::LeftClick:
        return "trigger 3/14/" + code + " event 2";
    case Exit::RightClick:
        return "trigger 3/14/" + code + " event 5";
    case Exit::Ticker:
        return "trigger 3/51/" + code + " interval " + std::to_string(e.value);
    case Exit::Variable:
        return "trigger 3/50/" + code + " variable \"set" + code + "\"";
    case Exit::AutoStart:
        return "trigger 3/22/" + code;
    }
    return "";
}

std::string TriggerPublication(const std::vector<TriggerPage>& pages)
{
    std::string variables = "      var \"start\" 0\n", body;
    int32_t n = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string number = std::to_string(i + 1), name = "P" + number;
        body += "    page 0/4/" + number + " name \"" + name + "\" content " + std::to_string(10 + i) + "\n";
        body += "      properties rect 0 0 320 240 name \"" + name + "\" colour 0x000000FF\n        events\n";
        std::string script = "if (start == 0) start = new Date().getTime();"
                             "function now() { return new Date().getTime() - start; }"
                             "Debug.trace('" + name + " ' + now() + '\\n');";
        if (pages[i].tickEvery)
            script += "function tick() { while (1) { wait(" + std::to_string(pages[i].tickEvery / 1000.0) +
                      "); Debug.trace('tick ' + now() + '\\n'); } } fork(tick);";
        for (const Exit& e : pages[i].exits) {
            const std::string code = std::to_string(++n);
            body += "          event 3/0/" + code + " name \"e" + code + "\"\n            goto 3/3/" + code +
                    " target 0/0/1 action 101 second 0/0/5 destination 0/4/" + std::to_string(e.page) +
                    "\n            " + TriggerRecord(e, n) + "\n";
            if (e.kind == Exit::Variable) {
                variables += "      var \"set" + code + "\" 0\n";
                script += "wait(" + std::to_string(e.value / 1000.0) + "); set" + code + " = 1;";
            }
        }
        body += "      definition 0/13/" + number + "\n        properties\n          text \"" + RKTestDescriptionText(script) +
                "\"\n        name \"Logic\"\n";
    }
    return "container plain version 0x05000110\ntranslations\n  text 161 \"Run\"\npublication\n  properties\n"
           "    title \"Run\"\n    size 320 240\n    window 0x4E\n    behaviour 0x10\n    variables\n" +
           variables +
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Run\"\n" +
           body;
}

// What the run must print, worked out from the pages and the input alone:
// a page shown at T leaves at the first of its tickers' T + interval, its
// variable's T + wait, T itself when it leaves on starting, and the first
// input after T that one of its triggers takes (a key at its time, a
// click when the button comes up 1 ms later); its loop prints in between.
std::string ExpectedTrace(const std::vector<TriggerPage>& pages, const std::vector<Input>& inputs, uint32_t endMs)
{
    std::string trace;
    int32_t page = 1;
    uint64_t shown = 0;
    size_t next = 0;
    for (int32_t guard = 0; guard < 100; ++guard) {
        trace += "P" + std::to_string(page) + " " + std::to_string(shown) + "\n";
        const TriggerPage& p = pages[size_t(page - 1)];
        uint64_t leave = UINT64_MAX;
        int32_t to = 0;
        auto consider = [&](uint64_t t, int32_t destination) {
            if (t < leave) {
                leave = t;
                to = destination;
            }
        };
        for (const Exit& e : p.exits) {
            if (e.kind == Exit::Ticker && e.value > 0)
                consider(shown + uint64_t(e.value), e.page);
            else if (e.kind == Exit::Variable)
                consider(shown + uint64_t(e.value), e.page);
            else if (e.kind == Exit::AutoStart)
                consider(shown, e.page);
        }
        size_t used = next;
        for (size_t i = next; i < inputs.size(); ++i) {
            const Input& in = inputs[i];
            const uint64_t at = in.kind == Input::Key ? in.time : in.time + 1;
            if (in.time < shown || at >= leave)
                continue;
            for (const Exit& e : p.exits) {
                const bool takes = (in.kind == Input::Key && (e.kind == Exit::KeyDown || e.kind == Exit::KeyUp) &&
                                    e.value == in.key) ||
                                   (in.kind == Input::Key && e.kind == Exit::AnyKey) ||
                                   (in.kind == Input::LeftClick && e.kind == Exit::LeftClick) ||
                                   (in.kind == Input::RightClick && e.kind == Exit::RightClick);
                if (takes) {
                    consider(at, e.page);
                    used = i + 1;
                    break;
                }
            }
            if (leave == at)
                break;
        }
        if (leave > endMs)
            leave = endMs;
        if (p.tickEvery)
            for (uint64_t t = shown + uint64_t(p.tickEvery); t < leave; t += uint64_t(p.tickEvery))
                trace += "tick " + std::to_string(t) + "\n";
        if (leave >= endMs || !to)
            break;
        while (next < inputs.size() && inputs[next].time <= leave)
            ++next;
        next = std::max(next, used);
        page = to;
        shown = leave;
    }
    return trace;
}

TEST(ScriptRuns, KeysClicksTickersAndVariablesRunTheirTriggersActions)
{
    using E = Exit;
    using I = Input;
    const uint32_t kEnd = 3000;
    const struct {
        const char* what;
        std::vector<TriggerPage> pages;
        std::vector<Input> inputs;
    } cases[] = {
        {"keys: down, up and any key; a key no trigger wants does nothing",
         {{{{E::KeyDown, 65, 2}}}, {{{E::KeyUp, 66, 3}}}, {{{E::AnyKey, 0, 1}}}},
         {{I::Key, 300, 66}, {I::Key, 500, 65}, {I::Key, 800, 65}, {I::Key, 1100, 66}, {I::Key, 1400, 90},
          {I::Key, 1700, 65}}},
        {"clicks: left on one page, right on the other; the other button does nothing",
         {{{{E::LeftClick, 0, 2}}}, {{{E::RightClick, 0, 1}}}},
         {{I::RightClick, 200}, {I::LeftClick, 400}, {I::LeftClick, 700}, {I::RightClick, 1000},
          {I::LeftClick, 1600}}},
        {"tickers count from the page's show; -1 never fires",
         {{{{E::Ticker, 700, 2}}}, {{{E::Ticker, 450, 3}, {E::Ticker, -1, 1}}}, {{{E::KeyDown, 65, 1}}}},
         {{I::Key, 1500, 65}}},
        {"a key before the ticker leaves first, and the ticker starts again on the next show",
         {{{{E::Ticker, 1000, 2}, {E::KeyDown, 65, 2}}}, {{{E::KeyDown, 66, 1}}}},
         {{I::Key, 600, 65}, {I::Key, 900, 66}}},
        {"a variable set after the script's wait, a page that leaves as it starts, a key only one page takes",
         {{{{E::Variable, 400, 2}}}, {{{E::AutoStart, 0, 3}}}, {{{E::Variable, 650, 1}, {E::KeyDown, 65, 1}}}},
         {{I::Key, 1300, 65}, {I::Key, 2600, 65}}},
        {"a waiting loop prints on while keys and a ticker move on; leaving its page ends it",
         {{{{E::KeyDown, 65, 2}}, 250}, {{{E::Ticker, 900, 1}}, 400}},
         {{I::Key, 1110, 65}}},
    };
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        for (const Input& in : c.inputs) {
            const char* what = in.kind == Input::Key ? " key " : in.kind == Input::LeftClick ? " click left 10 10"
                                                                                             : " click right 10 10";
            options.input += std::to_string(in.time) + what + (in.kind == Input::Key ? std::to_string(in.key) : "") +
                             "\n";
        }
        options.input += std::to_string(kEnd) + " quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(TriggerPublication(c.pages), options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.what;
        EXPECT_EQ(run.trace, ExpectedTrace(c.pages, c.inputs, kEnd)) << c.what;
    }
}

TEST(ScriptRuns, TheDemoAnswersItsArrowKeysAndPrintsEachPagesName)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tools/demo/demo.plxd");
    std::stringstream demo;
    demo << in.rdbuf();
    const char* names[] = {"Start", "Middle", "End"};
    // Arrow presses 300 ms apart, well inside each page's 4 s delay.
    const std::vector<std::vector<int>> presses = {{}, {0x27}, {0x27, 0x27, 0x27}, {0x25}, {0x27, 0x25, 0x25, 0x27}};
    for (const auto& keys : presses) {
        std::string input, expected = std::string(names[0]) + "\n";
        int page = 0;
        uint32_t t = 500;
        for (int key : keys) {
            input += std::to_string(t) + " key " + std::to_string(key) + "\n";
            t += 300;
            page = (page + (key == 0x27 ? 1 : 2)) % 3;
            expected += std::string(names[page]) + "\n";
        }
        RKTestPlayerOptions options;
        options.input = input + std::to_string(t) + " key 27\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(demo.str(), options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, expected) << options.input;
    }
}

TEST(ScriptRuns, TreeMethodsWalkThePublicationAndAnswerItsResources)
{
    // The first page's script walks up to its chapter and publication and
    // across to the second page, and reads its resource list: an internal
    // resource (folder 7, a file of type 22) and a file. A text resource
    // makes no sound, and a print request completes with no value.
    const std::string script =
        "var c = GetParent(); function T(x) { Debug.trace(x + '\\n'); }"
        "T(GetName() + '|' + GetType() + '|' + GetUniqueObjectID() + '|' + toString());"
        "T(c.GetType() + '|' + c.GetUniqueObjectID() + '|' + c.GetNumberChildren() + '|' + c.GetParent().GetType());"
        "T(c.FindChild('Second_Page').GetName() + '|' + c.GetChild(1).GetName() + '|' +"
        "  c.GetNextChild(c.GetFirstChild()).GetName() + '|' + c.GetNextChild(c.GetChild(1)) + '|' + c.GetChild(2));"
        "var r = GetResource('tune'); T(r.folder + '|' + r.file + '|' + r.type + '|' + r.filename);"
        "T(GetResource('notes') + '|' + typeof GetResource('none') + '|' + typeof OpenSound('notes') + '|' +"
        "  typeof PrintFile('notes'));";
    std::string d = ScriptRunsDescription({script, ""}, {"", ""});
    // The chapter's own number, the second page's name with a space, and
    // the first page's resource list.
    d.replace(d.find("chapter 0/2/1"), 13, "chapter 0/2/7");
    for (size_t at; (at = d.find("name \"Second\"")) != std::string::npos;)
        d.replace(at, 13, "name \"Second Page\"");
    const std::string first = "name \"First\" colour 0x000000FF\n";
    d.insert(d.find(first) + first.size(), "        resources\n"
                                           "          named \"tune\" number 7 name \"tune.ogg\" part 0 type 22\n"
                                           "          named \"notes\" number -1 name \"notes.txt\" part -1 type 1\n");
    d += "resource 7 chars \"OggS\"\n";
    RKTestPlayerResult run = RunHeadless(d, "", 500);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "First|Page|Object00_0004_00000001|[PLXObject First]\n"
                         "Chapter|Object00_0002_00000007|2|Publication\n"
                         "Second Page|Second Page|Second Page|null|null\n"
                         "7|0|22|tune.ogg\n"
                         "notes.txt|undefined|undefined|undefined\n");
}

TEST(ScriptRuns, AScriptFileIsReadFromThePublicationAndSharedByItsUsers)
{
    // Two definitions take their functions from one internal script file,
    // a third from a file with a syntax error (which defines nothing); the
    // page's own script then calls what was defined.
    std::string d = ScriptRunsDescription({"Debug.trace(twice(21) + '|' + typeof broken + '\\n');", ""}, {"", ""});
    std::string users;
    for (const char* n : {"5", "6"})
        users += std::string("      definition 0/13/") + n +
                 "\n        properties\n          usefile 1\n          scriptfile number 30 name \"lib.js\" part 0\n"
                 "        name \"Library\"\n";
    users += "      definition 0/13/7\n        properties\n          usefile 1\n"
             "          scriptfile number 31 name \"bad.js\" part 0\n        name \"Broken\"\n";
    // The files' functions are there before the page's script runs.
    const size_t logic = d.find("      definition 0/13/1");
    ASSERT_NE(logic, std::string::npos);
    d.insert(logic, users);
    d += "resource 30 chars \"function twice(x) { return 2 * x; }\"\n";
    d += "resource 31 chars \"function broken( {\"\n";
    RKTestPlayerResult run = RunHeadless(d, "", 500);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "42|undefined\n");
}

} // namespace
