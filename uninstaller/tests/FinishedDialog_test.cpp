#include <gtest/gtest.h>

#include "platform/RKSysIcon.h"
#include "platform/RKSysMonitor.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysFolder.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysListView.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "testsupport/RKTestTempDir.h"
#include "uninstaller/RKFinishedDialog.h"
#include "uninstaller/RKUninstResources.h"

namespace {

char g_finishedModule;
constexpr int64_t kFixedTime = 1452762303; // Thu Jan 14 09:05:03 2016 UTC

int64_t FixedClock()
{
    return kFixedTime;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what the dialog shows while its modal loop runs.
struct Observed {
    bool detailsVisible = true;
    int rows = -1;
    std::vector<std::string> cells;
    RKSysRect collapsed{}, expanded{}, again{};
    RKSysHICON icon = 0;
};

class ObservingDialog : public RKFinishedDialog {
public:
    using RKFinishedDialog::RKFinishedDialog;
    void OnInitDialog() override
    {
        RKFinishedDialog::OnInitDialog();
        seen.detailsVisible =
            (static_cast<uint32_t>(RKSysGetWindowLong(RKSysGetDlgItem(m_hWnd, kDetailsId), RK_GWL_STYLE)) & RK_WS_VISIBLE) != 0;
        RKSysHWND list = RKSysGetDlgItem(m_hWnd, kListId);
        seen.rows = static_cast<int>(RKSysSendMessage(list, RK_LVM_GETITEMCOUNT, 0, 0));
        for (int r = 0; r < seen.rows; ++r)
            for (int c = 0; c < 2; ++c) {
                char buffer[300];
                RKSysLVItemA item{};
                item.iSubItem = c;
                item.pszText = buffer;
                item.cchTextMax = sizeof buffer;
                RKSysSendMessage(list, RK_LVM_GETITEMTEXTA, static_cast<RKSysWPARAM>(r),
                                 reinterpret_cast<RKSysLPARAM>(&item));
                seen.cells.emplace_back(buffer);
            }
        RKSysGetWindowRect(m_hWnd, seen.collapsed);
        for (RKSysHWND child = RKSysGetWindow(m_hWnd, RK_GW_CHILD); child; child = RKSysGetWindow(child, RK_GW_HWNDNEXT))
            if ((RKSysGetWindowLong(child, RK_GWL_STYLE) & 0x0F) == RK_SS_ICON)
                seen.icon = static_cast<RKSysHICON>(RKSysSendMessage(child, RK_STM_GETICON, 0, 0));
    }
    void OnCommand(uint16_t id, RKSysLPARAM lParam) override
    {
        RKFinishedDialog::OnCommand(id, lParam);
        if (id == kDetailsId)
            RKSysGetWindowRect(m_hWnd, IsExpanded() ? seen.expanded : seen.again);
    }
    Observed seen;
};

struct FinishedDialog : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr);
        backend->ClearQueue();
        RKUninstRegisterResources(&g_finishedModule);
        RKFinishedDialog::SetClock(FixedClock);
        RKSysMessageBoxWindow::Install();
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        for (auto* list : {&failures})
            list->RemoveAll();
        RKFinishedDialog::SetClock(nullptr);
        RKSysSetUserLanguage(0);
        RKSysSetMessageBoxHandler(nullptr);
        RKSysWindowAccess::ResetForTests();
        backend->ClearQueue();
        RKSysUseVirtualClock(false);
    }
    // Events from now on, 10 ms apart.
    void Click(std::vector<RKSysInputEvent>& events, int32_t x, int32_t y)
    {
        RKSysInputEvent e;
        e.time = next++;
        e.kind = RKSysInputEvent::Down;
        e.x = x;
        e.y = y;
        events.push_back(e);
        e.kind = RKSysInputEvent::Up;
        e.time = next++;
        events.push_back(e);
    }
    void Type(std::vector<RKSysInputEvent>& events, const std::string& text)
    {
        RKSysInputEvent e;
        e.time = next++;
        e.kind = RKSysInputEvent::Char;
        e.text = text;
        events.push_back(e);
    }
    void Key(std::vector<RKSysInputEvent>& events, int32_t vk)
    {
        RKSysInputEvent e;
        e.time = next++;
        e.kind = RKSysInputEvent::KeyDown;
        e.value = vk;
        events.push_back(e);
        e.kind = RKSysInputEvent::KeyUp;
        e.time = next++;
        events.push_back(e);
    }
    void Close(std::vector<RKSysInputEvent>& events)
    {
        RKSysInputEvent e;
        e.time = next++;
        e.kind = RKSysInputEvent::Quit;
        events.push_back(e);
    }
    RKSysHeadlessBackend* backend = nullptr;
    RKTestApp app{&g_finishedModule};
    RKUninstallFailureList failures;
    uint64_t next = RKSysGetTickCount64() + 100;
};

// Button centres in client pixels (dialog units scaled by 6/4 and 13/8).
constexpr int32_t kDetailsX = 250, kDetailsY = 86, kSaveX = 337, kSaveY = 359;

} // namespace

TEST_F(FinishedDialog, NothingFailedShowsNoDetails)
{
    ObservingDialog dialog(0, &failures, RKString("Product"));
    RKString message;
    message.FormatResource(RK_UNINST_TEXT_SUCCESS, "Product");
    EXPECT_STREQ(static_cast<const char*>(message), "'Product' has been successfully uninstalled.");
    dialog.SetMessage(message);
    std::vector<RKSysInputEvent> events;
    Key(events, RK_VK_RETURN);
    backend->Queue(events);
    EXPECT_EQ(dialog.DoModal(), RK_IDOK);
    EXPECT_FALSE(dialog.seen.detailsVisible);
    EXPECT_EQ(dialog.seen.rows, 0);
    // Collapsed: the top of the list, 67 dialog units down, plus the frame.
    EXPECT_LT(dialog.seen.collapsed.bottom - dialog.seen.collapsed.top, 140);
    EXPECT_EQ(dialog.seen.icon, RKSysLoadIcon(&g_finishedModule, 103)) << "the program's icon beside the message";
    EXPECT_NE(dialog.seen.icon, 0u);
}

TEST_F(FinishedDialog, CentredOnTheMonitorItOpensOn)
{
    // Two monitors side by side: centred on the first, not across both.
    setenv("RK_SCREEN", "1024x768,1280x1024", 1);
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    ObservingDialog dialog(0, &failures, RKString("Product"));
    std::vector<RKSysInputEvent> events;
    Key(events, RK_VK_RETURN);
    backend->Queue(events);
    dialog.DoModal();
    unsetenv("RK_SCREEN");
    RKSysSetMonitorBackend(RKSysMonitorBackend::Headless);
    const RKSysRect& r = dialog.seen.collapsed;
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    ASSERT_GT(width, 100);
    EXPECT_EQ(r.left, 512 - width / 2);
    EXPECT_EQ(r.top, 384 - height / 2);
}

TEST_F(FinishedDialog, DetailsToggleAndTheListInListOrder)
{
    failures.AddHead(RKUninstallFailure("C:\\P\\a.txt", "File not found"));
    failures.AddHead(RKUninstallFailure("C:\\P\\b.txt", ""));
    ObservingDialog dialog(0, &failures, RKString("Product"));
    std::vector<RKSysInputEvent> events;
    Click(events, kDetailsX, kDetailsY);
    Click(events, kDetailsX, kDetailsY);
    Close(events);
    backend->Queue(events);
    EXPECT_EQ(dialog.DoModal(), RK_IDCANCEL);
    EXPECT_TRUE(dialog.seen.detailsVisible);
    EXPECT_EQ(dialog.seen.cells, (std::vector<std::string>{"C:\\P\\b.txt", "", "C:\\P\\a.txt", "File not found"}));
    const RKSysRect& c = dialog.seen.collapsed;
    const RKSysRect& e = dialog.seen.expanded;
    const RKSysRect& a = dialog.seen.again;
    EXPECT_EQ(e.left, c.left);
    EXPECT_EQ(e.top, c.top);
    EXPECT_GT(e.bottom - e.top, c.bottom - c.top);
    EXPECT_EQ(a.left, c.left);
    EXPECT_EQ(a.top, c.top);
    EXPECT_EQ(a.right, c.right);
    EXPECT_EQ(a.bottom, c.bottom);
}

TEST_F(FinishedDialog, ErrorLogsMatchTheOracleInThreeLanguages)
{
    std::string script = RKTestSourceDir() + "/uninstaller/tests/data/expected_log.py";
    failures.AddHead(RKUninstallFailure("C:\\Caf\xe9\\a.txt", "x"));
    struct Case {
        uint16_t language;
        const char* code;
        uint32_t errorText;
    } cases[] = {
        {RK_LANG_ENGLISH, "en", RK_UNINST_TEXT_NOT_FOUND},
        {RK_LANG_ITALIAN, "it", RK_UNINST_TEXT_DELETE_FAILED},
        {RK_LANG_PORTUGUESE_BRAZIL, "pt", RK_UNINST_TEXT_DELETE_FAILED},
    };
    RKTestTempDir dir;
    ASSERT_TRUE(RKSysSetCurrentDirectory(dir.Path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RKSysSetUserLanguage(c.language);
        RKString error(c.errorText);
        failures.AddHead(RKUninstallFailure("C:\\P\\b.txt", error));
        ObservingDialog dialog(0, &failures, RKString("Produkt \xe0"));
        std::vector<RKSysInputEvent> events;
        Click(events, kDetailsX, kDetailsY);
        // Two saves: the second replaces the first after the prompt.
        for (int save = 0; save < 2; ++save) {
            Click(events, kSaveX, kSaveY);
            Type(events, std::string(c.code) + "-error");
            Key(events, RK_VK_RETURN);
            if (save == 1)
                Key(events, 'Y');
        }
        Close(events);
        backend->Queue(events);
        dialog.DoModal();
        std::string written = dir.Path() + "/" + c.code + "-error";
        RKString expectedConfirmation;
        expectedConfirmation.FormatResource(RK_UNINST_TEXT_LOG_SAVED, written.c_str());
        EXPECT_STREQ(static_cast<const char*>(dialog.GetSaveConfirmation()),
                     static_cast<const char*>(expectedConfirmation));

        std::string command = "/usr/bin/python3 '" + script + "' " + c.code + " " + std::to_string(kFixedTime) +
                              " 'Produkt \xe0' '" + dir.Path() + "/expected-" + c.code + "'";
        for (const auto* node = failures.GetHead(); node; node = node->next)
            command += std::string(" '") + static_cast<const char*>(node->element.GetFilePath()) + "' '" +
                       static_cast<const char*>(node->element.GetErrorText()) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string expected = ReadAll(dir.Path() + "/expected-" + c.code);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ReadAll(written), expected);
    }
    RKSysSetCurrentDirectory("/");
}

TEST_F(FinishedDialog, ALogThatCannotBeWrittenWholeIsNotConfirmed)
{
    failures.AddHead(RKUninstallFailure("C:\\P\\b.txt", "x"));
    // /dev/full takes the name and refuses every byte; a missing folder refuses
    // the name; a plain file in a folder of the test's is written.
    RKTestTempDir dir;
    const std::string plain = dir.Path() + "/log";
    const std::pair<std::string, bool> cases[] = {{"/dev/full", false}, {"/nonexistent-folder/log", false}, {plain, true}};
    for (const auto& [name, written] : cases) {
        SCOPED_TRACE(name);
        ObservingDialog dialog(0, &failures, RKString("Product"));
        std::vector<RKSysInputEvent> events;
        Click(events, kDetailsX, kDetailsY);
        Click(events, kSaveX, kSaveY);
        Type(events, name);
        Key(events, RK_VK_RETURN);
        if (name == "/dev/full")
            Key(events, 'Y'); // replace the existing device file
        Close(events);
        backend->Queue(events);
        dialog.DoModal();
        EXPECT_EQ(dialog.GetSaveConfirmation().IsEmpty(), !written);
    }
}

TEST_F(FinishedDialog, LogTimeHasEnglishNamesAndTwoDigitDays)
{
    std::tm t{};
    t.tm_year = 116;
    t.tm_mon = 0;
    t.tm_mday = 4;
    t.tm_wday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(RKFinishedDialog::FormatLogTime(t), "Mon Jan 04 09:05:03 2016\n");
}
