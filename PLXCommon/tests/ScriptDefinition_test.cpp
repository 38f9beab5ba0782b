#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Player/PLXScriptFileManager.h"
#include "PLXCommon/Script/PLXScriptDefinitionObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestWritePublication.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"
#include "script/tests/ScriptRunFixture.h"

namespace ScriptDefinitionTest {

using Definition = PLXPlayerScriptDefinitionObject;

// Script files kept as texts by resource number.
class TextSource : public PLXScriptFileManager::Source {
public:
    bool LoadData(const PLXResourceIdentifier& identifier, std::vector<uint8_t>& data) override
    {
        ++loads;
        auto it = texts.find(identifier.GetResourceNumber());
        if (it == texts.end())
            return false;
        data.assign(it->second.begin(), it->second.end());
        return true;
    }
    std::map<int32_t, std::string> texts;
    int32_t loads = 0;
};

class FilePlayer : public PLXTestPlayer {
public:
    PLXScriptFileManager* GetScriptFileManager() override { return &scriptFiles; }
    TextSource source;
    PLXScriptFileManager scriptFiles{&source};
};

// A page whose scope is itself, with an output for the scope's reports.
class ScopePage : public PLXTestPage {
public:
    explicit ScopePage(int32_t number) : PLXTestPage(number) { SetName("Intro"); }
    PLXScriptGlobalObject* GetScriptGlobalObject() override { return this; }
    IRKScriptOutput* GetScriptOutput() override { return &output; }
    CapturingOutput output;
};

// A script-visible object on the page that holds definition objects.
class Box : public PLXObject, public PLXScriptObject {
public:
    explicit Box(const PLXObjectCode& code) : PLXObject(code) { GetPropertySets().CreateDefaultSet(); }
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    PLXObject* Clone() const override { return new Box(GetObjectCode()); }
    PLXScriptGlobalObject* GetScope() override { return nullptr; }
};

class ScriptDefinition : public ScriptFixture {
protected:
    // The player after the fixture's own application, so that it is the current one.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        m_player = std::make_unique<FilePlayer>();
        page = std::make_unique<ScopePage>(1);
    }
    void TearDown() override
    {
        page.reset();
        m_player.reset();
        ScriptFixture::TearDown();
    }
    Definition* AddDefinition(PLXRecursiveObjectContainer* parent, const char* text, int32_t scriptFile = -1,
                              const char* name = "defs")
    {
        auto* d = new Definition(PLXObjectCode(0, 13, ++m_next));
        d->SetName(name);
        auto* p = d->GetKindProperties();
        p->scriptText = text;
        if (scriptFile >= 0) {
            p->useScriptFile = 1;
            p->scriptFile.SetResource(scriptFile, 0);
        }
        parent->AddChild(d, nullptr);
        return d;
    }
    // Runs a page script; the value of the variable it names afterwards.
    std::string RunOnPage(const char* text, const char* variable)
    {
        PLXScriptParser parser("Test");
        RKString report;
        if (*text) {
            EXPECT_TRUE(parser.Parse(text, report)) << report.GetText();
        }
        if (*text) {
            PLXScriptSession session(&parser, page.get(), nullptr, 0);
            session.SetOutput(&output);
            for (int i = 0; i < 10 && !session.Execute(); ++i) {
            }
        }
        RKScriptValue* v = page->FindVariable(variable);
        if (!v)
            return "<none>";
        RKString s;
        v->ToString(s);
        return s.GetText();
    }

    std::unique_ptr<FilePlayer> m_player;
    FilePlayer& player() { return *m_player; }
    PLXTestView runView{1};
    PLXTestView renderView{2, PLXView::kRenderView};
    std::unique_ptr<ScopePage> page;
    CapturingOutput output;
    int32_t m_next = 0;
};

} // namespace ScriptDefinitionTest

using namespace ScriptDefinitionTest;

TEST_F(ScriptDefinition, OnAPageDefinesPageFunctionsAndRunsItsStatementsAtStart)
{
    Definition* d = AddDefinition(page.get(), "function Twice(x) { return 2 * x; }\nstarted = started + 1;");
    page->DefineVariable("started", RKScriptValue(10.0));
    page->OnShow(&runView);
    EXPECT_EQ(d->GetSourceMode(), PLXScriptDefinitionObject::kOwnParser);
    EXPECT_EQ(RunOnPage("r = Twice(21);", "r"), "42");
    EXPECT_EQ(RunOnPage("", "started"), "10"); // top-level statements wait for the start
    d->Start();
    EXPECT_EQ(RunOnPage("", "started"), "11");
    EXPECT_EQ(output.errors, "");

    // Detached, the source goes; the functions stay on the page.
    page->OnHide(&runView);
    EXPECT_EQ(d->GetSourceMode(), PLXScriptDefinitionObject::kNoSource);
    EXPECT_EQ(d->GetParser(), nullptr);
    EXPECT_EQ(RunOnPage("r = Twice(4);", "r"), "8");
    d->Start(); // without a source nothing runs
    EXPECT_EQ(RunOnPage("", "started"), "11");
}

TEST_F(ScriptDefinition, InsideAnObjectDefinesItsMethods)
{
    auto* box = new Box(PLXObjectCode(0, 5, 1));
    page->AddChild(box, nullptr);
    page->DefineVariable("box", RKScriptValue(static_cast<RKScriptObject*>(box)));
    AddDefinition(box, "function Hello(who) { return \"hi \" + who; }\nthis.made = 7;");
    page->OnShow(&runView);
    EXPECT_EQ(RunOnPage("s = box.Hello(\"you\");", "s"), "hi you");
    EXPECT_EQ(RunOnPage("t = typeof Hello;", "t"), "undefined");
    page->StartAutoStart();
    box->Start();
    EXPECT_EQ(RunOnPage("m = box.made;", "m"), "7");
    page->OnHide(&runView);
    box->PLXScriptObject::ClearProperties();
}

TEST_F(ScriptDefinition, SharedScriptFileIsParsedOnceAndDefinedOnEachTarget)
{
    player().source.texts[3] = "function Shared() { return 5; }\n";
    auto* box = new Box(PLXObjectCode(0, 5, 1));
    page->AddChild(box, nullptr);
    page->DefineVariable("box", RKScriptValue(static_cast<RKScriptObject*>(box)));
    Definition* onPage = AddDefinition(page.get(), "", 3);
    Definition* inBox = AddDefinition(box, "function Ignored() {}", 3);
    Definition* missing = AddDefinition(page.get(), "", 9);
    page->OnShow(&runView);
    EXPECT_EQ(onPage->GetSourceMode(), PLXScriptDefinitionObject::kSharedParser);
    EXPECT_EQ(onPage->GetParser(), inBox->GetParser());
    EXPECT_EQ(missing->GetSourceMode(), PLXScriptDefinitionObject::kNoSource);
    PLXResourceIdentifier file3;
    file3.SetResource(3, 0);
    ASSERT_NE(player().scriptFiles.Find(file3), nullptr);
    EXPECT_EQ(player().scriptFiles.Find(file3)->useCount, 2);
    // A file that cannot be read takes no lasting use.
    PLXResourceIdentifier file9;
    file9.SetResource(9, 0);
    ASSERT_NE(player().scriptFiles.Find(file9), nullptr);
    EXPECT_EQ(player().scriptFiles.Find(file9)->useCount, 0);
    EXPECT_EQ(player().source.loads, 2);
    EXPECT_EQ(RunOnPage("a = Shared() + box.Shared();", "a"), "10");
    EXPECT_EQ(RunOnPage("b = typeof box.Ignored;", "b"), "undefined");

    page->OnHide(&runView);
    EXPECT_EQ(player().scriptFiles.Find(file3)->useCount, 0);
    box->PLXScriptObject::ClearProperties();
}

TEST_F(ScriptDefinition, ParseErrorsDefineNothingAndAreReported)
{
    Definition* bad = AddDefinition(page.get(), "function Broken() { return 1; }\nif (", -1, "Logic");
    Definition* empty = AddDefinition(page.get(), "");
    page->OnShow(&runView);
    EXPECT_EQ(bad->GetSourceMode(), PLXScriptDefinitionObject::kNoSource);
    EXPECT_EQ(empty->GetSourceMode(), PLXScriptDefinitionObject::kNoSource);
    EXPECT_EQ(RunOnPage("t = typeof Broken;", "t"), "undefined");
    EXPECT_EQ(page->output.errors.rfind("Intro,Logic : Errors parsing script\n", 0), 0u) << page->output.errors;
    // The parser's messages follow, then a line feed.
    EXPECT_GE(page->output.errors.size(), std::string("Intro,Logic : Errors parsing script\n\n").size());
    EXPECT_EQ(page->output.errors.back(), '\n');
    bad->Start();
    page->OnHide(&runView);
}

TEST_F(ScriptDefinition, InARenderViewNothingIsParsed)
{
    Definition* d = AddDefinition(page.get(), "function Twice(x) { return 2 * x; }\nran = 1;");
    page->OnShow(&renderView);
    EXPECT_EQ(d->GetSourceMode(), PLXScriptDefinitionObject::kNoSource);
    d->Start();
    EXPECT_EQ(RunOnPage("t = typeof Twice;", "t"), "undefined");
    EXPECT_EQ(page->FindVariable("ran"), nullptr);
    page->OnHide(&renderView);
}

TEST_F(ScriptDefinition, CopiesAndPropertiesKeepTheScript)
{
    Definition* d = AddDefinition(page.get(), "x = 1;", 4);
    std::unique_ptr<PLXObject> copy(d->Clone());
    auto* c = dynamic_cast<Definition*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSourceMode(), PLXScriptDefinitionObject::kNoSource);
    ASSERT_NE(c->GetKindProperties(), nullptr);
    EXPECT_STREQ(c->GetKindProperties()->scriptText.GetText(), "x = 1;");
    EXPECT_EQ(c->GetKindProperties()->useScriptFile, 1);
    EXPECT_EQ(c->GetKindProperties()->scriptFile.GetResourceNumber(), 4);
    Definition::KindProperties other;
    other.CopyFrom(*d->GetKindProperties());
    EXPECT_STREQ(other.scriptText.GetText(), "x = 1;");
    EXPECT_EQ(other.scriptFile, d->GetKindProperties()->scriptFile);
}

TEST_F(ScriptDefinition, AScriptThatWaitsIsHandedToTheScopeAndOutlivesTheDetach)
{
    RKSysUseVirtualClock(true, 0);
    Definition* d = AddDefinition(page.get(), "step = 1; wait(0.5); step = 2;");
    page->OnShow(&runView);
    d->Start();
    EXPECT_EQ(RunOnPage("", "step"), "1");
    EXPECT_EQ(page->GetThreadCount(), 1);
    // Hidden while the thread waits: the thread still finishes on its code.
    page->OnHide(&runView);
    RKSysAdvanceVirtualClock(600);
    RKUpdateTargetRegistry::GetCurrent()->Dispatch(RKSysTimeGetTime(), false);
    EXPECT_EQ(RunOnPage("", "step"), "2");
    // Shown again, the script is parsed anew.
    page->OnShow(&runView);
    EXPECT_EQ(d->GetSourceMode(), PLXScriptDefinitionObject::kOwnParser);
    page->OnHide(&runView);
    RKSysUseVirtualClock(false);
}

namespace ScriptDefinitionTest {

// Writes one definition object 0/13/7 into folder 3 and reads it with the player's reader.
bool ReadWritten(const std::string& properties, Definition& object)
{
    std::string path = RKTestWritePublication("container plain version 0x05000110\nfolder 3\n  definition 0/13/7\n" +
                                              properties);
    EXPECT_FALSE(path.empty());
    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
    RKInterfacePtr<RKCompiledFile> container;
    container.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    EXPECT_TRUE(container->Open(false, false));
    uint8_t key[4] = {3, 0, 0, 0};
    container->OpenFolder(key, 4, false, false, true);
    bool ok = true;
    try {
        object.Read(*container.Get());
    } catch (const RKFileNonFatalException&) {
        ok = false;
    }
    container->CloseFolder();
    container->Close();
    return ok;
}

} // namespace ScriptDefinitionTest

TEST_F(ScriptDefinition, WriterMadeRecordsReadBack)
{
    const struct {
        const char* body;
        const char* text;
        uint8_t useFile;
        int32_t resource;
    } cases[] = {
        {"    properties\n      text \"function F() { return 1; }\"\n      usefile 1\n      scriptfile number 12\n"
         "    name \"Logic\"\n",
         "function F() { return 1; }", 1, 12},
        {"    properties\n      text \"x = 1;\"\n      end text\n    name \"Logic\"\n", "x = 1;", 0, -1},
    };
    for (const auto& c : cases) {
        Definition d(PLXObjectCode(0, 13, 7));
        ASSERT_TRUE(ReadWritten(c.body, d)) << c.body;
        ASSERT_NE(d.GetKindProperties(), nullptr);
        EXPECT_STREQ(d.GetKindProperties()->scriptText.GetText(), c.text);
        EXPECT_EQ(d.GetKindProperties()->useScriptFile, c.useFile);
        EXPECT_EQ(d.GetKindProperties()->scriptFile.GetResourceNumber(), c.resource);
        EXPECT_STREQ(d.GetName().GetText(), "Logic");
    }
}

// The page script's top-level globals, a declaration list among them, are
// the page's: a function it forks sees them.
TEST_F(ScriptDefinition, AForkedPageFunctionSeesThePageScriptsGlobals)
{
    Definition* d = AddDefinition(page.get(), "var g = 'G', h = 'H'; k = 'K';\nfunction f() { seen = g + h + k; }\nfork(f);");
    page->OnShow(&runView);
    d->Start();
    EXPECT_EQ(RunOnPage("", "seen"), "GHK") << output.errors << page->output.errors;
    page->OnHide(&runView);
}
