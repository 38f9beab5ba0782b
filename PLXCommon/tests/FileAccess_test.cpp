#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Player/PLXTextFileManager.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysInputScript.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "testsupport/RKTestTempDir.h"

namespace FileAccessTest {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An environment setting for the test's length.
class ScopedSetting {
public:
    ScopedSetting(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedSetting()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Folders: pub (the publication's), tmp (TMPDIR), data (<AppData>), and
// others outside all three. Questions are answered by a handler that
// records them.
class FileAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"pub", "pub2", "tmp", "data", "other"})
            ASSERT_EQ(::mkdir((root + "/" + folder).c_str(), 0700), 0);
        PLXFileAccess::SetPublicationFolder((root + "/pub/").c_str());
        PLXFileAccess::ForgetAnswers();
        RKSysSetMessageBoxHandler([this](const char* text, const char*, uint32_t flags) {
            questions.push_back(text);
            questionFlags = flags;
            return answer;
        });
    }
    void TearDown() override
    {
        RKSysSetMessageBoxHandler(nullptr);
        PLXFileAccess::SetPublicationFolder(nullptr);
        PLXFileAccess::ForgetAnswers();
    }

    RKTestTempDir dir;
    std::string root = RealRoot();
    ScopedSetting tmp{"TMPDIR", root + "/tmp"};
    ScopedSetting data{"RK_FOLDER_APPDATA", root + "/data"};
    std::vector<std::string> questions;
    uint32_t questionFlags = 0;
    int answer = RK_IDNO;

private:
    std::string RealRoot()
    {
        char buffer[4096];
        return ::realpath(dir.Path().c_str(), buffer) ? std::string(buffer) : dir.Path();
    }
};

TEST_F(FileAccess, OwnFoldersNeedNoQuestionAndOthersAreAskedByWholeComponents)
{
    struct Case {
        std::string path;
        bool asked;
        std::string canonical;
    } cases[] = {
        {root + "/pub/a.txt", false, root + "/pub/a.txt"},
        {root + "/pub/new/deeper/a.txt", false, root + "/pub/new/deeper/a.txt"},
        {root + "/tmp/a.txt", false, root + "/tmp/a.txt"},
        {root + "/data/rkplayer/save.txt", false, root + "/data/rkplayer/save.txt"},
        {root + "/data/other.txt", true, root + "/data/other.txt"}, // the data folder is <AppData>/rkplayer
        {root + "/pub2/a.txt", true, root + "/pub2/a.txt"},          // a shared prefix is not a folder
        {root + "/pub/../other/a.txt", true, root + "/other/a.txt"}, // ".." is applied first
        {root + "\\PUB\\Sub\\b.TXT", false, root + "/pub/Sub/b.TXT"}, // Windows-style, names found ignoring case
    };
    ASSERT_EQ(::mkdir((root + "/data/rkplayer").c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        questions.clear();
        std::string native = "stale";
        bool allowed = PLXFileAccess::MayWrite(c.path.c_str(), 0, &native);
        EXPECT_EQ(allowed, !c.asked);
        EXPECT_EQ(questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(native, c.asked ? "" : c.canonical);
        if (c.asked) {
            EXPECT_NE(questions[0].find(c.canonical), std::string::npos) << questions[0];
            EXPECT_EQ(questionFlags & 0x10F, uint32_t(RK_MB_YESNO | 0x100)) << "Yes/No, No the default";
        }
    }
}

TEST_F(FileAccess, TheReaderIsAskedOncePerPath)
{
    const std::string outside = root + "/other/a.txt";
    EXPECT_FALSE(PLXFileAccess::MayWrite(outside.c_str(), 0));
    EXPECT_FALSE(PLXFileAccess::MayWrite(outside.c_str(), 0));
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/other/x/../a.txt").c_str(), 0)) << "the same file, written otherwise";
    EXPECT_EQ(questions.size(), 1u);
    answer = RK_IDYES;
    const std::string second = root + "/other/b.txt";
    std::string native;
    EXPECT_TRUE(PLXFileAccess::MayWrite(second.c_str(), 0, &native));
    EXPECT_EQ(native, second);
    EXPECT_TRUE(PLXFileAccess::MayWrite(second.c_str(), 0));
    EXPECT_FALSE(PLXFileAccess::MayWrite(outside.c_str(), 0)) << "a refusal holds too";
    EXPECT_EQ(questions.size(), 2u);
    PLXFileAccess::ForgetAnswers();
    EXPECT_TRUE(PLXFileAccess::MayWrite(outside.c_str(), 0));
    EXPECT_EQ(questions.size(), 3u);
}

TEST_F(FileAccess, LinksAreFollowedOnTheWayButNotAtTheLastStep)
{
    ASSERT_EQ(::symlink((root + "/other/target.txt").c_str(), (root + "/pub/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/other").c_str(), (root + "/pub/folder").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/nowhere").c_str(), (root + "/pub/dangling").c_str()), 0);
    ASSERT_EQ(::close(::open((root + "/pub/file").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    answer = RK_IDYES;
    std::string canonical;
    // A link as the file itself is refused without a question, dangling or not.
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/pub/link.txt").c_str(), 0));
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/pub/dangling").c_str(), 0));
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/pub/dangling/x.txt").c_str(), 0));
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/pub/file/x.txt").c_str(), 0)) << "a file on the way";
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(Exists(root + "/other/target.txt"));
    // A linked folder on the way leads out of the publication's folder: asked.
    answer = RK_IDNO;
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/pub/folder/x.txt").c_str(), 0));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find(root + "/other/x.txt"), std::string::npos);
    // Nothing that names no file passes.
    for (const char* bad : {"", "/", "pub/", "pub\\"})
        EXPECT_FALSE(PLXFileAccess::Canonicalize(bad, canonical)) << bad;
    EXPECT_FALSE(PLXFileAccess::MayWrite(nullptr, 0));
    // The open refuses a link that appeared after the check.
    EXPECT_LT(PLXFileAccess::OpenNoFollow(root + "/pub/link.txt", O_WRONLY | O_CREAT), 0);
    EXPECT_FALSE(Exists(root + "/other/target.txt"));
}

TEST_F(FileAccess, TextFilesAreWrittenOnlyWhereAllowed)
{
    PLXTextFileManager files;
    const std::string inside = root + "/pub/answers/a.txt";
    const std::string outside = root + "/other/made/a.txt";
    ASSERT_TRUE(files.OpenForScript(inside.c_str(), true, false));
    files.WriteLine(inside.c_str(), "kept", false, false, nullptr);
    files.Close(inside.c_str());
    EXPECT_FALSE(files.OpenForScript(outside.c_str(), true, false));
    EXPECT_TRUE(Exists(inside));
    EXPECT_FALSE(Exists(root + "/other/made")) << "no folder is made before the reader allows it";
    EXPECT_EQ(questions.size(), 1u);
    // Reading needs no question.
    RKString line;
    ASSERT_TRUE(files.OpenForScript(inside.c_str(), false, true));
    files.ReadLineByName(inside.c_str(), line, false, false, nullptr);
    EXPECT_STREQ(line.GetText(), "kept");
    EXPECT_EQ(questions.size(), 1u);
    // A link planted where a file is written is not followed.
    ASSERT_EQ(::symlink((root + "/other/victim.txt").c_str(), (root + "/pub/planted.txt").c_str()), 0);
    answer = RK_IDYES;
    EXPECT_FALSE(files.OpenForScript((root + "/pub/planted.txt").c_str(), true, false));
    EXPECT_FALSE(Exists(root + "/other/victim.txt"));
}

TEST_F(FileAccess, WithoutABoxTheDefaultAnswerIsNo)
{
    RKSysSetMessageBoxHandler(nullptr);
    EXPECT_FALSE(PLXFileAccess::MayWrite((root + "/other/a.txt").c_str(), 0));
}

RKSysLRESULT OwnerProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    return RKSysDefWindowProc(h, m, w, l);
}

// The question is the layer's own box; scripted keys answer it headless.
TEST_F(FileAccess, ScriptedKeysAnswerTheQuestionHeadless)
{
    RKSysUseVirtualClock(true, 1000);
    RKSysHeadlessBackend* backend = RKSysGetHeadlessBackend();
    ASSERT_NE(backend, nullptr);
    backend->ClearQueue();
    backend->SetFramesFolder("");
    RKSysWindowAccess::ResetForTests();
    RKSysInput::Reset();
    RKSysClearKeyState();
    RKSysWndClass wc;
    wc.className = "PLXFileAccessTest";
    wc.proc = OwnerProc;
    RKSysRegisterClass(wc);
    RKSysHWND owner = RKSysCreateWindowEx(0, "PLXFileAccessTest", "Owner", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 200, 100, 0, 0);
    ASSERT_NE(owner, 0u);
    RKSysMSG msg;
    while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE))
        RKSysDispatchMessage(msg);
    struct {
        int32_t key;
        bool allowed;
    } cases[] = {{RK_VK_RETURN, false}, {'Y', true}, {'N', false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<RKSysInputEvent> events;
        RKSysInputEvent e;
        e.time = RKSysGetTickCount64() + 100;
        e.value = c.key;
        e.kind = RKSysInputEvent::KeyDown;
        events.push_back(e);
        e.kind = RKSysInputEvent::KeyUp;
        events.push_back(e);
        backend->Queue(events);
        std::string path = root + "/other/" + std::to_string(n++) + ".txt";
        EXPECT_EQ(PLXFileAccess::MayWrite(path.c_str(), owner), c.allowed);
        EXPECT_TRUE(questions.empty()) << "the owner's box, not the handler";
        EXPECT_TRUE(RKSysIsWindowEnabled(owner));
    }
    RKSysDestroyWindow(owner);
    RKSysWindowAccess::ResetForTests();
    backend->ClearQueue();
    RKSysUseVirtualClock(false);
}

} // namespace FileAccessTest
