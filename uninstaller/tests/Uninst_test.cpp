#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysIcon.h"
#include "platform/RKSysResource.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysRegistry.h"
#include "platform/RKSysWindow.h"
#include "testsupport/RKTestTempDir.h"
#include "rklib2/RKUtil2/RKException.h"
#include "uninstaller/RKUninst.h"
#include "uninstaller/RKUninstResources.h"

namespace {

char g_uninstModule;

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string Sqlite(const std::string& db, const std::string& sql)
{
    std::string command = "sqlite3 '" + db + "' \"" + sql + "\"";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

struct Uninstall : ::testing::Test {
    void SetUp() override
    {
        RKSysUseVirtualClock(true, 1000);
        backend = RKSysGetHeadlessBackend();
        ASSERT_NE(backend, nullptr);
        backend->ClearQueue();
        RKUninstRegisterResources(&g_uninstModule);
        RKSysMessageBoxWindow::Install();
        drive = root.Path() + "/c";
        std::filesystem::create_directories(drive);
        windows = root.Path() + "/windows";
        store = root.Path() + "/machine.db";
        setenv("RK_DRIVE_C", drive.c_str(), 1);
        setenv("RK_FOLDER_WINDOWS", windows.c_str(), 1);
        setenv("RK_REGISTRY_MACHINE", store.c_str(), 1);
        RKSysRegCloseStores();
        next = RKSysGetTickCount64() + 100;
    }
    void TearDown() override
    {
        RKSysRegCloseStores();
        unsetenv("RK_DRIVE_C");
        unsetenv("RK_FOLDER_WINDOWS");
        RKSysSetMessageBoxHandler(nullptr);
        RKSysWindowAccess::ResetForTests();
        backend->ClearQueue();
        RKSysUseVirtualClock(false);
    }
    void File(const std::string& relative, mode_t mode = 0644)
    {
        std::filesystem::path p = drive + "/" + relative;
        std::filesystem::create_directories(p.parent_path());
        FILE* f = std::fopen(p.c_str(), "w");
        std::fputs("x", f);
        std::fclose(f);
        chmod(p.c_str(), mode);
    }
    void Key(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values)
    {
        RKSysHKEY key = 0;
        std::string path = std::string(RKUninst::kUninstallKey) + "\\" + name;
        ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, path.c_str(), &key), RK_ERROR_SUCCESS);
        for (const auto& [n, v] : values)
            RKSysRegSetValueEx(key, n.c_str(), RK_REG_SZ, v.c_str(), static_cast<uint32_t>(v.size() + 1));
        RKSysRegCloseKey(key);
    }
    bool KeyExists(const std::string& name)
    {
        RKSysHKEY key = 0;
        std::string path = std::string(RKUninst::kUninstallKey) + "\\" + name;
        bool found = RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, path.c_str(), 0, RK_KEY_READ, &key) == RK_ERROR_SUCCESS;
        if (found)
            RKSysRegCloseKey(key);
        return found;
    }
    void SetCount(uint32_t count)
    {
        RKSysHKEY key = 0;
        ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, RKUninst::kSharedKey, &key), RK_ERROR_SUCCESS);
        uint8_t bytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0, 0};
        RKSysRegSetValueEx(key, RKUninst::kSharedCount, RK_REG_DWORD, bytes, 4);
        RKSysRegCloseKey(key);
    }
    // -1 when there is no count, -2 when the key is gone too.
    int64_t Count()
    {
        RKSysHKEY key = 0;
        if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, RKUninst::kSharedKey, 0, RK_KEY_READ, &key) != RK_ERROR_SUCCESS)
            return -2;
        uint8_t bytes[4] = {};
        uint32_t size = 4;
        int64_t count = -1;
        if (RKSysRegQueryValueEx(key, RKUninst::kSharedCount, nullptr, bytes, &size) == RK_ERROR_SUCCESS)
            count = bytes[0] | (bytes[1] << 8);
        RKSysRegCloseKey(key);
        return count;
    }
    void Keys(std::initializer_list<int32_t> keys)
    {
        std::vector<RKSysInputEvent> events;
        for (int32_t vk : keys) {
            RKSysInputEvent e;
            e.time = next;
            next += 10;
            e.kind = RKSysInputEvent::KeyDown;
            e.value = vk;
            events.push_back(e);
            e.kind = RKSysInputEvent::KeyUp;
            events.push_back(e);
        }
        backend->Queue(events);
    }
    std::vector<std::pair<std::string, std::string>> Failures(RKUninst& app)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto* node = app.GetFailureList().GetHead(); node; node = node->next)
            out.emplace_back(static_cast<const char*>(node->element.GetFilePath()),
                             static_cast<const char*>(node->element.GetErrorText()));
        return out;
    }

    RKSysHeadlessBackend* backend = nullptr;
    RKTestTempDir root;
    std::string drive, windows, store;
    uint64_t next = 0;
};

} // namespace

TEST_F(Uninstall, FilesFoldersAndKeyGo)
{
    File("P/a.txt");
    File("P/S/b.txt");
    File("P/c.txt");
    File("Other/keep.txt");
    File("A/B/C/d.txt");
    File("top.txt");
    Key("Product", {{"DisplayName", "My Product"},
                    {"File1", "C:\\P\\a.txt"},
                    {"File2", "C:\\P\\S\\b.txt"},
                    {"FILE3", "c:\\p\\c.txt"},
                    {"MyFile1", "C:\\Other\\keep.txt"},
                    {"Fil", "C:\\Other\\keep.txt"},
                    {"filename", "C:\\A\\B\\C\\d.txt"},
                    {"File9", "C:\\top.txt"}});
    RKUninst app(&g_uninstModule);
    app.SetModulePath(root.Path() + "/elsewhere/RKSetup"); // never unlinks the test
    Keys({'Y', RK_VK_RETURN});
    app.Uninstall("Product");
    EXPECT_TRUE(Failures(app).empty());
    EXPECT_FALSE(Exists(drive + "/P")) << "emptied folders go, the deeper first";
    EXPECT_FALSE(Exists(drive + "/A")) << "and their emptied parents";
    EXPECT_TRUE(Exists(drive + "/Other/keep.txt"));
    EXPECT_FALSE(Exists(drive + "/top.txt"));
    EXPECT_TRUE(Exists(drive)) << "a drive's folder is never removed";
    EXPECT_STREQ(static_cast<const char*>(app.GetDisplayName()), "My Product");
    RKSysRegCloseStores();
    EXPECT_EQ(Sqlite(store, "SELECT count(*) FROM keys WHERE CAST(name AS TEXT)='Product'"), "0");
    EXPECT_EQ(Sqlite(store, "SELECT count(*) FROM keys WHERE CAST(name AS TEXT)='UnInstall'"), "1");
}

TEST_F(Uninstall, FailuresAreRecordedAndReadOnlyNoKeepsTheFile)
{
    File("P/ro-yes.txt", 0444);
    File("P/ro-no.txt", 0444);
    File("P/twice.txt");
    std::filesystem::create_directories(drive + "/P/folder");
    Key("Product", {{"DisplayName", "Product"},
                    {"File1", "C:\\P\\ro-yes.txt"},
                    {"File2", "C:\\P\\ro-no.txt"},
                    {"File3", "C:\\P\\missing.txt"},
                    {"File4", "C:\\P\\folder"},
                    {"File5", "C:\\P\\twice.txt"},
                    {"File6", "C:\\P\\twice.txt"}});
    RKUninst app(&g_uninstModule);
    app.SetModulePath(root.Path() + "/elsewhere/RKSetup");
    // Confirm; files go last first: twice (x2), folder, missing, ro-no (No is the
    // default), ro-yes (Yes); then the finished dialog.
    Keys({'Y', RK_VK_RETURN, 'Y', RK_VK_RETURN});
    app.Uninstall("Product");
    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(Failures(app), (std::vector<Row>{{"C:\\P\\ro-no.txt", "Could not delete the file (read only?)"},
                                               {"C:\\P\\missing.txt", "File not found"},
                                               {"C:\\P\\folder", "Could not delete the file (read only?)"},
                                               {"C:\\P\\twice.txt", "File not found"}}));
    EXPECT_FALSE(Exists(drive + "/P/ro-yes.txt"));
    EXPECT_TRUE(Exists(drive + "/P/ro-no.txt"));
    EXPECT_FALSE(KeyExists("Product")) << "deleted whether or not files failed";
}

TEST_F(Uninstall, NoUnknownKeyAndCommandLines)
{
    File("P/a.txt");
    Key("My Product", {{"DisplayName", "Product"}, {"File1", "C:\\P\\a.txt"}});
    {
        RKUninst app(&g_uninstModule);
        Keys({'N'});
        app.Uninstall("My Product");
        EXPECT_TRUE(Exists(drive + "/P/a.txt"));
        EXPECT_TRUE(KeyExists("My Product"));
        Keys({RK_VK_RETURN}); // text 5
        app.Uninstall("Nothing");
    }
    // Command lines: quotes at either end only; empty ones refused.
    for (const char* line : {"", "\"", "\"\""}) {
        Keys({RK_VK_RETURN});
        EXPECT_EQ(RKUninstMain(&g_uninstModule, line), -1) << line;
    }
    Keys({RK_VK_RETURN});
    EXPECT_EQ(RKUninstMain(&g_uninstModule, std::string(256, 'k').c_str()), -1);
    // These runs are this test program's own: it passes for a shared copy in
    // the Windows folder, so that it does not remove itself.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    setenv("RK_FOLDER_WINDOWS", self.c_str(), 1);
    SetCount(10);
    for (const char* line : {"\"My Product\"", "\"My Product", "My Product\"", "My Product"}) {
        Key("My Product", {{"DisplayName", "Product"}});
        Keys({'Y', RK_VK_RETURN});
        EXPECT_EQ(RKUninstMain(&g_uninstModule, line), 0) << line;
        EXPECT_FALSE(KeyExists("My Product")) << line;
    }
    EXPECT_EQ(Count(), 6);
    EXPECT_TRUE(Exists("/proc/self/exe") && std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe")));
}

TEST_F(Uninstall, SharedCountInTheWindowsFolder)
{
    RKUninst app(&g_uninstModule);
    struct Case {
        int64_t stored; // -1: none
        const char* modulePath;
        bool result;
        int64_t after;
    };
    const std::string inWindows = windows + "/RKSetup";
    const std::string upperCase = root.Path() + "/WINDOWS/RKSetup"; // letters compared without case
    const Case cases[] = {
        {3, inWindows.c_str(), false, 2},
        {1, inWindows.c_str(), true, -2},
        {0, inWindows.c_str(), true, -2},
        {-1, inWindows.c_str(), true, -2},
        {3, upperCase.c_str(), false, 2},
        {3, "/elsewhere/RKSetup", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0) {
            SetCount(static_cast<uint32_t>(c.stored));
        } else {
            RKSysHKEY key = 0;
            RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, RKUninst::kSharedKey, &key);
            RKSysRegCloseKey(key);
        }
        app.SetModulePath(c.modulePath);
        EXPECT_EQ(app.UpdateSharedRefCount(), c.result);
        EXPECT_EQ(Count(), c.after);
        RKSysRegDeleteTree(RK_HKEY_LOCAL_MACHINE, RKUninst::kSharedKey);
    }
    // Another value keeps the key.
    SetCount(1);
    RKSysHKEY key = 0;
    RKSysRegOpenKey(RK_HKEY_LOCAL_MACHINE, RKUninst::kSharedKey, &key);
    RKSysRegSetValueEx(key, "Other", RK_REG_SZ, "x", 2);
    RKSysRegCloseKey(key);
    app.SetModulePath(inWindows);
    EXPECT_TRUE(app.UpdateSharedRefCount());
    EXPECT_EQ(Count(), -1);
}

TEST_F(Uninstall, ACountThatCannotBeWrittenKeepsTheSharedCopy)
{
    RKUninst app(&g_uninstModule);
    app.SetModulePath(windows + "/RKSetup");
    SetCount(3);
    RKSysRegCloseStores();
    setenv("RK_REGISTRY_MACHINE_READONLY", "1", 1);
    EXPECT_FALSE(app.UpdateSharedRefCount()) << "other products may still count on the copy";
    unsetenv("RK_REGISTRY_MACHINE_READONLY");
    RKSysRegCloseStores();
    EXPECT_EQ(Count(), 3);
}

TEST_F(Uninstall, ExceptionsLeavingTheRunAreReportedAndTheKeyStays)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* report; // the box that follows, or null for none
    } cases[] = {
        {"allocation", [] { throw RKNewFailException(1234); }, "New failed : 1234 bytes"},
        {"by pointer", [] { throw static_cast<RKException*>(new RKAssertException("file.cpp", 7)); }, nullptr},
        {"by value", [] { throw RKUserExitException(); }, nullptr},
        {"standard", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
        {"other", [] { throw 7; }, "Unknown Exception!"},
    };
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    setenv("RK_FOLDER_WINDOWS", self.c_str(), 1); // never unlinks this program
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File("P/a.txt");
        Key("Product", {{"DisplayName", "Product"}, {"File1", "C:\\P\\a.txt"}});
        std::vector<std::string> boxes;
        RKSysSetMessageBoxHandler([&](const char* text, const char*, uint32_t) -> int {
            boxes.emplace_back(text);
            if (boxes.size() == 1)
                c.raise(); // at the confirmation
            return RK_IDOK;
        });
        EXPECT_EQ(RKUninstMain(&g_uninstModule, "Product"), 0);
        RKSysSetMessageBoxHandler(nullptr);
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes.size(), c.report ? 2u : 1u);
        if (c.report && boxes.size() == 2) {
            EXPECT_EQ(boxes[1], c.report);
        }
        EXPECT_TRUE(KeyExists("Product")) << "the run stopped before the key's deletion";
        EXPECT_TRUE(Exists(drive + "/P/a.txt"));
    }
}

TEST_F(Uninstall, TheProgramRemovesItselfUnlessOthersShareIt)
{
    const std::string program = RKTestInBuild(RK_SETUP_IN_BUILD);
    std::string input = root.Path() + "/input.txt";
    FILE* f = std::fopen(input.c_str(), "w");
    std::fputs("100 key 89\n200 key 13\n", f);
    std::fclose(f);
    struct Case {
        std::string folder;
        int64_t count;
        bool stays;
    } cases[] = {{root.Path() + "/copy", -1, false}, {windows, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        File("P/a.txt");
        Key("Product", {{"DisplayName", "Product"}, {"File1", "C:\\P\\a.txt"}});
        if (c.count >= 0)
            SetCount(static_cast<uint32_t>(c.count));
        RKSysRegCloseStores();
        std::filesystem::create_directories(c.folder);
        std::string copy = c.folder + "/RKSetup";
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
        std::string command = "env RK_DISPLAY=headless RK_INPUT='" + input + "' '" + copy + "' Product";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(Exists(copy), c.stays);
        EXPECT_EQ(Exists(c.folder), c.stays);
        EXPECT_FALSE(Exists(drive + "/P/a.txt"));
        EXPECT_FALSE(KeyExists("Product"));
        if (c.count >= 0) {
            EXPECT_EQ(Count(), c.count - 1);
        }
    }
    // Without a key name: text 2 and 255.
    std::string command = "env RK_DISPLAY=headless RK_INPUT='" + input + "' '" + program + "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255);
}

TEST_F(Uninstall, XvfbSmokeAnsweredByXdotool)
{
    if (!std::getenv("RK_XVFB_FBDIR"))
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    File("P/a.txt");
    Key("Product", {{"DisplayName", "Product"}, {"File1", "C:\\P\\a.txt"}});
    RKSysRegCloseStores();
    std::string copy = root.Path() + "/copy/RKSetup";
    std::filesystem::create_directories(root.Path() + "/copy");
    std::filesystem::copy_file(RKTestInBuild(RK_SETUP_IN_BUILD), copy);
    // The question, then the finished dialog, each answered once it is
    // mapped and has the keyboard; the script's waits are bounded and say
    // what they waited for.
    std::string command = "env -u RK_DISPLAY sh '" + RKTestSourceDir() + "/uninstaller/tests/xvfb-answer.sh' '" + copy +
                          "' Product";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(Exists(drive + "/P/a.txt"));
    EXPECT_FALSE(KeyExists("Product"));
    EXPECT_FALSE(Exists(copy));
}

TEST(UninstallResources, IconVersionAndManifest)
{
    static char module;
    RKUninstRegisterResources(&module);
    RKSysFixedFileInfo version;
    ASSERT_TRUE(RKSysGetModuleVersion(&module, version));
    EXPECT_EQ(version.fileVersionMS, 0x00010000u);
    EXPECT_EQ(version.fileVersionLS, 0x00000003u);
    EXPECT_EQ(version.productVersionMS, 0x00010000u);
    EXPECT_EQ(version.productVersionLS, 0x00000003u);
    EXPECT_EQ(RKSysGetCommonControlsVersion(&module), 6);

    // The icon file as the system's tools read it: 32 and 16 pixels at 32 bits.
    std::string listing;
    if (FILE* pipe = popen(("icotool -l '" + RKTestInBuild(RK_SETUP_ICON_IN_BUILD) + "' 2>&1").c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, pipe))
            listing += line;
        pclose(pipe);
    }
    EXPECT_NE(listing.find("--width=32 --height=32 --bit-depth=32"), std::string::npos) << listing;
    EXPECT_NE(listing.find("--width=16 --height=16 --bit-depth=32"), std::string::npos) << listing;

    // The program's icon 103 holds the same pixels as ImageMagick decodes from the file.
    RKSysHICON icon = RKSysLoadIcon(&module, 103);
    ASSERT_NE(icon, 0u);
    auto data = RKSysGetCursorData(icon);
    ASSERT_TRUE(data && !data->animation.frames.empty());
    const RKSysCursorImage& image = data->animation.frames.front();
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    std::string rgba;
    if (FILE* pipe = popen(("convert '" + RKTestInBuild(RK_SETUP_ICON_IN_BUILD) + "[0]' -depth 8 rgba:- 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            rgba.append(buffer, n);
        pclose(pipe);
    }
    ASSERT_EQ(rgba.size(), 32u * 32u * 4u);
    int opaque = 0;
    for (size_t i = 0; i < 32 * 32; ++i) {
        const uint32_t argb = image.argb[i];
        const auto* p = reinterpret_cast<const uint8_t*>(rgba.data() + 4 * i);
        const uint32_t theirs = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        ASSERT_EQ(argb >> 24 ? argb : 0, theirs >> 24 ? theirs : 0) << "pixel " << i;
        opaque += (argb >> 24) == 255;
    }
    EXPECT_GT(opaque, 300) << "a real picture, not an empty one";
}
