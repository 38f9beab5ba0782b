#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "PLXCommon/Files/PLXTempFileName.h"
#include "PLXCommon/Player/PLXEmbeddedFontManager.h"
#include "PLXTestPlayer.h"
#include "PLXTestSupport.h"
#include "draw/RKDrawLibrary.h"
#include "platform/RKSysFont.h"
#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace EmbeddedFontsTest {

bool FontFileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::unique_ptr<RKSysFont> Face(const char* name)
{
    return std::unique_ptr<RKSysFont>(RKSysFont::CreateFont(-24, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, name));
}

bool IsMonospacedFace(const char* name)
{
    auto f = Face(name);
    return f && f->IsValid() && f->GetFaceName() == name && f->GetAdvance('i') == f->GetAdvance('W');
}

PLXResourceIdentifier Font(int32_t number)
{
    PLXResourceIdentifier id;
    id.SetResource(number, 0);
    return id;
}

// Counts the system registrations it is asked for.
class CountingManager : public PLXEmbeddedFontManager {
public:
    int systemSteps = 0;
    int engineSteps = 0;

protected:
    bool RegisterWithSystem(const std::vector<uint8_t>& bytes, RKString& tempFile) override
    {
        ++systemSteps;
        return PLXEmbeddedFontManager::RegisterWithSystem(bytes, tempFile);
    }
    bool RegisterWithEngine(std::vector<uint8_t>& bytes, uint16_t first, uint16_t second) override
    {
        ++engineSteps;
        lastFirst = first;
        lastSecond = second;
        lastSize = bytes.size();
        return false;
    }

public:
    uint16_t lastFirst = 0, lastSecond = 0;
    size_t lastSize = 0;
};

// The real engine step, reachable from a test.
class EngineStepManager : public PLXEmbeddedFontManager {
public:
    using PLXEmbeddedFontManager::RegisterWithEngine;
};

class EmbeddedFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = RKTestWritePublication(dir, std::string("container plain version 0x5000100\n") +
                                               "resource 30 u16 7 u16 9 file \"" + RKTestInBuild(RK_EMBEDDED_FONT_IN_BUILD) +
                                               "\"\n"
                                               "resource 31 u16 1 u16 2 file \"" +
                                               RKTestInBuild(RK_EMBEDDED_FILE_FONT_IN_BUILD) +
                                               "\"\n"
                                               "resource 32 u16 1 u16 2 chars \"not a font at all\"\n"
                                               "resource 33 u16 1\n");
        ASSERT_FALSE(path.empty());
        PLXResourceIdentifier pub;
        pub.SetFileName(path.c_str(), -1);
        pool = std::make_unique<PLXCompiledFilePool>(pub, &files);
        app.SetCompiledFile(pool.get());
    }
    void TearDown() override { app.SetCompiledFile(nullptr); }

    RKTestTempDir dir;
    std::string path;
    PLXTestApp app;
    PLXFileManager files;
    std::unique_ptr<PLXCompiledFilePool> pool;
};

} // namespace EmbeddedFontsTest

using namespace EmbeddedFontsTest;

TEST_F(EmbeddedFonts, EngineOnceThenSystemOnceInMemory)
{
    EXPECT_FALSE(IsMonospacedFace("RKEmbedded Mono")); // a fallback face before
    CountingManager fonts;
    fonts.InstallFont(Font(30), false);
    EXPECT_EQ(fonts.engineSteps, 1);
    EXPECT_EQ(fonts.systemSteps, 0);
    EXPECT_EQ(fonts.lastFirst, 7);
    EXPECT_EQ(fonts.lastSecond, 9);
    struct stat st;
    ASSERT_EQ(stat(RKTestInBuild(RK_EMBEDDED_FONT_IN_BUILD).c_str(), &st), 0);
    EXPECT_EQ(fonts.lastSize, size_t(st.st_size));
    EXPECT_FALSE(IsMonospacedFace("RKEmbedded Mono"));
    fonts.InstallFont(Font(30), true); // the system step only
    EXPECT_EQ(fonts.engineSteps, 1);
    EXPECT_EQ(fonts.systemSteps, 1);
    EXPECT_TRUE(IsMonospacedFace("RKEmbedded Mono"));
    fonts.InstallFont(Font(30), true); // a second text object: nothing
    fonts.InstallFont(Font(30), false);
    EXPECT_EQ(fonts.engineSteps, 1);
    EXPECT_EQ(fonts.systemSteps, 1);
    PLXEmbeddedFontManager::Record r;
    ASSERT_TRUE(fonts.Find(Font(30), r));
    EXPECT_EQ(r.engineRegistered, 1);
    EXPECT_EQ(r.systemRegistered, 1);
    EXPECT_TRUE(r.tempFile.IsEmpty());
    EXPECT_EQ(fonts.GetCount(), 1u);
}

TEST_F(EmbeddedFonts, WithoutMemoryFontsATemporaryFileServesAndGoesAtTheEnd)
{
    setenv("RK_NO_MEMORY_FONTS", "1", 1);
    std::string temp;
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& t) { traces.push_back(t); });
    {
        CountingManager fonts;
        fonts.InstallFont(Font(31), true);
        PLXEmbeddedFontManager::Record r;
        ASSERT_TRUE(fonts.Find(Font(31), r));
        temp = r.tempFile.GetText();
        ASSERT_FALSE(temp.empty());
        EXPECT_EQ(temp.substr(temp.size() - 4), ".TTF");
        EXPECT_EQ(temp.rfind(PLXTempFileName::GetPlayerFolder(), 0), 0u) << temp;
        EXPECT_TRUE(FontFileExists(temp));
        EXPECT_TRUE(IsMonospacedFace("RKEmbedded File Mono"));
        EXPECT_TRUE(traces.empty());
        // Bytes that are no font: the registration fails and is traced, the
        // file still goes at the end; short and missing records are swallowed.
        fonts.InstallFont(Font(32), true);
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_NE(traces[0].find("AddFontResource failed: "), std::string::npos);
        fonts.InstallFont(Font(33), true);
        fonts.InstallFont(Font(99), true);
        EXPECT_EQ(fonts.GetCount(), 4u);
        ASSERT_TRUE(fonts.Find(Font(32), r));
        EXPECT_TRUE(FontFileExists(r.tempFile.GetText()));
        EXPECT_EQ(fonts.systemSteps, 2);
    }
    RKSetTraceCapture({});
    unsetenv("RK_NO_MEMORY_FONTS");
    EXPECT_FALSE(FontFileExists(temp));
    EXPECT_FALSE(IsMonospacedFace("RKEmbedded File Mono")); // removed with its file
}

TEST(EmbeddedFontTable, TenFontsInOneBucketAreAllFound)
{
    PLXTestApp app; // no publication: every install ends in its handler
    PLXEmbeddedFontManager fonts;
    std::vector<PLXResourceIdentifier> same;
    const uint32_t bucket = Font(1).GetHashKey() % 10;
    for (int32_t n = 1; same.size() < 10; ++n)
        if (Font(n).GetHashKey() % 10 == bucket)
            same.push_back(Font(n));
    for (const auto& id : same)
        fonts.InstallFont(id, true);
    EXPECT_EQ(fonts.GetCount(), 10u);
    EXPECT_EQ(fonts.GetBucketSize(bucket), 10u);
    for (const auto& id : same)
        EXPECT_TRUE(fonts.Contains(id));
    EXPECT_FALSE(fonts.Contains(Font(-5)));
}

TEST(EmbeddedFontEngine, TheFontIsFiledWithThePlayersFontManager)
{
    EngineStepManager fonts;
    std::vector<uint8_t> bytes;
    {
        FILE* f = fopen(RKTestInBuild(RK_EMBEDDED_FONT_IN_BUILD).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        uint8_t buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    // No player of the thread: nothing to register with.
    EXPECT_FALSE(fonts.RegisterWithEngine(bytes, 3, 3));

    PLXTestPlayer player;
    for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetTextLibraryEntryPoint()}) {
        player.RegisterLibrary(e);
        e->Release();
    }
    // A player without its font manager yet.
    EXPECT_FALSE(fonts.RegisterWithEngine(bytes, 3, 3));
    ASSERT_TRUE(player.CreateDrawingObject(650000));
    RKInterfacePtr<IRKUnknown> drawing = player.GetDrawingObject();
    ASSERT_TRUE(player.CreateFontManager(drawing.Get(), 1.0, 1.0));
    RKInterfacePtr<IRKUnknown> unknown = player.GetFontManager();
    RKInterfacePtr<IRKTextFontMan> manager;
    ASSERT_TRUE(unknown.QueryInto(IID_IRKTextFontMan, manager));
    EXPECT_EQ(manager->FindFamily("RKEmbedded Mono"), nullptr);

    std::vector<uint8_t> empty;
    EXPECT_FALSE(fonts.RegisterWithEngine(empty, 3, 3));
    ASSERT_TRUE(fonts.RegisterWithEngine(bytes, 3, 3));
    RKInterfacePtr<IRKDrawObject> family;
    family.Attach(manager->FindFamily("rkembedded mono"));
    ASSERT_TRUE(family);
    // The thread's singleton is the same manager the fonts find.
    RKInterfacePtr<IRKTextFontMan> again;
    ASSERT_TRUE(player.GetSingleton(CLSID_RKTextFontMan, IID_IRKTextFontMan, again, nullptr, true));
    EXPECT_EQ(again.Get(), manager.Get());
    // Bytes that are no font file no family.
    auto* families = dynamic_cast<RKDrawObjectMan*>(manager.Get());
    ASSERT_NE(families, nullptr);
    const int32_t before = families->GetCount();
    std::vector<uint8_t> junk(bytes.begin(), bytes.begin() + 64);
    fonts.RegisterWithEngine(junk, 3, 3);
    EXPECT_EQ(families->GetCount(), before);
}
