#include <gtest/gtest.h>

#include <string>

#include "player/PLXPlayerViewHandlers.h"
#include "player/PLXPlayerViewMessages.h"

namespace {

// Records the handler called and its arguments.
struct Recorder : PLXPlayerViewHandlers {
    bool session = true;
    bool keyTaken = false;
    std::string call;
    RKSysWPARAM w = 0;
    RKSysLPARAM l = 0;

    void Note(const char* name, RKSysWPARAM a = 0, RKSysLPARAM b = 0)
    {
        call = name;
        w = a;
        l = b;
    }
    bool HasSession() override { return session; }
    void OnPaint() override { Note("paint"); }
    void OnMove(RKSysWPARAM a, RKSysLPARAM b) override { Note("move", a, b); }
    void OnSize(RKSysWPARAM a, RKSysLPARAM b) override { Note("size", a, b); }
    void OnSetFocus(RKSysWPARAM a, RKSysLPARAM b) override { Note("setfocus", a, b); }
    void OnKillFocus(RKSysWPARAM a, RKSysLPARAM b) override { Note("killfocus", a, b); }
    void OnEnable(RKSysWPARAM a, RKSysLPARAM b) override { Note("enable", a, b); }
    void OnTimer(RKSysWPARAM a, RKSysLPARAM b) override { Note("timer", a, b); }
    void OnHScroll(RKSysWPARAM a, RKSysLPARAM b) override { Note("hscroll", a, b); }
    void OnVScroll(RKSysWPARAM a, RKSysLPARAM b) override { Note("vscroll", a, b); }
    void OnMouseWheel(RKSysWPARAM a, RKSysLPARAM b) override { Note("wheel", a, b); }
    void OnMouseMove(RKSysWPARAM a, RKSysLPARAM b) override { Note("mousemove", a, b); }
    void OnLeftButtonDown(RKSysWPARAM a, RKSysLPARAM b) override { Note("ldown", a, b); }
    void OnLeftButtonUp(RKSysWPARAM a, RKSysLPARAM b) override { Note("lup", a, b); }
    void OnLeftDoubleClick(RKSysWPARAM a, RKSysLPARAM b) override { Note("ldbl", a, b); }
    void OnRightButtonDown(RKSysWPARAM a, RKSysLPARAM b) override { Note("rdown", a, b); }
    void OnRightButtonUp(RKSysWPARAM a, RKSysLPARAM b) override { Note("rup", a, b); }
    void OnRightDoubleClick(RKSysWPARAM a, RKSysLPARAM b) override { Note("rdbl", a, b); }
    bool OnKeyDown(RKSysWPARAM a, RKSysLPARAM b) override
    {
        Note("keydown", a, b);
        return keyTaken;
    }
    void OnKeyUp(RKSysWPARAM a, RKSysLPARAM b) override { Note("keyup", a, b); }
    void OnCharacter(RKSysWPARAM a, RKSysLPARAM b) override { Note("char", a, b); }
    void OnDisplayChange(RKSysWPARAM a, RKSysLPARAM b) override { Note("display", a, b); }
    void UpdateCursor() override { Note("cursor"); }
    void CloseView() override { Note("closeview"); }
    void OnSystemClose() override { Note("sysclose"); }
};

TEST(PlayerViewMessages, RoutesEachMessageToItsHandler)
{
    struct Case {
        uint32_t message;
        RKSysWPARAM w;
        RKSysLPARAM l;
        const char* call;
        bool handled;
        RKSysLRESULT result;
    } cases[] = {
        {RK_WM_MOVE, 0, 0x00200010, "move", true, 0},
        {RK_WM_SIZE, 0, 0x01E00280, "size", true, 0},
        {RK_WM_SETFOCUS, 7, 0, "setfocus", true, 0},
        {RK_WM_KILLFOCUS, 7, 0, "killfocus", true, 0},
        {RK_WM_ENABLE, 1, 0, "enable", true, 0},
        {RK_WM_PAINT, 0, 0, "paint", true, 0},
        {RK_WM_CLOSE, 0, 0, "closeview", true, 0},
        {RK_WM_SETCURSOR, 9, RK_HTCLIENT | (0x200 << 16), "cursor", true, 1},
        {RK_WM_SETCURSOR, 9, RK_HTCAPTION, "", false, 0},
        {RK_WM_DISPLAYCHANGE, 32, 0, "display", true, 0},
        {RK_WM_KEYDOWN, 0x41, 1, "keydown", true, 0},
        {RK_WM_KEYUP, 0x41, 1, "keyup", true, 0},
        {RK_WM_CHAR, 'a', 1, "char", true, 0},
        {RK_WM_SYSCOMMAND, RK_SC_CLOSE, 0, "sysclose", true, 0},
        {RK_WM_SYSCOMMAND, RK_SC_CLOSE | 2, 0, "sysclose", true, 0},
        {RK_WM_SYSCOMMAND, RK_SC_MINIMIZE, 0, "", false, 0},
        {RK_WM_TIMER, 5, 0, "timer", true, 0},
        {RK_WM_HSCROLL, 2, 0, "hscroll", true, 0},
        {RK_WM_VSCROLL, 3, 0, "vscroll", true, 0},
        {RK_WM_MOUSEMOVE, 0, 0x00050004, "mousemove", true, 0},
        {RK_WM_LBUTTONDOWN, 1, 0x00050004, "ldown", true, 0},
        {RK_WM_LBUTTONUP, 0, 0x00050004, "lup", true, 0},
        {RK_WM_LBUTTONDBLCLK, 1, 0x00050004, "ldbl", true, 0},
        {RK_WM_RBUTTONDOWN, 2, 0x00050004, "rdown", true, 0},
        {RK_WM_RBUTTONUP, 0, 0x00050004, "rup", true, 0},
        {RK_WM_RBUTTONDBLCLK, 2, 0x00050004, "rdbl", true, 0},
        {RK_WM_MOUSEWHEEL, 120u << 16, 0x00050004, "wheel", true, 0},
        {0x10000 | RK_WM_TIMER, 5, 0, "timer", true, 0}, // the low 16 bits count
        // Foreign pointers are never followed.
        {0x40A, 0, 0x12345678, "", true, 0},
        {0x40B, 0, 0x12345678, "", true, 0},
        {0x40C, 0, 0, "", true, 0},
        {RK_WM_USER + 99, 0, 0, "", false, 0},
    };
    for (const Case& c : cases) {
        Recorder view;
        RKSysLRESULT result = 77;
        bool handled = PLXPlayerViewMessages::Route(view, c.message, c.w, c.l, result);
        EXPECT_EQ(handled, c.handled) << std::hex << c.message;
        EXPECT_EQ(view.call, c.call) << std::hex << c.message;
        if (handled) {
            EXPECT_EQ(result, c.result) << std::hex << c.message;
        }
        if (*c.call && c.message != RK_WM_PAINT && c.message != RK_WM_CLOSE && c.message != RK_WM_SETCURSOR &&
            c.message != RK_WM_SYSCOMMAND) {
            EXPECT_EQ(view.w, c.w) << std::hex << c.message;
            EXPECT_EQ(view.l, c.l) << std::hex << c.message;
        }
    }
}

TEST(PlayerViewMessages, BeforeTheSessionOnlyPaintingIsHandled)
{
    for (uint32_t message : {uint32_t(RK_WM_PAINT), uint32_t(RK_WM_SIZE), uint32_t(RK_WM_KEYDOWN), uint32_t(RK_WM_CLOSE)}) {
        Recorder view;
        view.session = false;
        RKSysLRESULT result = 0;
        bool handled = PLXPlayerViewMessages::Route(view, message, 0, 0, result);
        EXPECT_EQ(handled, message == RK_WM_PAINT) << message;
        EXPECT_EQ(view.call, message == RK_WM_PAINT ? "paint" : "") << message;
    }
}

TEST(PlayerViewMessages, AltKeysReachTheKeyHandlerUnchanged)
{
    struct Case {
        RKSysWPARAM vk;
        bool taken;
    } cases[] = {
        {0x41, true},  // Alt+A taken by an Alt key trigger
        {0x73, false}, // Alt+F4 stays F4 and goes on to the default (close)
        {0x61, true},  // numpad 1 is not the letter A
        {0x7A, false}, // F11
    };
    for (const Case& c : cases) {
        Recorder view;
        view.keyTaken = c.taken;
        RKSysLRESULT result = 5;
        bool handled = PLXPlayerViewMessages::Route(view, RK_WM_SYSKEYDOWN, c.vk, 0x20000001, result);
        EXPECT_EQ(view.call, "keydown");
        EXPECT_EQ(view.w, c.vk);
        EXPECT_EQ(view.l, 0);
        EXPECT_EQ(handled, c.taken);
    }
}

} // namespace
