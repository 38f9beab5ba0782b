// The shell's own windows and plug-ins, headless: the download dialog and
// the wait for a remote page (over a local HTTP server), the bookmark
// dialog, the cover, the kiosk filter, the search plug-in and the
// publication's fonts.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysFontResource.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysKeyboardHook.h"
#include "platform/RKSysListBox.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysProgressBar.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "player/PLXBookmarkDlg.h"
#include "player/PLXCoverWindow.h"
#include "player/PLXKioskKeyboardHook.h"
#include "player/PLXPageDownloadWait.h"
#include "player/PLXPlayerApp.h"
#include "player/PLXPlayerCommandLine.h"
#include <cstring>
#include <functional>
#include "player/PLXPlayerDialogs.h"
#include "player/PLXSearchPlugin.h"
#include "player/PLXShellPictures.h"
#include "testsupport/RKTestWritePublication.h"
#include "player/RKDownloadProgressDialog.h"
#include "player/tests/plugin/TestSearchState.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKIEInternetFile.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestHttpServer.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// The application of this thread for the test's length.
struct App {
    PLXPlayerApp* app = new PLXPlayerApp(nullptr);
    App()
    {
        app->RegisterThread();
        PLXRegisterPlayerDialogs(app->GetResourceInstance());
    }
    ~App()
    {
        app->UnregisterThread();
        app->Release();
    }
};

// A picture kind of the tests' own: a solid colour of a given size, drawn by
// the drawables library's background.
class ColourPictures : public PLXShellPictureSource {
public:
    struct Picture {
        int32_t width, height;
        uint32_t colour; // COLORREF
    };
    std::map<std::pair<int32_t, int32_t>, Picture> table; // (number, type)
    std::vector<std::pair<int32_t, int32_t>> asked;

    bool Load(int32_t number, int32_t type, IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* size,
              RKInterfacePtr<IRKGfxObject>& drawable, int32_t& width, int32_t& height) override
    {
        asked.push_back({number, type});
        auto found = table.find({number, type});
        if (found == table.end())
            return false;
        RKInterfacePtr<IRKGfxObject> object;
        if (!RKApp::GetCurrent()->CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxObject, object) || !object ||
            !object->Init(group, size))
            return false;
        RKInterfacePtr<IRKGfxBackground> background;
        object.QueryInto(IID_IRKGfxBackground, background);
        RKInterfacePtr<IRKGfxFillColour> fill;
        background->GetColourFill(fill);
        fill->SetColour(found->second.colour);
        drawable = object;
        width = found->second.width;
        height = found->second.height;
        return true;
    }
};

struct SourceScope {
    explicit SourceScope(PLXShellPictureSource* source) { PLXShellPictures::SetSource(source); }
    ~SourceScope() { PLXShellPictures::SetSource(nullptr); }
};

// A window's client pixel (0x00RRGGBB) as its top-level store holds it.
uint32_t ClientPixel(RKSysHWND window, int32_t x, int32_t y)
{
    RKSysWindowDC dc(window, RKSysGetTopLevel(window), false);
    if (!dc.GetPixels())
        return 0xFFFFFFFFu;
    RKSysPoint o = dc.GetOrigin();
    int32_t sx = o.x + x, sy = o.y + y;
    if (sx < 0 || sy < 0 || sx >= dc.GetStoreWidth() || sy >= dc.GetStoreHeight())
        return 0xFFFFFFFFu;
    return dc.GetPixels()[sy * dc.GetStoreWidth() + sx] & 0x00FFFFFFu;
}

RKSysRect WindowRect(RKSysHWND h)
{
    RKSysRect r{};
    RKSysGetWindowRect(h, r);
    return r;
}

// ---- the layer's list box and progress bar ----

TEST(ShellControls, ListBoxKeepsOrderSelectionAndTellsItsParent)
{
    App app;
    RKSysRegisterDialogClasses();
    RKSysHWND parent = RKSysCreateWindowEx(0, "RKSysDialog", "", RK_WS_POPUP, 0, 0, 300, 200, 0, 0);
    RKSysHWND box = RKSysCreateWindowEx(0, "ListBox", "", RK_WS_CHILD | RK_WS_VISIBLE | RK_LBS_NOTIFY | RK_WS_VSCROLL,
                                        0, 0, 200, 60, parent, 77);
    ASSERT_NE(box, 0u);
    std::vector<uint32_t> notes;
    RKSysSetWindowProc(parent, [](RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) -> RKSysLRESULT {
        if (m == RK_WM_COMMAND)
            RKSysSetWindowLong(h, RK_DWL_USER, int32_t(w));
        return RKSysDefWindowProc(h, m, w, l);
    });
    for (const char* t : {"zeta", "alpha", "mid"})
        EXPECT_NE(RKSysSendMessage(box, RK_LB_ADDSTRING, 0, reinterpret_cast<RKSysLPARAM>(t)), RK_LB_ERR);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCOUNT, 0, 0), 3);
    char text[16];
    RKSysSendMessage(box, RK_LB_GETTEXT, 0, reinterpret_cast<RKSysLPARAM>(text));
    EXPECT_STREQ(text, "zeta"); // not sorted: added order
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCURSEL, 0, 0), RK_LB_ERR);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETSEL, 5, 0), RK_LB_ERR);
    // A click on the second entry selects it and tells LBN_SELCHANGE.
    RKSysSendMessage(box, RK_WM_LBUTTONDOWN, 0, RKSysMakePointParam(10, 1 + RK_LISTBOX_ITEM_HEIGHT + 3));
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(uint32_t(RKSysGetWindowLong(parent, RK_DWL_USER)), 77u | (RK_LBN_SELCHANGE << 16));
    RKSysSendMessage(box, RK_WM_LBUTTONDBLCLK, 0, RKSysMakePointParam(10, 3));
    EXPECT_EQ(uint32_t(RKSysGetWindowLong(parent, RK_DWL_USER)), 77u | (RK_LBN_DBLCLK << 16));
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCURSEL, 0, 0), 0);
    // Deleting before the selection keeps the same entry chosen.
    RKSysSendMessage(box, RK_LB_SETCURSEL, 2, 0);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_DELETESTRING, 9, 0), RK_LB_ERR);
    // Enough entries to scroll: the scroll bar's range follows.
    for (int i = 0; i < 20; ++i)
        RKSysSendMessage(box, RK_LB_ADDSTRING, 0, reinterpret_cast<RKSysLPARAM>("x"));
    RKSysScrollInfo info{};
    info.cbSize = sizeof info;
    info.fMask = RK_SIF_ALL;
    ASSERT_TRUE(RKSysGetScrollInfo(box, RK_SB_VERT, info));
    EXPECT_EQ(info.nMax, 21);
    RKSysSendMessage(box, RK_WM_KEYDOWN, RK_VK_END, 0);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCURSEL, 0, 0), 21);
    EXPECT_GT(RKSysSendMessage(box, RK_LB_GETTOPINDEX, 0, 0), 0); // scrolled into view
    RKSysSendMessage(box, RK_LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(RKSysSendMessage(box, RK_LB_GETCURSEL, 0, 0), RK_LB_ERR);
    RKSysDestroyWindow(parent);
}

TEST(ShellControls, ProgressBarClampsToItsRangeAndFillsInProportion)
{
    App app;
    RKSysRegisterDialogClasses();
    RKSysHWND top = RKSysCreateWindowEx(0, "RKSysDialog", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 120, 20, 0, 0);
    RKSysHWND bar = RKSysCreateWindowEx(0, "msctls_progress32", "", RK_WS_CHILD | RK_WS_VISIBLE, 0, 0, 102, 10, top, 1);
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETRANGE, 0, 0), 100);
    RKSysSendMessage(bar, RK_PBM_SETRANGE, 0, RKSysLPARAM(0u | (40000u << 16))); // words are unsigned
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETRANGE, 0, 0), 40000);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_SETPOS, 50000, 0), 0);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETPOS, 0, 0), 40000);
    RKSysSendMessage(bar, RK_PBM_SETRANGE, 0, RKSysLPARAM(0u | (100u << 16)));
    RKSysSendMessage(bar, RK_PBM_SETPOS, 50, 0);
    RKSysUpdateWindow(bar);
    uint32_t done = RKSysWindowDC::PixelOf(RK_PROGRESS_BAR_COLOR);
    EXPECT_EQ(ClientPixel(bar, 10, 5), done);
    EXPECT_EQ(ClientPixel(bar, 49, 5), done);
    EXPECT_NE(ClientPixel(bar, 60, 5), done);
    RKSysDestroyWindow(top);
}

// ---- the download dialog ----

TEST(DownloadDialog, SettersSendOnlyChangesAndCancelOnlyFlags)
{
    App app;
    RKDownloadProgressDialog dialog(0);
    RKSysHWND window = dialog.Create();
    ASSERT_NE(window, 0u);
    RKSysHWND bar = RKSysGetDlgItem(window, PLX_IDC_DOWNLOAD_PROGRESS);
    RKSysHWND status = RKSysGetDlgItem(window, PLX_IDC_DOWNLOAD_STATUS);
    ASSERT_NE(bar, 0u);
    ASSERT_NE(status, 0u);
    EXPECT_EQ(RKSysGetWindowText(status), "Time Remaining: 1 hr, 37 minutes, 25 seconds");
    dialog.SetProgressRange(0, 152);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETRANGE, 0, 0), 152);
    dialog.SetProgressPos(5);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETPOS, 0, 0), 5);
    // The same position again is not sent: the control keeps what it was told since.
    RKSysSendMessage(bar, RK_PBM_SETPOS, 9, 0);
    dialog.SetProgressPos(5);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETPOS, 0, 0), 9);
    dialog.SetProgressPos(6);
    EXPECT_EQ(RKSysSendMessage(bar, RK_PBM_GETPOS, 0, 0), 6);
    // An empty first text differs from the initial one and is shown.
    dialog.SetStatusText(RKString(""));
    EXPECT_EQ(RKSysGetWindowText(status), "");
    RKSysSetWindowText(status, "other");
    dialog.SetStatusText(RKString(""));
    EXPECT_EQ(RKSysGetWindowText(status), "other");
    // Cancel flags, and the window stays.
    EXPECT_FALSE(dialog.IsCancelled());
    RKSysSendMessage(RKSysGetDlgItem(window, RK_IDCANCEL), RK_WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(RKSysIsWindow(window));
    // Without pictures: the template's layout (186 x 54 units, captionless frame).
    RKSysRect client{};
    RKSysGetClientRect(window, client);
    EXPECT_EQ(client.right, (186 * RK_DIALOG_BASE_X + 2) / 4);
    EXPECT_EQ(client.bottom, (54 * RK_DIALOG_BASE_Y + 4) / 8);
    EXPECT_EQ(dialog.GetImageArea().right, -1);
}

TEST(DownloadDialog, PicturesGoAboveTheControlsAndTheWindowGrowsToThem)
{
    App app;
    ColourPictures pictures;
    pictures.table[{1, 12}] = {300, -120, 0x000000FFu}; // red, bottom-up, only as type 12
    pictures.table[{2, 12}] = {100, 40, 0x0000FF00u};   // green
    SourceScope scope(&pictures);
    RKDownloadProgressDialog dialog(0);
    RKSysHWND window = dialog.Create();
    ASSERT_NE(window, 0u);
    // Picture 1 asked for as 20 first, then as 12; picture 2 as 12.
    std::vector<std::pair<int32_t, int32_t>> asked = {{1, 20}, {1, 12}, {2, 12}};
    EXPECT_EQ(pictures.asked, asked);
    EXPECT_EQ(dialog.GetImageArea(), RKRect(0, 0, 300, 120));
    EXPECT_EQ(dialog.GetPictures().GetRect(1), RKRect(100, 80, 200, 120));
    int32_t border = RKSysGetSystemMetrics(RK_SM_CXBORDER);
    RKSysRect r = WindowRect(window);
    EXPECT_EQ(r.right - r.left, 300 + 2 * border);
    // Centred on the desktop (no parent shown).
    EXPECT_EQ((r.left + r.right) / 2, RKSysGetScreenWidth() / 2);
    // The controls moved down by the pictures' height, centred.
    RKSysHWND cancel = RKSysGetDlgItem(window, RK_IDCANCEL);
    RKSysRect c = WindowRect(cancel);
    RKSysPoint top{c.left, c.top};
    RKSysScreenToClient(window, top);
    EXPECT_EQ(top.y, 120 + (33 * RK_DIALOG_BASE_Y + 4) / 8);
    EXPECT_NEAR(top.x + (c.right - c.left) / 2, 150 + border, 1);
    EXPECT_TRUE(RKSysIsWindowVisible(window));
    RKSysUpdateWindow(window);
    EXPECT_EQ(ClientPixel(window, 20, 20), 0x00FF0000u);
    EXPECT_EQ(ClientPixel(window, 150, 100), 0x0000FF00u);
    EXPECT_EQ(ClientPixel(window, 20, 100), 0x00FF0000u);
    // Fitting leaves only the pictures.
    dialog.FitToImages();
    RKSysRect fitted = WindowRect(window);
    EXPECT_EQ(fitted.bottom - fitted.top, 120);
    EXPECT_EQ(fitted.left, r.left);
}

TEST(DownloadWait, ScaleEstimateTextsAndPositions)
{
    struct Case {
        uint32_t total, base, scale, range;
    } cases[] = {
        {10000000, 0, 65536, 152}, {1000000, 0, 256, 3906}, {16384, 0, 1, 16384}, {16385, 0, 256, 64},
        {1000100, 100, 256, 3906},
    };
    for (const Case& c : cases) {
        uint32_t scale = 0, range = 0;
        PLXPageDownloadWait::Scale(c.total, c.base, scale, range);
        EXPECT_EQ(scale, c.scale) << c.total;
        EXPECT_EQ(range, c.range) << c.total;
    }
    std::map<int32_t, std::string> texts = {{3678, "Left: "}, {3679, "%d hours, "}, {3680, "%d minutes, "},
                                            {3681, "%d seconds"},  {3682, "1 hour, "},   {3683, "1 minute, "},
                                            {3684, "1 second"}};
    auto text = [&](int32_t n) { return RKString(texts[n].c_str()); };
    struct Left {
        uint32_t seconds;
        const char* shown;
    } lefts[] = {
        {3601, "Left: 1 hour, 1 second"},
        {7325, "Left: 2 hours, 2 minutes, 5 seconds"},
        {60, "Left: 1 minute, "},
        {0, "Left: "},
    };
    for (const Left& l : lefts)
        EXPECT_EQ(std::string(PLXPageDownloadWait::TimeLeftText(l.seconds, text).GetText()), l.shown) << l.seconds;
    // A stray conversion in a publication's text is shown, not followed.
    texts[3681] = "%s%n %d s";
    EXPECT_EQ(std::string(PLXPageDownloadWait::TimeLeftText(5, text).GetText()), "Left: %s%n 5 s");
    // Unknown (-1) or below the base: nothing arrived, no wrapped value.
    EXPECT_EQ(PLXPageDownloadWait::ProgressPosition(-1, 0, 256), 0);
    EXPECT_EQ(PLXPageDownloadWait::ProgressPosition(50, 100, 1), 0);
    EXPECT_EQ(PLXPageDownloadWait::ProgressPosition(100 + 512, 100, 256), 2);
}

// A page file arriving through the file layer's download.
class InternetPage : public PLXPageDownloadSource {
public:
    explicit InternetPage(const std::string& url) { m_file.Attach(new RKIEInternetFile(url.c_str(), nullptr, nullptr)); }
    uint32_t GetDownloadTotal() override { return total; }
    int32_t GetDownloadPosition(bool& done) override
    {
        uint32_t state = m_file->GetState();
        done = state == RK_DOWNLOAD_FINISHED || state == RK_DOWNLOAD_FAILED;
        return int32_t(m_file->GetAvailable());
    }
    bool IsDownloaded() override
    {
        return m_file->GetState() == RK_DOWNLOAD_FINISHED && m_file->GetAvailable() >= total;
    }
    // For failure messages: the transfer's state and bytes.
    std::string Describe()
    {
        return " state " + std::to_string(m_file->GetState()) + " bytes " + std::to_string(m_file->GetAvailable());
    }
    uint32_t total = 0;

private:
    RKInterfacePtr<RKIEInternetFile> m_file;
};

class Host : public PLXPageDownloadHost {
public:
    RKSysHWND GetDownloadOwner() override { return 0; }
    uint32_t GetLoadStartTime() override { return loadStart; }
    std::unique_ptr<RKDownloadProgressDialog>& GetDownloadDialog() override { return dialog; }
    void SetModalDialogShown(bool shown) override
    {
        shownCalls.push_back(shown);
        if (shown && cancelOnShow)
            RKSysSendMessage(dialog->GetWindow(), RK_WM_COMMAND, RK_IDCANCEL, 0);
    }
    RKString GetText(int32_t) override { return RKString(""); }
    uint32_t loadStart = 0;
    bool cancelOnShow = false;
    std::vector<bool> shownCalls;
    std::unique_ptr<RKDownloadProgressDialog> dialog;
};

TEST(DownloadWait, APageFromTheLocalServerArrivesOrIsRefused)
{
    App app;
    RKTestHttpServer server;
    const std::string body(40000, 'p');
    RKTestHttpServer::Response slow;
    slow.body = body;
    slow.chunkSize = 4000;
    slow.chunkDelayMs = 20;
    server.Serve("/slow", slow);
    RKTestHttpServer::Response cut = slow;
    cut.dropAfter = 12000;
    server.Serve("/cut", cut);
    struct Case {
        const char* path;
        uint32_t total;
        bool cancel;
        bool answer;
    } cases[] = {
        {"/slow", 40000, false, true},
        {"/cut", 40000, false, false},  // dropped: the page is not shown
        {"/slow", 40000, true, false},  // Cancel within the first poll
        {"/slow", 0, false, false},     // a file that cannot be opened
    };
    for (const Case& c : cases) {
        Host host;
        host.loadStart = RKSysTimeGetTime();
        host.cancelOnShow = c.cancel;
        InternetPage page(server.Url(c.path));
        page.total = c.total;
        EXPECT_EQ(PLXPageDownloadWait::Wait(host, page), c.answer)
            << c.path << c.cancel << page.Describe()
            << " cancelled " << (host.dialog && host.dialog->IsCancelled());
        if (c.total == 0) {
            EXPECT_TRUE(host.shownCalls.empty());
        } else {
            // Revealed at once within the cover's time, and cleared again.
            ASSERT_GE(host.shownCalls.size(), 2u);
            EXPECT_TRUE(host.shownCalls.front());
            EXPECT_FALSE(host.shownCalls.back());
        }
        // A dialog stays (the loop's rule removes it) or is gone once the
        // cover's time has passed.
        if (host.dialog && c.answer && RKSysTimeGetTime() - host.loadStart > 2000)
            ADD_FAILURE() << "dialog kept after the cover's time";
    }
}

TEST(DownloadWait, ASecondWaitReplacesTheStandingDialog)
{
    App app;
    RKTestHttpServer server;
    RKTestHttpServer::Response r;
    r.body = std::string(100, 'q');
    server.Serve("/p", r);
    Host host;
    host.loadStart = RKSysTimeGetTime();
    InternetPage first(server.Url("/p"));
    first.total = 100;
    ASSERT_TRUE(PLXPageDownloadWait::Wait(host, first));
    RKDownloadProgressDialog* standing = host.dialog.get();
    ASSERT_NE(standing, nullptr);
    RKSysHWND oldWindow = standing->GetWindow();
    InternetPage second(server.Url("/p"));
    second.total = 100;
    ASSERT_TRUE(PLXPageDownloadWait::Wait(host, second));
    EXPECT_FALSE(RKSysIsWindow(oldWindow));
    ASSERT_NE(host.dialog, nullptr);
    EXPECT_TRUE(RKSysIsWindow(host.dialog->GetWindow()));
}

// ---- the bookmark dialog ----

class BookmarkPublication : public PLXPublication {
public:
    explicit BookmarkPublication(bool several) : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
        GetPublicationProperties()->behaviourFlags = several ? 0x130 : 0x30;
        auto* chapter = new PLXChapter(PLXObjectCode(0, 2, 1));
        AddChild(chapter, nullptr);
        for (int i = 1; i <= 3; ++i) {
            auto* page = new PLXPlayerPage(PLXObjectCode(0, 4, i));
            page->SetName(("Page " + std::to_string(i)).c_str());
            chapter->AddChild(page, nullptr);
        }
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
};

// The player's requests, as the dialog posts them.
class RecordingApp : public PLXPlayerApp {
public:
    RecordingApp() : PLXPlayerApp(nullptr) {}
    int32_t PostRequest(PLXObjectAction* action) override
    {
        if (auto* go = dynamic_cast<PLXPlayerGotoPageAction*>(action))
            destinations.push_back(go->GetDestination());
        codes.push_back(action->GetActionCode());
        targets.push_back(action->GetTarget());
        return 1;
    }
    std::vector<PLXObjectCode> destinations, targets;
    std::vector<int32_t> codes;
};

struct Bookmarks {
    RecordingApp* app = new RecordingApp;
    Bookmarks() { app->RegisterThread(); }
    ~Bookmarks()
    {
        app->UnregisterThread();
        app->Release();
    }
};

PLXObjectCode PageCode(int32_t n)
{
    return PLXObjectCode(0, 4, n);
}

// Runs the dialog; each step acts on the open dialog.
using Step = std::function<void(RKSysHWND dialog)>;
struct BookmarkRun {
    std::vector<PLXObjectCode> after;
    std::vector<std::string> shown; // the list when the first step ran
    bool addEnabled = true;
    intptr_t result = 0;
};

BookmarkRun RunBookmarks(PLXPublication* publication, std::vector<PLXObjectCode> list, PLXObjectCode current,
                 std::vector<Step> steps)
{
    static std::vector<Step>* s_steps;
    static BookmarkRun* s_run;
    BookmarkRun run;
    s_steps = &steps;
    s_run = &run;
    RKList<PLXObjectCode> bookmarks;
    for (const PLXObjectCode& c : list)
        bookmarks.AddTail(c);
    PLXBookmarkRequest request;
    request.bookmarks = &bookmarks;
    request.currentPage = current;
    request.publication = publication;
    PLXRegisterPlayerDialogs(nullptr);
    class Dialog : public PLXBookmarkDlg {
    public:
        Dialog() : PLXBookmarkDlg(nullptr, 0) {}
        bool OnInitDialog() override
        {
            bool r = PLXBookmarkDlg::OnInitDialog();
            // Steps run from the dialog's own loop.
            RKSysPostMessage(m_window, RK_WM_USER + 5, 0, 0);
            return r;
        }
        RKSysLRESULT WindowProc(RKSysHWND w, uint32_t m, RKSysWPARAM wp, RKSysLPARAM lp, bool& handled) override
        {
            if (m != RK_WM_USER + 5)
                return PLXBookmarkDlg::WindowProc(w, m, wp, lp, handled);
            RKSysHWND box = RKSysGetDlgItem(w, PLX_IDC_BOOKMARK_LIST);
            char text[64];
            for (int32_t i = 0; i < int32_t(RKSysSendMessage(box, RK_LB_GETCOUNT, 0, 0)); ++i) {
                RKSysSendMessage(box, RK_LB_GETTEXT, RKSysWPARAM(i), reinterpret_cast<RKSysLPARAM>(text));
                s_run->shown.push_back(text);
            }
            s_run->addEnabled = RKSysIsWindowEnabled(RKSysGetDlgItem(w, PLX_IDC_BOOKMARK_ADD));
            for (Step& step : *s_steps)
                step(w);
            handled = true;
            return 0;
        }
    } dialog;
    dialog.SetRequest(&request);
    run.result = dialog.DoModal();
    for (auto p = bookmarks.GetHeadPosition(); p;)
        run.after.push_back(bookmarks.GetNext(p));
    bookmarks.RemoveAll();
    return run;
}

void Click(RKSysHWND dialog, int32_t id)
{
    RKSysSendMessage(RKSysGetDlgItem(dialog, id), RK_WM_LBUTTONUP, 0, 0);
}

void Select(RKSysHWND dialog, int32_t index)
{
    RKSysHWND box = RKSysGetDlgItem(dialog, PLX_IDC_BOOKMARK_LIST);
    RKSysSendMessage(box, RK_WM_LBUTTONDOWN, 0, RKSysMakePointParam(5, 1 + index * RK_LISTBOX_ITEM_HEIGHT + 2));
}

TEST(BookmarkDialog, EditsReachTheCallerOnlyThroughOk)
{
    Bookmarks holder;
    BookmarkPublication several(true), single(false);
    const std::vector<PLXObjectCode> two = {PageCode(1), PageCode(3)};
    auto ok = [](RKSysHWND d) { Click(d, RK_IDOK); };
    auto cancel = [](RKSysHWND d) { Click(d, RK_IDCANCEL); };
    // Add with several allowed appends the current page; Add is then off.
    BookmarkRun added = RunBookmarks(&several, two, PageCode(2),
                             {[](RKSysHWND d) {
                                  Click(d, PLX_IDC_BOOKMARK_ADD);
                                  EXPECT_FALSE(RKSysIsWindowEnabled(RKSysGetDlgItem(d, PLX_IDC_BOOKMARK_ADD)));
                              },
                              ok});
    EXPECT_EQ(added.shown, (std::vector<std::string>{"Page 1", "Page 3"}));
    EXPECT_EQ(added.after, (std::vector<PLXObjectCode>{PageCode(1), PageCode(3), PageCode(2)}));
    EXPECT_EQ(added.result, RK_IDOK);
    // One bookmark only: Add replaces the one there.
    BookmarkRun replaced = RunBookmarks(&single, {PageCode(1)}, PageCode(2), {[](RKSysHWND d) { Click(d, PLX_IDC_BOOKMARK_ADD); }, ok});
    EXPECT_EQ(replaced.after, (std::vector<PLXObjectCode>{PageCode(2)}));
    // The current page bookmarked: Add starts off; deleting it turns Add on.
    BookmarkRun deleted = RunBookmarks(&several, two, PageCode(3),
                               {[](RKSysHWND d) {
                                    Select(d, 1);
                                    Click(d, PLX_IDC_BOOKMARK_DELETE);
                                    EXPECT_TRUE(RKSysIsWindowEnabled(RKSysGetDlgItem(d, PLX_IDC_BOOKMARK_ADD)));
                                },
                                ok});
    EXPECT_FALSE(deleted.addEnabled);
    EXPECT_EQ(deleted.after, (std::vector<PLXObjectCode>{PageCode(1)}));
    // Cancel after a delete leaves the caller's list as it was.
    BookmarkRun cancelled = RunBookmarks(&several, two, PageCode(2),
                                 {[](RKSysHWND d) {
                                      Select(d, 0);
                                      Click(d, PLX_IDC_BOOKMARK_DELETE);
                                  },
                                  cancel});
    EXPECT_EQ(cancelled.after, two);
    EXPECT_EQ(cancelled.result, RK_IDCANCEL);
}

TEST(BookmarkDialog, ButtonsFollowTheSelectionAndClearAllAsksFirst)
{
    Bookmarks holder;
    BookmarkPublication several(true);
    int asked = 0;
    int answer = RK_IDCANCEL;
    RKSysSetMessageBoxHandler([&](const char*, const char*, uint32_t flags) {
        ++asked;
        EXPECT_EQ(flags & 0xF, uint32_t(RK_MB_OKCANCEL));
        EXPECT_EQ(flags & 0xF0, uint32_t(RK_MB_ICONQUESTION));
        return answer;
    });
    BookmarkRun run = RunBookmarks(&several, {PageCode(1), PageCode(2)}, PageCode(3),
                           {[&](RKSysHWND d) {
                                auto enabled = [&](int32_t id) { return RKSysIsWindowEnabled(RKSysGetDlgItem(d, id)); };
                                EXPECT_FALSE(enabled(PLX_IDC_BOOKMARK_GOTO));
                                EXPECT_FALSE(enabled(PLX_IDC_BOOKMARK_DELETE));
                                EXPECT_TRUE(enabled(PLX_IDC_BOOKMARK_CLEAR));
                                Select(d, 0);
                                EXPECT_TRUE(enabled(PLX_IDC_BOOKMARK_GOTO));
                                EXPECT_TRUE(enabled(PLX_IDC_BOOKMARK_DELETE));
                                Click(d, PLX_IDC_BOOKMARK_CLEAR); // answered Cancel: kept
                                EXPECT_EQ(RKSysSendMessage(RKSysGetDlgItem(d, PLX_IDC_BOOKMARK_LIST), RK_LB_GETCOUNT, 0, 0), 2);
                                answer = RK_IDOK;
                                Click(d, PLX_IDC_BOOKMARK_CLEAR);
                                EXPECT_EQ(RKSysSendMessage(RKSysGetDlgItem(d, PLX_IDC_BOOKMARK_LIST), RK_LB_GETCOUNT, 0, 0), 0);
                                EXPECT_FALSE(enabled(PLX_IDC_BOOKMARK_CLEAR));
                                Click(d, RK_IDOK);
                            }});
    RKSysSetMessageBoxHandler(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(run.after.empty());
}

TEST(BookmarkDialog, GotoPostsThePageAndClosesAsOk)
{
    Bookmarks holder;
    BookmarkPublication several(true);
    // Go to without a selection does nothing; then a double click goes.
    BookmarkRun run = RunBookmarks(&several, {PageCode(1), PageCode(2), PageCode(3)}, PageCode(9),
                           {[](RKSysHWND d) {
                               Click(d, PLX_IDC_BOOKMARK_GOTO);
                               Select(d, 0);
                               Click(d, PLX_IDC_BOOKMARK_DELETE); // an edit before going survives
                               RKSysHWND box = RKSysGetDlgItem(d, PLX_IDC_BOOKMARK_LIST);
                               RKSysSendMessage(box, RK_WM_LBUTTONDBLCLK, 0,
                                                RKSysMakePointParam(5, 1 + RK_LISTBOX_ITEM_HEIGHT + 2));
                           }});
    EXPECT_EQ(run.result, RK_IDOK);
    ASSERT_EQ(holder.app->destinations.size(), 1u);
    EXPECT_EQ(holder.app->destinations[0], PageCode(3));
    EXPECT_EQ(holder.app->codes[0], PLXPlayer::kNavigate);
    EXPECT_EQ(holder.app->targets[0], PLXPlayer::kPlayerCode);
    EXPECT_EQ(run.after, (std::vector<PLXObjectCode>{PageCode(2), PageCode(3)}));
}

TEST(BookmarkDialog, AMissingPageKeepsItsPlaceSoDeleteAndGotoHitTheChosenEntry)
{
    Bookmarks holder;
    BookmarkPublication several(true);
    const PLXObjectCode gone = PageCode(77);
    BookmarkRun run = RunBookmarks(&several, {PageCode(1), gone, PageCode(3)}, PageCode(2),
                           {[](RKSysHWND d) {
                               Select(d, 2);
                               RKSysSendMessage(RKSysGetDlgItem(d, PLX_IDC_BOOKMARK_LIST), RK_WM_LBUTTONDBLCLK, 0,
                                                RKSysMakePointParam(5, 1 + 2 * RK_LISTBOX_ITEM_HEIGHT + 2));
                           }});
    EXPECT_EQ(run.shown, (std::vector<std::string>{"Page 1", gone.GetScriptName().GetText(), "Page 3"}));
    ASSERT_EQ(holder.app->destinations.size(), 1u);
    EXPECT_EQ(holder.app->destinations[0], PageCode(3));
    BookmarkRun deleted = RunBookmarks(&several, {PageCode(1), gone, PageCode(3)}, PageCode(2),
                               {[](RKSysHWND d) {
                                    Select(d, 1);
                                    Click(d, PLX_IDC_BOOKMARK_DELETE);
                                    Click(d, RK_IDOK);
                                }});
    EXPECT_EQ(deleted.after, (std::vector<PLXObjectCode>{PageCode(1), PageCode(3)}));
}

// ---- the cover ----

TEST(CoverWindow, LayoutTable)
{
    struct Case {
        bool has1;
        int32_t w1, h1;
        bool has2;
        int32_t w2, h2;
        RKRect first, second, area;
    } cases[] = {
        {true, 400, 300, true, 200, 50, RKRect(0, 0, 400, 300), RKRect(100, 250, 300, 300), RKRect(0, 0, 400, 300)},
        {false, 0, 0, true, 200, 50, RKRect(0, 0, 0, 0), RKRect(0, -50, 200, 0), RKRect(0, 0, 200, 0)},
        {true, 100, -80, true, 301, 20, RKRect(100, 0, 200, 80), RKRect(0, 60, 301, 80), RKRect(0, 0, 301, 80)},
        {true, 64, 48, false, 0, 0, RKRect(0, 0, 64, 48), RKRect(0, 0, 0, 0), RKRect(0, 0, 64, 48)},
        {false, 0, 0, false, 0, 0, RKRect(0, 0, 0, 0), RKRect(0, 0, 0, 0), RKRect(0, 0, -1, -1)},
    };
    for (const Case& c : cases) {
        RKRect first, second, area;
        PLXShellPictures::Layout(c.has1, c.w1, c.h1, c.has2, c.w2, c.h2, first, second, area);
        EXPECT_EQ(first, c.first) << c.w1;
        EXPECT_EQ(second, c.second) << c.w1;
        EXPECT_EQ(area, c.area) << c.w1;
    }
}

TEST(CoverWindow, ShowsThePicturesTopMostInTheMiddleOfTheScreen)
{
    App app;
    ColourPictures pictures;
    pictures.table[{1, 20}] = {400, 300, 0x00FF0000u}; // blue
    pictures.table[{2, 12}] = {200, 50, 0x0000FFFFu};  // yellow
    SourceScope scope(&pictures);
    EXPECT_FALSE(PLXCoverWindow::LayeredWindowsAvailable()); // no per-pixel alpha here
    {
        PLXCoverWindow cover(0);
        EXPECT_EQ(PLXCoverWindow::GetCurrent(), &cover);
        RKSysHWND h = cover.GetWindow();
        ASSERT_NE(h, 0u);
        EXPECT_FALSE(cover.IsLayered());
        EXPECT_EQ(cover.GetClientRect(), RKRect(0, 0, 400, 300));
        EXPECT_EQ(cover.GetPictures().GetRect(1), RKRect(100, 250, 300, 300));
        RKSysRect r = WindowRect(h);
        EXPECT_EQ(r.left, (RKSysGetScreenWidth() - 400) / 2);
        EXPECT_EQ(r.top, (RKSysGetScreenHeight() - 300) / 2);
        EXPECT_EQ(r.right - r.left, 400); // borderless
        EXPECT_TRUE(RKSysIsWindowVisible(h));
        EXPECT_TRUE(RKSysGetWindowLong(h, RK_GWL_EXSTYLE) & RK_WS_EX_TOPMOST);
        EXPECT_EQ(ClientPixel(h, 10, 10), 0x000000FFu);
        EXPECT_EQ(ClientPixel(h, 150, 280), 0x00FFFF00u);
        EXPECT_EQ(ClientPixel(h, 50, 280), 0x000000FFu);
        // A paint presents the pictures again.
        RKSysInvalidateRect(h, nullptr, false);
        RKSysUpdateWindow(h);
        EXPECT_EQ(ClientPixel(h, 150, 280), 0x00FFFF00u);
    }
    EXPECT_EQ(PLXCoverWindow::GetCurrent(), nullptr);
}

TEST(CoverWindow, WithoutPicturesLeavesNoWindow)
{
    App app;
    ColourPictures none;
    SourceScope scope(&none);
    size_t before = RKSysGetTopLevelWindows().size();
    PLXCoverWindow cover(0);
    EXPECT_EQ(cover.GetWindow(), 0u);
    EXPECT_EQ(cover.GetClientRect().right, -1);
    EXPECT_EQ(RKSysGetTopLevelWindows().size(), before);
    EXPECT_EQ(none.asked.size(), 3u);
}

// ---- kiosk filter ----

TEST(KioskHook, TaskSwitchKeysAreSwallowedOthersPassOn)
{
    ASSERT_TRUE(PLXInstallKioskKeyboardHook());
    // A hook installed earlier is the next one: it sees what the filter passes on.
    static std::vector<uint32_t> passed;
    passed.clear();
    RKSysHHOOK next = 0;
    PLXRemoveKioskKeyboardHook();
    next = RKSysSetWindowsHookEx(RK_WH_KEYBOARD_LL, [](int32_t, RKSysWPARAM, RKSysLPARAM l) -> RKSysLRESULT {
        passed.push_back(reinterpret_cast<const RKSysKbdLLHookStruct*>(l)->vkCode);
        return 0;
    });
    ASSERT_TRUE(PLXInstallKioskKeyboardHook());
    struct Case {
        uint32_t vk;
        bool alt, ctrl, shift, up;
        bool swallowed;
    } cases[] = {
        {RK_VK_TAB, true, false, false, false, true},   {RK_VK_TAB, true, false, true, true, true},
        {RK_VK_ESCAPE, true, false, false, false, true}, {RK_VK_ESCAPE, false, true, false, false, true},
        {RK_VK_ESCAPE, false, true, true, true, true},   {0x5B, false, false, false, false, true},
        {0x5C, false, false, false, true, true},         {RK_VK_TAB, false, false, false, false, false},
        {RK_VK_ESCAPE, false, false, false, false, false}, {'A', true, false, false, false, false},
    };
    for (const Case& c : cases) {
        passed.clear();
        RKSysSetKeyState(RK_VK_CONTROL, c.ctrl);
        RKSysSetKeyState(RK_VK_SHIFT, c.shift);
        RKSysKbdLLHookStruct record{};
        record.vkCode = c.vk;
        record.flags = (c.alt ? RK_LLKHF_ALTDOWN : 0u) | (c.up ? RK_LLKHF_UP : 0u);
        RKSysLRESULT r = PLXKioskKeyboardHook(RK_HC_ACTION, RK_WM_KEYDOWN, reinterpret_cast<RKSysLPARAM>(&record));
        EXPECT_EQ(r != 0, c.swallowed) << c.vk << c.alt << c.ctrl;
        EXPECT_EQ(passed.empty(), c.swallowed) << c.vk;
    }
    // Another hook code always goes on.
    passed.clear();
    RKSysKbdLLHookStruct tab{};
    tab.vkCode = RK_VK_TAB;
    tab.flags = RK_LLKHF_ALTDOWN;
    EXPECT_EQ(PLXKioskKeyboardHook(3, RK_WM_KEYDOWN, reinterpret_cast<RKSysLPARAM>(&tab)), 0);
    EXPECT_EQ(passed.size(), 1u);
    RKSysSetKeyState(RK_VK_CONTROL, false);
    RKSysSetKeyState(RK_VK_SHIFT, false);
    PLXRemoveKioskKeyboardHook();
    RKSysUnhookWindowsHookEx(next);
}

TEST(KioskHook, SwallowedKeysNeverReachTheWindow)
{
    App app;
    RKSysWndClass wc;
    wc.className = "KioskProbe";
    wc.proc = [](RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l) -> RKSysLRESULT {
        if (m == RK_WM_KEYDOWN || m == RK_WM_SYSKEYDOWN)
            RKSysSetWindowLong(h, 0, RKSysGetWindowLong(h, 0) * 256 + int32_t(w));
        return RKSysDefWindowProc(h, m, w, l);
    };
    wc.cbWndExtra = 4;
    RKSysRegisterClass(wc);
    RKSysHWND h = RKSysCreateWindowEx(0, "KioskProbe", "", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 50, 50, 0, 0);
    RKSysSetFocus(h);
    ASSERT_TRUE(PLXInstallKioskKeyboardHook());
    RKSysInput::Key(RK_VK_MENU, true);
    RKSysInput::Key(RK_VK_TAB, true); // Alt+Tab: swallowed
    RKSysInput::Key(RK_VK_TAB, false);
    RKSysInput::Key(RK_VK_MENU, false);
    RKSysInput::Key(0x5B, true);
    RKSysInput::Key(0x5B, false);
    RKSysInput::Key('B', true);
    RKSysInput::Key('B', false);
    PLXRemoveKioskKeyboardHook();
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE))
        RKSysDispatchMessage(msg);
    // Only Alt itself and B arrived.
    EXPECT_EQ(RKSysGetWindowLong(h, 0), RK_VK_MENU * 256 + 'B');
    EXPECT_FALSE(RKSysIsKeyDown(RK_VK_TAB));
    RKSysDestroyWindow(h);
    // Headless there is nothing to grab the keyboard from.
    EXPECT_FALSE(RKSysGrabKeyboard(h, true));
}

// ---- search plug-in ----

std::string ProgramFolder()
{
    std::string program = PLXPlayerCommandLine::GetProgramPath();
    return program.substr(0, program.find_last_of('/') + 1);
}

TestSearchState* PluginState()
{
    // The copy the player loaded from its own folder.
    void* lib = dlopen((ProgramFolder() + PLXSearchPlugin::kFileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return nullptr;
    auto get = reinterpret_cast<TestSearchState* (*)()>(dlsym(lib, "searchTestState"));
    dlclose(lib);
    return get ? get() : nullptr;
}

class SearchApp : public RecordingApp {
public:
    using RecordingApp::RecordingApp;
};

TEST(SearchPlugin, LoadsBesideThePlayerAndRunsTheSearcherOnce)
{
    Bookmarks holder;
    PLXPlayerApp& app = *holder.app;
    // Without a dictionary nothing is loaded and searching answers 0.
    app.LoadSearchPlugin();
    EXPECT_FALSE(app.IsDictionaryLoaded());
    EXPECT_EQ(app.LaunchSearcher(5, false), 0);
    EXPECT_EQ(app.LaunchSearcher(5, true), 1);
    const uint8_t words[] = {'S', 'R', 'C', 'H', 1, 2, 3};
    auto* buffer = new uint8_t[sizeof words];
    std::memcpy(buffer, words, sizeof words);
    app.SetSearchDictionary(buffer, int32_t(sizeof words));
    app.LoadSearchPlugin();
    ASSERT_TRUE(app.IsDictionaryLoaded()) << "the test plug-in sits beside the test program";
    EXPECT_EQ(app.GetSearchDictionary(), nullptr); // handed over and freed
    TestSearchState* state = PluginState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->dictionary, std::vector<uint8_t>(words, words + sizeof words));
    EXPECT_EQ(app.LaunchSearcher(7, false), 1007);
    EXPECT_TRUE(app.IsSearcherRunning());
    EXPECT_EQ(state->application, static_cast<void*>(&app));
    EXPECT_EQ(state->value, 7);
    // While it runs, a second launch does not call the plug-in.
    EXPECT_EQ(app.LaunchSearcher(8, false), 0);
    EXPECT_EQ(state->launches, 1);
    // The loop's messages pass the searcher's filter while it runs.
    RKSysMSG mine{};
    mine.message = 0x7F00;
    RKSysMSG other{};
    other.message = RK_WM_KEYDOWN;
    EXPECT_TRUE(app.FilterSearcherMessage(&mine));
    EXPECT_FALSE(app.FilterSearcherMessage(&other));
    // The reader picks a result: a go-to request for page 0/4/7.
    const int32_t record[2] = {0, 7};
    ASSERT_NE(state->callback, nullptr);
    state->callback(record);
    EXPECT_FALSE(app.IsSearcherRunning());
    ASSERT_EQ(holder.app->destinations.size(), 1u);
    EXPECT_EQ(holder.app->destinations[0], PLXObjectCode(0, 4, 7));
    EXPECT_EQ(holder.app->codes[0], PLXPlayer::kNavigate);
    EXPECT_FALSE(app.FilterSearcherMessage(&mine)); // not running: not filtered
    // A new search; closed without a choice: no request.
    EXPECT_EQ(app.LaunchSearcher(9, false), 1009);
    state->callback(nullptr);
    EXPECT_FALSE(app.IsSearcherRunning());
    EXPECT_EQ(holder.app->destinations.size(), 1u);
    EXPECT_EQ(state->launches, 2);
}

TEST(Controls, NoComServerIsRegisteredAndTheRunGoesOn)
{
    App app;
    app.app->RegisterControls();
    EXPECT_FALSE(app.app->IsOleReady());
}

// ---- publication fonts ----

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PublicationFonts, PatternOrderAnyCaseDamagedSkippedAndRemovedAtShutdown)
{
    RKTestTempDir dir;
    const std::string sans = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const std::string serif = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    ASSERT_FALSE(sans.empty());
    ASSERT_FALSE(serif.empty());
    // Bitmap-font names come first whatever the names; FreeType reads by content.
    dir.Write("a.TTF", sans);
    dir.Write("z.fon", serif);
    dir.Write("cut.ttf", sans.substr(0, 200));
    dir.Write("notes.txt", "x");
    // A name both "*.f*" and "*.ttf" list keeps the first listing's place
    // among the TrueType files; a folder is no font.
    dir.Write("b.f.ttf", serif);
    ASSERT_EQ(::mkdir((dir.Path() + "/folder.ttf").c_str(), 0755), 0);
    App app;
    app.app->GetFileManager()->SetPublicationFolder((dir.Path() + "/").c_str());
    app.app->InstallFonts();
    std::vector<std::string> installed;
    for (auto p = app.app->GetInstalledFonts().GetHeadPosition(); p;)
        installed.push_back(app.app->GetInstalledFonts().GetNext(p).GetText());
    EXPECT_EQ(installed, (std::vector<std::string>{dir.Path() + "/z.fon", dir.Path() + "/b.f.ttf", dir.Path() + "/a.TTF"}));
    app.app->RemoveFonts();
    EXPECT_TRUE(app.app->GetInstalledFonts().IsEmpty());
    // Removed from the process: removing again finds nothing.
    EXPECT_FALSE(RKSysRemoveFontResource((dir.Path() + "/z.fon").c_str()));
}

} // namespace

namespace {

// The demo with internal pictures 1 and 2 in the publication's own format.
std::string DemoWithPictures(const std::string& pictures)
{
    std::ifstream in(RKTestSourceDir() + "/tools/demo/demo.plxd");
    std::stringstream text;
    text << in.rdbuf();
    return RKTestWritePublication(text.str() + pictures);
}

} // namespace

TEST(CoverWindow, ShowsThePublicationsOwnPictures)
{
    struct Case {
        const char* pictures;
        RKRect client;
        std::vector<std::pair<RKPoint, uint32_t>> pixels; // 0x00RRGGBB
    } cases[] = {
        // 24-bit fill runs above, 32-bit raw rows on its bottom edge, centred.
        {"resource 1 picture 40 30 24 0x000000FF\nresource 2 picture 20 10 32 0x00FF0000\n",
         RKRect(0, 0, 40, 30),
         {{{0, 0}, 0x00FF0000}, {{39, 19}, 0x00FF0000}, {{9, 25}, 0x00FF0000}, {{10, 20}, 0x000000FF},
          {{29, 29}, 0x000000FF}, {{30, 25}, 0x00FF0000}}},
        // Picture 1 alone.
        {"resource 1 picture 16 8 24 0x0000FF00\n", RKRect(0, 0, 16, 8), {{{0, 0}, 0x0000FF00}, {{15, 7}, 0x0000FF00}}},
        // A damaged picture 1 (not the format) leaves picture 2 only: an empty
        // first rectangle, so the cover is as wide as picture 2 and 0 high.
        {"resource 1 chars \"PLXI not really\"\nresource 2 picture 12 6 24 0x00FFFFFF\n", RKRect(0, 0, 12, 0), {}},
    };
    for (const Case& c : cases) {
        const std::string path = DemoWithPictures(c.pictures);
        ASSERT_FALSE(path.empty());
        App app;
        ASSERT_EQ(app.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
        ASSERT_NE(PLXShellPictures::GetSource(), nullptr);
        // Loading a local publication shows its cover.
        PLXCoverWindow* cover = app.app->GetCoverWindow();
        ASSERT_NE(cover, nullptr) << c.pictures;
        EXPECT_EQ(cover->GetClientRect(), c.client) << c.pictures;
        RKSysHWND h = cover->GetWindow();
        for (const auto& [at, rgb] : c.pixels)
            EXPECT_EQ(ClientPixel(h, at.x, at.y), rgb) << c.pictures << " at " << at.x << "," << at.y;
        app.app->ShutDown();
    }
}

TEST(DownloadDialog, ShowsThePublicationsOwnPicturesAboveItsControls)
{
    const std::string path = DemoWithPictures("resource 1 picture 120 40 24 0x00FF0000\n"
                                              "resource 2 picture 60 20 24 0x0000FF00\n");
    ASSERT_FALSE(path.empty());
    App app;
    ASSERT_EQ(app.app->LoadPublication(RKString(path.c_str())), PLXPlayerApp::kLoaded);
    {
        RKDownloadProgressDialog dialog(0);
        RKSysHWND window = dialog.Create();
        ASSERT_NE(window, 0u);
        EXPECT_EQ(dialog.GetImageArea(), RKRect(0, 0, 120, 40));
        EXPECT_EQ(dialog.GetPictures().GetRect(1), RKRect(30, 20, 90, 40));
        RKSysUpdateWindow(window);
        EXPECT_EQ(ClientPixel(window, 5, 5), 0x000000FFu);
        EXPECT_EQ(ClientPixel(window, 60, 30), 0x0000FF00u);
        EXPECT_EQ(ClientPixel(window, 5, 30), 0x000000FFu);
    }
    app.app->ShutDown();
}
