// The script search object over the test plug-in: the keyword and page
// enumerations against the index the test hands the plug-in, and every
// answer without a usable plug-in.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSearchObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestFunctionScope.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "platform/RKSysLibrary.h"
#include "script/tests/ScriptRunFixture.h"

namespace SearchObjectTest {

// The plug-ins the player's tests build, beside the player's test program.
std::string PlayerBuildFolder()
{
    std::string program;
    EXPECT_TRUE(RKSysGetModuleFileName(program));
    const std::string folder = program.substr(0, program.find_last_of('/'));
    return folder.substr(0, folder.find_last_of('/') + 1) + "player/";
}

std::string PluginPath()
{
    return PlayerBuildFolder() + PLXSearchPlugin::kFileName;
}

std::string OlderPluginPath()
{
    return PlayerBuildFolder() + "older/" + PLXSearchPlugin::kFileName;
}

// Hands the plug-in its dictionary, as the player does on opening.
void LoadIndex(const std::string& dictionary)
{
    void* library = dlopen(PluginPath().c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto load = reinterpret_cast<PLXSearchPlugin::LoadDictionaryProc>(dlsym(library, PLXSearchPlugin::kLoadDictionary));
    ASSERT_NE(load, nullptr);
    load(reinterpret_cast<const uint8_t*>(dictionary.data()), int32_t(dictionary.size()));
    // Kept loaded, as the player keeps it, so that the index stays.
}

// A scope whose "S" (and "T") are search objects on the given plug-in.
class SearchScope : public PLXTestFunctionScope {
public:
    explicit SearchScope(const std::string& path)
    {
        for (const char* name : {"S", "T"}) {
            auto* search = new PLXScriptSearchObject(this, path);
            DefineVariable(name, RKScriptValue(static_cast<RKScriptObject*>(search)));
            search->Release();
        }
    }
};

class SearchObject : public ScriptFixture {
protected:
    std::string Run(PLXScriptGlobalObject* scope, const std::string& text)
    {
        PLXScriptParser parser("Script");
        RKString report;
        EXPECT_TRUE(parser.Parse(text.c_str(), report)) << report.GetText();
        CapturingOutput output;
        {
            PLXScriptSession session(&parser, scope, nullptr, 0);
            session.SetOutput(&output);
            for (int i = 0; i < 10 && !session.Execute(); ++i) {
            }
        }
        return output.out + (output.errors.empty() ? "" : "ERR:" + output.errors);
    }
    // Made after the script fixture's application, so that it is the
    // current one whose prototypes the objects use.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        m_player = std::make_unique<PLXTestPlayer>();
    }
    void TearDown() override
    {
        m_player.reset();
        ScriptFixture::TearDown();
    }
    std::unique_ptr<PLXTestPlayer> m_player;
};

// Walks every keyword and its pages as a search page would.
const char* kWalk = "var k = S.GetFirstKeyword();"
                    "while (k != undefined) {"
                    "  Debug.trace(k + ':');"
                    "  var p = S.GetFirstPage(k);"
                    "  while (p != null) { Debug.trace(' ' + p); p = S.GetNextPage(k); }"
                    "  Debug.trace(';');"
                    "  k = S.GetNextKeyword();"
                    "}";

} // namespace SearchObjectTest

using namespace SearchObjectTest;

TEST_F(SearchObject, EnumeratesEveryKeywordAndItsPagesInTheIndexOrder)
{
    std::string longWord;
    for (int i = 0; i < 99997; ++i)
        longWord += char('a' + i % 26);
    longWord += "END";
    const std::vector<std::pair<std::string, std::vector<std::string>>> index = {
        {"apple", {"Fruit", "Recipes", "Orchard"}},
        {"pear", {"Fruit"}},
        {"nowhere", {}},
        {"gr\xC3\xBC\xC3\x9F" "e", {"Hello page"}},
    };
    std::string dictionary = "a header line the index ignores\n", expected;
    for (const auto& [word, pages] : index) {
        dictionary += word + "=";
        expected += word + ":";
        for (size_t i = 0; i < pages.size(); ++i) {
            dictionary += (i ? "," : "") + pages[i];
            expected += " " + pages[i];
        }
        dictionary += "\n";
        expected += ";";
    }
    LoadIndex(dictionary);
    SearchScope scope(PluginPath());
    EXPECT_EQ(Run(&scope, kWalk), expected);
    // A keyword no page holds, or none the index has, gives null; past the
    // last keyword every "next" stays undefined.
    EXPECT_EQ(Run(&scope, "Debug.trace(S.GetFirstPage('nowhere') + ' ' + S.GetFirstPage('plum') + ' ' +"
                          " S.GetNextPage('plum') + ' ' + S.GetNextKeyword() + ' ' + S.GetNextKeyword());"),
              "null null null undefined undefined");
    // A very long keyword comes back whole; one that is not text is looked
    // up as its text.
    LoadIndex(longWord + "=Long\n");
    EXPECT_EQ(Run(&scope, "var k = S.GetFirstKeyword(); Debug.trace(k.length + ' ' + k.substring(0, 4) + ' ' +"
                          " k.substring(99996) + ' ' + S.GetFirstPage(k));"),
              "100000 abcd aEND Long");
    LoadIndex("12=Numbers\n");
    EXPECT_EQ(Run(&scope, "Debug.trace(S.GetFirstPage(12) + ' ' + S.GetNextPage(12));"), "Numbers null");
}

TEST_F(SearchObject, TwoObjectsShareThePluginsPositions)
{
    LoadIndex("one=A,B,C\ntwo=D\nthree=E\n");
    SearchScope scope(PluginPath());
    EXPECT_EQ(Run(&scope, "Debug.trace(S.GetFirstKeyword() + ' ' + T.GetNextKeyword() + ' ' + S.GetNextKeyword() + ' '"
                          " + T.GetFirstPage('one') + ' ' + S.GetNextPage('one') + ' ' + T.GetNextPage('one') + ' '"
                          " + S.GetNextPage('one') + ' ' + T.GetFirstKeyword());"),
              "one two three A B C null one");
    // A search object made later sees the same positions.
    auto* later = new PLXScriptSearchObject(&scope, PluginPath());
    std::string keyword;
    ASSERT_TRUE(later->NextKeyword(keyword));
    EXPECT_EQ(keyword, "two");
    later->Release();
}

TEST_F(SearchObject, WithoutAUsablePluginEveryQueryIsUndefined)
{
    // No plug-in file, a file that is no library, and an older plug-in
    // without the four exports.
    for (const std::string& path : {std::string(), PlayerBuildFolder() + "no-such-folder/PLXSrch.so",
                                    PlayerBuildFolder() + "cmake_install.cmake", OlderPluginPath()}) {
        SearchScope scope(path);
        EXPECT_EQ(Run(&scope, "Debug.trace(S + ' ' + S.GetFirstKeyword() + ' ' + S.GetNextKeyword() + ' '"
                              " + S.GetFirstPage('apple') + ' ' + S.GetNextPage('apple') + ' ' + S.GetFirstPage()"
                              " + ' ' + S.GetNextPage());"),
                  "[Search] undefined undefined undefined undefined undefined undefined")
            << path;
    }
    EXPECT_EQ(access(OlderPluginPath().c_str(), R_OK), 0) << "the older plug-in is there";
    // With the plug-in, a page query without its keyword is undefined too.
    SearchScope scope(PluginPath());
    EXPECT_EQ(Run(&scope, "Debug.trace(S.GetFirstPage() + ' ' + S.GetNextPage());"), "undefined undefined");
}

TEST_F(SearchObject, OpenSearchAnswersAnObjectWithoutThePluginBesideTheProgram)
{
    // This test program's folder holds no plug-in.
    PLXTestFunctionScope scope;
    EXPECT_EQ(Run(&scope, "var s = OpenSearch(); Debug.trace(s + ' ' + s.GetFirstKeyword() + ' ' + s.GetFirstPage('x'));"),
              "[Search] undefined undefined");
    EXPECT_EQ(PLXScriptSearchObject::LibraryPath().substr(PLXScriptSearchObject::LibraryPath().find_last_of('/') + 1),
              "PLXSrch.so");
}

TEST_F(SearchObject, MethodsOnAnotherObjectGiveUndefinedForKeywordsAndNullForPages)
{
    LoadIndex("one=A\n");
    SearchScope scope(PluginPath());
    EXPECT_EQ(Run(&scope, "var o = new Object(); o.k = S.GetFirstKeyword; o.n = S.GetNextKeyword;"
                          " o.p = S.GetFirstPage; o.q = S.GetNextPage;"
                          " Debug.trace(o.k() + ' ' + o.n() + ' ' + o.p('one') + ' ' + o.q('one'));"),
              "undefined undefined null null");
}
