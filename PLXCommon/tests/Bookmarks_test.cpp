// The reader's bookmarks: the actions on the list, the script readers, the
// bookmark file (text-mode bytes) and the registry, and saves that a kill
// cannot half-write.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PLXCommon/Actions/PLXBookmarkAction.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Publication/PLXBookmarks.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysAtomicFile.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysRegistry.h"
#include "testsupport/RKTestTempDir.h"

namespace {

using Codes = std::vector<PLXObjectCode>;

class BookmarkPublication : public PLXPublication {
public:
    BookmarkPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
    PLXPublicationProperties& Props() { return *GetPublicationProperties(); }
    PLXBookmarks& Marks() { return *dynamic_cast<PLXBookmarks*>(GetBookmarks()); }
};

// Records where the bookmarks send the reader and what the dialog saw.
class BookmarkApp : public PLXTestApp {
public:
    BookmarkApp()
    {
        onPost = [this](PLXObjectAction* a) {
            auto* go = dynamic_cast<PLXPlayerGotoPageAction*>(a);
            ASSERT_NE(go, nullptr);
            EXPECT_EQ(go->GetTarget(), PLXObjectCode(0, 0, 1));
            EXPECT_EQ(go->GetSecondCode(), PLXObjectCode(0, 0, 5));
            EXPECT_EQ(go->GetPageCode(), PLXObjectCode::Zero());
            gone.push_back(go->GetDestination());
        };
    }
    bool ShowBookmarksDialog(RKList<PLXObjectCode>& list, const PLXObjectCode& current,
                             const PLXObjectCode& view) override
    {
        dialogCurrent = current;
        dialogView = view;
        list.RemoveAll();
        for (const PLXObjectCode& c : edited)
            list.AddTail(c);
        return true;
    }
    Codes gone, edited;
    PLXObjectCode dialogCurrent, dialogView;
};

std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b)
        s.push_back(char(v));
    return s;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Bookmarks, ListOperationsAndScriptReaders)
{
    BookmarkApp app;
    BookmarkPublication pub;
    PLXBookmarks& b = pub.Marks();
    pub.Props().behaviourFlags |= PLXPublicationProperties::kBookmarkList;
    const PLXObjectCode p1(0, 4, 1), p2(0, 4, 2), p3(0, 4, 3);
    const PLXObjectCode null(-1, -1, -1);

    EXPECT_EQ(b.GetNextBookmark(), null); // empty: null, index unchanged
    EXPECT_EQ(b.GetCurrentIndex(), 0);
    b.AddBookmark(p1);
    b.AddBookmark(p2);
    b.AddBookmark(p3);
    b.AddBookmark(p2); // already there: list and index stay
    EXPECT_EQ(b.GetList(), (Codes{p1, p2, p3}));
    EXPECT_EQ(b.GetCurrentIndex(), 2);
    EXPECT_EQ(b.GetBookmarkPage(4), PLXObjectCode::Zero());
    EXPECT_EQ(b.GetBookmarkPage(0), null);
    EXPECT_EQ(b.GetBookmarkPage(2), p2);
    EXPECT_EQ(b.GetFirstBookmark(), p1);

    // Next at the last does nothing; previous walks back to the first, then stops.
    b.GotoNext();
    b.GotoPrevious();
    b.GotoPrevious();
    b.GotoPrevious();
    EXPECT_EQ(app.gone, (Codes{p2, p1}));
    EXPECT_EQ(b.GetCurrentIndex(), 0);
    EXPECT_EQ(b.GetNextBookmark(), p2);
    EXPECT_EQ(b.GetNextBookmark(), p3);
    EXPECT_EQ(b.GetNextBookmark(), p1);
    EXPECT_EQ(b.GetNextBookmark(), p2);

    // The dialog edits a copy; the index may then lie past the end.
    app.edited = {p3};
    b.EditInDialog(p1, PLXObjectCode(0, 3, 7));
    EXPECT_EQ(app.dialogCurrent, p1);
    EXPECT_EQ(app.dialogView, PLXObjectCode(0, 3, 7));
    EXPECT_EQ(b.GetList(), (Codes{p3}));
    app.gone.clear();
    b.GotoCurrent();
    EXPECT_EQ(app.gone, (Codes{null}));

    // Without the several-bookmarks option a second page replaces the first.
    pub.Props().behaviourFlags &= ~uint32_t(PLXPublicationProperties::kBookmarkList);
    b.AddBookmark(p1);
    b.AddBookmark(p2);
    EXPECT_EQ(b.GetList(), (Codes{p2}));
    b.RemoveAll();
    app.gone.clear();
    b.GotoCurrent(); // no current bookmark
    EXPECT_TRUE(app.gone.empty());
}

TEST(Bookmarks, ActionsByCodeAndWithoutARunView)
{
    BookmarkApp app;
    BookmarkPublication pub;
    pub.Props().bookmarkStorage = 7; // none: nothing read or written
    PLXObjectAction other;
    EXPECT_EQ(pub.ReceiveAction(&other, nullptr), 0);
    PLXBookmarkAction action;
    for (int32_t code : {950, 951, 952, 953, 954, 955, 999}) {
        action.SetActionCode(code);
        EXPECT_EQ(pub.ReceiveAction(&action, nullptr), 1) << code;
    }
    // 950 and 951 without a run view have no page: nothing added, no dialog.
    EXPECT_TRUE(pub.Marks().GetList().empty());
    EXPECT_TRUE(app.gone.empty());
    EXPECT_EQ(app.dialogCurrent, PLXObjectCode());
    EXPECT_EQ(pub.Marks().GetStorage(), 7);
}

TEST(Bookmarks, FileBytesAsTheTextModeStreamWroteThem)
{
    // (0,4,10): the unique number's 0A byte is stored as 0D 0A.
    EXPECT_EQ(PLXBookmarks::EncodeFile({PLXObjectCode(0, 4, 10)}),
              Bytes({1, 0, 0, 0, 0, 0, 4, 0, 0x0D, 0x0A, 0, 0, 0}));
    EXPECT_EQ(PLXBookmarks::EncodeFile({}), "");
    const Codes many = {PLXObjectCode(0, 4, 0x0A0D1A0A), PLXObjectCode(10, 10, 13), PLXObjectCode(0, 4, 0x1A)};
    EXPECT_EQ(PLXBookmarks::DecodeFile(PLXBookmarks::EncodeFile(many)), many);
    // A lone 0D and 1A are data; a count larger than the records gives the whole records.
    EXPECT_EQ(PLXBookmarks::DecodeFile(Bytes({9, 0, 0, 0, 0, 0, 4, 0, 0x0D, 0x1A, 0, 0, 0, 4, 0, 1})),
              (Codes{PLXObjectCode(0, 4, 0x1A0D)}));
    EXPECT_TRUE(PLXBookmarks::DecodeFile(Bytes({1, 0})).empty());
    EXPECT_TRUE(PLXBookmarks::DecodeFile(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 4, 0, 1, 0, 0, 0})).empty());
}

TEST(Bookmarks, RegistryValuesAndKey)
{
    struct Case {
        std::string text;
        bool kept;
        PLXObjectCode code;
    } cases[] = {
        {"00:04:1a", true, PLXObjectCode(0, 4, 0x1a)},
        {"00:04:12345678", true, PLXObjectCode(0, 4, 0x12345678)}, // longer than 10 bytes: read whole
        {"zz:yy:xx", false, PLXObjectCode::Zero()},
        {"00:00:00", false, PLXObjectCode::Zero()},
        {"10000:10000:0", false, PLXObjectCode::Zero()}, // all zero once cut to the fields
        {"ffffffff:ffffffff:ffffffff", true, PLXObjectCode(-1, -1, -1)},
        {"1:2", true, PLXObjectCode(1, 2, 0)},
    };
    for (const Case& c : cases) {
        PLXObjectCode code;
        EXPECT_EQ(PLXBookmarks::DecodeValue(c.text.data(), c.text.size(), code), c.kept) << c.text;
        if (c.kept)
            EXPECT_EQ(code, c.code) << c.text;
    }
    // Only the bytes returned are read: no terminator is needed.
    PLXObjectCode code;
    EXPECT_TRUE(PLXBookmarks::DecodeValue("00:04:1a99", 8, code));
    EXPECT_EQ(code, PLXObjectCode(0, 4, 0x1a));
    EXPECT_EQ(PLXBookmarks::EncodeValue(PLXObjectCode(0, 4, 0x1a)), "00:04:1a");
    EXPECT_EQ(PLXBookmarks::EncodeValue(PLXObjectCode(-1, 4, 5)), "ffffffff:04:05");
    const uint8_t guid[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_STREQ(PLXBookmarks::GetRegistryKey(guid).GetText(),
                 "Software\\Brenvale\\Quelo Publication Data\\12345678-9abc-def0-0102-030405060708\\Bookmarks");
}

class BookmarkStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp = dir.Path() + "/temp";
        std::filesystem::create_directories(temp);
        std::filesystem::create_directories(dir.Path() + "/pub");
        setenv("TEMP", temp.c_str(), 1);
        setenv("RK_REGISTRY_USER", (dir.Path() + "/registry.db").c_str(), 1);
        RKSysRegCloseStores();
    }
    void TearDown() override
    {
        unsetenv("TEMP");
        RKSysRegCloseStores();
        unsetenv("RK_REGISTRY_USER");
    }
    // One run: the list loaded by a first action, pages added, then closed.
    void Run(int32_t storage, const Codes& add, Codes& loaded, bool clear = false)
    {
        BookmarkApp app;
        BookmarkPublication pub;
        pub.SetPath((dir.Path() + "/pub/course.plx").c_str());
        const uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        pub.SetGuid(guid);
        pub.Props().bookmarkStorage = uint32_t(storage);
        pub.Props().behaviourFlags |= PLXPublicationProperties::kBookmarkList;
        pub.Marks().EnsureLoaded();
        loaded = pub.Marks().GetList();
        for (const PLXObjectCode& c : add)
            pub.Marks().AddBookmark(c);
        if (clear)
            pub.Marks().RemoveAll();
        pub.Close();
    }
    RKTestTempDir dir;
    std::string temp;
};

TEST_F(BookmarkStorage, EachModeKeepsTheListForTheNextRun)
{
    const Codes marks = {PLXObjectCode(0, 4, 10), PLXObjectCode(0, 4, 0x123456)};
    for (int32_t mode : {0, 1, 2}) {
        Codes loaded;
        Run(mode, marks, loaded);
        EXPECT_TRUE(loaded.empty()) << mode;
        Run(mode, {}, loaded);
        EXPECT_EQ(loaded, marks) << mode;
        // Cleared and closed: the next run starts without them.
        Run(mode, {}, loaded, true);
        Run(mode, {}, loaded);
        EXPECT_TRUE(loaded.empty()) << mode;
    }
    // Mode 0 wrote into TEMP, mode 1 beside the publication.
    EXPECT_EQ(ReadAll(temp + "/course.bmk"), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(ReadAll(dir.Path() + "/pub/course.bmk"), Bytes({0, 0, 0, 0}));
    // The registry key is left empty; the values were the text without a zero.
    RKSysHKEY key = 0;
    const uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, PLXBookmarks::GetRegistryKey(guid).GetText(), &key),
              RK_ERROR_SUCCESS);
    uint32_t values = 9;
    ASSERT_EQ(RKSysRegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    RKSysRegCloseKey(key);
    Codes loaded;
    Run(2, marks, loaded);
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, PLXBookmarks::GetRegistryKey(guid).GetText(), &key),
              RK_ERROR_SUCCESS);
    char data[32];
    uint32_t size = sizeof data, type = 0;
    ASSERT_EQ(RKSysRegQueryValueEx(key, "1", &type, data, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(type, uint32_t(RK_REG_SZ));
    EXPECT_EQ(std::string(data, size), "00:04:123456");
    RKSysRegCloseKey(key);
}

TEST_F(BookmarkStorage, APlantedLinkIsNeitherFollowedNorReplaced)
{
    const std::string victim = dir.Path() + "/victim.txt";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, temp + "/course.bmk");
    Codes loaded;
    Run(0, {PLXObjectCode(0, 4, 1)}, loaded);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(temp + "/course.bmk"));
}

// The child's writes stop dead after a number of bytes.
uint64_t g_budget = 0;
uint32_t KillWhenSpent(uint32_t pending)
{
    if (g_budget == 0)
        raise(SIGKILL);
    const uint32_t now = pending < g_budget ? pending : uint32_t(g_budget);
    g_budget -= now;
    return now;
}

TEST(AtomicSave, AKilledSaveLeavesTheOldFile)
{
    RKTestTempDir dir;
    const std::string path = dir.Path() + "/state.bin";
    const std::string old = "the old content\n";
    std::string fresh;
    for (int i = 0; i < 300; ++i)
        fresh.push_back(char(i * 7));
    std::ofstream(path, std::ios::binary) << old;
    for (uint64_t n = 0; n < fresh.size(); n += 37) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_budget = n;
            RKSysFile::SetWriteGate(&KillWhenSpent);
            RKSysWriteFileAtomic(path.c_str(), fresh.data(), fresh.size());
            _exit(3); // not reached: the budget is shorter than the file
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << n;
        EXPECT_EQ(ReadAll(path), old) << n;
    }
    ASSERT_TRUE(RKSysWriteFileAtomic(path.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(ReadAll(path), fresh);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
