#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "rklib2/RKDatabase/RKConnectString.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestWritePublication.h"
#include "PLXTestSupport.h"

namespace {

// Reads the first property set of the publication record of a writer-made
// file. Answers false when the reader raised the file's non-fatal exception.
bool ReadWrittenOnce(const std::string& description, PLXPublicationProperties& props);

bool ReadWritten(const std::string& description, PLXPublicationProperties& props)
{
    try {
        return ReadWrittenOnce(description, props);
    } catch (const RKFileException& e) {
        ADD_FAILURE() << e.GetName() << ": " << e.GetDetail();
        return false;
    }
}

bool ReadWrittenOnce(const std::string& description, PLXPublicationProperties& props)
{
    std::string path = RKTestWritePublication(description);
    EXPECT_FALSE(path.empty());
    RKInterfacePtr<IRKFile> f;
    f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(f.Get(), 0, RKFileSignature("plxc")));
    EXPECT_TRUE(c->Open(false, false));
    uint8_t top[4] = {0, 0, 0, 0};
    c->OpenFolder(top, 4, false, false, true);
    uint8_t pub[4] = {0, 0, 1, 0};
    c->OpenFolder(pub, 4, false, false, true);
    bool ok = true;
    if (c->GetVersion() >= 0x5000000) {
        c->OpenFolder(nullptr, 0, false, false, true); // the property-set list
        uint8_t head[6];
        c->Read(head, 6);
        EXPECT_EQ(head[0] | head[1] << 8, 1);
        try {
            props.Read(*c.Get());
        } catch (const RKFileNonFatalException&) {
            ok = false;
        }
        c->CloseFolder();
    } else {
        try {
            props.Read(*c.Get());
        } catch (const RKFileNonFatalException&) {
            ok = false;
        }
    }
    c->CloseFolder();
    c->CloseFolder();
    c->Close();
    return ok;
}

std::string Pub(uint32_t version, const std::string& props)
{
    char head[64];
    std::snprintf(head, sizeof head, "container plain version 0x%08x\n", version);
    return std::string(head) + "publication\n  properties\n" + props;
}

const char* kEveryField = R"(    title "Guide"
    position 10 20
    size 640 480
    optiona 7
    window 0x2801
    behaviour 0x8915
    reclimit 5000
    recend 0/4/7
    intro 0/4/8
    introduration 1500
    password "secret"
    optionb 3
    resourcea number 5 part 2 type 12
    resourceb name "b.png" type 2 editor 9
    colour 0x00336699
    codepage -2
    passwords
      password "Open" 0/2/1 0/4/2
      password "" 0/2/3
    failpage 0/4/9
    prompting 0
    optionaltext "first"
    optional "second"
    optional flag 4
    optionc 5
    layout flags 2 size 320 240 view 3
    variables
      var "score" 5
    resources
      named "logo" number 7
    database "FILEDSN=/srv/odbc/orders.dsn;UID=x" "DSN=Orders;" 0 "ann" "<PWD>" "data"
    optiond 4
    reserved1 0x11223344
    optione 5
    optionf 6
    textg "g"
    reserved2 8
    reserved3 9
    pageh 0/4/10
    resourcec name "c.wav" type 9
    image source 1 2 30 40 placement 2 mode 1 colour 0x00123456 variant 0 tolerance 9
    reserved4 0x1234
    texti "i"
    optionj 11
    bookmarks 2
    reserved5 12
    monitor 1
    tests course "Course" administrator "Ann" email "ann@x" header 0 summary 0 details 0
      topic "Basics" 75.5 0 1
      topic "More" 50.0 1 0
)";

TEST(PublicationProperties, EveryFieldAwayFromItsDefault)
{
    RKSetDefaultFileDSNFolder("/srv/odbc");
    PLXPublicationProperties p;
    ASSERT_TRUE(ReadWritten(Pub(0x05000110, kEveryField), p));
    EXPECT_STREQ(p.title, "Guide");
    EXPECT_EQ(p.horizontalPosition, 10);
    EXPECT_EQ(p.verticalPosition, 20);
    EXPECT_EQ(p.pageWidth, 640);
    EXPECT_EQ(p.pageHeight, 480);
    EXPECT_EQ(p.optionA, 7);
    EXPECT_EQ(p.windowFlags, 0x2801u);
    EXPECT_EQ(p.behaviourFlags, 0x8915u);
    EXPECT_EQ(p.recordingLimit, 5000u);
    EXPECT_EQ(p.recordingEndPage, PLXObjectCode(0, 4, 7));
    EXPECT_EQ(p.introPage, PLXObjectCode(0, 4, 8));
    EXPECT_EQ(p.introDuration, 1500);
    EXPECT_STREQ(p.publicationPassword, "secret");
    EXPECT_EQ(p.optionB, 3);
    EXPECT_EQ(p.resourceA.GetResourceNumber(), 5);
    EXPECT_EQ(p.resourceA.GetPart(), 2);
    EXPECT_STREQ(p.resourceB.GetName(), "b.png");
    EXPECT_EQ(p.resourceB.GetEditorResourceNumber(), 9);
    EXPECT_EQ(p.backgroundColour, 0x00336699u);
    EXPECT_EQ(p.codePage, -2);
    EXPECT_EQ(p.chapterPasswords, 1);
    ASSERT_EQ(p.passwords.GetEntries().size(), 2u);
    EXPECT_TRUE(p.passwords.PasswordGrantsAccess("OPEN", PLXObjectCode(0, 4, 2)));
    EXPECT_FALSE(p.passwords.PasswordGrantsAccess("open", PLXObjectCode(0, 2, 3)));
    EXPECT_TRUE(p.passwords.PasswordGrantsAccess("", PLXObjectCode(0, 2, 3)));
    EXPECT_EQ(p.passwordFailPage, PLXObjectCode(0, 4, 9));
    EXPECT_EQ(p.passwordPrompting, 0u);
    EXPECT_EQ(p.optionalText, PLXOptionalString("first"));
    ASSERT_EQ(p.optionalTexts.size(), 2u);
    EXPECT_EQ(p.optionalTexts.front(), PLXOptionalString("second"));
    EXPECT_EQ(p.optionalTexts.back().GetFlag(), 4);
    EXPECT_EQ(p.graphicsMode, 5u);
    ASSERT_NE(p.viewLayout.Get(), nullptr);
    EXPECT_EQ(p.viewLayout.Get()->GetWidth(), 320);
    EXPECT_EQ(p.viewLayout.Get()->GetViewNumber(), 3);
    ASSERT_EQ(p.variables->GetCount(), 1);
    EXPECT_STREQ(p.variables->GetEntries().front().name, "score");
    ASSERT_NE(p.GetNamedResources(), nullptr);
    ASSERT_NE(p.GetNamedResources()->Find("logo"), nullptr);
    EXPECT_EQ(p.GetNamedResources()->Find("logo")->GetResourceNumber(), 7);
    ASSERT_EQ(p.databases.size(), 1u);
    const auto& db = p.databases.front();
    EXPECT_STREQ(db.key, "FILEDSN=orders.dsn;"); // made relative to the file-DSN folder
    EXPECT_STREQ(db.connection, "DSN=Orders;");
    EXPECT_EQ(db.flag, 0);
    EXPECT_STREQ(db.user, "ann");
    EXPECT_STREQ(db.password, "<PWD>");
    EXPECT_STREQ(db.folder, "data");
    EXPECT_EQ(p.optionD, 4);
    EXPECT_EQ(p.reserved1, 0x11223344u);
    EXPECT_EQ(p.optionE, 5);
    EXPECT_EQ(p.optionF, 6);
    EXPECT_STREQ(p.optionTextG, "g");
    EXPECT_EQ(p.reserved2, 8);
    EXPECT_EQ(p.reserved3, 9u);
    EXPECT_EQ(p.pageCodeH, PLXObjectCode(0, 4, 10));
    EXPECT_STREQ(p.resourceC.GetName(), "c.wav");
    EXPECT_EQ(p.backgroundImage.sourceRect.right, 30);
    EXPECT_EQ(p.backgroundImage.placement, 2u);
    EXPECT_EQ(p.backgroundImage.transparencyMode, 1u);
    EXPECT_EQ(p.backgroundImage.transparentColour, 0x00123456u);
    EXPECT_EQ(p.backgroundImage.placementVariant, 0);
    EXPECT_EQ(p.backgroundImage.colourTolerance, 9);
    EXPECT_EQ(p.reserved4, 0x1234);
    EXPECT_STREQ(p.optionTextI, "i");
    EXPECT_EQ(p.optionJ, 11);
    EXPECT_EQ(p.bookmarkStorage, 2u);
    EXPECT_EQ(p.reserved5, 12u);
    EXPECT_EQ(p.monitor, 1);
    EXPECT_STREQ(p.testOptions.courseName, "Course");
    EXPECT_STREQ(p.testOptions.administratorName, "Ann");
    EXPECT_STREQ(p.testOptions.administratorEmail, "ann@x");
    EXPECT_FALSE(p.testOptions.reportHeader);
    EXPECT_FALSE(p.testOptions.topicSummary);
    EXPECT_FALSE(p.testOptions.questionDetails);
    ASSERT_EQ(p.testOptions.GetTopicCount(), 2);
    EXPECT_STREQ(p.testOptions.topics[0].name, "Basics");
    EXPECT_DOUBLE_EQ(p.testOptions.topics[0].passValue, 75.5);
    EXPECT_FALSE(p.testOptions.topics[0].percentage);
    EXPECT_TRUE(p.testOptions.topics[0].critical);
    EXPECT_TRUE(p.testOptions.topics[1].percentage);

    // The copy is deep and equal field by field.
    std::unique_ptr<PLXObjectProperties> clone(p.Clone());
    auto* c = dynamic_cast<PLXPublicationProperties*>(clone.get());
    ASSERT_NE(c, nullptr);
    p.passwords.Clear();
    p.variables->Clear();
    EXPECT_EQ(c->passwords.GetEntries().size(), 2u);
    EXPECT_EQ(c->variables->GetCount(), 1);
    EXPECT_EQ(c->databases.size(), 1u);
    EXPECT_EQ(c->backgroundImage, p.backgroundImage);
    EXPECT_EQ(c->testOptions.GetTopicCount(), 2);
    EXPECT_NE(c->GetNamedResources(), nullptr);
    EXPECT_EQ(c->monitor, 1);
    RKSetDefaultFileDSNFolder("/etc/ODBCDataSources");
}

TEST(PublicationProperties, NewObjectDefaults)
{
    PLXPublicationProperties p;
    EXPECT_EQ(p.windowFlags, 0x1DFu);
    EXPECT_EQ(p.behaviourFlags, 0x30u);
    EXPECT_EQ(p.introDuration, 30000);
    EXPECT_EQ(p.passwordPrompting, 1u);
    EXPECT_EQ(p.optionalText.GetFlag(), -1);
    EXPECT_EQ(p.monitor, -1);
    ASSERT_EQ(p.testOptions.GetTopicCount(), 1);
    EXPECT_STREQ(p.testOptions.topics[0].name, "Topic 1");
    EXPECT_TRUE(p.testOptions.topics[0].percentage);
    EXPECT_NE(p.variables, nullptr);
}

// A record the writer fills with its defaults reads as a new object holds
// it: window, behaviour, idle time-out and exit page, code page, graphics
// mode, monitor. The object read into starts away from every default, and
// before 0x05000037 the exit page's time is written in seconds.
TEST(PublicationProperties, TheWritersDefaultsAreANewObjects)
{
    for (uint32_t version : {0x05000036u, 0x05000110u}) {
        const PLXPublicationProperties fresh;
        PLXPublicationProperties p;
        p.horizontalPosition = p.verticalPosition = p.pageWidth = p.pageHeight = 0;
        p.optionA = p.optionB = p.optionD = p.optionE = p.optionF = p.optionJ = 9;
        p.windowFlags = p.behaviourFlags = p.recordingLimit = 0;
        p.recordingEndPage = p.introPage = PLXObjectCode(1, 2, 3);
        p.introDuration = -1;
        p.backgroundColour = 0x123456;
        p.codePage = 1252;
        p.graphicsMode = 3;
        p.bookmarkStorage = 2;
        p.monitor = 4;
        ASSERT_TRUE(ReadWritten(Pub(version, ""), p)) << std::hex << version;
        EXPECT_EQ(p.horizontalPosition, fresh.horizontalPosition);
        EXPECT_EQ(p.verticalPosition, fresh.verticalPosition);
        EXPECT_EQ(p.pageWidth, fresh.pageWidth);
        EXPECT_EQ(p.pageHeight, fresh.pageHeight);
        EXPECT_EQ(p.optionA, fresh.optionA);
        EXPECT_EQ(p.windowFlags, fresh.windowFlags);
        EXPECT_EQ(p.behaviourFlags, fresh.behaviourFlags);
        EXPECT_EQ(p.recordingLimit, fresh.recordingLimit);
        EXPECT_EQ(p.recordingEndPage, fresh.recordingEndPage);
        EXPECT_EQ(p.introPage, fresh.introPage);
        EXPECT_EQ(p.introDuration, fresh.introDuration) << std::hex << version;
        EXPECT_EQ(p.optionB, fresh.optionB);
        EXPECT_EQ(p.backgroundColour, fresh.backgroundColour);
        EXPECT_EQ(p.codePage, fresh.codePage);
        EXPECT_EQ(p.graphicsMode, fresh.graphicsMode);
        EXPECT_EQ(p.optionD, fresh.optionD);
        EXPECT_EQ(p.optionE, fresh.optionE);
        EXPECT_EQ(p.optionF, fresh.optionF);
        EXPECT_EQ(p.optionJ, fresh.optionJ);
        EXPECT_EQ(p.bookmarkStorage, fresh.bookmarkStorage);
        EXPECT_EQ(p.monitor, fresh.monitor);
    }
}

TEST(PublicationProperties, IntroSecondsBelowTheirVersion)
{
    struct Case {
        uint32_t version;
        const char* fields;
        int32_t ms;
    } cases[] = {
        {0x05000036, "    introduration 20\n", 20000},
        {0x05000037, "    introduration 20\n", 20},
        {0x05000036, "    introduration -1\n", -1},
        {0x05000036, "    introduration 3000000\n", 0x7FFFFFFF}, // saturates
        // Cut before the intro: the default is in ms already.
        {0x05000036, "    end intro\n", 30000},
    };
    for (const Case& c : cases) {
        PLXPublicationProperties p;
        EXPECT_TRUE(ReadWritten(Pub(c.version, c.fields), p));
        EXPECT_EQ(p.introDuration, c.ms) << std::hex << c.version << " " << c.fields;
    }
}

TEST(PublicationProperties, GatesByVersion)
{
    // Bit 11: 18 bytes skipped before the optional text only in old files.
    for (uint32_t version : {0x05000027u, 0x05000028u}) {
        PLXPublicationProperties p;
        EXPECT_TRUE(ReadWritten(Pub(version, "    behaviour 0x800\n    optionaltext \"t\"\n    monitor 2\n"), p));
        EXPECT_EQ(p.optionalText, PLXOptionalString("t")) << std::hex << version;
        EXPECT_EQ(p.monitor, 2);
    }
    // Credentials of a database entry only above 0x05000032.
    for (uint32_t version : {0x05000032u, 0x05000033u}) {
        PLXPublicationProperties p;
        const char* entry = version > 0x05000032 ? "    database \"DSN=A;UID=u\" \"c\" 1 \"bob\" \"pw\" \"f\"\n"
                                                 : "    database \"DSN=A;UID=u\" \"c\" 1\n";
        EXPECT_TRUE(ReadWritten(Pub(version, std::string(entry) + "    optiond 9\n"), p));
        ASSERT_EQ(p.databases.size(), 1u);
        EXPECT_STREQ(p.databases.front().key, "DSN=A;");
        const bool credentials = version > 0x05000032;
        EXPECT_STREQ(p.databases.front().user, credentials ? "bob" : "");
        EXPECT_STREQ(p.databases.front().folder, credentials ? "f" : "<SYSTEM_PUBLICATION_DIR>");
        EXPECT_EQ(p.optionD, 9);
    }
    // Test topics: the old layout carries an unused value and no percentage.
    PLXPublicationProperties old;
    EXPECT_TRUE(ReadWritten(Pub(0x05000107, "    tests\n      topic \"T\" 75.0 1 1\n"), old));
    ASSERT_EQ(old.testOptions.GetTopicCount(), 1);
    EXPECT_DOUBLE_EQ(old.testOptions.topics[0].passValue, 75.0);
    EXPECT_FALSE(old.testOptions.topics[0].percentage);
    EXPECT_TRUE(old.testOptions.topics[0].critical);
    // The image tolerance is read from 0x5000011 on.
    PLXPublicationProperties img;
    EXPECT_TRUE(ReadWritten(Pub(0x05000010, "    image mode 2 index 5 variant 0\n    reserved4 7\n"), img));
    EXPECT_EQ(img.backgroundImage.paletteIndex, 5);
    EXPECT_EQ(img.backgroundImage.GetTransparentKey(), 0x01000005u);
    EXPECT_EQ(img.backgroundImage.colourTolerance, 0);
    EXPECT_EQ(img.reserved4, 7);
}

TEST(PublicationProperties, ChapterPasswordsOff)
{
    PLXPublicationProperties p;
    EXPECT_TRUE(ReadWritten(Pub(0x05000110, "    chapterpasswords 0\n    optionaltext \"after\"\n"), p));
    EXPECT_TRUE(p.passwords.GetEntries().empty());
    EXPECT_EQ(p.passwordPrompting, 1u);
    EXPECT_EQ(p.optionalText, PLXOptionalString("after"));
}

// Every field cut in turn, one property set per cut in one file: required
// fields missing raise the file's exception, everything after a cut keeps
// its default and the one-byte fields their cleared upper bytes.
TEST(PublicationProperties, EachFieldCutInTurn)
{
    const char* fields[] = {"title", "position", "size", "optiona", "window", "behaviour", "reclimit", "recend",
                            "intro", "introduration", "password", "optionb", "resourcea", "resourceb", "colour",
                            "codepage", "chapterpasswords", "optionaltext", "optionalcount", "optionc", "layout",
                            "variables", "resources", "databases", "optiond", "reserved1", "optione", "optionf",
                            "textg", "reserved2", "reserved3", "pageh", "resourcec", "image", "reserved4", "texti",
                            "optionj", "bookmarks", "reserved5", "monitor", "tests"};
    std::string description = "container plain version 0x05000110\npublication\n";
    for (const char* field : fields)
        description += std::string("  properties\n") + kEveryField + "    end " + field + "\n";
    std::string path = RKTestWritePublication(description);
    ASSERT_FALSE(path.empty());
    RKInterfacePtr<IRKFile> f;
    f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(f.Get(), 0, RKFileSignature("plxc")));
    ASSERT_TRUE(c->Open(false, false));
    uint8_t top[4] = {0, 0, 0, 0};
    c->OpenFolder(top, 4, false, false, true);
    uint8_t pub[4] = {0, 0, 1, 0};
    c->OpenFolder(pub, 4, false, false, true);
    c->OpenFolder(nullptr, 0, false, false, true); // the property-set list
    uint8_t count[2];
    c->Read(count, 2);
    ASSERT_EQ(count[0], std::size(fields));
    int index = 0;
    for (const char* field : fields) {
        uint8_t flag[4];
        c->Read(flag, 4);
        PLXPublicationProperties p;
        bool ok = true;
        try {
            p.Read(*c.Get());
        } catch (const RKFileNonFatalException&) {
            ok = false;
        }
        // Before the window flags something required is missing.
        const bool required = index < 4;
        EXPECT_EQ(ok, !required) << field;
        if (ok) {
            EXPECT_EQ(p.monitor, index >= 39 ? 1 : -1) << field;
            EXPECT_EQ(p.bookmarkStorage, index >= 37 ? 2u : 0u) << field;
            EXPECT_EQ(p.testOptions.GetTopicCount(), index >= 40 ? 2 : 1) << field;
            EXPECT_EQ(p.graphicsMode, index >= 19 ? 5u : 1u) << field;
            EXPECT_EQ(p.introDuration, index >= 9 ? 1500 : 30000) << field;
            EXPECT_EQ(p.databases.size(), index > 23 ? 1u : 0u) << field;
            EXPECT_EQ(p.backgroundImage.colourTolerance, index >= 33 ? 9 : 0) << field;
        }
        ++index;
    }
    c->CloseFolder();
    c->CloseFolder();
    c->CloseFolder();
    c->Close();
}

TEST(PublicationProperties, LyingCountsStopAtTheRecordsEnd)
{
    PLXPublicationProperties p;
    EXPECT_TRUE(ReadWritten(Pub(0x05000110, "    databases 0xFFFFFFFF\n    end databases\n"), p));
    EXPECT_TRUE(p.databases.empty());
    PLXPublicationProperties q;
    // The entries past the record's end take their defaults without being
    // read: the failed reads are a few, not one for each entry announced.
    const std::string written = Pub(0x05000110, "    optionalcount 0x7FFF\n    end optionalcount\n");
    int exceptions = 0;
    RKSetTraceCapture([&](const std::string& text) { exceptions += text.find("Exception") != std::string::npos; });
    const bool read = ReadWritten(written, q);
    RKSetTraceCapture({});
    EXPECT_TRUE(read);
    EXPECT_LT(exceptions, 100);
    EXPECT_EQ(q.optionalTexts.size(), 0x7FFFu);
    EXPECT_EQ(q.optionalTexts.front().GetFlag(), 1);
    EXPECT_EQ(q.optionalTexts.back().GetFlag(), 1);
    // Three passwords announced, one stored without its closing code: the
    // rest read empty.
    PLXTestContainer box(0x05000110, [](RKCompiledFile& c) {
        PLXTestBytes::W16(c, 3);
        c.WriteString(RKString("a"));
        PLXObjectCode(0, 2, 1).Write(c);
    });
    ASSERT_TRUE(box.IsReady());
    PLXPasswordList list;
    list.Read(box.File());
    ASSERT_EQ(list.GetEntries().size(), 3u);
    EXPECT_STREQ(list.GetEntries()[0].text, "a");
    EXPECT_EQ(list.GetEntries()[0].objects.size(), 1u);
    EXPECT_TRUE(list.GetEntries()[2].objects.empty());
    EXPECT_EQ(list.FindPassword("A"), &list.GetEntries()[0]);
    EXPECT_EQ(list.FindPassword(""), &list.GetEntries()[1]);
    list.Clear();
    list.Add("x", {});
    EXPECT_EQ(list.FindPassword(""), nullptr);
    EXPECT_FALSE(list.PasswordGrantsAccess("nope", PLXObjectCode(0, 2, 1)));
}

TEST(ConnectString, DataSourcesCredentialsAndFolders)
{
    RKSetDefaultFileDSNFolder("C:\\Data Sources");
    EXPECT_STREQ(RKGetDataSourceFromConnectString("FILEDSN=C:\\Data Sources\\orders.dsn;", true), "FILEDSN=orders.dsn;");
    EXPECT_STREQ(RKGetDataSourceFromConnectString("FILEDSN=D:\\x\\orders.dsn;UID=a", true), "FILEDSN=D:\\x\\orders.dsn;");
    RKSetDefaultFileDSNFolder("");
    EXPECT_STREQ(RKGetDataSourceFromConnectString("FILEDSN=C:\\x.dsn;", true), "FILEDSN=C:\\x.dsn;");
    RKSetDefaultFileDSNFolder("/etc/ODBCDataSources");
    EXPECT_STREQ(RKGetDataSourceFromConnectString("DSN=Sales;UID=x;", true), "DSN=Sales;");
    EXPECT_STREQ(RKGetDataSourceFromConnectString("DSN=Sales", false), "DSN=Sales");
    EXPECT_STREQ(RKGetDataSourceFromConnectString("DRIVER=x", false), "");

    struct Cred {
        const char* in;
        const char* user;
        const char* password;
        bool keep;
        const char* out;
    } creds[] = {
        {"DSN=Sales;UID=old;PWD=old;", "new", "", true, "DSN=Sales;PWD=old;UID=new;"},
        {"DSN=Sales;UID=old;PWD=old;", "new", "", false, "DSN=Sales;UID=new;"},
        {"DSN=Sales;UID=old", "new", "", false, "DSN=Sales;UID=new;"},
        {"", "new", "pw", false, ""},
    };
    for (const Cred& c : creds) {
        RKString s(c.in);
        RKSetConnectCredentials(s, c.user, c.password, c.keep);
        EXPECT_STREQ(s, c.out) << c.in;
    }
    EXPECT_STREQ(RKGetUserFromConnectString("DSN=a;UID=bob;PWD=x"), "bob");
    EXPECT_STREQ(RKGetPasswordFromConnectString("DSN=a;UID=bob;PWD=x"), "x");
    EXPECT_STREQ(RKGetPasswordFromConnectString("DSN=a"), "");
    EXPECT_TRUE(RKIsMySQLConnectString("DRIVER={MySQL};SERVER=h;"));
    EXPECT_FALSE(RKIsMySQLConnectString("DRIVER={MySQL Driver};"));
    EXPECT_FALSE(RKIsMySQLConnectString("DSN=a"));

    RKString folder;
    RKGetDataFolderFromConnectString("DRIVER=C:\\drv\\x.dll;DEFAULTDIR=C:\\pub\\data;DBQ=C:\\other\\x.mdb;", folder);
    EXPECT_STREQ(folder, "C:\\other\\x.mdb");
    RKGetDataFolderFromConnectString("DEFAULTDIR=C:\\pub\\data\\;", folder);
    EXPECT_STREQ(folder, "C:\\pub\\data");
    RKString moved("DRIVER={Desk};DBQ=C:\\pub\\data\\shop.mdb");
    RKRelocateConnectString(moved, "D:\\run\\shop.mdb");
    EXPECT_STREQ(moved, "DRIVER={Desk};DBQ=D:\\run\\shop.mdb");
    RKString other("DEFAULTDIR=C:\\pub\\data;DBQ=C:\\other\\x.mdb;");
    RKRelocateConnectString(other, "D:\\run\\x.mdb");
    EXPECT_STREQ(other, "DEFAULTDIR=C:\\pub\\data;DBQ=D:\\run\\x.mdb;");
    // A folder this disk has: the driver gets a native path.
    RKString native("DRIVER={Desk};DBQ=C:\\pub\\data\\sub\\shop.mdb;UID=a");
    RKRelocateConnectString(native, "C:\\tmp\\shop.mdb");
    EXPECT_STREQ(native, "DRIVER={Desk};DBQ=/tmp/shop.mdb;UID=a");

    // Credentials that would add pairs are braced and read back as given.
    RKString braced("DSN=a;");
    RKSetConnectCredentials(braced, "x;DRIVER={evil}", " pw ", false);
    EXPECT_STREQ(braced, "DSN=a;UID={x;DRIVER={evil}}};PWD={ pw };");
    EXPECT_STREQ(RKGetUserFromConnectString(braced), "x;DRIVER={evil}");
    EXPECT_STREQ(RKGetPasswordFromConnectString(braced), " pw ");
    RKSetConnectCredentials(braced, "bob", "", false);
    EXPECT_STREQ(braced, "DSN=a;UID=bob;");

    EXPECT_TRUE(RKIsTimestampText("2004-05-03 14:30:00"));
    EXPECT_TRUE(RKIsTimestampText("2004-05-03 14:30:00.250"));
    EXPECT_FALSE(RKIsTimestampText("2004-05-03 14:30"));
    EXPECT_TRUE(RKIsTimeText("14:30:00"));
    EXPECT_FALSE(RKIsTimeText("14-30-00"));
    EXPECT_TRUE(RKIsDateText("2004-05-03"));
    EXPECT_FALSE(RKIsDateText("2004-05-03 "));
    EXPECT_FALSE(RKIsDateText(nullptr));
}

} // namespace

namespace {

TEST(TestOptions, CutChunksKeepWhatWasThere)
{
    // Ends after the administrator: e-mail and flags stay, the topic list
    // is the default one.
    PLXTestContainer cut(0x05000110, [](RKCompiledFile& c) {
        c.OpenFolder("CBT", 4, true, false, false);
        c.WriteString(RKString("C"));
        c.WriteString(RKString("A"));
        c.CloseFolder();
    });
    ASSERT_TRUE(cut.IsReady());
    PLXCBTPublicationOptions o;
    o.administratorEmail = "kept@x";
    o.reportHeader = false;
    o.Read(cut.File());
    EXPECT_STREQ(o.courseName, "C");
    EXPECT_STREQ(o.administratorEmail, "kept@x");
    EXPECT_FALSE(o.reportHeader);
    ASSERT_EQ(o.GetTopicCount(), 1);
    EXPECT_STREQ(o.topics[0].name, "Topic 1");

    // Ends after the e-mail, topic count 0: flags true, default topic.
    PLXTestContainer flags(0x05000110, [](RKCompiledFile& c) {
        c.OpenFolder("CBT", 4, true, false, false);
        c.WriteString(RKString("C"));
        c.WriteString(RKString("A"));
        PLXTestBytes::W32(c, 0);
        c.WriteString(RKString("e@x"));
        c.CloseFolder();
    });
    ASSERT_TRUE(flags.IsReady());
    PLXCBTPublicationOptions f;
    f.reportHeader = f.topicSummary = f.questionDetails = false;
    f.Read(flags.File());
    EXPECT_STREQ(f.administratorEmail, "e@x");
    EXPECT_TRUE(f.reportHeader && f.topicSummary && f.questionDetails);
    EXPECT_EQ(f.GetTopicCount(), 1);

    // A lying topic count stops at the chunk's end.
    PLXTestContainer lying(0x05000110, [](RKCompiledFile& c) {
        c.OpenFolder("CBT", 4, true, false, false);
        c.WriteString(RKString("C"));
        c.WriteString(RKString("A"));
        PLXTestBytes::W32(c, 0x7FFFFFFF);
        c.CloseFolder();
    });
    PLXCBTPublicationOptions l;
    l.Read(lying.File());
    EXPECT_EQ(l.GetTopicCount(), 1);
    EXPECT_STREQ(l.courseName, "C");
    // Indexing past the end extends with empty topics.
    EXPECT_STREQ(l.GetTopic(2).name, "");
    EXPECT_EQ(l.GetTopicCount(), 3);
}

} // namespace

namespace {

// The identifier's extension is stored from 0x5000045 on, for a numbered
// resource of type 1 only; every field of the identifier away from its
// default.
TEST(PublicationProperties, IdentifierExtensionGate)
{
    struct Case {
        uint32_t version;
        const char* resource;
        const char* extension;
    } cases[] = {
        {0x05000045, "number 5 name \"n\" part 2 type 1 editor 3 extension \"bmp\"", "bmp"},
        {0x05000044, "number 5 name \"n\" part 2 type 1 editor 3", ""},
        {0x05000045, "number 5 name \"n\" part 2 type 2 editor 3", ""},
    };
    for (const Case& c : cases) {
        PLXPublicationProperties p;
        EXPECT_TRUE(ReadWritten(Pub(c.version, std::string("    resourcea ") + c.resource + "\n    colour 77\n"), p));
        EXPECT_EQ(p.resourceA.GetResourceNumber(), 5);
        EXPECT_STREQ(p.resourceA.GetName(), "n");
        EXPECT_EQ(p.resourceA.GetPart(), 2);
        EXPECT_EQ(p.resourceA.GetEditorResourceNumber(), 3);
        EXPECT_STREQ(p.resourceA.GetExtension(), c.extension) << std::hex << c.version;
        EXPECT_EQ(p.backgroundColour, 77u);
    }
}

} // namespace
