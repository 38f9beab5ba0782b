#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include <cstring>
#include <functional>
#include "PLXCommon/Publication/PLXVariablesUsedList.h"
#include "PLXCommon/Script/PLXArrayElementListener.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptStandardArrayInstance.h"
#include "PLXCommon/Script/PLXScriptNameTable.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "PLXTestSupport.h"
#include "PLXScriptTestSession.h"

using namespace PLXTestBytes;

namespace ScriptScopeTest {

std::string Text(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return text.GetText();
}

class Recorder : public PLXVariableChangedCallback, public PLXArrayElementListener {
public:
    void VariableChanged(const RKString& name, const RKScriptValue& value) override
    {
        heard.push_back(std::string(name.GetText()) + "=" + Text(value));
        if (onChange)
            onChange();
        if (fail)
            throw new RKScriptRuntimeException(RKScriptErrorInternal);
    }
    void ElementChanged(const RKString& arrayName, const RKString& element, const RKScriptValue& value) override
    {
        heard.push_back(std::string(arrayName.GetText()) + "[" + element.GetText() + "]=" + Text(value));
    }
    std::vector<std::string> heard;
    std::function<void()> onChange;
    bool fail = false;
};

// A publication scope and a page scope below it, with the standard objects.
class ScriptScope : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        publication = new PLXScriptGlobalObject;
        page = new PLXScriptGlobalObject;
        publication->Initialise();
        page->Initialise();
        page->SetParentScope(publication);
    }
    void TearDown() override
    {
        page->ClearProperties();
        publication->ClearProperties();
        delete page;
        delete publication;
        ScriptFixture::TearDown();
    }

    // Runs the text in the page scope inside one batch, as a script run is;
    // answers the first error number (0 for none).
    int32_t RunInPage(const std::string& text, bool batch = true)
    {
        RKScriptParser parser("test");
        RKString report;
        if (!parser.Parse(text.c_str(), report, -1)) {
            ADD_FAILURE() << "no parse: " << text;
            return -1;
        }
        RKScriptJITCompiler compiler("");
        RKScriptJITCodePtr code;
        compiler.Compile(parser.GetStatementList(), code);
        PLXScriptTestSession session(code.Get(), page, &output);
        {
            PLXVariableChangeBatch open(batch ? page : nullptr);
            PLXVariableChangeBatch openParent(batch ? publication : nullptr);
            for (int i = 0; i < 100 && !session.Execute(); ++i) {
            }
        }
        return session.numbers.empty() ? 0 : session.numbers.front();
    }

    PLXScriptGlobalObject* publication = nullptr;
    PLXScriptGlobalObject* page = nullptr;
    CapturingOutput output;
};

} // namespace ScriptScopeTest

using namespace ScriptScopeTest;

TEST_F(ScriptScope, VariablesResolveThroughTheParent)
{
    publication->DefineVariable("shared", RKScriptValue(1));
    publication->DefineVariable("pubOnly", RKScriptValue(2));
    page->DefineVariable("shared", RKScriptValue(3));
    page->SetVariable("shared", RKScriptValue(30));
    page->SetVariable("pubOnly", RKScriptValue(20));
    page->SetVariable("nowhere", RKScriptValue(9));
    EXPECT_EQ(Text(*publication->FindVariable("shared")), "1");
    EXPECT_EQ(Text(*page->FindVariable("shared")), "30");
    EXPECT_EQ(Text(*page->FindVariable("pubOnly")), "20");
    EXPECT_FALSE(page->HasOwnProperty("pubOnly"));
    EXPECT_EQ(page->FindVariable("nowhere"), nullptr);
    EXPECT_FALSE(page->HasVariable("nowhere"));
    EXPECT_TRUE(page->HasVariable("pubOnly"));
    RKScriptValue kept(7);
    page->GetVariable("nowhere", kept);
    EXPECT_EQ(Text(kept), "7");
    page->GetVariable("pubOnly", kept);
    EXPECT_EQ(Text(kept), "20");
    EXPECT_EQ(page->GetScriptOutput(), nullptr);
}

TEST_F(ScriptScope, ScriptsReadAndWriteBothScopes)
{
    publication->DefineVariable("score", RKScriptValue(5));
    page->DefineVariable("local", RKScriptValue("a"));
    EXPECT_EQ(RunInPage("score = score + 1; local = local + 'b'; Debug.trace(score + local);"), 0);
    EXPECT_EQ(output.out, "6ab");
    EXPECT_EQ(Text(*publication->FindVariable("score")), "6");
    EXPECT_EQ(Text(*page->FindVariable("local")), "ab");
    EXPECT_EQ(RunInPage("fresh = 1;"), 0);
    EXPECT_TRUE(page->HasOwnProperty("fresh"));
    EXPECT_FALSE(publication->HasOwnProperty("fresh"));
}

TEST_F(ScriptScope, ABatchNotifiesOnceAfterTheRun)
{
    page->DefineVariable("a", RKScriptValue(0));
    Recorder r;
    page->AddVariableListener("a", &r);
    r.onChange = [&] { EXPECT_EQ(page->GetBatchDepth(), 1); };
    EXPECT_EQ(RunInPage("a = 1; a = 2; a = 3;"), 0);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"a=3"}));
    r.heard.clear();
    r.onChange = nullptr;
    EXPECT_EQ(RunInPage("a = 4; a = 5;", false), 0);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"a=4", "a=5"}));
    // Nested batches tell only when the outermost ends.
    r.heard.clear();
    page->BeginBatch();
    page->BeginBatch();
    page->SetVariable("a", RKScriptValue(6));
    page->EndBatch();
    EXPECT_TRUE(r.heard.empty());
    page->EndBatch();
    EXPECT_EQ(r.heard, (std::vector<std::string>{"a=6"}));
}

TEST_F(ScriptScope, ListenersOfAPublicationVariableRegisterThere)
{
    publication->DefineVariable("p", RKScriptValue(0));
    Recorder r;
    page->AddVariableListener("p", &r);
    EXPECT_EQ(RunInPage("p = 'x';"), 0);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"p=x"}));
    page->RemoveVariableListener("p", &r);
    publication->SetVariable("p", RKScriptValue(1));
    EXPECT_EQ(r.heard.size(), 1u);
}

TEST_F(ScriptScope, NotificationWorksOnACopy)
{
    page->DefineVariable("v", RKScriptValue(0));
    Recorder first, second, added, failing;
    page->AddVariableListener("v", &first);
    page->AddVariableListener("v", &failing);
    page->AddVariableListener("v", &second);
    failing.fail = true;
    first.onChange = [&] {
        page->RemoveVariableListener("v", &first);
        page->RemoveVariableListener("v", &second);
        page->AddVariableListener("v", &added);
    };
    page->SetVariable("v", RKScriptValue(1));
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(failing.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 1u);
    EXPECT_TRUE(added.heard.empty());
    first.onChange = nullptr;
    page->SetVariable("v", RKScriptValue(2));
    // The failing listener was dropped; the one added is told now.
    EXPECT_EQ(failing.heard.size(), 1u);
    EXPECT_EQ(added.heard, (std::vector<std::string>{"v=2"}));
    EXPECT_EQ(first.heard.size(), 1u);
}

TEST_F(ScriptScope, AListenerChangingAVariableAtTheBatchEndIsHeard)
{
    page->DefineVariable("a", RKScriptValue(0));
    page->DefineVariable("b", RKScriptValue(0));
    Recorder ra, rb;
    page->AddVariableListener("a", &ra);
    page->AddVariableListener("b", &rb);
    ra.onChange = [&] { page->SetVariable("b", RKScriptValue(7)); };
    EXPECT_EQ(RunInPage("a = 1;"), 0);
    EXPECT_EQ(ra.heard, (std::vector<std::string>{"a=1"}));
    EXPECT_EQ(rb.heard, (std::vector<std::string>{"b=7"}));
}

TEST_F(ScriptScope, LockedScopesRefuseAssignments)
{
    publication->DefineVariable("p", RKScriptValue(1));
    page->DefineVariable("q", RKScriptValue(1));
    page->Lock(true);
    EXPECT_EQ(RunInPage("Debug.trace(p + q); q = 2;"), RKScriptErrorStoreRefused);
    EXPECT_EQ(output.out, "2");
    EXPECT_NE(output.errors.find("q"), std::string::npos) << output.errors;
    EXPECT_EQ(RunInPage("p = 2;"), RKScriptErrorStoreRefused);
    EXPECT_EQ(Text(*publication->FindVariable("p")), "1");
    page->Unlock(true);
    EXPECT_EQ(page->GetLockCount(), 0);
    EXPECT_EQ(publication->GetLockCount(), 0);
    EXPECT_EQ(RunInPage("p = 3; q = 3;"), 0);
    EXPECT_EQ(Text(*publication->FindVariable("p")), "3");
    // Without the flag only the page is locked.
    page->Lock(false);
    EXPECT_EQ(RunInPage("p = 4;"), 0);
    EXPECT_EQ(RunInPage("q = 4;"), RKScriptErrorStoreRefused);
    page->Unlock(false);
}

TEST_F(ScriptScope, SetIfChangedUsesTheLooseRule)
{
    page->DefineVariable("n", RKScriptValue(1));
    Recorder r;
    page->AddVariableListener("n", &r);
    page->SetVariableIfChanged("n", RKScriptValue("1"));
    EXPECT_TRUE(r.heard.empty());
    EXPECT_EQ(page->FindVariable("n")->GetKind(), RKScriptKindNumber);
    page->SetVariableIfChanged("n", RKScriptValue(2));
    EXPECT_EQ(r.heard, (std::vector<std::string>{"n=2"}));
}

TEST_F(ScriptScope, ObjectPropertiesThroughVariables)
{
    EXPECT_EQ(RunInPage("o = new Object(); o.x = 4;"), 0);
    RKScriptValue x;
    page->GetObjectProperty("o", "x", x);
    EXPECT_EQ(Text(x), "4");
    page->SetObjectProperty("o", "x", RKScriptValue(5));
    page->SetObjectProperty("missing", "x", RKScriptValue(5));
    EXPECT_EQ(RunInPage("Debug.trace(o.x);"), 0);
    EXPECT_EQ(output.out, "5");
}

TEST_F(ScriptScope, WatchedArrayTellsElementListeners)
{
    PLXVariablesUsedList::Entry entry;
    PLXVariablesUsedList list;
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 1);
        c.WriteString(RKString("grid"));
        W8(c, 1); // null
        W8(c, 0);
        W8(c, 0);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    list.ReadObject(box.File());
    list.ApplyToScope(page, false);
    auto* array = dynamic_cast<PLXScriptStandardArrayInstance*>(page->FindVariable("grid")->GetObject());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetLength(), 0u);
    EXPECT_STREQ(array->GetName().GetText(), "grid");
    Recorder r, other;
    page->AddArrayElementListener("grid", "3", &r);
    page->AddArrayElementListener("grid", "4", &other);
    EXPECT_EQ(RunInPage("grid[3] = 'x'; Debug.trace(grid.length);"), 0);
    EXPECT_EQ(output.out, "4");
    page->SetArrayElement("grid", 3, RKScriptValue(8));
    EXPECT_EQ(r.heard, (std::vector<std::string>{"grid[3]=x", "grid[3]=8"}));
    EXPECT_TRUE(other.heard.empty());
    page->RemoveArrayElementListener("grid", "3", &r);
    page->SetArrayElement("grid", 3, RKScriptValue(9));
    EXPECT_EQ(r.heard.size(), 2u);
    // Not an array: nothing happens.
    page->DefineVariable("plain", RKScriptValue(1));
    page->AddArrayElementListener("plain", "0", &r);
    page->SetArrayElement("plain", 0, RKScriptValue(2));
    EXPECT_EQ(Text(*page->FindVariable("plain")), "1");
}

namespace ScriptScopeTest {

void WriteValue(RKCompiledFile& c, const char* kind)
{
    const std::string k = kind;
    if (k == "null")
        W8(c, 1);
    else if (k == "true")
        W8(c, 2), W8(c, 1);
    else if (k == "number") {
        W8(c, 3);
        const double d = 2.5;
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        W32(c, uint32_t(bits));
        W32(c, uint32_t(bits >> 32));
    } else if (k == "string")
        W8(c, 4), c.WriteString(RKString("hi"));
    else if (k == "seven")
        W8(c, 7);
}

} // namespace ScriptScopeTest

TEST_F(ScriptScope, StoredValuesByType)
{
    const struct {
        const char* kind;
        const char* text;
        int32_t valueKind;
    } cases[] = {
        {"null", "null", RKScriptKindNull},      {"true", "true", RKScriptKindBoolean},
        {"number", "2.5", RKScriptKindNumber},   {"string", "hi", RKScriptKindString},
        {"seven", "undefined", RKScriptKindUndefined}, {"", "false", RKScriptKindBoolean},
    };
    for (const auto& c : cases) {
        PLXTestContainer box(0x5000100, [&](RKCompiledFile& f) {
            f.OpenFolder(nullptr, 0, true, false, false);
            WriteValue(f, c.kind);
            f.CloseFolder();
        });
        ASSERT_TRUE(box.IsReady());
        PLXFolderScope scope(box.File());
        scope.OpenNext();
        PLXExpressionValue value;
        value.Read(box.File());
        EXPECT_EQ(value.GetKind(), c.valueKind) << c.kind;
        if (c.valueKind != RKScriptKindNull && c.valueKind != RKScriptKindUndefined) {
            EXPECT_EQ(Text(value), c.text) << c.kind;
        }
    }
}

TEST_F(ScriptScope, RetainModeKeepsFlaggedVariables)
{
    for (uint32_t version : {0x0500001Bu, 0x0500001Du}) {
        PLXTestContainer box(version, [&](RKCompiledFile& c) {
            c.OpenFolder(nullptr, 0, true, false, false);
            W32(c, 2);
            c.WriteString(RKString("kept"));
            W8(c, 3);
            W32(c, 0);
            W32(c, 0); // 0.0
            if (version > 0x0500001B)
                W8(c, 1), W8(c, 0);
            c.WriteString(RKString("reset"));
            W8(c, 4);
            c.WriteString(RKString("start"));
            if (version > 0x0500001B)
                W8(c, 0), W8(c, 0);
            c.CloseFolder();
        });
        ASSERT_TRUE(box.IsReady());
        PLXVariablesUsedList list;
        list.ReadObject(box.File());
        ASSERT_EQ(list.GetCount(), 2) << version;
        list.ApplyToScope(page, false);
        page->SetVariable("kept", RKScriptValue(5));
        page->SetVariable("reset", RKScriptValue("changed"));
        list.ApplyToScope(page, true);
        // Files before retain flags existed reset every variable.
        EXPECT_EQ(Text(*page->FindVariable("kept")), version > 0x0500001B ? "5" : "0") << version;
        EXPECT_EQ(Text(*page->FindVariable("reset")), "start") << version;
    }
}

// A table that never had a name answers as an empty one; names added after
// a clear are found again and walk in bucket order, each bucket in the order
// its names came.
TEST(ScriptNameTable, EmptyClearedAndRefilledTablesAnswerAlike)
{
    PLXScriptNameTable<int> table;
    EXPECT_EQ(table.Find("a"), nullptr);
    table.Clear();
    int visited = 0;
    table.ForEach([&](const RKString&, int) { ++visited; });
    EXPECT_EQ(visited, 0);
    const std::vector<std::string> names = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                            "iota",  "kappa", "lambda", "mu",  "nu",      "xi",   "omicron"};
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < names.size(); ++i)
            table.FindOrAdd(names[i].c_str()) = int(i) + round * 100;
        EXPECT_EQ(&table.FindOrAdd("beta"), table.Find("beta"));
        std::vector<std::pair<int32_t, int>> walked;
        table.ForEach([&](const RKString& name, int value) {
            walked.emplace_back(int32_t(RKStringHash(name.GetText()) % 11), value);
            EXPECT_EQ(names[size_t(value - round * 100)], name.GetText());
        });
        ASSERT_EQ(walked.size(), names.size());
        for (size_t i = 1; i < walked.size(); ++i)
            EXPECT_TRUE(walked[i - 1].first < walked[i].first ||
                        (walked[i - 1].first == walked[i].first && walked[i - 1].second < walked[i].second))
                << i;
        table.Clear();
        for (const std::string& name : names)
            EXPECT_EQ(table.Find(name.c_str()), nullptr) << name;
    }
}
