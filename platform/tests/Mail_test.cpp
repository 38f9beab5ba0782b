#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMail.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "testsupport/RKTestFakeProgram.h"
#include "testsupport/RKTestTempDir.h"
#include "DisplayTestSupport.h"

namespace MailTest {

// xdg-email replaced on PATH by a recorder; the message boxes' handler goes
// back afterwards too.
class Composer : public RKTestFakeProgram {
public:
    explicit Composer(bool installed = true) : RKTestFakeProgram("xdg-email", installed) {}
    ~Composer() { RKSysSetMessageBoxHandler(nullptr); }
};

RKSysMAPISendMailProc Load()
{
    void* module = RKSysLoadLibrary("mapi32.dll");
    return module ? reinterpret_cast<RKSysMAPISendMailProc>(RKSysGetProcAddress(module, "MAPISendMail")) : nullptr;
}

} // namespace MailTest

using namespace MailTest;

TEST(Mail, TheComposerOpensWithEveryPartOfTheMessage)
{
    Composer composer;
    const std::string file = composer.dir.Write("docs/answers.txt", "a");
    RKSysMAPISendMailProc send = Load();
    ASSERT_NE(send, nullptr) << RKSysGetLibraryError();
    char to1[] = "SMTP:ann@example.org", to2[] = "SMTP:bob@example.org", cc[] = "SMTP:cc@example.org",
         bcc[] = "SMTP:hidden@example.org", named[] = "raw@example.org";
    RKSysMapiRecipDesc recips[5];
    recips[0].recipClass = RK_MAPI_TO;
    recips[0].address = to1;
    recips[1].recipClass = RK_MAPI_BCC;
    recips[1].address = bcc;
    recips[2].recipClass = RK_MAPI_CC;
    recips[2].address = cc;
    recips[3].recipClass = RK_MAPI_TO;
    recips[3].address = to2;
    recips[4].recipClass = RK_MAPI_TO;
    recips[4].name = named;
    std::string path = file;
    RKSysMapiFileDesc files[1];
    files[0].pathName = path.data();
    files[0].position = 0xFFFFFFFFu;
    char subject[] = "Caf\xE9 results", body[] = "line one\nline two; $(x) `y`";
    RKSysMapiMessage m;
    m.subject = subject;
    m.noteText = body;
    m.recipCount = 5;
    m.recips = recips;
    m.fileCount = 1;
    m.files = files;
    std::vector<std::string> asked;
    RKSysSetMessageBoxHandler([&](const char* text, const char*, uint32_t) {
        asked.push_back(text);
        return int(RK_IDYES);
    });
    // No dialog flag: the composer opens all the same.
    EXPECT_EQ(send(0, 0, &m, 0, 0), RK_SUCCESS_SUCCESS);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "The message will carry these files:\n\n" + file + "\n\nAttach them?");
    EXPECT_EQ(composer.Log(), "14\n--utf8\n--bcc\nhidden@example.org\n--cc\ncc@example.org\n--subject\nCaf\xC3\xA9 results\n"
                              "--body\nline one\nline two; $(x) `y`\n--attach\n" +
                                  file + "\nann@example.org\nbob@example.org\nraw@example.org\n");

    // Refused attachments: the composer does not open.
    RKSysSetMessageBoxHandler([](const char*, const char*, uint32_t) { return int(RK_IDNO); });
    const std::string before = composer.Log();
    EXPECT_EQ(send(0, 0, &m, RK_MAPI_DIALOG, 0), RK_MAPI_USER_ABORT);
    EXPECT_EQ(composer.Log(), before);
}

TEST(Mail, BadMessagesNeverReachTheComposer)
{
    Composer composer;
    RKSysMAPISendMailProc send = Load();
    ASSERT_NE(send, nullptr);
    char option[] = "SMTP:--help", fine[] = "SMTP:a@example.org";
    RKSysMapiRecipDesc r;
    r.recipClass = RK_MAPI_TO;
    r.address = option;
    RKSysMapiMessage m;
    m.recipCount = 1;
    m.recips = &r;
    EXPECT_EQ(send(0, 0, &m, RK_MAPI_DIALOG, 0), RK_MAPI_E_INVALID_RECIPS);
    r.address = fine;
    std::string missing = composer.dir / "none.txt";
    RKSysMapiFileDesc f;
    f.pathName = missing.data();
    m.fileCount = 1;
    m.files = &f;
    EXPECT_EQ(send(0, 0, &m, RK_MAPI_DIALOG, 0), RK_MAPI_E_ATTACHMENT_NOT_FOUND);
    EXPECT_EQ(send(0, 0, nullptr, 0, 0), RK_MAPI_E_FAILURE);
    EXPECT_EQ(composer.Log(), "");
    // A message without anything opens an empty composer.
    RKSysMapiMessage empty;
    EXPECT_EQ(send(0, 0, &empty, 0, 0), RK_SUCCESS_SUCCESS);
    EXPECT_EQ(composer.Log(), "1\n--utf8\n");
}

TEST(Mail, NoComposerOnPathMeansNoModule)
{
    Composer composer(false);
    EXPECT_FALSE(RKSysMailComposerOnPath());
    EXPECT_EQ(RKSysLoadLibrary("MAPI32"), nullptr);
    EXPECT_NE(RKSysGetLibraryError().find("mapi32"), std::string::npos) << RKSysGetLibraryError();
}

using MailOverWindow = DisplayFixture;

// With a window in front the question about the files is a box over it that
// keys answer; Return takes the default, No, and nothing is sent.
TEST_F(MailOverWindow, TheAttachmentQuestionShowsOverTheWindowInFront)
{
    Composer composer;
    const std::string file = composer.dir.Write("note.txt", "a");
    RKSysMAPISendMailProc send = Load();
    ASSERT_NE(send, nullptr);
    RKSysHWND main = MakeTop();
    RKSysSetActiveWindow(main);
    Drain();
    char to[] = "SMTP:a@example.org";
    RKSysMapiRecipDesc r;
    r.recipClass = RK_MAPI_TO;
    r.address = to;
    std::string path = file;
    RKSysMapiFileDesc f;
    f.pathName = path.data();
    RKSysMapiMessage m;
    m.recipCount = 1;
    m.recips = &r;
    m.fileCount = 1;
    m.files = &f;
    for (const auto& [key, want] : {std::pair{int32_t(RK_VK_RETURN), RK_MAPI_USER_ABORT},
                                    std::pair{int32_t('Y'), RK_SUCCESS_SUCCESS}}) {
        SCOPED_TRACE(key);
        RKSysInputEvent e;
        e.time = RKSysGetTickCount64() + 100;
        e.value = key;
        e.kind = RKSysInputEvent::KeyDown;
        RKSysInputEvent up = e;
        up.kind = RKSysInputEvent::KeyUp;
        backend->Queue({e, up});
        EXPECT_EQ(send(0, 0, &m, 0, 0), want);
        EXPECT_TRUE(RKSysIsWindowEnabled(main));
    }
    EXPECT_NE(composer.Log().find("--attach\n" + file + "\n"), std::string::npos) << composer.Log();
    EXPECT_EQ(composer.Log().find("--attach"), composer.Log().rfind("--attach")) << "sent once";
}
