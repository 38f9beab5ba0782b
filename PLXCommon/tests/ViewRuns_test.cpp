// The run view on the headless host, driven by scripted input on the
// virtual clock, with writer-made objects drawn by their own sessions: a
// page larger than the window gets the window's scroll bars, which take
// their share of the client area, and the wheel, the bars' arrows and
// page areas and the window edges scroll it; a started page of a chapter
// is scrolled where the chapter's scroll-start setting says; keys are
// offered to the active objects before the page; a press on the page that
// no object takes drags the window. Every frame is checked against the picture
// pixman composes from the same boxes at the offsets worked out here.
#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestViewHost.h"

namespace ViewRunsTest {

const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);
const PLXClassRegistration regEvent(3, 0, &PLXTestMake<PLXEvent>);
const PLXClassRegistration regAction(3, 1, &PLXTestMake<PLXObjectAction>);
const PLXClassRegistration regMouse(3, 14, &PLXTestMake<PLXMouseTrigger>);
const PLXClassRegistration regKey(3, 15, &PLXTestMake<PLXKeyboardTrigger>);

// Stored colours (0x00BBGGRR).
constexpr uint32_t kPageColour = 0x00336699, kBlue = 0x00FF0000, kRed = 0x000000FF, kGreen = 0x0000FF00;

struct Box {
    RKRect rect;
    uint32_t colour;
};

// A top-level object of the test kind with one look of its colour; with
// `pressed` its left press runs an action list (so the press is taken), as
// does the F key pressed while the object is shown.
std::string Object(uint32_t unique, const Box& b, bool pressed = false)
{
    const std::string code = "1/99/" + std::to_string(unique);
    std::string s = "  active " + code + "\n    properties\n      hotspot\n        graphical\n";
    if (pressed)
        s += "          object\n            events\n              event 3/0/" + std::to_string(unique) +
             " name \"press\"\n                action 3/1/" + std::to_string(unique) + " target " + code +
             " action 15\n                trigger 3/14/" + std::to_string(unique) + " event 1\n" +
             "              event 3/0/" + std::to_string(100 + unique) + " name \"key\"\n                action 3/1/" +
             std::to_string(100 + unique) + " target " + code + " action 15\n                trigger 3/15/" +
             std::to_string(unique) + " key 70 event 0x800401\n";
    s += "          rect " + std::to_string(b.rect.left) + " " + std::to_string(b.rect.top) + " " +
         std::to_string(b.rect.right) + " " + std::to_string(b.rect.bottom) + "\n";
    s += "        passthrough 0\n";
    char look[112];
    std::snprintf(look, sizeof look, "      appearance id 1 parent 0\n        background type 1 colours 0x%08X 0\n",
                  b.colour);
    return s + look;
}

// The page's boxes moved by the page offset, composed by pixman over the
// page colour, as 0x00RRGGBB pixels of a w x h client area.
std::vector<uint32_t> Expected(int32_t w, int32_t h, const RKPoint& offset, const RKRect& page,
                               const std::vector<Box>& boxes)
{
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    auto fill = [&](RKRect r, uint32_t c) {
        r.Offset(offset.x, offset.y);
        pixman_color_t colour = {uint16_t((c & 255) * 257), uint16_t(((c >> 8) & 255) * 257),
                                 uint16_t(((c >> 16) & 255) * 257), 0xFFFF};
        pixman_box32_t box = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
        if (box.x1 < box.x2 && box.y1 < box.y2)
            pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &colour, 1, &box);
    };
    fill(page, kPageColour);
    for (const Box& b : boxes)
        fill(b.rect, b.colour);
    pixman_image_unref(image);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}


class ViewRuns : public PLXTestViewRun {
protected:
    // The page at its own size whatever the window's (the chapter's minimum
    // and maximum window size), with the boxes as objects on it.
    void Show(const RKRect& pageRect, const std::vector<Box>& objects, const std::vector<uint32_t>& pressed = {})
    {
        Show(page, *page.Props(), pageRect, objects, pressed);
    }
    void Show(PLXPageInstance& target, PLXPageProperties& props, const RKRect& pageRect, const std::vector<Box>& objects,
              const std::vector<uint32_t>& pressed = {})
    {
        boxes = objects;
        shownRect = pageRect;
        props.rect = pageRect;
        if (!props.background)
            props.background = std::make_unique<PLXBackgroundAppearance>(PLXBackgroundAppearance::kColour,
                                                                          kPageColour, 0, 0);
        std::string lines;
        for (size_t i = 0; i < objects.size(); ++i)
            lines += Object(uint32_t(i + 1), objects[i],
                            std::find(pressed.begin(), pressed.end(), uint32_t(i + 1)) != pressed.end());
        PLXWrittenFolder folder(0x05000110, lines);
        for (size_t i = 0; i < objects.size(); ++i) {
            auto* o = new PLXTestActive(uint32_t(i + 1));
            target.AddChild(o, nullptr);
            try {
                o->Read(folder.File());
            } catch (const RKFileNonFatalException&) {
                ADD_FAILURE() << "object " << i + 1 << " did not read";
            }
        }
        host->GetView().SetWindowLimits(RKPoint(pageRect.Width(), pageRect.Height()),
                                        RKPoint(pageRect.Width(), pageRect.Height()));
        host->ShowPage(&target);
        RKInterfacePtr<IPLXPageGraphicsSession> session = host->GetView().GetGraphicsSession();
        ASSERT_TRUE(session->SetPageAppearance(props.background.get(), nullptr, nullptr, nullptr, nullptr));
        session->ShowPageObjects(true);
        host->Run(1);
    }
    void Play(const std::string& lines, uint32_t ms)
    {
        ASSERT_TRUE(host->Input(lines)) << host->GetError();
        host->Run(ms);
    }
    RKSysRect Client()
    {
        RKSysRect c{0, 0, 0, 0};
        RKSysGetClientRect(host->GetWindow(), c);
        return c;
    }
    // Pixels of the client area that differ from pixman's picture of the
    // page at the offset.
    int32_t Differences(const RKPoint& offset)
    {
        const RKSysRect c = Client();
        const std::vector<uint32_t> expected = Expected(c.right, c.bottom, offset, shownRect, boxes);
        int32_t differences = 0;
        for (int32_t y = 0; y < c.bottom; ++y)
            for (int32_t x = 0; x < c.right; ++x)
                differences += host->GetPixel(x, y) != expected[size_t(y) * size_t(c.right) + size_t(x)];
        return differences;
    }
    RKPoint Offsets()
    {
        const PLXPageLayout& layout = host->GetView().GetLayout();
        return RKPoint(layout.GetOffsetX(), layout.GetOffsetY());
    }

    void ScrollWithBars();

    std::vector<Box> boxes;
    RKRect shownRect;
};

} // namespace ViewRunsTest

using namespace ViewRunsTest;

// A page of 800 x 600 in the 400 x 300 window, scrolled by the wheel and the
// bars; every step's frame is checked.
void ViewRunsTest::ViewRuns::ScrollWithBars()
{
    Show(RKRect(0, 0, 800, 600), {{RKRect(100, 350, 300, 450), kBlue}, {RKRect(600, 100, 700, 200), kRed}});
    // Both bars came, and the page follows the client area they leave.
    const int32_t bar = RKSysGetSystemMetrics(RK_SM_CXVSCROLL);
    const RKSysRect client = Client();
    ASSERT_EQ(client.right, kW - bar);
    ASSERT_EQ(client.bottom, kH - bar);
    const RKSysHWND window = host->GetWindow();
    RKSysScrollInfo info{sizeof info, RK_SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(RKSysGetScrollInfo(window, RK_SB_HORZ, info));
    EXPECT_EQ(info.nMax, 800);
    EXPECT_EQ(info.nPage, uint32_t(client.right + 1));
    ASSERT_TRUE(RKSysGetScrollInfo(window, RK_SB_VERT, info));
    EXPECT_EQ(info.nMax, 600);
    EXPECT_EQ(info.nPage, uint32_t(client.bottom + 1));
    EXPECT_EQ(Differences(RKPoint(0, 0)), 0);

    // The points are client points: the vertical bar lies right of the
    // client area, the horizontal one below it.
    const int32_t vx = client.right + bar / 2, hy = client.bottom + bar / 2;
    const int32_t roomY = 600 - client.bottom - 1; // the wheel's range: max less page
    const struct {
        const char* what;
        std::string input;
        RKPoint offset; // the page's, after the input
    } steps[] = {
        {"three notches towards the user", "0 wheel -3 100 100\n", RKPoint(0, -60)},
        {"one notch away", "0 wheel 1 100 100\n", RKPoint(0, -40)},
        {"the down arrow: a line", "0 click left " + std::to_string(vx) + " " + std::to_string(client.bottom - 3) + "\n",
         RKPoint(0, -41)},
        {"the page area right of the thumb: a page", "0 click left " + std::to_string(client.right - 60) + " " +
                                                          std::to_string(hy) + "\n",
         RKPoint(-(client.right + 1), -41)},
        {"the left arrow: a line back", "0 click left 3 " + std::to_string(hy) + "\n", RKPoint(-client.right, -41)},
        {"far towards the user: the bottom edge stays at the window's", "0 wheel -40 100 100\n",
         RKPoint(-client.right, -roomY)},
        {"far away: back to the top", "0 wheel 40 100 100\n", RKPoint(-client.right, 0)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Play(s.input, 20);
        EXPECT_EQ(Offsets(), s.offset);
        EXPECT_EQ(RKSysGetScrollPos(window, RK_SB_HORZ), -s.offset.x);
        EXPECT_EQ(RKSysGetScrollPos(window, RK_SB_VERT), -s.offset.y);
        EXPECT_EQ(Differences(s.offset), 0);
    }

    // A window large enough for the page takes the bars away again and
    // centres the page.
    RKSysMoveWindow(window, 0, 0, 1000, 700, true);
    host->Run(2);
    EXPECT_EQ(RKSysGetWindowLong(window, RK_GWL_STYLE) & (RK_WS_HSCROLL | RK_WS_VSCROLL), 0);
    EXPECT_EQ(Offsets(), RKPoint(100, 50));
}

TEST_F(ViewRuns, APageLargerThanTheWindowGetsScrollBarsThatScrollIt)
{
    // As on the systems the layer answers for: the page is drawn again.
    host->GetView().SetVersionFlag(true);
    ScrollWithBars();
}

TEST_F(ViewRuns, OnOlderSystemsTheWindowContentsMoveAndOnlyTheRestIsDrawn)
{
    host->GetView().SetVersionFlag(false);
    ScrollWithBars();
}

TEST_F(ViewRuns, TheWindowEdgesScrollEveryTickUntilThePagesFarEdge)
{
    host->GetView().SetEdgeScrollMode(true);
    Show(RKRect(0, 0, 500, 300), {{RKRect(420, 100, 480, 200), kGreen}});
    // No bars in this mode: the client area is the whole window.
    ASSERT_EQ(Client().right, kW);
    EXPECT_EQ(Differences(RKPoint(0, 0)), 0);
    // Moving right into the 20-pixel band starts the 100 ms steps of 20
    // pixels; the fifth stops at the page's right edge (100 of room).
    Play("0 move 300 150\n10 move 390 150\n", 10);
    EXPECT_EQ(Offsets(), RKPoint(0, 0));
    const struct {
        uint32_t ms;
        int32_t x;
    } ticks[] = {{100, -20}, {100, -40}, {200, -80}, {100, -100}, {300, -100}};
    for (const auto& t : ticks) {
        host->Run(t.ms);
        EXPECT_EQ(Offsets().x, t.x) << t.ms;
        EXPECT_EQ(Differences(Offsets()), 0) << t.x;
    }
    // Out of the band it stops; moving left into the other band goes back.
    Play("0 move 200 150\n", 300);
    EXPECT_EQ(Offsets().x, -100);
    Play("0 move 10 150\n", 150);
    EXPECT_EQ(Offsets().x, -80);
    EXPECT_EQ(Differences(Offsets()), 0);
}

TEST_F(ViewRuns, APressThatNoObjectTakesDragsTheWindow)
{
    host->GetView().SetWindowDrag(true);
    Show(RKRect(0, 0, kW, kH), {{RKRect(20, 20, 120, 120), kBlue}}, {1});
    const RKSysHWND window = host->GetWindow();
    auto corner = [&] {
        RKSysRect r{0, 0, 0, 0};
        RKSysGetWindowRect(window, r);
        return RKPoint(r.left, r.top);
    };
    // The object takes its press: the window stays.
    Play("0 down left 60 60\n10 move 90 80\n20 up left 90 80\n", 30);
    EXPECT_EQ(corner(), RKPoint(0, 0));
    // On the bare page it follows the mouse, keeping the grab point under it.
    Play("0 down left 200 200\n10 move 230 210\n20 up left 230 210\n", 30);
    EXPECT_EQ(corner(), RKPoint(30, 10));
    // Released, it stays where it was left.
    Play("0 move 100 100\n", 10);
    EXPECT_EQ(corner(), RKPoint(30, 10));
    EXPECT_EQ(Differences(RKPoint(0, 0)), 0);
}

TEST_F(ViewRuns, AStartedPageIsScrolledWhereItsChaptersSettingSays)
{
    // The 400 x 300 window less the bars a page needs; the room is the
    // page's size less the client area and one.
    const int32_t bar = RKSysGetSystemMetrics(RK_SM_CXVSCROLL);
    const struct {
        uint32_t setting;
        int32_t width, height;
        RKPoint offset;
    } cases[] = {
        {0, 800, 600, RKPoint(-(800 - (kW - bar) - 1) / 2, -(600 - (kH - bar) - 1) / 2)}, // the centre
        {0, 380, 600, RKPoint((kW - bar - 380) / 2, -(600 - kH - 1) / 2)}, // only taller: across stays centred
        {1, 800, 600, RKPoint(0, 0)},
        {2, 800, 600, RKPoint(-(800 - (kW - bar) - 1), 0)},
        {3, 800, 600, RKPoint(0, -(600 - (kH - bar) - 1))},
        {4, 800, 600, RKPoint(-(800 - (kW - bar) - 1), -(600 - (kH - bar) - 1))},
        {9, 800, 600, RKPoint(0, 0)}, // not listed: as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        PLXChapter chapter(PLXObjectCode(0, 2, 1));
        PLXChapter::PLXChapterProperties* props = chapter.GetChapterProperties();
        ASSERT_NE(props, nullptr);
        props->flags = 0x1DE; // the window's size is the page's
        props->pageWidth = c.width;
        props->pageHeight = c.height;
        props->option = c.setting;
        auto* shown = new PLXTestStoredPage(1);
        chapter.AddChild(shown, nullptr);
        const RKRect rect(0, 0, c.width, c.height);
        Show(*shown, *shown->GetPageProperties(), rect, {{RKRect(10, 10, 60, 60), kBlue},
                                                        {RKRect(c.width - 60, c.height - 60, c.width - 10, c.height - 10), kRed}});
        EXPECT_EQ(Offsets(), c.offset);
        EXPECT_EQ(Differences(c.offset), 0);
        host->HidePage(shown);
        chapter.DeleteChildren();
        // The next case starts in a fresh window: a view keeps its offsets
        // from page to page.
        views.views.clear();
        host.reset();
        host = std::make_unique<RKTestViewHost>(kW, kH);
        ASSERT_TRUE(host->IsReady());
        views.views.push_back(&host->GetView());
    }
}

TEST_F(ViewRuns, KeysAreOfferedToTheActiveObjectsBeforeThePage)
{
    Show(RKRect(0, 0, kW, kH), {{RKRect(20, 20, 120, 120), kBlue}}, {1});
    // One log for both, in the order they hear of a key: the object's
    // triggers ("key 0x800401 70") and the page's ("key 800401 70 0").
    auto* object = dynamic_cast<PLXTestActive*>(page.GetChildAt(0));
    ASSERT_NE(object, nullptr);
    object->log = &page.triggers;
    auto keys = [&] {
        std::vector<std::string> out;
        for (const std::string& e : page.triggers)
            if (e.rfind("key", 0) == 0)
                out.push_back(e);
        page.triggers.clear();
        return out;
    };
    keys();
    // F: the object's trigger fires on the press; a trigger answers for
    // nobody, so the page has the press and the release after it.
    Play("0 key 70\n", 10);
    EXPECT_EQ(keys(), (std::vector<std::string>{"key 0x800401 70", "key 800401 70 0", "key 800402 70 0"}));
    // G: no trigger of the object's; the page has both.
    Play("0 key 71\n", 10);
    EXPECT_EQ(keys(), (std::vector<std::string>{"key 800401 71 0", "key 800402 71 0"}));
    // Hidden, the object is offered nothing.
    object->GetGraphicsSession()->Hide();
    Play("0 key 70\n", 10);
    EXPECT_EQ(keys(), (std::vector<std::string>{"key 800401 70 0", "key 800402 70 0"}));
}
