#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXLaunchAction.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"

namespace LaunchActionTest {

std::string Str(const RKString& s) { return s.GetText(); }

// Backslashes as a description's string writes them.
std::string Escaped(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p)
        out += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
    return out;
}

} // namespace LaunchActionTest

using LaunchActionTest::Str;

TEST(LaunchAddress, MissingSchemesAreCompletedByShape)
{
    const struct {
        const char* address;
        const char* completed;
    } cases[] = {
        {"C:\\Docs\\a.pdf", "file://C:\\Docs\\a.pdf"},
        {"\\\\server\\share\\a.pdf", "file://\\\\server\\share\\a.pdf"},
        {"www.x.com", "http://www.x.com"},
        {"shop.example.org", "http://shop.example.org"},
        {"/index.htm", "http:///index.htm"},
        {"someone@example.com", "mailto:someone@example.com"},
        {"ftp.example.org", "ftp://ftp.example.org"},
        {"myftpsite", "ftp://myftpsite"},
        {"WWW.Example", "WWW.Example"},
        {"readme.txt", "readme.txt"},
        {"..\\docs\\a.b.c", "..\\docs\\a.b.c"},
        {"<SYSTEM_PUBLICATION_DIR>\\www.a.b", "<SYSTEM_PUBLICATION_DIR>\\www.a.b"},
        {"http://www.x.com", "http://www.x.com"},
        {"https://a.b.c/x", "https://a.b.c/x"},
        {"ftp://ftp.x.org", "ftp://ftp.x.org"},
        {"mailto:a@b.c.d", "mailto:a@b.c.d"},
        {"a@b.c:1", "a@b.c:1"},
        {"", ""},
        {"x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(PLXLaunchAction::CompleteAddress(c.address)), c.completed) << c.address;
}

TEST(LaunchRecord, CurrentRecordsWithAndWithoutCarriedPrograms)
{
    const std::string fields = "  launch 3/21/0 target 0/0/1 action 1000 address \"www.x.com\" folder \"bin\\\\\" "
                               "parameters \"-a b\" close 1 window \"main\" second 1";
    const std::string carried = " embedded 1\n    program number 50 part 0\n"
                                "    companion \"data.txt\" number 51 part 0\n"
                                "    companion \"more.dat\" number 52 part 0\n";
    for (uint32_t version : {0x5000024u, 0x5000108u, 0x5000109u}) {
        SCOPED_TRACE(version);
        const bool embedded = version >= PLXLaunchAction::kEmbeddedVersion;
        PLXWrittenFolder folder(version, fields + (embedded ? carried : "\n"));
        PLXLaunchAction a;
        a.Read(folder.File());
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(0, 0, 1));
        EXPECT_EQ(a.GetActionCode(), 1000);
        EXPECT_EQ(Str(a.GetLinkText()), "http://www.x.com");
        EXPECT_EQ(Str(a.GetFolderText()), "bin\\");
        EXPECT_EQ(Str(a.GetParameterText()), "-a b");
        EXPECT_TRUE(a.GetQuitAfterLaunch());
        EXPECT_EQ(Str(a.GetFrameTarget()), "main");
        EXPECT_EQ(a.GetSecondFlag(), 1);
        EXPECT_EQ(a.IsEmbeddedProgram(), embedded);
        EXPECT_EQ(a.GetProgramResource().GetResourceNumber(), embedded ? 50 : -1);
        ASSERT_EQ(a.GetEmbeddedFiles().size(), embedded ? 2u : 0u);
        if (embedded) {
            EXPECT_EQ(Str(a.GetEmbeddedFiles()[0].name), "data.txt");
            EXPECT_EQ(a.GetEmbeddedFiles()[0].resource.GetResourceNumber(), 51);
            EXPECT_EQ(Str(a.GetEmbeddedFiles()[1].name), "more.dat");
            EXPECT_EQ(a.GetEmbeddedFiles()[1].resource.GetResourceNumber(), 52);
        }
        std::unique_ptr<PLXActionListEntry, void (*)(PLXActionListEntry*)> copy(a.Clone(),
                                                                              [](PLXActionListEntry* e) { e->Release(); });
        auto* c = dynamic_cast<PLXLaunchAction*>(copy.get());
        ASSERT_TRUE(c);
        EXPECT_TRUE(a.IsEqual(c));
        EXPECT_EQ(c->GetEmbeddedFiles().size(), a.GetEmbeddedFiles().size());
        c->SetFrameTarget("other");
        EXPECT_FALSE(a.IsEqual(c));
        c->SetFrameTarget("main");
        c->SetParameterText("");
        EXPECT_FALSE(a.IsEqual(c));
    }
}

TEST(LaunchRecord, ShortRecordsKeepDefaults)
{
    PLXWrittenFolder folder(0x5000109, "  launch 3/21/0 action 107 address \"a@b.org\" end\n");
    PLXLaunchAction a;
    a.Read(folder.File());
    EXPECT_EQ(a.GetActionCode(), 107);
    EXPECT_EQ(Str(a.GetLinkText()), "mailto:a@b.org");
    EXPECT_EQ(Str(a.GetFolderText()), "");
    EXPECT_FALSE(a.GetQuitAfterLaunch());
    EXPECT_EQ(Str(a.GetFrameTarget()), "");
    EXPECT_FALSE(a.IsEmbeddedProgram());
    EXPECT_TRUE(a.GetEmbeddedFiles().empty());
    PLXLaunchAction fresh;
    EXPECT_EQ(Str(fresh.GetFrameTarget()), "_blank");
}

TEST(LaunchRecord, ACompanionCountBeyondTheRecordEndsWithIt)
{
    PLXWrittenFolder folder(0x5000109, "  launch 3/21/0 action 1000 address \"tool\" embedded 1 count 4294967295\n");
    PLXLaunchAction a;
    a.Read(folder.File());
    EXPECT_TRUE(a.IsEmbeddedProgram());
    EXPECT_TRUE(a.GetEmbeddedFiles().empty());
}

TEST(LaunchRecord, OldRecordsSpeakToThePlayerAndPlaceTheFolder)
{
    const struct {
        const char* location;
        const char* folder;
        const char* placed;
    } cases[] = {
        {"CDROM", "D:\\Media\\Setup\\", "<SYSTEM_CD_DRIVE>\\Media\\Setup\\"},
        {"CDROM", "D:\\Media\\Setup", "<SYSTEM_CD_DRIVE>\\Media\\"},
        {"PUBDIR", "C:\\Pub\\Tools\\", "<SYSTEM_PUBLICATION_DIR>\\Pub\\Tools\\"},
        {"DISK", "C:\\Tools\\", "C:\\Tools\\"},
        {"cdrom", "D:\\Media\\", "D:\\Media\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        PLXWrittenFolder folder(0x5000023, std::string("  launch 3/21/0 target 1/2/3 action 1000 address \"www.x.com\" "
                                                       "unused1 \"u\" folder \"") +
                                               LaunchActionTest::Escaped(c.folder) + "\" parameters \"p\" unused2 \"v\" location \"" +
                                               c.location + "\" unused3 9 close 1 second 1\n");
        PLXLaunchAction a;
        a.Read(folder.File());
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(0, 0, 1));
        EXPECT_EQ(Str(a.GetLinkText()), "www.x.com"); // never completed
        EXPECT_EQ(Str(a.GetFolderText()), c.placed);
        EXPECT_EQ(Str(a.GetParameterText()), "p");
        EXPECT_TRUE(a.GetQuitAfterLaunch());
        EXPECT_EQ(a.GetSecondFlag(), 1);
        EXPECT_EQ(Str(a.GetFrameTarget()), "");
    }
    // Ending after the folder keeps what was read.
    PLXWrittenFolder cut(0x5000023, "  launch 3/21/0 action 1000 address \"tool\" unused1 \"u\" folder \"f\" end\n");
    PLXLaunchAction a;
    a.Read(cut.File());
    EXPECT_EQ(Str(a.GetLinkText()), "tool");
    EXPECT_EQ(Str(a.GetFolderText()), "f");
    EXPECT_EQ(Str(a.GetParameterText()), "");
    EXPECT_FALSE(a.GetQuitAfterLaunch());
}
