// A publication laid out in two panes, run headless: each pane shows its
// chapter's page, the splitter between them is drawn raised, and dragging
// it moves both panes.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdio>

#include <map>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPageManager.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/View/PLXMainPublicationWindow.h"
#include "PLXCommon/View/PLXRunView.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"
#include "player/PLXPlayerApp.h"
#include "player/PLXPlayerRunViewManager.h"
#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

// Left pane 200 pixels, a movable splitter, the right pane takes the rest
// of the 406-pixel window. The main chapter's page is red, the pane
// chapter's green; their width and height may change (0xC00), so each
// page follows its pane and no pane needs scroll bars.
const char* kTwoPanes = R"(container plain version 0x05000110
publication
  properties
    title "Panes"
    size 406 240
    window 0x4E
    behaviour 0x10
    colour 0x00FF0000
    layout flags 0x1 grid 1 2
      node flags 0x30D2 size 200 1 view 0
      node flags 0x20F2 size 1 1 view 1
  chapter 0/2/1
    properties
      mode 0
      flags 0xDDE
      window 406 240
      pagesize 406 240
      minimum 100 100
      title "Left"
    page 0/4/1 name "Red" content 10
      properties rect 0 0 406 240 name "Red" colour 0x000000FF
  chapter 0/2/2
    properties
      mode 1
      pane 0
      flags 0xDDE
      window 406 240
      pagesize 406 240
      minimum 100 100
      title "Right"
    page 0/4/2 name "Green" content 11
      properties rect 0 0 406 240 name "Green" colour 0x0000FF00
)";

// A row of the frame as letters: R red, M green inverted, G green, the splitter's edge
// colours L light, H highlight, F face, S shadow, D dark; '?' anything else.
std::string PaneRow(const std::string& file, int32_t y, int32_t from, int32_t to)
{
    std::string s;
    for (int32_t x = from; x < to; ++x) {
        uint32_t rgb = 0;
        if (!RKTestReadPngPixel(file, x, y, rgb))
            return "unreadable";
        s += rgb == 0xFF0000 ? 'R' : rgb == 0xFF00FF ? 'M' : rgb == 0x00FF00 ? 'G' : rgb == 0xE3E3E3 ? 'L' : rgb == 0xFFFFFF ? 'H'
           : rgb == 0xF0F0F0 ? 'F' : rgb == 0xA0A0A0 ? 'S' : rgb == 0x696969 ? 'D' : '?';
    }
    return s;
}

TEST(PlayerPanes, TwoPanesShowTheirChaptersAndTheSplitterDragMovesThem)
{
    RKTestPlayerOptions options;
    options.input = "1000 move 203 100\n"
                    "1100 down left 203 100\n"
                    "1200 move 230 100\n"
                    "1300 move 253 100\n"
                    "1400 up left 253 100\n"
                    "2000 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(kTwoPanes, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const RKTestPlayerFrame* before = RKTestFrameAt(run, 900);
    const RKTestPlayerFrame* after = RKTestFrameAt(run, 1900);
    ASSERT_TRUE(before && after) << run.err;
    EXPECT_EQ(before->width, 406);
    EXPECT_EQ(before->height, 240);
    EXPECT_EQ(before->title, "Panes");
    // While dragging, the drag line is a checkerboard inverted over the
    // right pane, 4 pixels wide at 27 - 2 pixels right of the splitter's left edge.
    const RKTestPlayerFrame* dragging = RKTestFrameAt(run, 1250);
    ASSERT_TRUE(dragging);
    EXPECT_EQ(PaneRow(dragging->file, 100, 223, 231), "GGMGMGGG");
    EXPECT_EQ(PaneRow(dragging->file, 101, 223, 231), "GGGMGMGG");
    for (int32_t y : {0, 120, 239}) {
        // 200 | 6 | 200 before; 250 | 6 | 150 after a 50-pixel drag.
        EXPECT_EQ(PaneRow(before->file, y, 195, 212), "RRRRRLHFFSDGGGGGG") << y;
        EXPECT_EQ(PaneRow(before->file, y, 0, 1) + PaneRow(before->file, y, 405, 406), "RG") << y;
        EXPECT_EQ(PaneRow(after->file, y, 195, 212), "RRRRRRRRRRRRRRRRR") << y;
        EXPECT_EQ(PaneRow(after->file, y, 245, 262), "RRRRRLHFFSDGGGGGG") << y;
        EXPECT_EQ(PaneRow(after->file, y, 405, 406), "G") << y;
    }
}

// A view of 150 pixels on the left with a movable splitter, and on the
// right a grid of a view 40 per cent high over a view that takes the rest,
// a fixed splitter between them. Every page may change its width and
// height (0xC00), so it follows its pane and no pane needs scroll bars.
const char* kNestedPanes = R"(container plain version 0x05000110
publication
  properties
    title "Nested"
    size 400 300
    window 0x4E
    behaviour 0x10
    layout flags 0x1 grid 1 2
      node flags 0x30D2 size 150 1 view 0
      node flags 0x20F1 size 1 1 grid 2 1
        node flags 0x60B2 size 1 40 view 1
        node flags 0x20F2 size 1 1 view 2
  chapter 0/2/1
    properties
      mode 0
      flags 0xDDE
      window 400 300
      pagesize 400 300
      minimum 100 100
    page 0/4/1 name "Red" content 10
      properties rect 0 0 400 300 name "Red" colour 0x000000FF
  chapter 0/2/2
    properties
      mode 1
      pane 0
      flags 0xDDE
      window 400 300
      pagesize 400 300
      minimum 100 100
    page 0/4/2 name "Green" content 11
      properties rect 0 0 400 300 name "Green" colour 0x0000FF00
  chapter 0/2/3
    properties
      mode 1
      pane 1
      flags 0xDDE
      window 400 300
      pagesize 400 300
      minimum 100 100
    page 0/4/3 name "Blue" content 12
      properties rect 0 0 400 300 name "Blue" colour 0x00FF0000
)";

// The frame the layout rule gives, composed by pixman: each pane's page,
// then the raised splitters (light, highlight, face, face, shadow, dark
// from the left or the top, the system's default colours).
std::vector<uint32_t> NestedPanesPicture(int32_t left)
{
    const int32_t w = 400, h = 300, gap = 6;
    std::vector<uint32_t> pixels(size_t(w * h), 0);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rgb) {
        pixman_color_t colour = {uint16_t(((rgb >> 16) & 255) * 257), uint16_t(((rgb >> 8) & 255) * 257),
                                 uint16_t((rgb & 255) * 257), 0xFFFF};
        pixman_box32_t box = {l, t, r, b};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &colour, 1, &box);
    };
    const uint32_t edge[gap] = {0xE3E3E3, 0xFFFFFF, 0xF0F0F0, 0xF0F0F0, 0xA0A0A0, 0x696969};
    // Columns: left fixed; the grid's share is what is left after the splitter.
    const int32_t gridLeft = left + gap;
    // Rows of the grid: 40 per cent of 300, the share after its splitter.
    const int32_t top = h * 40 / 100, bottom = top + gap;
    fill(0, 0, left, h, 0xFF0000);
    fill(gridLeft, 0, w, top, 0x00FF00);
    fill(gridLeft, bottom, w, h, 0x0000FF);
    for (int32_t i = 0; i < gap; ++i) {
        fill(left + i, 0, left + i + 1, h, edge[i]);
        fill(gridLeft, top + i, w, top + i + 1, edge[i]);
    }
    pixman_image_unref(image);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// Where a frame differs from the picture: the first differing pixel, or "".
std::string FirstDifference(const std::string& file, const std::vector<uint32_t>& expected)
{
    int32_t w = 0, h = 0;
    std::vector<uint32_t> got;
    if (!RKTestReadPng(file, w, h, got))
        return "unreadable";
    if (w != 400 || h != 300)
        return "size " + std::to_string(w) + "x" + std::to_string(h);
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d, %d): %06X, expected %06X", int(i % 400), int(i / 400), got[i],
                          expected[i]);
            return text;
        }
    return "";
}

TEST(PlayerPanes, ANestedLayoutsFramesEqualPixmanPicturesOfTheLayoutRule)
{
    // The vertical splitter is dragged 30 pixels right; the horizontal one
    // may not move, so pressing on it changes nothing.
    RKTestPlayerOptions options;
    options.input = "1000 move 153 50\n"
                    "1100 down left 153 50\n"
                    "1200 move 183 50\n"
                    "1300 up left 183 50\n"
                    "1500 move 300 122\n"
                    "1600 down left 300 122\n"
                    "1700 move 300 160\n"
                    "1800 up left 300 160\n"
                    "2500 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(kNestedPanes, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const struct {
        uint64_t at;
        int32_t left;
    } cases[] = {{900, 150}, {1400, 180}, {2400, 180}};
    for (const auto& c : cases) {
        const RKTestPlayerFrame* frame = RKTestFrameAt(run, c.at);
        ASSERT_TRUE(frame) << c.at << run.err;
        EXPECT_EQ(FirstDifference(frame->file, NestedPanesPicture(c.left)), "") << "at " << c.at;
    }
}

// Five panes side by side, 80 pixels each, one chapter per pane: more
// views than the four a fixed table of first pages would hold.
std::string FivePanes()
{
    const char* colours[] = {"0x000000FF", "0x0000FF00", "0x00FF0000", "0x0000FFFF", "0x00FF00FF"};
    std::string d = "container plain version 0x05000110\n"
                    "publication\n"
                    "  properties\n"
                    "    title \"Five\"\n"
                    "    size 400 100\n"
                    "    window 0x4E\n"
                    "    behaviour 0x10\n"
                    "    layout flags 0x1 grid 1 5\n";
    for (int v = 0; v < 5; ++v)
        d += std::string("      node flags ") + (v < 4 ? "0xD2 size 80 1" : "0xF2 size 1 1") + " view " +
             std::to_string(v) + "\n";
    for (int v = 0; v < 5; ++v) {
        const std::string n = std::to_string(v + 1);
        d += "  chapter 0/2/" + n + "\n    properties\n";
        d += v == 0 ? "      mode 0\n" : "      mode 1\n      pane " + std::to_string(v - 1) + "\n";
        d += "      window 80 100\n      pagesize 80 100\n      title \"C" + n + "\"\n";
        d += "    page 0/4/" + n + " name \"P" + n + "\" content " + std::to_string(10 + v) + "\n";
        d += "      properties rect 0 0 80 100 name \"P" + n + "\" colour " + colours[v] + "\n";
    }
    return d;
}

TEST(PlayerPanes, FivePanesEachShowTheirChaptersPage)
{
    RKTestPlayerOptions options;
    options.input = "1000 key 27\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(FivePanes(), options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    const RKTestPlayerFrame* shown = RKTestFrameAt(run, 900);
    ASSERT_TRUE(shown) << run.err;
    EXPECT_EQ(shown->width, 400);
    const uint32_t expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF};
    for (int v = 0; v < 5; ++v) {
        uint32_t rgb = 0;
        ASSERT_TRUE(RKTestReadPngPixel(shown->file, 80 * v + 40, 50, rgb));
        EXPECT_EQ(rgb, expected[v]) << "pane " << v;
    }
}

// ---- pane mode in the test's own process ----

struct PaneModeApp {
    PLXPlayerApp* app = new PLXPlayerApp(nullptr);
    PaneModeApp() { app->RegisterThread(); }
    ~PaneModeApp()
    {
        app->ShutDown();
        app->UnregisterThread();
        app->Release();
    }
};

// Four panes of 100 pixels side by side in a page 500 pixels wide; views
// 0-2 belong to chapters (the main one and the chapters of panes 0 and 1),
// view 3 to none. The pages' names pad
// their files to known sizes: pane 1's page is the smallest, view 0's the
// largest. Each page lives in a part file of its own.
std::string FourPanesDescription(const char* window)
{
    const int nameLength[] = {3000, 1500, 10};
    std::string d = std::string("container plain version 0x05000110\n"
                                "part 1\npart 2\npart 3\n"
                                "publication\n"
                                "  properties\n"
                                "    title \"Four\"\n"
                                "    size 500 100\n"
                                "    window ") + window + "\n"
                    "    behaviour 0x10\n"
                    "    layout flags 0x1 grid 1 4\n";
    for (int v = 0; v < 4; ++v)
        d += "      node flags 0xD2 size 100 1 view " + std::to_string(v) + "\n";
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v + 1);
        d += "  chapter 0/2/" + n + "\n    properties\n";
        d += v == 0 ? "      mode 0\n" : "      mode 1\n      pane " + std::to_string(v - 1) + "\n";
        d += "      window 100 100\n      pagesize 100 100\n";
        d += "    page 0/4/" + n + " name \"P" + n + "\" content " + std::to_string(10 + v) + " part " + n + "\n";
        d += "      properties rect 0 0 100 100 name \"" + std::string(size_t(nameLength[v]), 'x') + "\"\n";
    }
    return d;
}

const std::string& FourPanesFile(const char* window)
{
    static std::map<std::string, std::string> written;
    auto known = written.find(window);
    if (known == written.end())
        known = written.emplace(window, RKTestWritePublication(FourPanesDescription(window))).first;
    return known->second;
}

PLXObjectCode PaneShownPage(PLXRunView* view)
{
    PLXPageInstance* instance = view ? view->GetPageInstance() : nullptr;
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    return page ? page->GetObjectCode() : PLXObjectCode::Zero();
}

TEST(PaneMode, ChapterAndPaneViewsUnderTheOuterWindowEachWithItsFirstPage)
{
    PaneModeApp holder;
    ASSERT_EQ(holder.app->LoadPublication(RKString(FourPanesFile("0x4E").c_str())), PLXPlayerApp::kLoaded);
    holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
    PLXRunViewManager& views = holder.app->GetRunViews();
    PLXMainPublicationWindow* outer = views.GetOuterWindow();
    ASSERT_NE(outer, nullptr);
    const RKSysHWND top = outer->GetWindow();
    ASSERT_NE(top, RKSysHWND(0));
    EXPECT_EQ(RKSysGetWindowText(top), "Four");
    EXPECT_TRUE(RKSysIsWindowVisible(top));
    ASSERT_EQ(views.GetViewCount(), 4);
    struct Expected {
        PLXObjectCode code, page;
        bool visibleStyle;
    } expected[] = {
        {PLXObjectCode(0, 3, 1), PLXObjectCode(0, 4, 1), false},
        {PLXObjectCode(0, 3, 2), PLXObjectCode(0, 4, 2), false},
        {PLXObjectCode(0, 3, 3), PLXObjectCode(0, 4, 3), false},
        {PLXObjectCode::Zero(), PLXObjectCode::Zero(), true}, // no chapter claims pane 3
    };
    for (int32_t i = 0; i < 4; ++i) {
        PLXRunView* view = views.FindViewByNumber(i);
        ASSERT_NE(view, nullptr) << i;
        EXPECT_EQ(view->GetObjectCode(), expected[i].code) << i;
        EXPECT_EQ(PaneShownPage(view), expected[i].page) << i;
        ASSERT_NE(view->GetWindow(), RKSysHWND(0)) << i;
        EXPECT_EQ(RKSysGetParent(view->GetWindow()), top) << i;
        const uint32_t style = uint32_t(RKSysGetWindowLong(view->GetWindow(), RK_GWL_STYLE));
        EXPECT_TRUE(style & RK_WS_CHILD) << i;
        EXPECT_EQ(RKSysGetWindowLong(view->GetWindow(), RK_GWL_EXSTYLE), 0) << i;
        if (expected[i].visibleStyle)
            EXPECT_TRUE(style & RK_WS_VISIBLE) << i;
        // Laid out side by side: four equal panes across the page.
        RKSysRect placed{}, client{};
        ASSERT_TRUE(RKSysGetWindowRect(view->GetWindow(), placed));
        ASSERT_TRUE(RKSysGetClientRect(top, client));
        EXPECT_EQ(client.right, 500) << i;
        EXPECT_EQ(placed.right - placed.left, 125) << i;
        EXPECT_EQ(placed.bottom - placed.top, 100) << i;
        if (i > 0) {
            RKSysRect before{};
            ASSERT_TRUE(RKSysGetWindowRect(views.FindViewByNumber(i - 1)->GetWindow(), before));
            EXPECT_EQ(placed.left - before.left, 125) << i;
        }
    }
}

// The pages in the order the page manager loaded them, after the windows
// were made for the publication at location.
std::vector<PLXObjectCode> PaneLoadOrder(const std::string& location)
{
    PaneModeApp holder;
    std::vector<PLXObjectCode> order;
    EXPECT_EQ(holder.app->LoadPublication(RKString(location.c_str())), PLXPlayerApp::kLoaded);
    PLXPublication* publication = holder.app->GetPublication();
    if (!publication)
        return order;
    // The sizes the order follows, read back from the pages themselves.
    uint32_t totals[3] = {};
    for (int32_t n = 1; n <= 3; ++n) {
        PLXPage* page = nullptr;
        EXPECT_TRUE(publication->FindPage(PLXObjectCode(0, 4, n), page));
        auto* stored = dynamic_cast<PLXPlayerPage*>(page);
        totals[n - 1] = stored ? stored->GetDownloadTotal() : 0;
    }
    EXPECT_LT(totals[2], totals[1]);
    EXPECT_LT(totals[1], totals[0]);
    auto* pages = dynamic_cast<PLXPlayerPageManager*>(holder.app->GetPageManager());
    if (!pages)
        return order;
    holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
    for (PLXPage* page : pages->GetLoadedPages())
        order.push_back(page->GetObjectCode());
    return order;
}

TEST(PaneMode, ALocalPublicationGivesThePanesTheirPagesSmallestFileFirst)
{
    EXPECT_EQ(PaneLoadOrder(FourPanesFile("0x4E")),
              (std::vector<PLXObjectCode>{PLXObjectCode(0, 4, 3), PLXObjectCode(0, 4, 2), PLXObjectCode(0, 4, 1)}));
}

TEST(PaneMode, AStartPageGoesToItsOwnChaptersPaneOnly)
{
    PaneModeApp holder;
    ASSERT_EQ(holder.app->LoadPublication(RKString(FourPanesFile("0x4E").c_str())), PLXPlayerApp::kLoaded);
    holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode(0, 4, 2));
    PLXRunViewManager& views = holder.app->GetRunViews();
    ASSERT_EQ(views.GetViewCount(), 4);
    EXPECT_EQ(PaneShownPage(views.FindViewByNumber(0)), PLXObjectCode::Zero());
    EXPECT_EQ(PaneShownPage(views.FindViewByNumber(1)), PLXObjectCode(0, 4, 2));
    EXPECT_EQ(PaneShownPage(views.FindViewByNumber(2)), PLXObjectCode::Zero());
    EXPECT_EQ(PaneShownPage(views.FindViewByNumber(3)), PLXObjectCode::Zero());
}

TEST(PaneMode, TheOuterWindowsPlaceFollowsTheWindowFlags)
{
    struct Case {
        const char* window;
        RKSysRect rect; // width and height in right and bottom when not at the corner
        bool corner;
    } cases[] = {
        {"0x1", RKSysRect{0, 0, 1024, 768}, true},   // full screen: the whole monitor from its corner
        {"0x101", RKSysRect{0, 0, 1024, 768}, true}, // the layout's size does not shrink it
        {"0x146", RKSysRect{0, 0, 400, 100}, false}, // the layout's size
        {"0x46", RKSysRect{0, 0, 500, 100}, false},  // the page's size
    };
    for (const Case& c : cases) {
        PaneModeApp holder;
        ASSERT_EQ(holder.app->LoadPublication(RKString(FourPanesFile(c.window).c_str())), PLXPlayerApp::kLoaded);
        holder.app->CreateWindowsAndShowFirstPage(0, PLXObjectCode::Zero());
        PLXMainPublicationWindow* outer = holder.app->GetRunViews().GetOuterWindow();
        ASSERT_TRUE(outer && outer->GetWindow()) << c.window;
        RKSysRect placed{};
        ASSERT_TRUE(RKSysGetWindowRect(outer->GetWindow(), placed));
        if (c.corner) {
            EXPECT_EQ(placed.left, c.rect.left) << c.window;
            EXPECT_EQ(placed.top, c.rect.top) << c.window;
        }
        RKSysRect client{};
        ASSERT_TRUE(RKSysGetClientRect(outer->GetWindow(), client));
        EXPECT_EQ(client.right - client.left, c.rect.right - c.rect.left) << c.window;
        EXPECT_EQ(client.bottom - client.top, c.rect.bottom - c.rect.top) << c.window;
    }
}


// Every request to change page that reaches the player's navigation, with
// what the navigation answered.
class NavigationRecordingApp : public PLXPlayerApp {
public:
    struct Request {
        PLXObjectCode target, view, destination;
        int32_t code = 0;
        bool goToPage = false, start = true, shown = false;
    };
    NavigationRecordingApp() : PLXPlayerApp(nullptr) {}
    bool NavigateToPage(PLXObjectAction* action, bool start) override
    {
        Request r;
        auto* go = dynamic_cast<PLXPlayerGotoPageAction*>(action);
        r.goToPage = go != nullptr;
        r.target = action->GetTarget();
        r.view = action->GetViewCode();
        r.destination = go ? go->GetDestination() : PLXObjectCode::Zero();
        r.code = action->GetActionCode();
        r.start = start;
        r.shown = PLXPlayerApp::NavigateToPage(action, start);
        requests.push_back(r);
        return r.shown;
    }
    std::vector<Request> requests;
};

const char* kOneView = R"(container plain version 0x05000110
publication
  properties
    title "One"
    size 100 100
    window 0x4E
    behaviour 0x10
  chapter 0/2/1
    properties
      mode 0
      window 100 100
      pagesize 100 100
    page 0/4/1 name "P1" content 10
      properties rect 0 0 100 100 name "P1"
    page 0/4/2 name "P2" content 11
      properties rect 0 0 100 100 name "P2"
)";

TEST(FirstPages, GoToThePlayerAsGoToPageRequestsForTheViewAtEachPosition)
{
    const std::string single = RKTestWritePublication(kOneView);
    const std::string panes = FourPanesFile("0x4E");
    using Shown = std::vector<std::pair<PLXObjectCode, PLXObjectCode>>; // view code, destination
    const PLXObjectCode mainView(0, 3, 1), pane0(0, 3, 2), pane1(0, 3, 3);
    struct Case {
        const std::string* file;
        PLXObjectCode start;
        Shown expected;
    } cases[] = {
        {&single, PLXObjectCode::Zero(), {{mainView, PLXObjectCode(0, 4, 1)}}},
        {&single, PLXObjectCode(0, 4, 2), {{mainView, PLXObjectCode(0, 4, 2)}}},
        {&single, PLXObjectCode(0, 4, 99), {{mainView, PLXObjectCode(0, 4, 1)}}}, // names no page
        // Smallest file first; each request names the view at its position,
        // not the view its page ends up in.
        {&panes, PLXObjectCode::Zero(),
         {{mainView, PLXObjectCode(0, 4, 3)}, {pane0, PLXObjectCode(0, 4, 2)}, {pane1, PLXObjectCode(0, 4, 1)}}},
        {&panes, PLXObjectCode(0, 4, 2),
         {{mainView, PLXObjectCode(0, 4, 2)}, {pane0, PLXObjectCode(0, 4, 2)}, {pane1, PLXObjectCode(0, 4, 2)}}},
    };
    for (const Case& c : cases) {
        auto* app = new NavigationRecordingApp;
        app->RegisterThread();
        ASSERT_EQ(app->LoadPublication(RKString(c.file->c_str())), PLXPlayerApp::kLoaded);
        app->CreateWindowsAndShowFirstPage(0, c.start);
        const std::string label = (c.file == &single ? "single " : "panes ") + std::to_string(c.start.uniqueNumber);
        Shown seen;
        for (const NavigationRecordingApp::Request& r : app->requests) {
            seen.emplace_back(r.view, r.destination);
            EXPECT_TRUE(r.goToPage) << label;
            EXPECT_EQ(r.target, PLXPlayer::kPlayerCode) << label;
            EXPECT_EQ(r.code, int32_t(PLXPlayer::kNavigate)) << label;
            // The windows start their pages once they are placed.
            EXPECT_FALSE(r.start) << label;
            EXPECT_TRUE(r.shown) << label;
        }
        EXPECT_EQ(seen, c.expected) << label;
        PLXRunView* main = app->GetRunViews().GetMainView();
        ASSERT_NE(main, nullptr) << label;
        EXPECT_EQ(PaneShownPage(main), c.file == &single ? c.expected[0].second
                                       : c.start == PLXObjectCode::Zero() ? PLXObjectCode(0, 4, 1)
                                                                          : PLXObjectCode::Zero())
            << label;
        if (main->GetWindow() && c.file == &single) {
            EXPECT_TRUE(RKSysIsWindowVisible(main->GetWindow())) << label;
        }
        app->ShutDown();
        app->UnregisterThread();
        app->Release();
    }
}

} // namespace
