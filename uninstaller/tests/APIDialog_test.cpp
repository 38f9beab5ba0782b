#include <gtest/gtest.h>

#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysInputScript.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "uninstaller/RKAPIDialog.h"

namespace {

char g_module;

const RKSysDialogTemplate kDialog = {
    "Base",
    RK_WS_POPUP | RK_WS_CAPTION | RK_DS_MODALFRAME,
    0, 0, 100, 50, "MS Sans Serif", 8,
    {
        {RK_IDOK, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE, 40, 30, 50, 14},
        {1000, "Button", "More", RK_WS_VISIBLE, 0, 30, 30, 14},
    },
};

class RecordingDialog : public RKAPIDialog {
public:
    RecordingDialog() : RKAPIDialog(300, 0) {}
    void OnInitDialog() override
    {
        handleAtInit = m_hWnd;
        ++inits;
    }
    void OnCommand(uint16_t id, RKSysLPARAM) override { commands.push_back(id); }
    RKSysHWND handleAtInit = 0;
    int inits = 0;
    std::vector<uint16_t> commands;
};

struct APIDialog : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr);
        backend->ClearQueue();
        RKSysRegisterDialogTemplate(&g_module, 300, &kDialog);
    }
    void TearDown() override
    {
        RKSysWindowAccess::ResetForTests();
        backend->ClearQueue();
        RKSysUseVirtualClock(false);
    }
    // Sends the commands, in order, once the modal loop waits.
    void QueueKey(int32_t vk)
    {
        RKSysInputEvent e;
        e.time = RKSysGetTickCount64() + 50;
        e.value = vk;
        e.kind = RKSysInputEvent::KeyDown;
        RKSysInputEvent up = e;
        up.kind = RKSysInputEvent::KeyUp;
        backend->Queue({e, up});
    }
    RKSysHeadlessBackend* backend = nullptr;
    RKTestApp app{&g_module};
};

} // namespace

TEST_F(APIDialog, ModalEndsWithOkAndCancel)
{
    struct {
        int32_t key;
        int32_t result;
    } cases[] = {{RK_VK_RETURN, RK_IDOK}, {RK_VK_ESCAPE, RK_IDCANCEL}};
    for (const auto& c : cases) {
        RecordingDialog dialog;
        QueueKey(c.key);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.inits, 1);
        EXPECT_NE(dialog.handleAtInit, 0u) << "the handle is set before OnInitDialog";
        EXPECT_EQ(dialog.GetHandle(), dialog.handleAtInit) << "kept after the run";
        EXPECT_FALSE(RKSysIsWindow(dialog.GetHandle()));
        EXPECT_TRUE(dialog.commands.empty()) << "ids 1 and 2 never reach OnCommand";
    }
}

TEST_F(APIDialog, ModelessDispatchAndDestruction)
{
    RKSysHWND hwnd = 0;
    {
        RecordingDialog dialog;
        ASSERT_TRUE(dialog.Create());
        hwnd = dialog.GetHandle();
        EXPECT_EQ(hwnd, dialog.handleAtInit);
        EXPECT_FALSE(RKSysIsWindowVisible(hwnd));
        // Other ids reach OnCommand and count as not handled.
        EXPECT_EQ(RKAPIDialogProc(hwnd, RK_WM_COMMAND, 1000 | (5u << 16), 0), 0);
        EXPECT_EQ(dialog.commands, (std::vector<uint16_t>{1000}));
        EXPECT_EQ(RKAPIDialogProc(hwnd, RK_WM_COMMAND, RK_IDOK, 0), 1);
        // A message the base does not know is not handled.
        EXPECT_EQ(RKAPIDialogProc(hwnd, RK_WM_TIMER, 0, 0), 0);
    }
    EXPECT_FALSE(RKSysIsWindow(hwnd)) << "the destructor destroyed the window";
}

TEST_F(APIDialog, MessagesBeforeInitAreLeftToTheManager)
{
    RKSysWndClass wc;
    wc.className = "RKPlainForDialog";
    wc.proc = RKSysDefWindowProc;
    RKSysRegisterClass(wc);
    RKSysHWND plain = RKSysCreateWindowEx(0, "RKPlainForDialog", "", RK_WS_POPUP, 0, 0, 10, 10, 0, 0);
    ASSERT_NE(plain, 0u);
    EXPECT_EQ(RKAPIDialogProc(plain, RK_WM_COMMAND, RK_IDOK, 0), 0);
    RKSysDestroyWindow(plain);
}

TEST_F(APIDialog, MissingTemplateFails)
{
    RKAPIDialog dialog(999, 0);
    EXPECT_FALSE(dialog.Create());
    EXPECT_EQ(dialog.GetHandle(), 0u);
    EXPECT_EQ(dialog.DoModal(), -1);
}
