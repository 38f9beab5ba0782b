// Writes the seed corpus of the script records fuzz target with the
// container writer (run with RK_WRITE_FUZZ_SEEDS set to the corpus folder),
// and checks that the seeds the publication writer makes from the
// descriptions in fuzz/seeds reach the readers the target feeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Script/PLXScriptDefinitionObject.h"
#include "PLXCommon/fuzz/PLXFuzzContainer.h"
#include "testsupport/RKTestWritePublication.h"
#include "PLXCommon/Script/PLXObjectCodeGenerator.h"
#include "PLXTestSupport.h"

using namespace PLXTestBytes;

namespace ScriptFuzzSeedsTest {

void SaveSeed(const char* name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path dir = std::filesystem::path(std::getenv("RK_WRITE_FUZZ_SEEDS")) / "ScriptRecords";
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void SaveText(const char* name, const std::string& text)
{
    SaveSeed(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void Keyed(RKCompiledFile& c, int16_t cls, const std::function<void()>& fields)
{
    uint8_t key[8];
    PLXObjectCode(3, cls, 0).ToBytes(key);
    c.OpenFolder(key, 4, true, false, false);
    fields();
    c.CloseFolder();
}

void WriteRecords(RKCompiledFile& c)
{
    c.OpenFolder(nullptr, 0, true, false, false);
    W32(c, 3);
    c.WriteString(RKString("Score"));
    PLXExpressionValue(RKScriptValue(10.0)).Write(c);
    W8(c, 1);
    W8(c, 0);
    c.WriteString(RKString("Grid"));
    PLXExpressionValue(RKScriptValue(RKScriptKindNull)).Write(c);
    W8(c, 0);
    W8(c, 0);
    c.WriteString(RKString("Name"));
    PLXExpressionValue(RKScriptValue("x")).Write(c);
    W8(c, 0);
    W8(c, 0);
    c.CloseFolder();
    PLXObjectCodeGenerator generator;
    generator.Reset();
    generator.NewCode(2, 0);
    generator.NewCode(1, 9);
    generator.WriteFolder(c);
    Keyed(c, 14, [&] { W16(c, 0x11); });
    Keyed(c, 15, [&] {
        W16(c, 65);
        W16(c, 0x100);
        W32(c, 0x800402);
    });
    Keyed(c, 16, [&] {
        PLXObjectCode(1, 3, 1).Write(c);
        W32(c, 0x800201);
        W8(c, 0);
        W32(c, 2);
        PLXObjectCode(1, 3, 2).Write(c);
        PLXObjectCode(1, 3, 3).Write(c);
    });
    Keyed(c, 22, [&] { W32(c, 0x800101); });
    Keyed(c, 50, [&] { c.WriteString(RKString("Score")); });
    Keyed(c, 51, [&] { W32(c, 250); });
    Keyed(c, 52, [&] { W32(c, 0x808001); });
    Keyed(c, 91, [&] {
        W32(c, 0x810001);
        W16(c, 1);
        PLXObjectCode(1, 3, 2).Write(c);
    });
    Keyed(c, 119, [&] { W32(c, 0x840001); });
    Keyed(c, 132, [&] {
        W32(c, 0x880001);
        PLXObjectCode(0, 20, 1).Write(c);
        W32(c, 2);
    });
    Keyed(c, 2, [&] {
        PLXObjectCode(1, 3, 1).Write(c);
        W32(c, 3);
        PLXObjectCode(0, 3, 1).Write(c);
        PLXObjectCode(0, 4, 2).Write(c);
        W32(c, 0);
        for (int32_t v : {0, 0, 640, 480, 10, 20})
            W32(c, uint32_t(v));
    });
}

} // namespace ScriptFuzzSeedsTest

using namespace ScriptFuzzSeedsTest;

TEST(ScriptFuzzSeeds, Write)
{
    if (!std::getenv("RK_WRITE_FUZZ_SEEDS"))
        GTEST_SKIP() << "set RK_WRITE_FUZZ_SEEDS to the corpus folder to write the seeds";
    SaveSeed("records", PLXTestContainer(0x5000100, WriteRecords).Bytes());
    SaveSeed("records-old", PLXTestContainer(0x4050001, WriteRecords).Bytes());
    SaveText("condition", "Score = 10 && Name != \"a=b\"\r\nleft(Title, 3) >= 1");
    SaveText("script", "function f(a) { if (a == 1) return a += 2; else wait(0.5); } x === f(1);");
}

TEST(ScriptFuzzSeeds, WriterSeedsReachTheReaders)
{
    const char* source = std::getenv("RK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const char* name : {"ScriptRecords", "ScriptRecords-old"}) {
        std::ifstream in(std::string(source) + "/PLXCommon/fuzz/seeds/" + name + ".plxd");
        std::stringstream description;
        description << in.rdbuf();
        const std::string path = RKTestWritePublication(description.str());
        ASSERT_FALSE(path.empty()) << name;
        std::ifstream plx(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(plx)), std::istreambuf_iterator<char>());
        PLXFuzzContainer box(bytes.data(), bytes.size());
        ASSERT_TRUE(box.IsReady()) << name;
        PLXCustomTrigger custom;
        custom.Read(box.File());
        EXPECT_STREQ(custom.GetName().GetText(), "ping") << name;
        EXPECT_EQ(custom.GetValue(), 0x820001) << name;
        PLXSynchronizationTrigger sync;
        sync.Read(box.File());
        EXPECT_EQ(sync.GetEventCode(), 700) << name;
        EXPECT_EQ(sync.GetSource(), PLXObjectCode(1, 3, 1)) << name;
        auto* prolonged = new PLXProlongedObjectAction;
        prolonged->Read(box.File());
        EXPECT_EQ(prolonged->GetTarget(), PLXObjectCode(1, 3, 1)) << name;
        EXPECT_EQ(prolonged->GetActionCode(), 12) << name;
        prolonged->Release();
        PLXPlayerScriptDefinitionObject definition(PLXObjectCode(0, 13, 2));
        definition.Read(box.File());
        ASSERT_NE(definition.GetKindProperties(), nullptr) << name;
        EXPECT_STREQ(definition.GetKindProperties()->scriptText.GetText(),
                     "for (i = 0; i < 3; i++) Score = Score + i;")
            << name;
        EXPECT_STREQ(definition.GetName().GetText(), "Counter") << name;
    }
}
