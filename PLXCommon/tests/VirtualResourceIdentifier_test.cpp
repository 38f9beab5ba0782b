// Variable-bound resource names: substitution, lookup through the
// containers' named resources or as a path, and the watches an owner gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Resources/PLXNamedResourceList.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifier.h"
#include "PLXCommon/Resources/PLXVirtualResourceIdentifierCallback.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/tests/PLXScriptTestSession.h"
#include "PLXCommon/tests/PLXTestNode.h"

namespace VirtualResourceIdentifierTest {

class Owner : public PLXVirtualResourceIdentifierCallback {
public:
    void OnResourceIdentifierChanged(PLXVirtualResourceIdentifier* identifier) override { heard.push_back(identifier); }
    PLXScriptGlobalObject* GetScope() override { return scope; }
    PLXScriptGlobalObject* scope = nullptr;
    std::vector<PLXVirtualResourceIdentifier*> heard;
};

// A page: a container whose scope object it is.
class PageScope : public PLXTestNode, public PLXScriptGlobalObject {
public:
    PageScope() : PLXTestNode(2, "page") {}
};

PLXResourceIdentifier File(const char* name, int32_t part = -1)
{
    PLXResourceIdentifier id;
    id.SetFileName(name, part);
    return id;
}

void GiveResources(PLXRecursiveObjectContainer& node, const std::vector<std::pair<const char*, const char*>>& entries)
{
    auto list = std::make_unique<PLXNamedResourceList>();
    for (const auto& [name, path] : entries)
        list->AddTail(File(path), name);
    node.GetContainerProperties()->SetNamedResources(std::move(list));
}

class VirtualResourceIdentifier : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        publication = new PLXScriptGlobalObject;
        page = new PageScope;
        page->SetParentScope(publication);
        chapter.AddChild(page, nullptr);
        owner.scope = page;
    }
    void TearDown() override
    {
        page->ClearProperties();
        publication->ClearProperties();
        chapter.RemoveChild(page, false);
        delete page;
        delete publication;
        ScriptFixture::TearDown();
    }
    void Set(PLXScriptGlobalObject* scope, const char* name, const char* value)
    {
        scope->DefineVariable(RKString(name), RKScriptValue(value));
    }

    PLXTestNode chapter{1, "chapter"};
    PLXScriptGlobalObject* publication = nullptr;
    PageScope* page = nullptr;
    Owner owner;
};

TEST_F(VirtualResourceIdentifier, PlaceholdersAreReplacedByTheValues)
{
    struct Case {
        const char* name;
        bool rescan;
        std::vector<std::pair<const char*, const char*>> variables;
        const char* text;
        bool held;
        int32_t watches;
    } cases[] = {
        {"a<X>b", true, {{"X", "1"}}, "a1b", true, 1},
        {"a<X>b", true, {}, "ab", true, 1},
        {"<A>-<B>", true, {{"A", "p"}, {"B", "q"}}, "p-q", true, 2},
        {"<A>!", true, {{"A", "<B>"}, {"B", "q"}}, "q!", true, 2},
        {"<A>!", false, {{"A", "<B>"}, {"B", "q"}}, "<B>!", true, 1},
        {"<A><A>", true, {{"A", "x"}}, "xx", true, 1},
        {"<my var>.png", true, {{"my var", "sky"}}, "sky.png", true, 1},
        {"a<b", true, {{"b", "!"}}, "a<b", false, 0},
        {"x>y<z", true, {}, "x>y<z", false, 0},
        {"<>", true, {{"", "e"}}, "e", true, 1},
        {"<a<b>c>", true, {{"a<b", "Z"}}, "Zc>", true, 1},
        {"<A>", true, {{"A", "<A>"}}, "<A>", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.variables)
            Set(page, name, value);
        PLXVirtualResourceIdentifier id(&owner);
        RKString text(c.name);
        EXPECT_EQ(id.SubstituteVariables(text, page, c.rescan), c.held);
        EXPECT_STREQ(text.GetText(), c.text);
        EXPECT_EQ(id.GetWatchCount(), c.watches);
        id.DropWatches();
        page->ClearProperties();
    }
}

TEST_F(VirtualResourceIdentifier, SelfDoublingValueStopsWithinBounds)
{
    Set(page, "A", "<A><A>");
    PLXVirtualResourceIdentifier id(&owner);
    RKString text("<A>");
    EXPECT_TRUE(id.SubstituteVariables(text, page, true));
    EXPECT_LE(text.GetLength(), PLXVirtualResourceIdentifier::kMaxNameLength);
}

TEST_F(VirtualResourceIdentifier, NamesResolveThroughTheTablesOrAsPaths)
{
    GiveResources(chapter, {{"logo", "chapter-logo.png"}, {"intro", "chapter-intro.png"}});
    GiveResources(*page, {{"intro", "page-intro.png"}});
    Set(page, "which", "logo");
    struct Case {
        const char* name;
        int32_t part;
        const char* resolved;
    } cases[] = {
        {"<which>", -1, "chapter-logo.png"},
        {"INTRO", -1, "page-intro.png"},
        {"c:\\\\pictures\\\\<which>.png", 3, "c:\\pictures\\logo.png"},
        {"\\\\server\\share\\a.png", -1, "\\\\server\\share\\a.png"},
        {"a\\\\\\\\b", -1, "a\\\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLXVirtualResourceIdentifier id(&owner);
        id.SetName(File(c.name, c.part));
        PLXResourceIdentifier out;
        id.Resolve(out);
        EXPECT_EQ(out, File(c.resolved, c.part));
    }
    // Without any scope every variable is undefined.
    PLXVirtualResourceIdentifier lone;
    lone.SetName(File("x<which>.png"));
    PLXResourceIdentifier out;
    lone.Resolve(out);
    EXPECT_EQ(out, File("x.png"));
    // An internal resource stands for itself and watches nothing.
    PLXResourceIdentifier internal;
    internal.SetResource(7, 2);
    PLXVirtualResourceIdentifier id(&owner);
    id.SetName(internal);
    id.Resolve(out);
    EXPECT_EQ(out, internal);
    EXPECT_EQ(id.GetWatchCount(), 0);
}

TEST_F(VirtualResourceIdentifier, OwnerHearsOfChangesUntilDetached)
{
    Set(publication, "A", "<B>");
    Set(page, "B", "one");
    PLXVirtualResourceIdentifier id(&owner);
    id.SetName(File("<A>.png"));
    PLXResourceIdentifier out;
    id.Resolve(out);
    EXPECT_EQ(out, File("one.png"));
    // The publication's variable and the one its value brought in.
    EXPECT_EQ(id.GetWatchCount(), 2);
    publication->Put(RKString("A"), RKScriptValue("<B>-"));
    ASSERT_EQ(owner.heard.size(), 1u);
    EXPECT_EQ(owner.heard[0], &id);
    id.Resolve(out);
    EXPECT_EQ(out, File("one-.png"));
    page->Put(RKString("B"), RKScriptValue("two"));
    EXPECT_EQ(owner.heard.size(), 2u);
    // Resolving again replaces the watches rather than adding to them.
    id.Resolve(out);
    id.Resolve(out);
    page->Put(RKString("B"), RKScriptValue("three"));
    EXPECT_EQ(owner.heard.size(), 3u);
    // Another owner's detach changes nothing.
    Owner other;
    id.DetachOwner(&other);
    EXPECT_EQ(id.GetWatchCount(), 2);
    id.DetachOwner(&owner);
    EXPECT_EQ(id.GetWatchCount(), 0);
    EXPECT_EQ(id.GetOwner(), nullptr);
    publication->Put(RKString("A"), RKScriptValue("x"));
    page->Put(RKString("B"), RKScriptValue("y"));
    EXPECT_EQ(owner.heard.size(), 3u);
}

TEST_F(VirtualResourceIdentifier, UnownedOrNoWatchResolvesOnce)
{
    Set(page, "A", "one");
    PLXVirtualResourceIdentifier unowned, once(&owner);
    once.SetNoWatch(true);
    PLXResourceIdentifier out;
    for (PLXVirtualResourceIdentifier* id : {&unowned, &once}) {
        id->SetName(File("<A>.png"));
        id->Resolve(out, page);
        EXPECT_EQ(out, File("one.png"));
        EXPECT_EQ(id->GetWatchCount(), 0);
    }
    page->Put(RKString("A"), RKScriptValue("two"));
    EXPECT_TRUE(owner.heard.empty());
    // A new name drops the watches of the old one.
    PLXVirtualResourceIdentifier watched(&owner);
    watched.SetName(File("<A>.png"));
    watched.Resolve(out);
    EXPECT_EQ(watched.GetWatchCount(), 1);
    watched.SetName(File("plain.png"));
    EXPECT_EQ(watched.GetWatchCount(), 0);
    page->Put(RKString("A"), RKScriptValue("three"));
    EXPECT_TRUE(owner.heard.empty());
}

} // namespace VirtualResourceIdentifierTest
