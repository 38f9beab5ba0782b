#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDialogControls.h"
#include "platform/RKSysIcon.h"
#include "platform/RKSysResource.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "platform/RKSysListView.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysFolderDialog.h"
#include "platform/RKSysSaveFileDialog.h"
#include "platform/RKSysODBCDialogs.h"
#include "testsupport/RKTestTempDir.h"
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
    // Text typed, then keys pressed; each batch goes after the one before,
    // whatever the clock says.
    void Type(const char* text, std::vector<int32_t> keys)
    {
        uint64_t t = std::max(RKSysGetTickCount64() + 100, m_lastTyped + 1);
        std::vector<RKSysInputEvent> events;
        if (text && *text) {
            RKSysInputEvent c;
            c.time = t++;
            c.kind = RKSysInputEvent::Char;
            c.text = text;
            events.push_back(c);
        }
        for (int32_t vk : keys) {
            RKSysInputEvent e;
            e.time = t++;
            e.value = vk;
            e.kind = RKSysInputEvent::KeyDown;
            events.push_back(e);
            e.kind = RKSysInputEvent::KeyUp;
            events.push_back(e);
        }
        m_lastTyped = t;
        backend->Queue(events);
    }
    Seen seen;
    uint64_t m_lastTyped = 0;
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

// Closing the owner while the dialog runs ends the dialog as cancelled; the
// owner closes after it, once the code that ran the dialog has gone on.
TEST_F(Dialogs, ClosingTheOwnerEndsTheDialogFirst)
{
    RKSysHWND owner = MakeTop();
    Drain();
    RKSysInputEvent quit;
    quit.time = RKSysGetTickCount64() + 50;
    quit.kind = RKSysInputEvent::Quit;
    backend->Queue({quit});
    seen = Seen();
    EXPECT_EQ(RKSysDialogBoxParam(&g_dialogModule, 200, owner, TestDialogProc, 0), RK_IDCANCEL);
    ASSERT_TRUE(RKSysIsWindow(owner));
    EXPECT_TRUE(RKSysIsWindowEnabled(owner));
    Drain();
    EXPECT_FALSE(RKSysIsWindow(owner));
    backend->ClearQueue();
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

TEST_F(Dialogs, ListViewColumnsItemsAndAutosize)
{
    RKSysInitCommonControls();
    RKSysHWND top = MakeTop();
    RKSysHWND list = RKSysCreateWindowEx(0, "SysListView32", "List1",
                                         RK_WS_CHILD | RK_WS_VISIBLE | RK_WS_BORDER | RK_LVS_REPORT, 0, 0, 300, 100,
                                         top, 1002);
    ASSERT_NE(list, 0u);
    char file[] = "File", error[] = "Error";
    RKSysLVColumnA column{RK_LVCF_TEXT, 0, 0, file, 0, 0};
    EXPECT_EQ(RKSysSendMessage(list, RK_LVM_INSERTCOLUMNA, 0, reinterpret_cast<RKSysLPARAM>(&column)), 0);
    column.pszText = error;
    EXPECT_EQ(RKSysSendMessage(list, RK_LVM_INSERTCOLUMNA, 1, reinterpret_cast<RKSysLPARAM>(&column)), 1);
    const char* rows[][2] = {{"C:\\a much longer path\\file.txt", "File not found"}, {"C:\\b", ""}};
    for (int n = 0; n < 2; ++n) {
        RKSysLVItemA item{};
        item.mask = RK_LVIF_TEXT;
        item.iItem = n;
        item.pszText = const_cast<char*>(rows[n][0]);
        EXPECT_EQ(RKSysSendMessage(list, RK_LVM_INSERTITEMA, 0, reinterpret_cast<RKSysLPARAM>(&item)), n);
        item.iSubItem = 1;
        item.pszText = const_cast<char*>(rows[n][1]);
        EXPECT_EQ(RKSysSendMessage(list, RK_LVM_SETITEMTEXTA, static_cast<RKSysWPARAM>(n), reinterpret_cast<RKSysLPARAM>(&item)), 1);
    }
    EXPECT_EQ(RKSysSendMessage(list, RK_LVM_GETITEMCOUNT, 0, 0), 2);
    char buffer[64];
    RKSysLVItemA get{};
    get.iSubItem = 1;
    get.pszText = buffer;
    get.cchTextMax = sizeof buffer;
    RKSysSendMessage(list, RK_LVM_GETITEMTEXTA, 0, reinterpret_cast<RKSysLPARAM>(&get));
    EXPECT_STREQ(buffer, "File not found");
    get.iSubItem = 0;
    RKSysSendMessage(list, RK_LVM_GETITEMTEXTA, 1, reinterpret_cast<RKSysLPARAM>(&get));
    EXPECT_STREQ(buffer, "C:\\b");

    RKSysSendMessage(list, RK_LVM_SETCOLUMNWIDTH, 0, RK_LVSCW_AUTOSIZE & 0xFFFF);
    RKSysSendMessage(list, RK_LVM_SETCOLUMNWIDTH, 1, RK_LVSCW_AUTOSIZE_USEHEADER & 0xFFFF);
    int32_t first = static_cast<int32_t>(RKSysSendMessage(list, RK_LVM_GETCOLUMNWIDTH, 0, 0));
    int32_t second = static_cast<int32_t>(RKSysSendMessage(list, RK_LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_GT(first, 100) << "the widest path";
    RKSysRect client;
    RKSysGetClientRect(list, client);
    EXPECT_EQ(first + second, client.right) << "the last column fills the rest";
    Drain(); // paints without faults

    // Rows beyond the client scroll.
    for (int n = 2; n < 20; ++n) {
        RKSysLVItemA item{};
        item.mask = RK_LVIF_TEXT;
        item.iItem = n;
        item.pszText = file;
        RKSysSendMessage(list, RK_LVM_INSERTITEMA, 0, reinterpret_cast<RKSysLPARAM>(&item));
    }
    RKSysSendMessage(list, RK_WM_VSCROLL, RK_SB_PAGEDOWN, 0);
    EXPECT_GT(RKSysSendMessage(list, RK_LVM_GETTOPINDEX, 0, 0), 0);
    RKSysSendMessage(list, RK_WM_VSCROLL, RK_SB_THUMBPOSITION | (100u << 16), 0);
    EXPECT_EQ(RKSysSendMessage(list, RK_LVM_GETTOPINDEX, 0, 0), 20 - (client.bottom - RK_LISTVIEW_ROW_HEIGHT - 2) / RK_LISTVIEW_ROW_HEIGHT);
    Drain();
}

TEST_F(Dialogs, SaveFileDialogNamesFilesAndAsksBeforeReplacing)
{
    RKSysMessageBoxWindow::Install();
    RKTestTempDir folder;
    folder.Write("old.log", "x");
    folder.Write("Other.LOG", "x");
    folder.Write("notes.txt", "x");
    const char filter[] = "Logs (*.log)\0*.log\0All (*.*)\0*.*\0";
    char name[260] = {};
    RKSysOpenFileNameA ofn;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = folder.Path().c_str();
    ofn.flags = RK_OFN_OVERWRITEPROMPT;


    // A new name without an extension is kept as typed.
    Type("fresh", {RK_VK_RETURN});
    ASSERT_TRUE(RKSysGetSaveFileName(ofn));
    EXPECT_EQ(std::string(name), folder.Path() + "/fresh");

    // An existing file: No keeps the dialog, then Yes replaces.
    name[0] = '\0';
    Type("old.log", {RK_VK_RETURN, 'N', RK_VK_RETURN, 'Y'});
    ASSERT_TRUE(RKSysGetSaveFileName(ofn));
    EXPECT_EQ(std::string(name), folder.Path() + "/old.log");

    // Cancel leaves the buffer alone.
    std::strcpy(name, "keep");
    Type(nullptr, {RK_VK_ESCAPE});
    EXPECT_FALSE(RKSysGetSaveFileName(ofn));
    EXPECT_STREQ(name, "keep");
    RKSysSetMessageBoxHandler(nullptr);
}

TEST_F(Dialogs, OpenDialogShowsTheChosenFilterAndWantsAnExistingFile)
{
    RKSysMessageBoxWindow::Install();
    RKTestTempDir folder;
    folder.Write("notes.txt", "x");
    const char filter[] = "Logs\0*.log\0Texts\0*.txt;*.text\0";
    char name[260] = "suggested.txt";
    RKSysOpenFileNameA ofn;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = folder.Path().c_str();
    ofn.flags = RK_OFN_FILEMUSTEXIST;
    ofn.nFilterIndex = 2;
    // The typed name replaces the suggested one; a missing file is refused
    // with a message (Return closes it), then an existing one is taken.
    Type("gone.txt", {RK_VK_RETURN, RK_VK_RETURN});
    Type(nullptr, {RK_VK_BACK, RK_VK_BACK, RK_VK_BACK, RK_VK_BACK, RK_VK_BACK, RK_VK_BACK, RK_VK_BACK, RK_VK_BACK});
    Type("notes.txt", {RK_VK_RETURN});
    ASSERT_TRUE(RKSysGetOpenFileName(ofn));
    EXPECT_EQ(std::string(name), folder.Path() + "/notes.txt");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // An index past the list shows the first filter.
    ofn.nFilterIndex = 9;
    Type(nullptr, {RK_VK_RETURN});
    ASSERT_TRUE(RKSysGetOpenFileName(ofn));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    Type(nullptr, {RK_VK_ESCAPE});
    EXPECT_FALSE(RKSysGetOpenFileName(ofn));
    RKSysSetMessageBoxHandler(nullptr);
}

namespace {

int32_t SelectFolder(RKSysHWND dialog, uint32_t message, RKSysLPARAM, RKSysLPARAM data)
{
    if (message == RK_BFFM_INITIALIZED)
        RKSysSendMessage(dialog, RK_BFFM_SETSELECTIONA, 1, data);
    return 0;
}

std::string ChosenFolder(const RKSysBrowseInfoA& info)
{
    RKSysItemIdList* item = RKSysSHBrowseForFolder(info);
    char path[260] = {};
    const bool has = RKSysSHGetPathFromIDList(item, path);
    RKSysCoTaskMemFree(item);
    return item ? (has ? std::string(path) : "<no path>") : "<cancelled>";
}

} // namespace

TEST_F(Dialogs, FolderDialogStartsWhereTheCallbackSaysAndTakesExistingFolders)
{
    RKSysMessageBoxWindow::Install();
    RKTestTempDir folder;
    folder.Write("sub/x.txt", "x");
    const std::string start = folder.Path();
    RKSysBrowseInfoA info;
    info.lpszTitle = "Where?";
    info.ulFlags = RK_BIF_RETURNONLYFSDIRS | RK_BIF_RETURNFSANCESTORS;
    info.lpfn = SelectFolder;
    info.lParam = reinterpret_cast<RKSysLPARAM>(start.c_str());
    // Return takes the selected start.
    Type(nullptr, {RK_VK_RETURN});
    EXPECT_EQ(ChosenFolder(info), start);
    // Typing replaces it; a folder that does not exist is refused.
    Type((start + "/none").c_str(), {RK_VK_RETURN, RK_VK_RETURN});
    Type(nullptr, {RK_VK_BACK, RK_VK_BACK, RK_VK_BACK, RK_VK_BACK});
    Type("sub", {RK_VK_RETURN});
    EXPECT_EQ(ChosenFolder(info), start + "/sub");
    Type(nullptr, {RK_VK_ESCAPE});
    EXPECT_EQ(ChosenFolder(info), "<cancelled>");
    RKSysSetMessageBoxHandler(nullptr);
}

namespace {

char g_iconModule;

// An .ico of one 4x4 image: opaque red, half-transparent blue, clear.
std::vector<uint8_t> SmallIcon()
{
    std::vector<uint8_t> out;
    auto u8 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](uint32_t v) { u8(v); u8(v >> 8); };
    auto u32 = [&](uint32_t v) { u16(v); u16(v >> 16); };
    u16(0), u16(1), u16(1);
    u8(4), u8(4), u8(0), u8(0), u16(1), u16(32), u32(40 + 64 + 16), u32(22);
    u32(40), u32(4), u32(8), u16(1), u16(32), u32(0), u32(64), u32(0), u32(0), u32(0), u32(0);
    for (int row = 3; row >= 0; --row) // bottom-up rows of BGRA
        for (int x = 0; x < 4; ++x) {
            if (row == 0)
                u8(0), u8(0), u8(255), u8(255); // red, opaque
            else if (row == 1)
                u8(255), u8(0), u8(0), u8(128); // blue at half
            else
                u8(0), u8(0), u8(0), u8(0);
        }
    for (int row = 0; row < 4; ++row)
        u32(0);
    return out;
}

const RKSysDialogTemplate kIconDialog = {
    "Icons", RK_WS_POPUP | RK_DS_SETFONT, 0, 0, 60, 40, "MS Sans Serif", 8,
    {
        {1000, "Static", "#7", RK_SS_ICON | RK_WS_VISIBLE, 0, 0, 21, 20},
        {1001, "Static", "#8", RK_SS_ICON | RK_WS_VISIBLE, 30, 0, 21, 20}, // no such icon
    },
};

} // namespace

TEST_F(Dialogs, IconStaticsDrawTheirModulesIconResource)
{
    static const std::vector<uint8_t> icon = SmallIcon();
    RKSysRegisterResource(&g_iconModule, RK_RT_ICON_FILE, 7, icon.data(), icon.size());
    RKSysRegisterDialogTemplate(&g_iconModule, 1, &kIconDialog);
    EXPECT_EQ(RKSysLoadIcon(&g_iconModule, 8), 0u);
    const RKSysHICON loaded = RKSysLoadIcon(&g_iconModule, 7);
    ASSERT_NE(loaded, 0u);
    EXPECT_EQ(RKSysLoadIcon(&g_iconModule, 7), loaded) << "one handle per resource";

    RKSysHWND dialog = RKSysCreateDialogParam(&g_iconModule, 1, 0, nullptr, 0);
    ASSERT_NE(dialog, 0u);
    RKSysShowWindow(dialog, RK_SW_SHOW);
    RKSysHWND shown = RKSysGetDlgItem(dialog, 1000);
    RKSysHWND missing = RKSysGetDlgItem(dialog, 1001);
    EXPECT_EQ(static_cast<RKSysHICON>(RKSysSendMessage(shown, RK_STM_GETICON, 0, 0)), loaded);
    for (RKSysHWND h : {dialog, shown, missing})
        RKSysUpdateWindow(h);
    EXPECT_EQ(RKSysSendMessage(missing, RK_STM_GETICON, 0, 0), 0);
    RKSysWindowDC* wdc = RKSysGetDC(dialog);
    ASSERT_NE(wdc, nullptr);
    RKSysDC* dc = wdc->GetDC();
    ASSERT_NE(dc, nullptr);
    // The 4x4 image drawn at 32x32: eight rows a source row.
    const uint32_t face = RK_DIALOG_FACE_COLOR;
    auto half = [&](uint32_t over, uint32_t shift) {
        return ((over * 128 + ((face >> shift) & 0xFF) * 127 + 127) / 255) << shift;
    };
    EXPECT_EQ(dc->GetPixel(3, 2), 0x000000FFu) << "opaque red";
    EXPECT_EQ(dc->GetPixel(31, 7), 0x000000FFu);
    EXPECT_EQ(dc->GetPixel(5, 12), half(0, 0) | half(0, 8) | half(255, 16)) << "blue over the face at half";
    EXPECT_EQ(dc->GetPixel(5, 20), face) << "clear pixels leave the face";
    EXPECT_EQ(dc->GetPixel(50, 5), face) << "a static without its icon draws nothing";
    RKSysReleaseDC(dialog, wdc);
    RKSysDestroyWindow(dialog);
}

TEST(Resources, VersionBlockAndManifest)
{
    static char module;
    RKSysFixedFileInfo info;
    EXPECT_FALSE(RKSysGetModuleVersion(&module, info));
    EXPECT_EQ(RKSysGetCommonControlsVersion(&module), 5);
    static uint8_t block[128];
    const size_t size = RKSysBuildVersionBlock({0x00010000u, 3, 0x00020001u, 7, 0, 0x00040004u, 1}, block, sizeof block);
    ASSERT_EQ(size, 92u);
    EXPECT_EQ(RKSysBuildVersionBlock({}, block, 91), 0u) << "too small a buffer";
    RKSysRegisterResource(&module, RK_RT_VERSION, 1, block, size);
    ASSERT_TRUE(RKSysGetModuleVersion(&module, info));
    EXPECT_EQ(info.fileVersionMS, 0x00010000u);
    EXPECT_EQ(info.fileVersionLS, 3u);
    EXPECT_EQ(info.productVersionMS, 0x00020001u);
    EXPECT_EQ(info.productVersionLS, 7u);
    // The key is UTF-16 and the fixed part starts on a 4-byte boundary with its signature.
    EXPECT_EQ(std::memcmp(block + 6, "V\0S\0_\0V\0", 8), 0);
    EXPECT_EQ(std::memcmp(block + 40, "\xBD\x04\xEF\xFE", 4), 0);
    // Damaged blocks read as none.
    for (size_t cut : {size_t{0}, size_t{39}, size - 1}) {
        RKSysRegisterResource(&module, RK_RT_VERSION, 1, block, cut);
        EXPECT_FALSE(RKSysGetModuleVersion(&module, info)) << cut;
    }
    block[40] ^= 1;
    RKSysRegisterResource(&module, RK_RT_VERSION, 1, block, size);
    EXPECT_FALSE(RKSysGetModuleVersion(&module, info));

    static const char six[] = "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
                              "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"/>";
    static const char other[] = "<assemblyIdentity name=\"Microsoft.Windows.Common-Controls\"/>"
                                "<assemblyIdentity name=\"Other\" version=\"6.0.0.0\"/>";
    RKSysRegisterResource(&module, RK_RT_MANIFEST, 1, six, sizeof six - 1);
    EXPECT_EQ(RKSysGetCommonControlsVersion(&module), 6);
    RKSysRegisterResource(&module, RK_RT_MANIFEST, 1, other, sizeof other - 1);
    EXPECT_EQ(RKSysGetCommonControlsVersion(&module), 5);
}

namespace {

const RKSysDialogTemplate kFieldDialog = {
    "Field", RK_WS_POPUP | RK_WS_CAPTION | RK_DS_MODALFRAME | RK_DS_SETFONT, 0, 0, 150, 50, "MS Sans Serif", 8,
    {
        {1, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 20, 30, 50, 14},
        {2, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 80, 30, 50, 14},
        {300, "Edit", "", RK_ES_PASSWORD | RK_ES_AUTOHSCROLL | RK_WS_VISIBLE | RK_WS_TABSTOP, 5, 5, 140, 13},
    },
};

TEST_F(Dialogs, KeysTypedInAControlActForTheDialog)
{
    RKSysRegisterDialogTemplate(&g_dialogModule, 201, &kFieldDialog);
    RKSysHWND dialog = RKSysCreateDialogParam(&g_dialogModule, 201, 0, TestDialogProc, 0);
    ASSERT_NE(dialog, 0u);
    RKSysHWND field = RKSysGetDlgItem(dialog, 300);
    auto key = [&](int32_t vk) {
        RKSysMSG msg{};
        msg.hwnd = RKSysGetFocus() ? RKSysGetFocus() : field; // ending hides the dialog
        msg.message = RK_WM_KEYDOWN;
        msg.wParam = static_cast<RKSysWPARAM>(vk);
        return RKSysIsDialogMessage(dialog, msg);
    };
    // Tab walks the tab stops in template order and wraps.
    RKSysSetFocus(field);
    EXPECT_TRUE(key(RK_VK_TAB));
    EXPECT_EQ(RKSysGetFocus(), RKSysGetDlgItem(dialog, 1));
    EXPECT_TRUE(key(RK_VK_TAB));
    EXPECT_EQ(RKSysGetFocus(), RKSysGetDlgItem(dialog, 2));
    EXPECT_TRUE(key(RK_VK_TAB));
    EXPECT_EQ(RKSysGetFocus(), field);
    // Return presses the default button, Escape cancels; other keys go to the control.
    EXPECT_TRUE(key(RK_VK_RETURN));
    EXPECT_TRUE(key(RK_VK_ESCAPE));
    EXPECT_FALSE(key('A'));
    EXPECT_EQ(seen.commands, (std::vector<int32_t>{1, 2}));
    RKSysDestroyWindow(dialog);
}

} // namespace

TEST_F(Dialogs, DatabaseLoginAndDataSourceDialogsAnswerOrCancel)
{
    // A user given: the typing is the password.
    std::string user = "shop", password;
    Type("secret", {RK_VK_RETURN});
    ASSERT_TRUE(RKSysODBCAskLogin(0, "DSN=Shop;", user, password));
    EXPECT_EQ(user, "shop");
    EXPECT_EQ(password, "secret");
    // No user: the typing is the user, Tab moves to the password.
    user.clear();
    Type("ann", {RK_VK_TAB});
    Type("pw", {RK_VK_RETURN});
    ASSERT_TRUE(RKSysODBCAskLogin(0, "DSN=Shop;", user, password));
    EXPECT_EQ(user, "ann");
    EXPECT_EQ(password, "pw");
    // Escape cancels and leaves both as they were.
    Type(nullptr, {RK_VK_ESCAPE});
    EXPECT_FALSE(RKSysODBCAskLogin(0, "DSN=Shop;", user, password));
    EXPECT_EQ(user, "ann");

    // The data sources of the driver manager's user and system files.
    RKTestTempDir folder;
    folder.Write("user.ini", "[Alpha]\nDriver = X\n\n[Beta]\nDriver = Y\n");
    folder.Write("odbc.ini", "[Gamma]\nDriver = Z\n[Alpha]\nDriver = Z\n");
    folder.Write("odbcinst.ini", "[X]\nDriver = /nowhere.so\n");
    setenv("ODBCINI", (folder.Path() + "/user.ini").c_str(), 1);
    setenv("ODBCSYSINI", folder.Path().c_str(), 1);
    std::string name;
    Type(nullptr, {RK_VK_DOWN, RK_VK_RETURN});
    ASSERT_TRUE(RKSysODBCPickDataSource(0, name));
    EXPECT_EQ(name, "Beta");
    Type(nullptr, {RK_VK_DOWN, RK_VK_DOWN, RK_VK_RETURN});
    ASSERT_TRUE(RKSysODBCPickDataSource(0, name));
    EXPECT_EQ(name, "Gamma"); // Alpha is listed once
    Type(nullptr, {RK_VK_ESCAPE});
    EXPECT_FALSE(RKSysODBCPickDataSource(0, name));
    unsetenv("ODBCINI");
    unsetenv("ODBCSYSINI");
}
