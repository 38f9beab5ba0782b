#include <gtest/gtest.h>

#include <cstring>

#include "DisplayTestSupport.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysInputScript.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysThread.h"

namespace {

TEST(InputScript, LinesBecomeEvents)
{
    std::vector<RKSysInputEvent> e;
    std::string error;
    ASSERT_TRUE(RKSysInputScript::Parse("# a comment\n"
                                        "10 move 1 2\r\n"
                                        "20 click right -3 4  # trailing comment\n"
                                        "\n"
                                        "30 key 0x41\n"
                                        "40 char a # b\n"
                                        "50 wheel -2 5 6\n"
                                        "60 dblclick left 7 8\n"
                                        "70 keydown 16\n"
                                        "70 keyup 16\n"
                                        "80 window 300 -20\n",
                                        e, error))
        << error;
    struct {
        uint64_t time;
        RKSysInputEvent::Kind kind;
        int32_t x, y, value, button;
    } expected[] = {
        {10, RKSysInputEvent::Move, 1, 2, 0, 0},     {20, RKSysInputEvent::Down, -3, 4, 0, 1},
        {21, RKSysInputEvent::Up, -3, 4, 0, 1},      {30, RKSysInputEvent::KeyDown, 0, 0, 0x41, 0},
        {30, RKSysInputEvent::KeyUp, 0, 0, 0x41, 0}, {40, RKSysInputEvent::Char, 0, 0, 0, 0},
        {50, RKSysInputEvent::Wheel, 5, 6, -2, 0},   {60, RKSysInputEvent::Down, 7, 8, 0, 0},
        {61, RKSysInputEvent::Up, 7, 8, 0, 0},       {62, RKSysInputEvent::Down, 7, 8, 0, 0},
        {63, RKSysInputEvent::Up, 7, 8, 0, 0},       {70, RKSysInputEvent::KeyDown, 0, 0, 16, 0},
        {70, RKSysInputEvent::KeyUp, 0, 0, 16, 0},   {80, RKSysInputEvent::WindowMove, 300, -20, 0, 0},
        {1080, RKSysInputEvent::Quit, 0, 0, 0, 0},
    };
    ASSERT_EQ(e.size(), std::size(expected));
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].time, expected[i].time);
        EXPECT_EQ(e[i].kind, expected[i].kind);
        EXPECT_EQ(e[i].x, expected[i].x);
        EXPECT_EQ(e[i].y, expected[i].y);
        EXPECT_EQ(e[i].value, expected[i].value);
        EXPECT_EQ(e[i].button, expected[i].button);
    }
    EXPECT_EQ(e[5].text, "a # b") << "char takes the rest of the line";
    ASSERT_TRUE(RKSysInputScript::Parse("5 quit\n", e, error));
    ASSERT_EQ(e.size(), 1u) << "an explicit quit ends the run";
}

TEST(InputScript, ErrorsNameTheLine)
{
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 move 1\n", "line 1: move needs X Y"},
        {"10 move 1 2\n5 move 1 2\n", "line 2: events must be in time order"},
        {"x move 1 2\n", "line 1: a time"},
        {"-5 move 1 2\n", "line 1: a time"},
        {"10 jump 1 2\n", "line 1: unknown event"},
        {"10 click middle 1\n", "line 1: a button event"},
        {"10 dblclick right 1 2\n", "dblclick takes the left button"},
        {"10 key 0\n", "line 1: a key event"},
        {"10 key 256\n", "line 1: a key event"},
        {"10 key 0x\n", "line 1: a key event"},
        {"10 char\n", "line 1: char needs text"},
        {"10 wheel 99999 1 2\n", "wheel needs"},
        {"10 move 1 99999999999\n", "move needs"},
        {"\n\n10 quit\n11 move 1 2\n", "line 4: nothing may follow quit"},
        {"10 quit now\n", "quit takes nothing"},
        {"10 window 5\n", "line 1: window needs X Y"},
    };
    for (const auto& c : cases) {
        std::vector<RKSysInputEvent> e;
        std::string error;
        EXPECT_FALSE(RKSysInputScript::Parse(c.text, e, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(e.empty());
    }
    std::vector<RKSysInputEvent> e;
    std::string error;
    EXPECT_FALSE(RKSysInputScript::Load("/nonexistent/input.txt", e, error));
}

using Clipboard = DisplayFixture;

RKSysHGLOBAL Block(const char* text)
{
    RKSysHGLOBAL b = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(RKSysGlobalLock(b), text, std::strlen(text) + 1);
    RKSysGlobalUnlock(b);
    return b;
}

TEST_F(Clipboard, TextReachesTheSystemOthersStayHere)
{
    ASSERT_TRUE(RKSysOpenClipboard(0));
    ASSERT_TRUE(RKSysEmptyClipboard());
    EXPECT_NE(RKSysSetClipboardData(RK_CF_TEXT, Block("Caf\xE9 3.5")), nullptr);
    RKSysHGLOBAL dib = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, 40);
    EXPECT_EQ(RKSysSetClipboardData(RK_CF_DIB, dib), dib);
    EXPECT_TRUE(RKSysCloseClipboard());
    EXPECT_FALSE(RKSysSetClipboardData(RK_CF_TEXT, Block("x"))) << "only while open";
    std::string system;
    ASSERT_TRUE(backend->GetClipboardText(system));
    EXPECT_EQ(system, "Caf\xC3\xA9 3.5");
    EXPECT_TRUE(RKSysIsClipboardFormatAvailable(RK_CF_DIB));
    // Another program's text, with a character the code page lacks.
    backend->SetClipboardText("\xE4\xB8\x80 \xE2\x82\xAC");
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysHGLOBAL text = RKSysGetClipboardData(RK_CF_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(RKSysGlobalLock(text)), "? \x80");
    RKSysGlobalUnlock(text);
    EXPECT_EQ(RKSysGetClipboardData(RK_CF_DIB), dib);
    EXPECT_TRUE(RKSysEmptyClipboard());
    EXPECT_FALSE(RKSysIsClipboardFormatAvailable(RK_CF_DIB));
    RKSysCloseClipboard();
    // Another thread cannot open it while this one has it.
    ASSERT_TRUE(RKSysOpenClipboard(0));
    bool other = true;
    RKSysThread t;
    t.Start([&] { other = RKSysOpenClipboard(0); });
    t.Join();
    EXPECT_FALSE(other);
    RKSysCloseClipboard();
    uint32_t f = RKSysRegisterClipboardFormat("Rich Text Format");
    EXPECT_GE(f, 0xC000u);
    EXPECT_EQ(RKSysRegisterClipboardFormat("rich text format"), f);
}

using MessageBoxes = DisplayFixture;

TEST_F(MessageBoxes, ScriptedKeysAnswerTheModalBox)
{
    RKSysHWND main = MakeTop();
    Drain();
    struct {
        uint32_t flags;
        int32_t key;
        int answer;
    } cases[] = {
        {RK_MB_OK, RK_VK_RETURN, RK_IDOK},
        {RK_MB_OK, RK_VK_ESCAPE, RK_IDOK},
        {RK_MB_OKCANCEL, RK_VK_ESCAPE, RK_IDCANCEL},
        {RK_MB_YESNO, 'N', RK_IDNO},
        {RK_MB_YESNO | uint32_t(RKSysMessageBoxWindow::MB_DEFBUTTON2), RK_VK_RETURN, RK_IDNO},
        {RK_MB_YESNO, RK_VK_TAB, RK_IDNO}, // Tab moves to No, then Return
        {RK_MB_YESNO, RK_VK_ESCAPE, RK_IDNO}, // a question without Cancel still has a way out
        {RKSysMessageBoxWindow::MB_YESNOCANCEL, RK_VK_ESCAPE, RK_IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        uint64_t t = RKSysGetTickCount64();
        std::vector<RKSysInputEvent> events;
        for (int32_t vk : {c.key, c.key == RK_VK_TAB ? RK_VK_RETURN : 0}) {
            if (!vk)
                continue;
            RKSysInputEvent e;
            e.time = t + 100;
            e.value = vk;
            e.kind = RKSysInputEvent::KeyDown;
            events.push_back(e);
            e.kind = RKSysInputEvent::KeyUp;
            events.push_back(e);
        }
        backend->Queue(events);
        EXPECT_EQ(RKSysMessageBoxWindow::Show(main, "Sure?", "Question", c.flags), c.answer);
        EXPECT_TRUE(RKSysIsWindowEnabled(main)) << "the owner is enabled again";
        EXPECT_EQ(RKSysGetTopLevelWindows().size(), 1u) << "the box is gone";
    }
    // Installed as the message box of last resort; closing the main window
    // while it shows ends it with its only button (No for a question), and
    // the window closes only once the box is gone: the code that asked runs
    // on with the window it asked for still there.
    RKSysMessageBoxWindow::Install();
    for (const auto& [flags, want] : {std::pair{uint32_t(RK_MB_OK), RK_IDOK}, std::pair{uint32_t(RK_MB_YESNO), RK_IDNO}}) {
        SCOPED_TRACE(want);
        RKSysHWND shown = RKSysIsWindow(main) ? main : MakeTop();
        Drain();
        uint64_t t = RKSysGetTickCount64();
        std::vector<RKSysInputEvent> events;
        RKSysInputEvent e;
        e.time = t + 50;
        e.kind = RKSysInputEvent::Quit; // closing the main window while the box shows
        events.push_back(e);
        backend->Queue(events);
        EXPECT_EQ(RKSysMessageBox("Failed", "Player", flags), want);
        EXPECT_TRUE(RKSysIsWindow(shown));
        Drain();
        EXPECT_FALSE(RKSysIsWindow(shown));
        backend->ClearQueue();
    }
    RKSysSetMessageBoxHandler(nullptr);
}

TEST(VirtualClock, SleepsMoveItOnlyWhenAsked)
{
    RKSysUseVirtualClock(true, 100);
    RKSysSleep(50);
    EXPECT_EQ(RKSysTimeGetTime(), 100u);
    RKSysSetVirtualSleeps(true);
    RKSysSleep(50);
    EXPECT_EQ(RKSysTimeGetTime(), 150u);
    RKSysSetVirtualSleeps(false);
    RKSysUseVirtualClock(false);
}

} // namespace
