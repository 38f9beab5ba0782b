#include <gtest/gtest.h>

#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "DisplayTestSupport.h"

namespace {

char g_dialogModule;

const RKSysDialogTemplate kTestDialog = {
    "Test dialog",
    RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU | RK_DS_MODALFRAME | RK_DS_SETFONT,
    10, 20, 200, 80, "MS Sans Serif", 8,
    {
        {RK_IDOK, "Button", "&OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 140, 60, 50, 14},
        {1000, "Button", "&More", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 80, 60, 50, 14},
        {1001, "Static", "Text", RK_SS_LEFT | RK_WS_VISIBLE, 8, 8, 180, 20},
        {1002, "Button", "Group", RK_BS_GROUPBOX, 8, 30, 180, 15},
    },
};

struct Seen {
    std::vector<uint32_t> messages;
    std::vector<int32_t> commands;
    RKSysLPARAM initParam = 0;
    int32_t endOn = -1; // a command id that ends the dialog with itself
};
Seen* g_seen = nullptr;

RKSysLRESULT TestDialogProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    g_seen->messages.push_back(m);
    if (m == RK_WM_INITDIALOG) {
        g_seen->initParam = l;
        return 1;
    }
    if (m == RK_WM_COMMAND) {
        int32_t id = static_cast<int32_t>(w & 0xFFFF);
        g_seen->commands.push_back(id);
        if (id == RK_IDOK || id == RK_IDCANCEL || id == g_seen->endOn)
            RKSysEndDialog(h, id);
        return 1;
    }
    return 0;
}

struct Dialogs : DisplayFixture {
    void SetUp() override
    {
        DisplayFixture::SetUp();
        RKSysRegisterDialogTemplate(&g_dialogModule, 200, &kTestDialog);
        g_seen = &seen;
    }
    void Keys(std::vector<int32_t> keys)
    {
        uint64_t t = RKSysGetTickCount64() + 100;
        std::vector<RKSysInputEvent> events;
        for (int32_t vk : keys) {
            RKSysInputEvent e;
            e.time = t++;
            e.value = vk;
            e.kind = RKSysInputEvent::KeyDown;
            events.push_back(e);
            e.kind = RKSysInputEvent::KeyUp;
            events.push_back(e);
        }
        backend->Queue(events);
    }
    Seen seen;
};

} // namespace

TEST_F(Dialogs, ModalRunsEndByKeysAndClicks)
{
    struct Case {
        std::vector<int32_t> keys;
        bool clickMore;
        intptr_t result;
    } cases[] = {
        {{RK_VK_RETURN}, false, RK_IDOK},  // the default push button
        {{RK_VK_ESCAPE}, false, RK_IDCANCEL},
        {{}, true, 1000},
    };
    for (const Case& c : cases) {
        seen = Seen();
        seen.endOn = 1000;
        if (c.clickMore) {
            // "More" at (80, 60) dialog units: (120, 98) pixels, inside by a few.
            uint64_t t = RKSysGetTickCount64() + 100;
            RKSysInputEvent down;
            down.time = t;
            down.kind = RKSysInputEvent::Down;
            down.x = 125;
            down.y = 100;
            RKSysInputEvent up = down;
            up.kind = RKSysInputEvent::Up;
            up.time = t + 1;
            backend->Queue({down, up});
        } else {
            Keys(c.keys);
        }
        intptr_t result = RKSysDialogBoxParam(&g_dialogModule, 200, 0, TestDialogProc, 4242);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seen.initParam, 4242);
        ASSERT_FALSE(seen.messages.empty());
        EXPECT_TRUE(RKSysGetTopLevelWindows().empty()) << "the dialog is gone";
    }
}

TEST_F(Dialogs, ModelessWindowAndItsControls)
{
    RKSysHWND dialog = RKSysCreateDialogParam(&g_dialogModule, 200, 0, TestDialogProc, 7);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(RKSysIsDialog(dialog));
    EXPECT_FALSE(RKSysIsWindowVisible(dialog)) << "the template is not visible";
    EXPECT_EQ(seen.initParam, 7);
    // Controls are made before WM_INITDIALOG, at their mapped places.
    RKSysHWND ok = RKSysGetDlgItem(dialog, RK_IDOK);
    ASSERT_NE(ok, 0u);
    RKSysRect client;
    RKSysGetClientRect(dialog, client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 130);
    RKSysRect okRect;
    RKSysGetWindowRect(ok, okRect);
    RKSysPoint corner{okRect.left, okRect.top};
    RKSysScreenToClient(dialog, corner);
    EXPECT_EQ(corner.x, 210);
    EXPECT_EQ(corner.y, 98);
    EXPECT_EQ(okRect.right - okRect.left, 75);
    EXPECT_EQ(okRect.bottom - okRect.top, 23);
    EXPECT_EQ(RKSysGetWindowText(RKSysGetDlgItem(dialog, 1001)), "Text");
    EXPECT_FALSE(RKSysIsWindowVisible(RKSysGetDlgItem(dialog, 1002)));

    // Messages drive it as they would the system's: a sent command, a close.
    RKSysSendMessage(dialog, RK_WM_COMMAND, 1000, 0);
    RKSysSendMessage(dialog, RK_WM_CLOSE, 0, 0);
    EXPECT_EQ(seen.commands, (std::vector<int32_t>{1000, RK_IDCANCEL}));
    RKSysDestroyWindow(dialog);
    EXPECT_FALSE(RKSysIsDialog(dialog));

    EXPECT_EQ(RKSysCreateDialogParam(&g_dialogModule, 999, 0, TestDialogProc, 0), 0u);
    EXPECT_EQ(RKSysDialogBoxParam(&g_dialogModule, 999, 0, TestDialogProc, 0), -1);
}
