// The run view's routing of its window's messages: the handler each message
// reaches, with its arguments, and the answer the window procedure gives.
#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"

namespace {

// A run view whose handlers note the call they were given instead of
// acting on it; the session is a real one, never opened.
class Recorder : public PLXRunView {
public:
    std::string call;
    uint32_t w = 0, l = 0;
    bool keyTaken = false;
    bool closeTaken = true;

    Recorder() : PLXRunView(PLXObjectCode(0, 3, 1)) { GiveSession(true); }
    void GiveSession(bool on)
    {
        if (!on) {
            ReleaseSession();
            return;
        }
        auto* session = new PLXPageGraphicsSession(static_cast<PLXView*>(this));
        AttachSession(session);
        session->Release();
    }
    using PLXRunView::SetReplaying;

    void Note(const char* name, uint32_t a = 0, uint32_t b = 0)
    {
        call = name;
        w = a;
        l = b;
    }
    int32_t OnPaint() override { Note("paint"); return 1; }
    int32_t OnMove() override { Note("move"); return 0; }
    int32_t OnSize(uint32_t a, uint32_t b) override { Note("size", a, b); return 1; }
    int32_t OnSetFocus() override { Note("setfocus"); return 0; }
    int32_t OnKillFocus() override { Note("killfocus"); return 0; }
    int32_t OnEnable() override { Note("enable"); return 0; }
    int32_t OnTimer(uintptr_t a, uint32_t b) override { Note("timer", uint32_t(a), b); return 0; }
    int32_t OnHScroll(uint32_t a, uint32_t b) override { Note("hscroll", a, b); return 1; }
    int32_t OnVScroll(uint32_t a, uint32_t b) override { Note("vscroll", a, b); return 1; }
    int32_t OnMouseWheel(uint32_t a, uint32_t b) override { Note("wheel", a, b); return 1; }
    bool OnMouseMove(uint32_t a, uint32_t b) override { Note("mousemove", a, b); return true; }
    bool OnLeftButtonDown(uint32_t a, uint32_t b) override { Note("ldown", a, b); return true; }
    bool OnLeftButtonUp(uint32_t a, uint32_t b) override { Note("lup", a, b); return true; }
    bool OnLeftDoubleClick(uint32_t a, uint32_t b) override { Note("ldbl", a, b); return true; }
    bool OnRightButtonDown(uint32_t a, uint32_t b) override { Note("rdown", a, b); return true; }
    bool OnRightButtonUp(uint32_t a, uint32_t b) override { Note("rup", a, b); return true; }
    bool OnRightDoubleClick(uint32_t a, uint32_t b) override { Note("rdbl", a, b); return true; }
    bool OnKeyDown(uint32_t a, uint32_t b) override
    {
        Note("keydown", a, b);
        return keyTaken;
    }
    bool OnKeyUp(uint32_t a, uint32_t b) override { Note("keyup", a, b); return true; }
    bool OnCharacter(uint32_t a, uint32_t b) override { Note("char", a, b); return true; }
    int32_t OnDisplayChange() override { Note("display"); return 0; }
    void UpdateCursor() override { Note("cursor"); }
    bool OnClose() override
    {
        Note("close");
        return closeTaken;
    }
    bool OnSystemClose() override
    {
        Note("sysclose");
        return closeTaken;
    }
};

TEST(RunViewMessages, RoutesEachMessageToItsHandler)
{
    struct Case {
        uint32_t message;
        uint32_t w, l;
        const char* call;
        bool handled;
        RKSysLRESULT result;
        bool passesArguments;
    } cases[] = {
        {RK_WM_MOVE, 0, 0x00200010, "move", true, 0, false},
        {RK_WM_SIZE, 0, 0x01E00280, "size", true, 0, true},
        {RK_WM_SETFOCUS, 7, 0, "setfocus", true, 0, false},
        {RK_WM_KILLFOCUS, 7, 0, "killfocus", true, 0, false},
        {RK_WM_ENABLE, 1, 0, "enable", true, 0, false},
        {RK_WM_PAINT, 0, 0, "paint", true, 0, false},
        {RK_WM_CLOSE, 0, 0, "close", true, 0, false},
        {RK_WM_SETCURSOR, 9, RK_HTCLIENT | (0x200 << 16), "cursor", true, 1, false},
        {RK_WM_SETCURSOR, 9, RK_HTCAPTION, "", false, 0, false},
        {RK_WM_DISPLAYCHANGE, 32, 0, "display", true, 0, false},
        {RK_WM_KEYDOWN, 0x41, 1, "keydown", true, 0, true},
        {RK_WM_KEYUP, 0x41, 1, "keyup", true, 0, true},
        {RK_WM_CHAR, 'a', 1, "char", true, 0, true},
        {RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0, "sysclose", true, 0, false},
        {RK_WM_SYSCOMMAND, RK_SC_CLOSE | 2, 0, "sysclose", true, 0, false},
        {RK_WM_SYSCOMMAND, RK_SC_MINIMIZE, 0, "", false, 0, false},
        {RK_WM_TIMER, 5, 0x1234, "timer", true, 0, true},
        {RK_WM_HSCROLL, 2, 0, "hscroll", true, 0, true},
        {RK_WM_VSCROLL, 3, 0, "vscroll", true, 0, true},
        {RK_WM_MOUSEMOVE, 0, 0x00050004, "mousemove", true, 0, true},
        {RK_WM_LBUTTONDOWN, 1, 0x00050004, "ldown", true, 0, true},
        {RK_WM_LBUTTONUP, 0, 0x00050004, "lup", true, 0, true},
        {RK_WM_LBUTTONDBLCLK, 1, 0x00050004, "ldbl", true, 0, true},
        {RK_WM_RBUTTONDOWN, 2, 0x00050004, "rdown", true, 0, true},
        {RK_WM_RBUTTONUP, 0, 0x00050004, "rup", true, 0, true},
        {RK_WM_RBUTTONDBLCLK, 2, 0x00050004, "rdbl", true, 0, true},
        {RK_WM_MOUSEWHEEL, 120u << 16, 0x00050004, "wheel", true, 0, true},
        {0x10000 | RK_WM_TIMER, 5, 0, "timer", true, 0, true}, // the low 16 bits count
        // Foreign pointers are never followed.
        {PLXRunView::kReadVariable, 0, 0x12345678, "", true, 0, false},
        {PLXRunView::kWriteVariable, 0, 0x12345678, "", true, 0, false},
        {PLXRunView::kForeignMessage, 0, 0, "", true, 0, false},
        {RK_WM_USER + 99, 0, 0, "", false, 0, false},
        {RK_WM_SYSKEYUP, 0x41, 0, "", false, 0, false},
    };
    for (const Case& c : cases) {
        Recorder view;
        RKSysLRESULT result = 77;
        const bool handled = view.RouteMessage(c.message, c.w, c.l, result);
        EXPECT_EQ(handled, c.handled) << std::hex << c.message;
        EXPECT_EQ(view.call, c.call) << std::hex << c.message;
        if (handled) {
            EXPECT_EQ(result, c.result) << std::hex << c.message;
        }
        if (c.passesArguments) {
            EXPECT_EQ(view.w, c.w) << std::hex << c.message;
            EXPECT_EQ(view.l, c.l) << std::hex << c.message;
        }
    }
}

TEST(RunViewMessages, BeforeTheSessionOnlyPaintingIsHandled)
{
    for (uint32_t message : {uint32_t(RK_WM_PAINT), uint32_t(RK_WM_SIZE), uint32_t(RK_WM_KEYDOWN), uint32_t(RK_WM_CLOSE),
                             uint32_t(RK_WM_SETCURSOR), uint32_t(RK_WM_MOUSEMOVE)}) {
        Recorder view;
        view.GiveSession(false);
        RKSysLRESULT result = 0;
        const bool handled = view.RouteMessage(message, 0, RK_HTCLIENT, result);
        EXPECT_EQ(handled, message == RK_WM_PAINT) << message;
        EXPECT_EQ(view.call, message == RK_WM_PAINT ? "paint" : "") << message;
    }
}

TEST(RunViewMessages, AltKeysReachTheKeyHandlerUnchanged)
{
    struct Case {
        uint32_t vk;
        bool taken;
    } cases[] = {
        {0x41, true},  // Alt+A taken by an Alt key trigger
        {0x73, false}, // Alt+F4 stays F4 and goes on to the default (close)
        {0x61, true},  // numpad 1 is not the letter A
        {0x7A, false}, // F11
        {0x141, true}, // only the low byte is the key
    };
    for (const Case& c : cases) {
        Recorder view;
        view.keyTaken = c.taken;
        RKSysLRESULT result = 5;
        const bool handled = view.RouteMessage(RK_WM_SYSKEYDOWN, c.vk, 0x20000001, result);
        EXPECT_EQ(view.call, "keydown");
        EXPECT_EQ(view.w, c.vk & 0xFF);
        EXPECT_EQ(view.l, 0u);
        EXPECT_EQ(handled, c.taken);
    }
}

TEST(RunViewMessages, ClosesTheViewLeavesGoToTheDefault)
{
    for (uint32_t message : {uint32_t(RK_WM_CLOSE), uint32_t(RK_WM_SYSCOMMAND)}) {
        Recorder view;
        view.closeTaken = false;
        RKSysLRESULT result = 0;
        EXPECT_FALSE(view.RouteMessage(message, RK_SC_CLOSE, 0, result)) << message;
        EXPECT_EQ(view.call, message == RK_WM_CLOSE ? "close" : "sysclose");
    }
    // The run view itself takes neither.
    PLXRunView plain(PLXObjectCode(0, 3, 2));
    RKSysLRESULT result = 0;
    EXPECT_FALSE(plain.OnClose());
    EXPECT_FALSE(plain.OnSystemClose());
    EXPECT_FALSE(plain.RouteMessage(RK_WM_CLOSE, 0, 0, result)); // no session yet
}

TEST(RunViewMessages, WhileRecordedInputPlaysTheReadersOwnIsSwallowed)
{
    struct Case {
        uint32_t message;
        uint32_t w;
        const char* call; // what still reaches a handler
    } cases[] = {
        {RK_WM_MOUSEMOVE, 0, ""},     {RK_WM_LBUTTONDOWN, 1, ""},   {RK_WM_LBUTTONUP, 0, ""},
        {RK_WM_LBUTTONDBLCLK, 1, ""}, {RK_WM_RBUTTONDOWN, 2, ""},   {RK_WM_RBUTTONUP, 0, ""},
        {RK_WM_RBUTTONDBLCLK, 2, ""}, {RK_WM_MOUSEWHEEL, 120u << 16, ""},
        {RK_WM_KEYDOWN, 0x41, ""},    {RK_WM_KEYUP, 0x41, ""},      {RK_WM_CHAR, 'a', ""},
        {RK_WM_SYSKEYDOWN, 0x41, ""}, // taken, so Alt+F4 does not close meanwhile
        {RK_WM_TIMER, 5, "timer"},    {RK_WM_VSCROLL, 3, "vscroll"}, {RK_WM_PAINT, 0, "paint"},
        {RK_WM_SIZE, 0, "size"},      {RK_WM_KILLFOCUS, 0, "killfocus"},
    };
    for (const Case& c : cases) {
        Recorder view;
        view.SetReplaying(true);
        EXPECT_TRUE(view.IsReplaying());
        RKSysLRESULT result = 5;
        EXPECT_TRUE(view.RouteMessage(c.message, c.w, 0x00050004, result)) << std::hex << c.message;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(view.call, c.call) << std::hex << c.message;
        // Once the records are played the reader's input comes in again.
        view.SetReplaying(false);
        view.Note("");
        view.RouteMessage(c.message, c.w, 0x00050004, result);
        EXPECT_NE(view.call, "") << std::hex << c.message;
    }
}

} // namespace
