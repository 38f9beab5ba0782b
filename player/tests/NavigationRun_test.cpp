// Going from page to page in the player program, headless: page events
// that go next, back and forward and to every other kind of destination,
// leaving through the exit page, and the inactivity time-out, each checked
// on the frames the run presents or on what the pages' scripts trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

// The colour the frame on screen at a virtual time shows at its middle
// (0x00RRGGBB), or -1 when nothing was shown yet.
int64_t ColourAt(const RKTestPlayerResult& run, uint64_t timeMs)
{
    const RKTestPlayerFrame* shown = nullptr;
    for (const RKTestPlayerFrame& f : run.frames)
        if (f.timeMs <= timeMs)
            shown = &f;
    uint32_t rgb = 0;
    if (!shown || !RKTestReadPngPixel(shown->file, shown->width / 2, shown->height / 2, rgb))
        return -1;
    return rgb;
}

// The times at which the screen changed to the colour (from another one).
std::vector<uint64_t> ArrivalsOf(const RKTestPlayerResult& run, uint32_t colour)
{
    std::vector<uint64_t> times;
    int64_t last = -1;
    for (const RKTestPlayerFrame& f : run.frames) {
        uint32_t rgb = 0;
        if (!RKTestReadPngPixel(f.file, f.width / 2, f.height / 2, rgb))
            continue;
        if (rgb == colour && last != int64_t(colour))
            times.push_back(f.timeMs);
        last = rgb;
    }
    return times;
}

// "TIME:RRGGBB:TITLE" for every frame, for failure messages.
std::string Describe(const RKTestPlayerResult& run)
{
    std::string text;
    for (const RKTestPlayerFrame& f : run.frames) {
        uint32_t rgb = 0;
        RKTestReadPngPixel(f.file, f.width / 2, f.height / 2, rgb);
        char item[40];
        std::snprintf(item, sizeof item, " %llu:%06X:", static_cast<unsigned long long>(f.timeMs), rgb);
        text += item + f.title;
    }
    return text;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kGrey = 0x808080;

// One page's events: a left click goes to the next page, a right click back
// in the history, the F key forward.
std::string PageEvents()
{
    return R"(        events
          event 3/0/1 name "next"
            goto 3/3/1 target 0/0/1 action 101 second 0/0/5 destination 0/0/8
            trigger 3/14/1
              data u16 2
          event 3/0/2 name "back"
            goto 3/3/2 target 0/0/1 action 101 second 0/0/5 destination 0/0/10
            trigger 3/14/2
              data u16 5
          event 3/0/3 name "forward"
            goto 3/3/3 target 0/0/1 action 101 second 0/0/5 destination 0/0/11
            trigger 3/15/1 key 70
)";
}

// Three pages in red, green and blue (stored blue-green-red) and, when
// asked for, a grey one after them with the given extra properties; the
// publication's properties lines are the test's.
std::string NavigationRunPublication(const std::string& properties, bool grey = false, const std::string& greyPage = "")
{
    std::string d = R"(container plain version 0x05000110
translations
  text 161 "Nav"
publication
  properties
    title "Nav"
    size 320 240
    window 0x4E
)" + properties + R"(  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "Nav"
)";
    const struct {
        int unique;
        const char* colour;
    } pages[] = {{1, "0x000000FF"}, {2, "0x0000FF00"}, {3, "0x00FF0000"}};
    for (const auto& p : pages) {
        const std::string n = std::to_string(p.unique);
        d += "    page 0/4/" + n + " name \"P" + n + "\" content " + std::to_string(9 + p.unique) + "\n";
        d += "      properties rect 0 0 320 240 name \"P" + n + "\" colour " + p.colour + "\n";
        d += PageEvents();
    }
    if (grey) {
        d += "    page 0/4/9 name \"Grey\" content 19\n";
        d += "      properties rect 0 0 320 240 name \"Grey\" colour 0x00808080" + greyPage + "\n";
    }
    return d;
}

TEST(NavigationRun, ClicksAndKeysGoNextBackAndForwardThroughTheHistory)
{
    // Each step at its time, and the page on screen just before the next.
    const struct {
        const char* input;
        uint32_t colour;
    } steps[] = {
        {"", kRed},
        {"1000 click left 100 100", kGreen},
        {"2000 click left 100 100", kBlue},
        {"3000 click left 100 100", kBlue}, // no page after the last
        {"4000 click right 100 100", kGreen},
        {"5000 click right 100 100", kRed},
        {"6000 click right 100 100", kRed}, // at the start of the history
        {"7000 key 70", kGreen},
        {"8000 key 70", kBlue},
        {"9000 key 70", kBlue}, // at its top
        {"10000 click right 100 100", kGreen},
        {"11000 click right 100 100", kRed},
        {"12000 key 70", kGreen},
        {"13000 click left 100 100", kBlue}, // a new page: the forward entries go
        {"14000 key 70", kBlue},
        {"15000 click right 100 100", kGreen},
    };
    std::string input;
    for (const auto& s : steps)
        if (*s.input)
            input += std::string(s.input) + "\n";
    input += "16000 key 27\n";
    RKTestPlayerOptions options;
    options.input = input;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(NavigationRunPublication("    behaviour 0x10\n"), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(ColourAt(run, 1000 * i + 900), steps[i].colour) << "before " << 1000 * (i + 1) << " ms";
    // Escape leaves at once with option 0x10.
    ASSERT_FALSE(run.frames.empty());
    EXPECT_LT(run.frames.back().timeMs, 16100u);
}

TEST(NavigationRun, EscapeLeavesOnlyWithItsOption)
{
    const struct {
        const char* behaviour;
        bool leaves;
    } cases[] = {{"0x10", true}, {"0x30", true}, {"0x20", false}, {"0x0", false}};
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        // Without the option the run ends by the window's close at 5 s.
        options.input = "1000 key 27\n2000 click left 100 100\n5000 quit\n";
        RKTestPlayerResult run =
            RKTestRunPlayerOnDescription(NavigationRunPublication(std::string("    behaviour ") + c.behaviour + "\n"), options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.behaviour;
        // The click at 2 s shows the next page only when the run goes on.
        EXPECT_EQ(ColourAt(run, 2900), c.leaves ? kRed : kGreen) << c.behaviour;
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(run.frames.back().timeMs < 1100, c.leaves) << c.behaviour << " " << run.frames.back().timeMs;
    }
}

TEST(NavigationRun, TheExitPageQuitsAfterItsTime)
{
    // Escape at 1 s shows the grey exit page; the quit comes 30 s later on
    // the virtual clock, before the grey page's own advance to the first page
    // at 41 s. An exit time of -1 keeps the exit page until the window closes.
    const struct {
        const char* time;
        int64_t at35s;
        int64_t at45s; // -1: the run had ended
        const char* input;
    } cases[] = {
        {"30000", kGrey, kGrey, "1000 key 27\n50000 move 5 5\n"},
        {"-1", kGrey, kRed, "1000 key 27\n50000 quit\n"},
    };
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        options.input = c.input;
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            NavigationRunPublication(std::string("    behaviour 0x14\n    intro 0/4/9\n    introduration ") + c.time + "\n",
                        true, " delay 40000 target 0/4/1"),
            options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.time;
        EXPECT_EQ(ColourAt(run, 900), kRed) << c.time;
        EXPECT_EQ(ColourAt(run, 1500), kGrey) << c.time;
        EXPECT_EQ(ColourAt(run, 35000), c.at35s) << c.time;
        EXPECT_EQ(ColourAt(run, 45000), c.at45s) << c.time;
        ASSERT_FALSE(run.frames.empty());
        if (std::string(c.time) == "30000") {
            EXPECT_LT(run.frames.back().timeMs, 31100u);
        } else {
            EXPECT_GE(run.frames.back().timeMs, 41000u) << Describe(run);
        }
    }
}

TEST(NavigationRun, IdleTimeOutReachesItsPageOnceAMinute)
{
    // The time-out page is the grey one, which goes back to the first page
    // after 10 s. Input defers the time-out; the timer looks once a second.
    const struct {
        const char* name;
        const char* input;
        std::vector<uint64_t> greyFrom; // each arrival on the grey page lies in [t, t + 2100)
    } cases[] = {
        {"idle", "130500 move 1 1\n", {60000, 120000}},
        {"moves defer it", "30000 move 10 10\n50000 move 20 20\n130500 move 1 1\n", {110000}},
    };
    for (const auto& c : cases) {
        RKTestPlayerOptions options;
        options.input = c.input;
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(
            NavigationRunPublication("    behaviour 0x11\n    reclimit 60000\n    recend 0/4/9\n", true, " delay 10000 target 0/4/1"),
            options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.name;
        const std::vector<uint64_t> arrivals = ArrivalsOf(run, kGrey);
        ASSERT_EQ(arrivals.size(), c.greyFrom.size()) << c.name << Describe(run);
        for (size_t i = 0; i < arrivals.size(); ++i) {
            EXPECT_GE(arrivals[i], c.greyFrom[i]) << c.name << " " << i;
            EXPECT_LT(arrivals[i], c.greyFrom[i] + 2100) << c.name << " " << i;
        }
    }
}

TEST(NavigationRun, ARemotePageIsShownOnlyOnceItsPartArrived)
{
    // Pages 2 and 3 live in part files of a publication served over HTTP;
    // part 2 (page 3) is cut short every time.
    std::string d = NavigationRunPublication("    behaviour 0x10\n");
    for (const char* unique : {"2", "3"}) {
        const std::string from = std::string("    page 0/4/") + unique + " name \"P" + unique + "\" content ";
        const size_t at = d.find(from);
        ASSERT_NE(at, std::string::npos);
        d.insert(d.find('\n', at), std::string(" part ") + (unique[0] == '2' ? "1" : "2"));
    }
    d.insert(d.find("translations"), "part 1\npart 2\n");
    RKTestTempDir dir;
    const std::string main = RKTestWritePublication(dir, d, "nav.plx");
    ASSERT_FALSE(main.empty());
    const struct {
        const char* name;
        size_t cut; // bytes of part 2 sent (0: half of it)
        const char* input;
        std::vector<int64_t> shown;
    } cases[] = {
        // The waits run on the virtual clock (100 ms a poll) while the bytes
        // come in real time, so only the order of the pages is certain; the
        // long gaps keep the clicks clear of a slow machine's waits.
        {"within its data", 0, "600000 click left 100 100\n1200000 click left 100 100\n1800000 key 27\n",
         {kRed, kGreen}},
        // Inside the folder count: the page is refused once the transfer has
        // failed, and the page before stays live, so going back works.
        {"within its header", 26,
         "600000 click left 100 100\n1200000 click left 100 100\n1500000 click right 100 100\n1800000 key 27\n",
         {kRed, kGreen, kRed}},
    };
    for (const auto& c : cases) {
        RKTestHttpServer server;
        for (const char* name : {"nav.plx", "nav_00000001.plx", "nav_00000002.plx"}) {
            std::ifstream in(dir.Path() + "/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name;
            RKTestHttpServer::Response r;
            r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (std::string(name) == "nav_00000002.plx")
                r.dropAfter = c.cut ? c.cut : r.body.size() / 2;
            server.Serve(std::string("/") + name, r);
        }
        RKTestPlayerOptions options;
        options.arguments = {server.Url("/nav.plx")};
        options.input = c.input;
        RKTestPlayerResult run = RKTestRunPlayer(options);
        ASSERT_TRUE(RKTestRanCleanly(run)) << c.name;
        std::vector<int64_t> shown;
        for (const RKTestPlayerFrame& f : run.frames) {
            uint32_t rgb = 0;
            if (f.title != "Nav") // the download dialog's own frames
                continue;
            if (RKTestReadPngPixel(f.file, f.width / 2, f.height / 2, rgb) && (shown.empty() || shown.back() != rgb))
                shown.push_back(rgb);
        }
        // The cut part is never shown: the page stays.
        EXPECT_EQ(shown, c.shown) << c.name << Describe(run);
        EXPECT_GE(server.RequestCount("/nav_00000002.plx"), 1) << c.name << Describe(run);
    }
}

// Four pages A-D, each tracing its name when shown; on every page a key goes
// to each kind of destination. Page A names page C in its variable "dest",
// page B a page that does not exist.
std::string DestinationsPublication()
{
    const struct {
        int key;
        const char* fields;
    } keys[] = {
        {0x27, "action 101 second 0/0/5 destination 0/0/8"},  // Right: next
        {0x25, "action 101 second 0/0/5 destination 0/0/9"},  // Left: previous
        {'C', "action 101 second 0/0/5 destination 0/0/7"},   // current, again
        {'B', "action 101 second 0/0/5 destination 0/0/10"},  // back
        {'F', "action 101 second 0/0/5 destination 0/0/11"},  // forward
        {'N', "action 121 second 0/0/5 destination 0/0/0 expression \"dest\""},
        {'R', "action 101 second 0/0/5 destination 0/0/15"},  // random
        {'S', "action 101 second 0/0/5 destination 0/0/16"},  // next random
        {'X', "action 101 second 0/0/5 destination 0/4/99"},  // no such page
        {'P', "action 101 second 0/0/5 destination 0/4/2"},   // page B by code
    };
    std::string d = R"(container plain version 0x05000110
translations
  text 161 "Nav"
publication
  properties
    title "Nav"
    size 320 240
    window 0x4E
    behaviour 0x10
  chapter 0/2/1
    properties
      window 320 240
      pagesize 320 240
      minimum 320 240
      title "Nav"
)";
    const char* scripts[] = {"dest = 'C';", "dest = 'Nowhere';", "", ""};
    for (int n = 1; n <= 4; ++n) {
        const std::string name(1, char('A' + n - 1)), u = std::to_string(n);
        d += "    page 0/4/" + u + " name \"" + name + "\" content " + std::to_string(9 + n) + "\n";
        d += "      properties rect 0 0 320 240 name \"" + name + "\" colour 0x00" + std::string(6, char('0' + 2 * n)) +
             "\n        events\n";
        for (size_t i = 0; i < std::size(keys); ++i) {
            const std::string e = std::to_string(i + 1);
            d += "          event 3/0/" + e + "\n            goto 3/3/" + e + " target 0/0/1 " + keys[i].fields +
                 "\n            trigger 3/15/" + e + " key " + std::to_string(keys[i].key) + "\n";
        }
        d += "      definition 0/13/" + u + "\n        properties\n          text \"Debug.trace('" + name +
             "\\\\n'); " + scripts[n - 1] + "\"\n        name \"Logic\"\n";
    }
    return d;
}

TEST(NavigationRun, EveryKindOfDestinationShowsItsPage)
{
    // Each key and the page it shows ('-': none, the page stays).
    const struct {
        char key;
        char shown;
    } steps[] = {
        {'N', 'C'}, // the expression, in A's variables
        {'<', 'B'}, // previous
        {'N', '-'}, // B's expression names no page
        {'C', 'B'}, // the current page again, recorded: A C B B
        {'B', 'B'}, {'B', 'C'}, {'B', 'A'},
        {'B', '-'}, // at the start of the history
        {'F', 'C'},
        {'>', 'D'}, // next; the forward entries B B go
        {'F', '-'}, // at its top
        {'>', '-'}, // no page after the last
        {'X', '-'}, // a code no page has
        {'P', 'B'}, // a page by its code
    };
    std::string input, expected = "A\n";
    uint32_t t = 100;
    for (const auto& s : steps) {
        const int vk = s.key == '<' ? 0x25 : s.key == '>' ? 0x27 : s.key;
        input += std::to_string(t) + " key " + std::to_string(vk) + "\n";
        t += 100;
        if (s.shown != '-')
            expected += std::string(1, s.shown) + "\n";
    }
    // From B: a new random order, then its next two pages; back, and the
    // next random page is the forward entry, not recorded: back again
    // shows the page before it.
    for (const char key : {'R', 'S', 'S', 'B', 'S', 'B'}) {
        input += std::to_string(t) + " key " + std::to_string(int(key)) + "\n";
        t += 100;
    }
    input += std::to_string(t) + " key 27\n";
    RKTestPlayerOptions options;
    options.input = input;
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(DestinationsPublication(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    ASSERT_EQ(run.trace.substr(0, expected.size()), expected) << run.trace;
    const std::string random = run.trace.substr(expected.size());
    ASSERT_EQ(random.size(), 12u) << run.trace;
    const char r2 = random[2], r3 = random[4];
    // The random order visits the three other pages, each once.
    std::string visited{random[0], r2, r3};
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, "ACD") << run.trace;
    EXPECT_EQ(random.substr(6), std::string({r2, '\n', r3, '\n', r2, '\n'})) << run.trace;
    // The last frame shows the last page traced.
    ASSERT_FALSE(run.frames.empty());
    const uint32_t grey = uint32_t(2 * (r2 - 'A' + 1)) * 0x111111;
    uint32_t rgb = 0;
    ASSERT_TRUE(RKTestReadPngPixel(run.frames.back().file, 160, 120, rgb));
    EXPECT_EQ(rgb, grey) << run.trace;
}

} // namespace
