#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>

#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXPageObjectIndex.h"
#include "PLXTestNode.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKException.h"

using namespace PLXTestBytes;

namespace {

using Node = PLXTestNode;

std::string Names(const std::vector<PLXRecursiveObjectContainer*>& v)
{
    std::string s;
    for (auto* n : v)
        s += n->GetName().GetText();
    return s;
}

std::string Children(PLXRecursiveObjectContainer& c)
{
    std::string s;
    for (int32_t i = 0; auto* n = c.GetChildAt(i); ++i)
        s += n->GetName().GetText();
    return s;
}

// A(B(D), C)
struct SmallTree {
    Node* a = new Node(1, "A");
    Node* b = new Node(2, "B");
    Node* c = new Node(3, "C");
    Node* d = new Node(4, "D");
    SmallTree()
    {
        a->AddChild(b, nullptr);
        a->AddChild(c, nullptr);
        b->AddChild(d, nullptr);
    }
    ~SmallTree() { delete a; }
};

// P(X, Y, Z)
struct RowTree {
    Node p{1, "P"};
    Node* x = new Node(2, "X");
    Node* y = new Node(3, "Y");
    Node* z = new Node(4, "Z");
    RowTree()
    {
        for (Node* n : {x, y, z})
            p.AddChild(n, nullptr);
    }
};

// Throws for this kind's record: the reader must drop it and count it.
class ThrowingNode : public PLXTestNode {
public:
    using PLXTestNode::PLXTestNode;
    void Read(RKFolderFile&) override { throw RKFileNonFatalException("test"); }
};
// Finds its record damaged: the reading of the whole tree stops.
class DamagedNode : public PLXTestNode {
public:
    using PLXTestNode::PLXTestNode;
    void Read(RKFolderFile&) override { throw RKFileCorruptFileException("test damage"); }
};
class PlainFileObject : public PLXFileObject {
public:
    using PLXFileObject::PLXFileObject;
};
PLXClassRegistration regNode(Node::kKind, 1, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new Node(PLXObjectCode::FromWords(w0, w1));
});
PLXClassRegistration regRefused(Node::kKind, 2, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new Node(PLXObjectCode::FromWords(w0, w1));
});
PLXClassRegistration regThrows(Node::kKind, 3, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new ThrowingNode(PLXObjectCode::FromWords(w0, w1));
});
PLXClassRegistration regDamaged(Node::kKind, 5, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new DamagedNode(PLXObjectCode::FromWords(w0, w1));
});
PLXClassRegistration regPlain(Node::kKind, 4, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new PlainFileObject(w0, w1);
});

} // namespace

TEST(Tree, DescendingWalksAndTheirReverse)
{
    SmallTree t;
    PLXContainerIterator it(t.a);
    it.Open();
    std::vector<PLXRecursiveObjectContainer*> seen;
    for (auto* n = t.a->GetFirstChild(it.GetSlot(), true); n; n = t.a->GetNextChild(it.GetSlot(), true))
        seen.push_back(n);
    EXPECT_EQ(Names(seen), "BDC");
    EXPECT_EQ(t.a->GetNextChild(it.GetSlot(), true), nullptr); // stays past the end
    seen.clear();
    for (auto* n = t.a->GetLastChild(it.GetSlot(), true); n; n = t.a->GetPreviousChild(it.GetSlot(), true))
        seen.push_back(n);
    EXPECT_EQ(Names(seen), "CDB");
    seen.clear();
    for (auto* n = t.a->GetFirstChild(it.GetSlot(), false); n; n = t.a->GetNextChild(it.GetSlot(), false))
        seen.push_back(n);
    EXPECT_EQ(Names(seen), "BC");
    it.Close();
    // Every descended slot was given back.
    EXPECT_EQ(t.a->GetOpenIterationCount(), 0);
    EXPECT_EQ(t.b->GetOpenIterationCount(), 0);
    EXPECT_EQ(t.d->GetOpenIterationCount(), 0);
}

TEST(Tree, NextOnAFreshSlotStartsAndAnEmptyListEnds)
{
    Node empty(9, "E");
    int32_t slot = -1;
    empty.BeginIteration(slot);
    EXPECT_EQ(empty.GetNextChild(slot, false), nullptr);
    EXPECT_EQ(empty.GetFirstChild(slot, false), nullptr);
    EXPECT_EQ(empty.GetLastChild(slot, true), nullptr);
    empty.EndIteration(slot);
    SmallTree t;
    t.a->BeginIteration(slot);
    EXPECT_EQ(t.a->GetNextChild(slot, false), t.b);
    t.a->EndIteration(slot);
}

TEST(Tree, InsertAddMoveAndIndexRules)
{
    Node p(1, "P");
    Node* x = new Node(2, "X");
    Node* y = new Node(3, "Y");
    Node* z = new Node(4, "Z");
    Node stranger(5, "S");
    p.AddChild(x, nullptr);
    p.InsertChild(y, nullptr);      // null before: first
    p.AddChild(z, &stranger);       // after a stranger: first
    EXPECT_EQ(Children(p), "ZYX");
    Node* w = new Node(6, "W");
    p.InsertChild(w, &stranger);    // before a stranger: last
    EXPECT_EQ(Children(p), "ZYXW");
    p.RemoveChild(w, false);
    delete w;
    EXPECT_EQ(p.GetNumberChildren(), 3);
    EXPECT_EQ(x->GetParent(), &p);

    EXPECT_EQ(p.MoveChild(z, 1), 0); // index 0 of three to index 1
    EXPECT_EQ(Children(p), "YZX");
    EXPECT_EQ(p.MoveChild(y, -1), 0);
    EXPECT_EQ(Children(p), "ZXY");
    EXPECT_EQ(p.MoveChild(z, 99), 0);
    EXPECT_EQ(Children(p), "XYZ");
    EXPECT_EQ(p.MoveChild(&stranger, 0), 3); // a stranger: the count, nothing moves
    EXPECT_EQ(Children(p), "XYZ");
    EXPECT_EQ(p.IndexOfChild(z), 2);
    EXPECT_EQ(p.IndexOfChild(&stranger), -1);
    EXPECT_EQ(p.GetChildAt(3), nullptr);
    EXPECT_EQ(p.GetNumberChildren(), 3);
}

TEST(Tree, RemovalClearsOnlyItsOwnChildsLinks)
{
    SmallTree t;
    Node other(8, "O");
    Node* foreign = new Node(9, "F");
    other.AddChild(foreign, nullptr);
    EXPECT_EQ(t.a->RemoveChild(foreign, false), 0);
    EXPECT_EQ(foreign->GetParent(), &other); // a stranger's child keeps its parent

    EXPECT_EQ(t.a->RemoveChild(t.d, false), 0); // a grandchild needs deep
    EXPECT_EQ(t.a->RemoveChild(t.d, true), 1);
    EXPECT_EQ(t.d->GetParent(), nullptr);
    EXPECT_EQ(t.b->GetNumberChildren(), 0);
    EXPECT_TRUE(t.a->FindChildByCode(PLXObjectCode(Node::kKind, 1, 4), true) == nullptr);
    delete t.d;
    EXPECT_TRUE(t.a->IsDescendant(t.c, false));
    EXPECT_FALSE(t.a->IsDescendant(foreign, true));
}

TEST(Tree, FiveIterationsAtOnceAndASixthIsAnError)
{
    SmallTree t;
    std::vector<std::unique_ptr<PLXContainerIterator>> its;
    for (int i = 0; i < 5; ++i) {
        its.push_back(std::make_unique<PLXContainerIterator>(t.a));
        its.back()->Open();
        EXPECT_EQ(its.back()->GetSlot(), i);
        EXPECT_EQ(t.a->GetFirstChild(its.back()->GetSlot(), false), t.b);
    }
    PLXContainerIterator sixth(t.a);
    try {
        sixth.Open();
        ADD_FAILURE() << "a sixth iteration opened";
    } catch (RKAssertException* e) {
        delete e;
    }
    EXPECT_FALSE(sixth.IsOpen());
    its[2].reset(); // destroyed without Close: the slot comes back
    PLXContainerIterator again(t.a);
    again.Open();
    EXPECT_EQ(again.GetSlot(), 2);
    PLXContainerIterator never(t.a); // never opened: closes nothing
}

TEST(Tree, RemovingTheChildAnIterationStandsOnMovesItOn)
{
    SmallTree t;
    Node* e = new Node(5, "E");
    t.a->AddChild(e, nullptr); // A(B(D), C, E)
    PLXContainerIterator it(t.a);
    it.Open();
    EXPECT_EQ(t.a->GetFirstChild(it.GetSlot(), true), t.b);
    EXPECT_EQ(t.a->GetNextChild(it.GetSlot(), true), t.d);
    EXPECT_EQ(t.a->GetNextChild(it.GetSlot(), true), t.c);
    t.a->RemoveChild(t.c, false);
    EXPECT_EQ(t.a->GetNextChild(it.GetSlot(), true), e);
    t.a->RemoveChild(t.b, false); // the descended child of another position
    t.a->RemoveChild(e, false);
    EXPECT_EQ(t.a->GetNextChild(it.GetSlot(), true), nullptr);
    it.Close();
    EXPECT_EQ(t.b->GetOpenIterationCount(), 0);
    delete t.b;
    delete t.c;
    delete e;
    t.b = t.c = t.d = nullptr;

    // Backwards as well.
    RowTree row;
    Node& p = row.p;
    Node *x = row.x, *y = row.y, *z = row.z;
    PLXContainerIterator back(&p);
    back.Open();
    EXPECT_EQ(p.GetLastChild(back.GetSlot(), false), z);
    EXPECT_EQ(p.GetPreviousChild(back.GetSlot(), false), y);
    p.RemoveChild(y, false);
    delete y;
    EXPECT_EQ(p.GetPreviousChild(back.GetSlot(), false), x);
}

// Random inserts, adds, removes and moves against a std::list model.
TEST(Tree, MatchesAListModel)
{
    std::mt19937 rng(77);
    Node root(0, "R");
    std::list<Node*> model;
    std::vector<std::unique_ptr<Node>> pool;
    for (int i = 0; i < 40; ++i)
        pool.push_back(std::make_unique<Node>(i + 1, "n"));
    auto inModel = [&](Node* n) { return std::find(model.begin(), model.end(), n) != model.end(); };
    for (int step = 0; step < 4000; ++step) {
        Node* n = pool[rng() % pool.size()].get();
        Node* ref = rng() % 4 == 0 ? nullptr : pool[rng() % pool.size()].get();
        switch (rng() % 4) {
        case 0:
            if (!inModel(n)) {
                root.InsertChild(n, ref);
                auto at = ref ? std::find(model.begin(), model.end(), ref) : model.begin();
                model.insert(ref && at == model.end() ? model.end() : at, n);
            }
            break;
        case 1:
            if (!inModel(n)) {
                root.AddChild(n, ref);
                if (!ref) {
                    model.push_back(n);
                } else {
                    auto at = std::find(model.begin(), model.end(), ref);
                    model.insert(at == model.end() ? model.begin() : std::next(at), n);
                }
            }
            break;
        case 2: {
            int32_t removed = root.RemoveChild(n, false);
            EXPECT_EQ(removed, inModel(n) ? 1 : 0);
            model.remove(n);
            break;
        }
        case 3: {
            int32_t index = int32_t(rng() % 45) - 1;
            int32_t old = root.MoveChild(n, index);
            auto at = std::find(model.begin(), model.end(), n);
            if (at == model.end()) {
                EXPECT_EQ(old, int32_t(model.size()));
            } else {
                EXPECT_EQ(old, int32_t(std::distance(model.begin(), at)));
                model.erase(at);
                auto to = model.begin();
                if (index < 0 || index >= int32_t(model.size()))
                    to = model.end();
                else
                    std::advance(to, index);
                model.insert(to, n);
            }
            break;
        }
        }
        ASSERT_EQ(root.GetNumberChildren(), int32_t(model.size()));
        int32_t i = 0;
        for (Node* m : model) {
            ASSERT_EQ(root.GetChildAt(i), m) << step;
            ASSERT_EQ(m->GetParent(), &root);
            ++i;
        }
        // Lookups by index in any order, behind and past the last one.
        for (int k = 0; k < 3; ++k) {
            const int32_t at = int32_t(rng() % (model.size() + 2)) - 1;
            Node* expected = at >= 0 && at < int32_t(model.size()) ? *std::next(model.begin(), at) : nullptr;
            ASSERT_EQ(root.GetChildAt(at), expected) << step << " at " << at;
        }
    }
    while (auto* c = root.GetChildAt(0))
        root.RemoveChild(c, false);
}

// A child may stand in two lists at once (one link lives in the child, the
// other comes from the heap): each list keeps its own order through adds,
// removes and moves in any mix.
TEST(Tree, AChildInTwoListsKeepsItsPlaceInEach)
{
    std::mt19937 rng(79);
    Node p(0, "P"), q(0, "Q");
    Node* roots[2] = {&p, &q};
    std::list<Node*> models[2];
    std::vector<std::unique_ptr<Node>> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(std::make_unique<Node>(i + 1, "n"));
    for (int step = 0; step < 3000; ++step) {
        const int r = int(rng() % 2);
        Node& root = *roots[r];
        std::list<Node*>& model = models[r];
        Node* n = pool[rng() % pool.size()].get();
        const auto at = std::find(model.begin(), model.end(), n);
        switch (rng() % 3) {
        case 0:
            if (at == model.end()) {
                root.AddChild(n, nullptr);
                model.push_back(n);
            }
            break;
        case 1:
            EXPECT_EQ(root.RemoveChild(n, false), at == model.end() ? 0 : 1);
            model.remove(n);
            break;
        case 2:
            if (at != model.end()) {
                root.MoveChild(n, 0);
                model.erase(at);
                model.push_front(n);
            }
            break;
        }
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(roots[k]->GetNumberChildren(), int32_t(models[k].size())) << step;
            int32_t i = 0;
            for (Node* m : models[k])
                ASSERT_EQ(roots[k]->GetChildAt(i++), m) << step;
            std::vector<PLXRecursiveObjectContainer*> back;
            roots[k]->VisitChildrenBackward([&](PLXRecursiveObjectContainer* c) {
                back.push_back(c);
                return false;
            });
            ASSERT_TRUE(std::equal(back.begin(), back.end(), models[k].rbegin(), models[k].rend())) << step;
        }
    }
    for (Node* root : roots)
        while (auto* c = root->GetChildAt(0))
            root->RemoveChild(c, false);
}

// A child deleted while still linked leaves its list, even while an
// iteration stands on it.
TEST(Tree, AChildDeletedWhileLinkedLeavesItsList)
{
    RowTree row;
    Node& p = row.p;
    Node *x = row.x, *y = row.y, *z = row.z;
    PLXContainerIterator it(&p);
    it.Open();
    EXPECT_EQ(p.GetFirstChild(it.GetSlot(), false), x);
    EXPECT_EQ(p.GetNextChild(it.GetSlot(), false), y);
    delete y;
    EXPECT_EQ(p.GetNextChild(it.GetSlot(), false), z);
    EXPECT_EQ(Children(p), "XZ");
    EXPECT_EQ(p.GetNumberChildren(), 2);
}
namespace {
void WriteNode(RKCompiledFile& c, const PLXObjectCode& code, const char* name, const std::function<void()>& children = {})
{
    uint8_t key[8];
    code.ToBytes(key);
    c.OpenFolder(key, 8, true, false, false);
    c.OpenFolder(nullptr, 0, true, false, false); // set list
    W16(c, 1);
    W32(c, 0);
    c.WriteString(RKString("Main"));
    c.OpenFolder(nullptr, 0, true, false, false); // the set's record
    c.OpenFolder("ADDR", 4, true, false, false);
    W8(c, 0);
    c.CloseFolder();
    c.CloseFolder();
    c.CloseFolder();
    c.WriteString(RKString(name));
    if (children)
        children();
    c.CloseFolder();
}
} // namespace

TEST(Tree, ReadChildrenKeepsFileOrderAndSkipsWhatCannotBeRead)
{
    const PLXObjectCode kRootCode(Node::kKind, 1, 1);
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) {
        WriteNode(c, kRootCode, "root", [&] {
            WriteNode(c, PLXObjectCode(Node::kKind, 1, 20), "first", [&] {
                WriteNode(c, PLXObjectCode(Node::kKind, 1, 21), "grandchild");
            });
            WriteNode(c, PLXObjectCode(55, 1, 22), "unregistered");
            WriteNode(c, PLXObjectCode(Node::kKind, 2, 23), "refused");
            WriteNode(c, PLXObjectCode(Node::kKind, 3, 24), "throws");
            WriteNode(c, PLXObjectCode(Node::kKind, 4, 25), "not a container");
            WriteNode(c, PLXObjectCode(Node::kKind, 1, 26), "second");
        });
    });
    ASSERT_TRUE(box.IsReady());
    Node root(kRootCode);
    testing::internal::CaptureStderr();
    root.Read(box.File());
    // Only the object whose own record failed is named; a refusal is not a failure to read.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "object 100/3/24: its record could not be read (RKFileNonFatalException: test); the object is left out\n");
    EXPECT_STREQ(root.GetName().GetText(), "root");
    ASSERT_EQ(root.GetNumberChildren(), 2);
    EXPECT_STREQ(root.GetChildAt(0)->GetName().GetText(), "first");
    EXPECT_STREQ(root.GetChildAt(1)->GetName().GetText(), "second");
    EXPECT_STREQ(root.GetChildAt(0)->GetChildAt(0)->GetName().GetText(), "grandchild");
    EXPECT_EQ(box.File().GetUseCount(), 3); // refused, throws, not a container; not the unregistered one
    PLXOptionalString name;
    ASSERT_NE(root.GetPropertySetAt(0, name), nullptr);
    EXPECT_EQ(name, PLXOptionalString("Main"));
    EXPECT_NE(root.GetContainerProperties(), nullptr);
}

TEST(Tree, ADamagedRecordDeepInTheTreeIsNamedOnceAndStopsTheReading)
{
    const PLXObjectCode kRootCode(Node::kKind, 1, 1);
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) {
        WriteNode(c, kRootCode, "root", [&] {
            WriteNode(c, PLXObjectCode(Node::kKind, 1, 20), "first",
                      [&] { WriteNode(c, PLXObjectCode(Node::kKind, 5, 31), "damaged"); });
            WriteNode(c, PLXObjectCode(Node::kKind, 1, 26), "second");
        });
    });
    ASSERT_TRUE(box.IsReady());
    Node root(kRootCode);
    testing::internal::CaptureStderr();
    EXPECT_THROW(root.Read(box.File()), RKFileCorruptFileException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "object 100/5/31: its record could not be read (RKFileCorruptFileException: test damage); "
              "reading stops here\n");
}

TEST(Tree, OldFilesGiveObjectsNoName)
{
    const PLXObjectCode code(Node::kKind, 1, 1);
    for (uint32_t version : {0x5000008u, 0x5000009u}) {
        PLXTestContainer box(version, [&](RKCompiledFile& c) { WriteNode(c, code, "named"); });
        ASSERT_TRUE(box.IsReady());
        Node n(code);
        n.Read(box.File());
        EXPECT_EQ(n.GetName().IsEmpty(), version == 0x5000008u) << std::hex << version;
    }
}

TEST(Tree, DeepNestingIsDamageNotRecursion)
{
    std::function<void(RKCompiledFile&, int)> nest = [&](RKCompiledFile& c, int depth) {
        WriteNode(c, PLXObjectCode(Node::kKind, 1, depth), "n", [&] {
            if (depth < 100)
                nest(c, depth + 1);
        });
    };
    PLXTestContainer box(0x5000100, [&](RKCompiledFile& c) { nest(c, 0); });
    ASSERT_TRUE(box.IsReady());
    Node root(PLXObjectCode(Node::kKind, 1, 0));
    root.Read(box.File());
    int depth = 0;
    for (PLXRecursiveObjectContainer* n = &root; n->GetChildAt(0); n = n->GetChildAt(0))
        ++depth;
    EXPECT_LT(depth, 100);
    EXPECT_GT(depth, 10);
}

namespace {
PLXResourceIdentifier NamedFile(const char* path)
{
    PLXResourceIdentifier id;
    id.SetFileName(path, -1);
    return id;
}
class TreeTestPage : public PLXTestNode {
public:
    using PLXTestNode::PLXTestNode;
    PLXRecursiveObjectContainer* base = nullptr;
    PLXRecursiveObjectContainer* GetBasePage() override { return base; }
};
class TreeTestInstance : public PLXTestNode {
public:
    using PLXTestNode::PLXTestNode;
    PLXRecursiveObjectContainer* page = nullptr;
    bool IsPageInstance() const override { return true; }
    PLXRecursiveObjectContainer* GetInstancePage() override { return page; }
};
void GiveResource(PLXRecursiveObjectContainer& n, const char* name, const char* path)
{
    auto list = std::make_unique<PLXNamedResourceList>();
    list->AddTail(NamedFile(path), name);
    n.GetContainerProperties()->SetNamedResources(std::move(list));
}
} // namespace

TEST(Tree, ResourceNamesResolveUpTheTreeThroughPagesAndBasePages)
{
    Node publication(1, "pub");
    TreeTestPage* page = new TreeTestPage(2, "page");
    TreeTestPage master(3, "master");
    TreeTestInstance instance(4, "instance");
    Node* object = new Node(5, "object");
    publication.AddChild(page, nullptr);
    instance.AddChild(object, nullptr);
    instance.page = page;
    page->base = &master;
    GiveResource(publication, "Logo", "logo.png");
    GiveResource(master, "Back", "back.png");
    PLXResourceIdentifier out;
    ASSERT_TRUE(PLXRecursiveObjectContainer::ResolveResourceName(object, "logo", out)); // case ignored
    EXPECT_STREQ(out.GetName().GetText(), "logo.png");
    ASSERT_TRUE(PLXRecursiveObjectContainer::ResolveResourceName(&instance, "BACK", out));
    EXPECT_STREQ(out.GetName().GetText(), "back.png");
    EXPECT_FALSE(PLXRecursiveObjectContainer::ResolveResourceName(object, "missing", out));
}

TEST(ContainerProperties, AddrRecordsReadCopyAndDrop)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("FULL", 4, true, false, false);
        c.OpenFolder("ADDR", 4, true, false, false);
        W8(c, 1);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 2);
        NamedFile("a.wav").Write(c, 0x5000100);
        c.WriteString(RKString("Sound"));
        NamedFile("b.png").Write(c, 0x5000100);
        c.WriteString(RKString("Picture"));
        c.CloseFolder();
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("ZERO", 4, true, false, false);
        c.OpenFolder("ADDR", 4, true, false, false);
        W8(c, 0);
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("LIAR", 4, true, false, false); // a count far past the bytes
        c.OpenFolder("ADDR", 4, true, false, false);
        W8(c, 1);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 0x7FFFFFFF);
        c.CloseFolder();
        c.CloseFolder();
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties props;
    f.OpenFolder("FULL", 4, false, false, true);
    props.ReadObject(f);
    f.CloseFolder();
    ASSERT_NE(props.GetNamedResources(), nullptr);
    EXPECT_EQ(props.GetNamedResources()->GetCount(), 2);
    EXPECT_EQ(props.GetNamedResources()->Find("picture")->GetType().GetCode(), 2u);

    std::unique_ptr<PLXObjectProperties> copy(props.Clone());
    auto* copied = static_cast<PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties*>(copy.get());
    ASSERT_NE(copied->GetNamedResources(), props.GetNamedResources());
    EXPECT_EQ(copied->GetNamedResources()->GetCount(), 2);

    f.OpenFolder("ZERO", 4, false, false, true);
    props.ReadObject(f);
    f.CloseFolder();
    EXPECT_EQ(props.GetNamedResources(), nullptr); // a zero flag drops what an earlier read gave

    f.OpenFolder("LIAR", 4, false, false, true);
    copied->ReadObject(f);
    f.CloseFolder();
    EXPECT_EQ(copied->GetNamedResources(), nullptr);
}

TEST(PageObjectIndex, ReadsCodesWithTheirNamesAndFindsUnderTheLock)
{
    PLXTestContainer box(0x5000100, [](RKCompiledFile& c) {
        c.OpenFolder("PAGE", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 2);
        PLXObjectCode(1, 17, 5).Write(c);
        PLXObjectCode(1, 3, 6).Write(c);
        c.WriteString(RKString("Scroller"));
        c.WriteString(RKString("Picture"));
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("LIAR", 4, true, false, false);
        c.OpenFolder(nullptr, 0, true, false, false);
        W32(c, 0x20000000);
        c.CloseFolder();
        c.CloseFolder();
        c.OpenFolder("NONE", 4, true, false, false);
        c.CloseFolder();
    });
    ASSERT_TRUE(box.IsReady());
    RKCompiledFile& f = box.File();
    RKCriticalSection lock;
    Node page(PLXObjectCode(0, 4, 1));
    PLXPageObjectIndex index(&page, &lock);
    f.OpenFolder("PAGE", 4, false, false, true);
    index.Read(f);
    f.CloseFolder();
    ASSERT_EQ(index.GetCount(), 2);
    EXPECT_STREQ(index.Lookup(PLXObjectCode(1, 17, 5))->name.GetText(), "Scroller");
    EXPECT_STREQ(index.Lookup(PLXObjectCode(1, 3, 6))->name.GetText(), "Picture");
    EXPECT_TRUE(index.ContainsClass(1, 17));
    EXPECT_FALSE(index.ContainsClass(1, 18));
    EXPECT_EQ(index.FindObject(PLXObjectCode(1, 17, 5)), nullptr); // not loaded yet
    Node* loaded = new Node(PLXObjectCode(1, 17, 5));
    loaded->SetName("Scroller");
    page.AddChild(loaded, nullptr);
    index.EnterObject(loaded);
    EXPECT_EQ(index.FindObject(PLXObjectCode(1, 17, 5)), loaded);
    EXPECT_EQ(index.GetCount(), 2);
    index.EnterCode(loaded);
    EXPECT_EQ(index.FindObject(PLXObjectCode(1, 17, 5)), nullptr);
    index.Remove(PLXObjectCode(1, 17, 5));
    EXPECT_EQ(index.GetCount(), 1);

    f.OpenFolder("LIAR", 4, false, false, true);
    EXPECT_THROW(index.Read(f), RKFileNonFatalException);
    f.CloseFolder();
    EXPECT_EQ(index.GetCount(), 1);
    f.OpenFolder("NONE", 4, false, false, true);
    index.Read(f);
    f.CloseFolder();
    EXPECT_EQ(index.GetCount(), 1);
    EXPECT_EQ(PLXPageObjectIndex::Hash(PLXObjectCode(0, 0, 1)), 8u); // byte 4, doubled three times
}
