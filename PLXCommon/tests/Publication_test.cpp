// The publication's navigation over random trees against a flat model of
// the same trees, chapter passwords, window settings and data sources; the
// page's master chain and recorded input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/tests/PLXTestWrittenPages.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDefs.h"
#include "script/RKScriptValue.h"

namespace {

class TestChapter : public PLXChapter {
public:
    explicit TestChapter(int32_t unique, int32_t mode = 0, int32_t index = 0)
        : PLXChapter(PLXObjectCode(0, 2, unique))
    {
        if (PLXChapterProperties* p = GetChapterProperties()) {
            p->displayMode = uint32_t(mode);
            p->paneIndex = int16_t(index);
        }
    }
};

// A child of the publication that is not a chapter (a script definition).
class TestOther : public PLXRecursiveObjectContainer {
public:
    explicit TestOther(int32_t unique) : PLXRecursiveObjectContainer(PLXObjectCode(0, 13, unique)) {}
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
};

class TestPublication : public PLXPublication {
public:
    TestPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
    PLXPublicationProperties& Props() { return *GetPublicationProperties(); }
};

PLXPlayerPage* MakePage(int32_t unique, bool master, const char* name = "",
                        PLXObjectCode masterCode = PLXObjectCode::Zero())
{
    auto* page = new PLXPlayerPage(PLXObjectCode(0, 4, unique));
    auto* props = dynamic_cast<PLXPageProperties*>(page->PLXRecursiveObjectContainer::GetProperties());
    props->masterPage = master;
    props->masterCode = masterCode;
    page->SetName(name);
    return page;
}

void Append(PLXRecursiveObjectContainer* parent, PLXRecursiveObjectContainer* child)
{
    parent->AddChild(child, nullptr);
}

// The flat model: children of the publication in order; a chapter holds pages.
struct ModelPage {
    int32_t code;
    bool master;
    std::string name;
};
struct ModelChild {
    bool chapter;
    int32_t mode = 0;
    int32_t index = 0;
    std::vector<ModelPage> pages;
};

struct Found {
    int32_t child = -1;
    int32_t page = -1;
};

Found Locate(const std::vector<ModelChild>& m, int32_t code)
{
    for (size_t c = 0; c < m.size(); ++c)
        if (m[c].chapter)
            for (size_t p = 0; p < m[c].pages.size(); ++p)
                if (m[c].pages[p].code == code)
                    return {int32_t(c), int32_t(p)};
    return {};
}

int32_t ModelNext(const std::vector<ModelChild>& m, int32_t code, bool include)
{
    Found f = Locate(m, code);
    if (f.child < 0)
        return -1;
    for (size_t c = size_t(f.child); c < m.size(); ++c) {
        if (!m[c].chapter)
            continue;
        for (size_t p = c == size_t(f.child) ? size_t(f.page) + 1 : 0; p < m[c].pages.size(); ++p)
            if (include || !m[c].pages[p].master)
                return m[c].pages[p].code;
    }
    return -1;
}

int32_t ModelPrevious(const std::vector<ModelChild>& m, int32_t code)
{
    Found f = Locate(m, code);
    if (f.child < 0)
        return -1;
    for (int32_t p = f.page - 1; p >= 0; --p)
        if (!m[size_t(f.child)].pages[size_t(p)].master)
            return m[size_t(f.child)].pages[size_t(p)].code;
    if (f.child == 0 || !m[size_t(f.child) - 1].chapter)
        return -1;
    const auto& before = m[size_t(f.child) - 1].pages;
    for (size_t p = before.size(); p-- > 0;)
        if (!before[p].master)
            return before[p].code;
    return -1;
}

std::vector<int32_t> ModelReadingOrder(const std::vector<ModelChild>& m)
{
    std::vector<int32_t> order;
    for (const ModelChild& c : m)
        if (c.chapter)
            for (const ModelPage& p : c.pages)
                if (!p.master)
                    order.push_back(p.code);
    return order;
}

int32_t Code(PLXPage* page) { return page ? int32_t(page->GetObjectCode().uniqueNumber) : -1; }

TEST(PublicationNavigation, RandomTreesAgreeWithTheFlatModel)
{
    std::mt19937 random(20261217);
    for (int tree = 0; tree < 300; ++tree) {
        std::vector<ModelChild> model;
        TestPublication pub;
        int32_t next = 1;
        const int children = int(random() % 6);
        for (int c = 0; c < children; ++c) {
            ModelChild mc;
            mc.chapter = random() % 5 != 0;
            if (!mc.chapter) {
                Append(&pub, new TestOther(1000 + c));
                model.push_back(mc);
                continue;
            }
            mc.mode = int32_t(random() % 3);
            mc.index = int32_t(random() % 2);
            auto* chapter = new TestChapter(c + 1, mc.mode, mc.index);
            const int pages = int(random() % 5);
            for (int p = 0; p < pages; ++p) {
                ModelPage mp{next++, random() % 3 == 0, "p" + std::to_string(random() % 4)};
                mc.pages.push_back(mp);
                Append(chapter, MakePage(mp.code, mp.master, mp.name.c_str()));
            }
            Append(&pub, chapter);
            model.push_back(mc);
        }
        const std::vector<int32_t> order = ModelReadingOrder(model);
        for (int32_t code = 0; code <= next; ++code) {
            const PLXObjectCode pc(0, 4, code);
            for (bool include : {false, true}) {
                PLXPage* page = nullptr;
                const bool found = pub.FindNextPage(pc, page, include);
                EXPECT_EQ(found ? Code(page) : -1, ModelNext(model, code, include)) << tree << " " << code;
            }
            PLXPage* page = nullptr;
            EXPECT_EQ(pub.FindPreviousPage(pc, page) ? Code(page) : -1, ModelPrevious(model, code)) << tree;
            page = nullptr;
            const bool exists = Locate(model, code).child >= 0;
            EXPECT_EQ(pub.FindPage(pc, page), exists);
            if (exists) {
                EXPECT_EQ(Code(page), code);
            }
            int32_t index = -1;
            for (size_t i = 0; i < order.size(); ++i)
                if (order[i] == code)
                    index = int32_t(i);
            EXPECT_EQ(pub.GetPageIndex(pc), index);
        }
        EXPECT_EQ(pub.GetPageTotal(), int32_t(order.size()));
        for (int32_t i = -1; i <= int32_t(order.size()); ++i)
            EXPECT_EQ(Code(pub.GetPageAt(i)), i >= 0 && i < int32_t(order.size()) ? order[size_t(i)] : -1);
        // First page: master pages only with the flag.
        int32_t first = 0, firstAny = 0;
        for (const ModelChild& c : model)
            for (const ModelPage& p : c.pages) {
                if (!firstAny)
                    firstAny = p.code;
                if (!first && !p.master)
                    first = p.code;
            }
        EXPECT_EQ(pub.GetFirstPageCode(false), first ? PLXObjectCode(0, 4, first) : PLXObjectCode::Zero());
        EXPECT_EQ(pub.GetFirstPageCode(true), firstAny ? PLXObjectCode(0, 4, firstAny) : PLXObjectCode::Zero());
        // By name: the earliest page of the name, case counting.
        for (const char* name : {"p0", "p1", "P1", "p3"}) {
            int32_t expect = -1;
            for (const ModelChild& c : model)
                for (const ModelPage& p : c.pages)
                    if (expect < 0 && p.name == name)
                        expect = p.code;
            PLXPage* page = nullptr;
            EXPECT_EQ(pub.FindPageByName(name, page) ? Code(page) : -1, expect);
        }
        // Start page of each view.
        for (int32_t view = 0; view < 3; ++view) {
            int32_t expect = -1;
            for (const ModelChild& c : model) {
                if (!c.chapter || expect >= 0)
                    continue;
                const bool belongs = view == 0 ? c.mode != 1 : (c.mode == 1 && c.index == view - 1);
                if (!belongs)
                    continue;
                for (const ModelPage& p : c.pages)
                    if (expect < 0 && !p.master)
                        expect = p.code;
            }
            EXPECT_EQ(Code(pub.GetStartPageForView(view)), expect) << tree << " view " << view;
        }
        EXPECT_EQ(pub.GetFirstChapterCode(),
                  !model.empty() && model[0].chapter ? PLXObjectCode(0, 2, 1) : PLXObjectCode::Zero());
    }
}

PLXCodedObject* MakeChapter(uint32_t word0, uint32_t word1)
{
    return new PLXChapter(PLXObjectCode::FromWords(word0, word1));
}
const PLXClassRegistration g_chapters(0, 2, &MakeChapter);

// Trees written by the writer and read by the publication's reader; a
// Python model of the same trees predicts every answer.
TEST(PublicationNavigation, WrittenTreesAgreeWithThePythonModel)
{
    RKTestTempDir dir;
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/PLXCommon/tests/navigation_model.py " +
                                RKTestSourceDir() + "/tools " + std::string(dir / "") + " 200 20261217";
    std::string answers;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            answers.append(buffer, n);
        EXPECT_EQ(pclose(p), 0);
    }
    ASSERT_FALSE(answers.empty());
    PLXTestWrittenPages::LocalFiles files;
    std::istringstream lines(answers);
    std::string line;
    int current = -1;
    std::unique_ptr<PLXPlayerPublication> pub;
    std::unique_ptr<PLXCompiledFilePool> pool;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        int tree = 0;
        std::string question;
        words >> tree >> question;
        std::vector<std::string> args;
        std::string word;
        while (words >> word && word != "=")
            args.push_back(word);
        int expect = 0;
        words >> expect;
        if (tree != current) {
            current = tree;
            pub.reset();
            PLXResourceIdentifier id;
            const std::string path = dir / ("tree" + std::to_string(tree) + ".plx");
            id.SetFileName(path.c_str(), -1);
            pool = std::make_unique<PLXCompiledFilePool>(id, &files);
            PLXPlayerPage::SetDefaultPool(pool.get());
            pub = std::make_unique<PLXPlayerPublication>();
            PLXCompiledFile* h = pool->Open(0, true);
            ASSERT_NE(h, nullptr) << path;
            uint8_t top[4] = {0, 0, 0, 0};
            h->GetFile().OpenFolder(top, 4, false, false, true);
            pub->Read(h->GetFile());
            h->GetFile().CloseFolder();
            pool->Release(h, 0);
            h->Release();
        }
        auto arg = [&](size_t i) { return i < args.size() ? std::stoi(args[i]) : 0; };
        PLXPage* page = nullptr;
        int32_t got = -2;
        const PLXObjectCode code(0, 4, arg(0));
        if (question == "next")
            got = pub->FindNextPage(code, page, arg(1) != 0) ? Code(page) : -1;
        else if (question == "previous")
            got = pub->FindPreviousPage(code, page) ? Code(page) : -1;
        else if (question == "find")
            got = pub->FindPage(code, page) ? Code(page) : -1;
        else if (question == "index")
            got = pub->GetPageIndex(code);
        else if (question == "total")
            got = pub->GetPageTotal();
        else if (question == "at")
            got = Code(pub->GetPageAt(arg(0)));
        else if (question == "first")
            got = int32_t(pub->GetFirstPageCode(arg(0) != 0).uniqueNumber);
        else if (question == "name") {
            static const char* names[] = {"p0", "p1", "P1", "p3"};
            got = pub->FindPageByName(names[arg(0)], page) ? Code(page) : -1;
        } else if (question == "view")
            got = Code(pub->GetStartPageForView(arg(0)));
        EXPECT_EQ(got, expect) << line;
        ++checked;
    }
    EXPECT_GT(checked, 5000);
    pub.reset();
    PLXPlayerPage::SetDefaultPool(nullptr);
}

TEST(PublicationNavigation, PreviousStopsOneChapterBackAndFindObjectByKind)
{
    TestPublication pub;
    auto* c1 = new TestChapter(1);
    auto* c2 = new TestChapter(2);
    auto* c3 = new TestChapter(3);
    Append(c1, MakePage(1, false, "A"));
    Append(c2, MakePage(2, true, "M"));
    Append(c3, MakePage(3, false, "B"));
    Append(&pub, c1);
    Append(&pub, c2);
    Append(&pub, c3);
    PLXPage* page = nullptr;
    EXPECT_FALSE(pub.FindPreviousPage(PLXObjectCode(0, 4, 3), page)); // the chapter before holds only a master
    EXPECT_EQ(page, nullptr);
    EXPECT_FALSE(pub.FindNextPage(PLXObjectCode(0, 4, 1), page, false) && Code(page) != 3);
    EXPECT_TRUE(pub.FindNextPage(PLXObjectCode(0, 4, 1), page, true));
    EXPECT_EQ(Code(page), 2);
    EXPECT_EQ(pub.FindObject(PLXObjectCode(0, 1, 0)), &pub);
    EXPECT_EQ(pub.FindObject(PLXObjectCode(0, 2, 2)), c2);
    EXPECT_EQ(pub.FindObject(PLXObjectCode(0, 4, 2)), c2->GetChildAt(0));
    EXPECT_EQ(pub.FindObject(PLXObjectCode(0, 7, 2)), nullptr);
}

// A node that carries a page's class id without being a page.
class TestPageLike : public PLXRecursiveObjectContainer {
public:
    explicit TestPageLike(int32_t unique) : PLXRecursiveObjectContainer(PLXObjectCode(0, 4, unique)) {}
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
};

// A record type derived from the page's own.
class TestDerivedPageProperties : public PLXPageProperties {
public:
    PLXObjectProperties* Clone() const override { return new TestDerivedPageProperties(*this); }
};

// Navigation reads the master flag live, whatever record the page holds,
// skips look-alike nodes, and leaves walks already open on the tree alone.
TEST(PublicationNavigation, MasterRecordsLookAlikesAndOpenWalks)
{
    TestPublication pub;
    auto* c1 = new TestChapter(1);
    auto* c2 = new TestChapter(2);
    PLXPlayerPage* p1 = MakePage(1, false);
    PLXPlayerPage* p2 = MakePage(2, false);
    Append(c1, p1);
    Append(c1, new TestPageLike(9));
    Append(c1, p2);
    Append(c2, MakePage(3, false));
    Append(&pub, c1);
    Append(&pub, c2);
    const auto order = [&] {
        std::vector<int32_t> codes;
        for (int32_t i = 0; PLXPage* p = pub.GetPageAt(i); ++i)
            codes.push_back(Code(p));
        return codes;
    };
    PLXPage* page = nullptr;
    EXPECT_EQ(pub.FindPage(PLXObjectCode(0, 4, 9), page), false);
    EXPECT_EQ(pub.GetPageIndex(PLXObjectCode(0, 4, 9)), -1);
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3}));

    // A record of a derived type counts as page properties.
    auto* derived = new TestDerivedPageProperties;
    derived->masterPage = true;
    delete p2->ReplaceCurrentProperties(derived);
    EXPECT_TRUE(p2->IsMasterPage());
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(pub.GetPageTotal(), 2);
    ASSERT_TRUE(pub.FindNextPage(PLXObjectCode(0, 4, 1), page, false));
    EXPECT_EQ(Code(page), 3);
    // The flag changed in place between calls.
    derived->masterPage = false;
    EXPECT_EQ(pub.GetPageIndex(PLXObjectCode(0, 4, 2)), 1);
    ASSERT_TRUE(pub.FindPreviousPage(PLXObjectCode(0, 4, 3), page));
    EXPECT_EQ(Code(page), 2);
    // A record that is not page properties at all: never a master.
    delete p2->ReplaceCurrentProperties(new PLXRecursiveObjectContainer::PLXRecursiveObjectContainerProperties);
    EXPECT_FALSE(p2->IsMasterPage());
    EXPECT_EQ(pub.GetPageTotal(), 3);
    // The tree changed between calls.
    c1->RemoveChild(p1, false);
    Append(c2, p1);
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(pub.GetPageIndex(PLXObjectCode(0, 4, 1)), 2);
    // Another property set made current, a chapter moved, a page deleted:
    // each between calls.
    auto* masterSet = new PLXPageProperties;
    masterSet->masterPage = true;
    p2->AddPropertySet(PLXOptionalString("M"), masterSet);
    p2->SelectPropertySet(PLXOptionalString("M"), PLXOptionalString("M"));
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 1}));
    ASSERT_TRUE(pub.FindPreviousPage(PLXObjectCode(0, 4, 1), page));
    EXPECT_EQ(Code(page), 3);
    p2->SelectPropertySet(PLXOptionalString(-1), PLXOptionalString(-1));
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1}));
    pub.MoveChild(c2, 0);
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 1, 2}));
    ASSERT_TRUE(pub.FindNextPage(PLXObjectCode(0, 4, 1), page, false));
    EXPECT_EQ(Code(page), 2);
    PLXPlayerPage* extra = MakePage(7, false);
    Append(c1, extra);
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 1, 2, 7}));
    c1->RemoveChild(extra, false);
    delete extra;
    EXPECT_FALSE(pub.FindPage(PLXObjectCode(0, 4, 7), page));
    pub.MoveChild(c2, -1);
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1}));

    // Every iteration slot of the publication and its chapters taken by
    // walks in progress: navigation still answers and the walks go on.
    int32_t slots[PLXRecursiveObjectContainer::kIterationSlots];
    for (int32_t& slot : slots) {
        pub.BeginIteration(slot);
        ASSERT_EQ(pub.GetFirstChild(slot, true), c1);
    }
    EXPECT_EQ(pub.GetPageTotal(), 3);
    EXPECT_EQ(Code(pub.GetPageAt(2)), 1);
    ASSERT_TRUE(pub.FindPreviousPage(PLXObjectCode(0, 4, 3), page));
    EXPECT_EQ(Code(page), 2);
    for (int32_t slot : slots) {
        EXPECT_EQ(pub.GetNextChild(slot, true), c1->GetChildAt(0));
        EXPECT_EQ(pub.GetNextChild(slot, true), p2);
        EXPECT_EQ(pub.GetNextChild(slot, true), c2);
        pub.EndIteration(slot);
    }
    EXPECT_EQ(pub.GetOpenIterationCount(), 0);
}

class PasswordApp : public PLXTestApp {
public:
    RKString AskPassword() override
    {
        ++asked;
        return RKString(answer.c_str());
    }
    void CloseCover(bool now) override { closed += now ? 1 : 0; }
    std::string answer;
    int asked = 0;
    int closed = 0;
};

TEST(PublicationPasswords, SixStepsWithTheDeclaredVariable)
{
    struct Case {
        const char* what;
        bool enabled;
        bool emptyGranted;
        bool declared;
        const char* stored;
        uint32_t mode;
        const char* answer;
        bool allowed;
        int asked;
        const char* after; // the variable afterwards ("-" when not declared)
    };
    const Case cases[] = {
        {"disabled", false, false, true, "", 1, "", true, 0, ""},
        {"empty granted", true, true, true, "x", 1, "", true, 0, ""},
        {"stored grants", true, false, true, "Secret", 1, "", true, 0, "Secret"},
        {"stored case-insensitive", true, false, true, "sEcReT", 0, "", true, 0, "sEcReT"},
        {"mode 0 refuses without asking", true, false, true, "wrong", 0, "Secret", false, 0, "wrong"},
        {"asked and granted", true, false, true, "", 1, "secret", true, 1, "secret"},
        {"asked and refused", true, false, true, "", 1, "nope", false, 1, ""},
        {"cancelled", true, false, true, "", 1, "", false, 1, ""},
        {"undeclared variable not made", true, false, false, "", 1, "Secret", true, 1, "-"},
    };
    for (const Case& c : cases) {
        PasswordApp app;
        app.answer = c.answer;
        TestPublication pub;
        PLXPublicationProperties& p = pub.Props();
        p.chapterPasswords = c.enabled ? 1 : 0;
        p.passwordPrompting = c.mode;
        p.passwords.Add("Secret", {PLXObjectCode(0, 2, 1)});
        if (c.emptyGranted)
            p.passwords.Add("", {PLXObjectCode(0, 2, 1)});
        const RKString var("CHAPTER_PASSWORD");
        if (c.declared)
            pub.DefineVariable(var, RKScriptValue(c.stored));
        EXPECT_EQ(pub.CheckChapterPassword(PLXObjectCode(0, 2, 1)), c.allowed) << c.what;
        EXPECT_EQ(app.asked, c.asked) << c.what;
        EXPECT_EQ(app.closed, c.enabled ? 1 : 0) << c.what;
        if (c.declared) {
            RKScriptValue v;
            pub.GetVariable(var, v);
            RKString text;
            v.ToString(text);
            EXPECT_STREQ(text.GetText(), c.after) << c.what;
        } else {
            EXPECT_FALSE(pub.HasVariable(var)) << c.what;
        }
    }
}

TEST(PublicationWindow, StyleWordsClientSizeAndPlacement)
{
    struct Case {
        uint32_t flags;
        uint32_t style;
        uint32_t ex;
    };
    const Case cases[] = {
        {0x0, RK_WS_POPUP, 0},
        {0x2 | 0x4 | 0x8 | 0x10, RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU | RK_WS_MINIMIZEBOX | RK_WS_MAXIMIZEBOX, 0},
        {0x40, RK_WS_POPUP | RK_WS_BORDER, 0},
        {0xC0, RK_WS_POPUP | RK_WS_THICKFRAME, 0},
        {0x1 | 0x2 | 0x40, RK_WS_POPUP, 0}, // full screen: no frame bits
        {0x1 | 0x800 | 0x2000, RK_WS_POPUP, RK_WS_EX_LAYERED},
        {0x2 | 0x4 | 0x40 | 0x80 | 0x800 | 0x2000, (RK_WS_POPUP | RK_WS_CAPTION) & 0xFF32FFFFu, RK_WS_EX_LAYERED},
    };
    TestPublication pub;
    for (const Case& c : cases) {
        pub.Props().windowFlags = c.flags;
        uint32_t style = 0, ex = 0;
        pub.GetWindowStyle(style, ex);
        EXPECT_EQ(style, c.style) << std::hex << c.flags;
        EXPECT_EQ(ex, c.ex) << std::hex << c.flags;
    }
    pub.Props().windowFlags = 0;
    pub.Props().pageWidth = 640;
    pub.Props().pageHeight = 480;
    RKRect r(10, 20, 0, 0);
    pub.GetClientSize(r);
    EXPECT_EQ(r, RKRect(10, 20, 650, 500));
    pub.Props().windowFlags = 0x100;
    RKRect kept(1, 2, 3, 4);
    pub.GetClientSize(kept);
    EXPECT_EQ(kept, RKRect(1, 2, 3, 4));
    // Placement without a frame: percentages of the free space, truncated.
    pub.Props().windowFlags = 0;
    const int32_t sw = RKSysGetSystemMetrics(RK_SM_CXSCREEN);
    const int32_t sh = RKSysGetSystemMetrics(RK_SM_CYSCREEN);
    for (int32_t pct : {0, 33, 50, 100}) {
        pub.Props().horizontalPosition = pct;
        pub.Props().verticalPosition = pct;
        RKRect w(0, 0, 640, 480);
        pub.PlaceWindow(w);
        const int32_t left = int32_t(float(sw - 640) / 100.0f * float(pct));
        const int32_t top = int32_t(float(sh - 480) / 100.0f * float(pct));
        EXPECT_EQ(w, RKRect(left, top, left + 640, top + 480)) << pct;
    }
    // Positions from a damaged file: the edges end at the ends of 32 bits.
    const int32_t far = std::numeric_limits<int32_t>::max();
    pub.Props().horizontalPosition = far;
    pub.Props().verticalPosition = -far;
    RKRect w(0, 0, 640, 480);
    pub.PlaceWindow(w);
    auto edge = [](int32_t freeSpace, int32_t pct) {
        const double v = std::trunc(double(float(freeSpace) / 100.0f * float(pct)));
        return int64_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(far)));
    };
    const int64_t left = edge(sw - 640, far), top = edge(sh - 480, -far);
    EXPECT_EQ(w.left, left);
    EXPECT_EQ(w.top, top);
    EXPECT_EQ(w.right, std::min<int64_t>(left + 640, far));
    EXPECT_EQ(w.bottom, std::min<int64_t>(top + 480, far));
}

TEST(PublicationDataSource, CredentialsFromVariablesAndTheRebasedFolder)
{
    TestPublication pub;
    pub.SetPath("/pubs/guide/Guide.plx");
    PLXPublicationProperties::DatabaseEntry e;
    e.key = "Sales";
    e.connection = "DRIVER=SQLite3;DATABASE=sales.db;UID=old;PWD=old";
    e.user = "reader";
    e.password = "<DB_PASS>";
    e.folder = "";
    pub.Props().databases.push_back(e);
    // No such variable: the name inside the brackets is the password.
    RKString c = pub.ResolveDataSource("sales");
    EXPECT_NE(c.Find("UID=reader"), -1) << c.GetText();
    EXPECT_NE(c.Find("PWD=DB_PASS"), -1) << c.GetText();
    pub.DefineVariable(RKString("DB_PASS"), RKScriptValue("s3cret"));
    c = pub.ResolveDataSource("SALES");
    EXPECT_NE(c.Find("PWD=s3cret"), -1) << c.GetText();
    EXPECT_TRUE(pub.ResolveDataSource("other").IsEmpty());
    EXPECT_TRUE(pub.ResolveDataSource("").IsEmpty());
}

TEST(Page, MasterChainsEndAtCyclesAndColourFallsBack)
{
    TestPublication pub;
    pub.Props().backgroundColour = 0x00112233;
    auto* chapter = new TestChapter(1);
    PLXPlayerPage* a = MakePage(1, false, "A", PLXObjectCode(0, 4, 2));
    PLXPlayerPage* b = MakePage(2, true, "B", PLXObjectCode(0, 4, 1)); // a cycle back to A
    PLXPlayerPage* self = MakePage(3, false, "S", PLXObjectCode(0, 4, 3));
    Append(chapter, a);
    Append(chapter, b);
    Append(chapter, self);
    Append(&pub, chapter);
    EXPECT_EQ(a->GetMasterPage(), b);
    EXPECT_EQ(b->GetMasterPage(), a);
    EXPECT_EQ(self->GetMasterPage(), self);
    EXPECT_EQ(a->GetPublication(), &pub);
    EXPECT_EQ(a->GetBackgroundColour(), 0x00112233u);
    // The background of the last page of the master chain.
    auto* bProps = dynamic_cast<PLXPageProperties*>(b->PLXRecursiveObjectContainer::GetProperties());
    bProps->background = std::make_unique<PLXBackgroundAppearance>();
    EXPECT_EQ(a->GetBackgroundAppearance(true), bProps->background.get());
    EXPECT_EQ(a->GetBackgroundAppearance(false), nullptr);
    EXPECT_EQ(b->GetBackgroundAppearance(true), nullptr); // the chain B, A ends at A
    EXPECT_EQ(self->GetBackgroundAppearance(true), nullptr);
    bProps->image = std::make_unique<PLXImageAppearance>();
    bProps->border = std::make_unique<PLXBorderAppearance>();
    bProps->texture = std::make_unique<PLXTextureElement>();
    auto* aProps = dynamic_cast<PLXPageProperties*>(a->PLXRecursiveObjectContainer::GetProperties());
    aProps->texture = std::make_unique<PLXTextureElement>(); // the master's answer wins
    EXPECT_EQ(a->GetImageAppearance(true), bProps->image.get());
    EXPECT_EQ(a->GetBorderAppearance(true), bProps->border.get());
    EXPECT_EQ(a->GetTextureElement(true), bProps->texture.get());
    EXPECT_EQ(a->GetTextureElement(false), aProps->texture.get());
    EXPECT_EQ(a->GetImageAppearance(false), nullptr);
    EXPECT_EQ(b->GetBorderAppearance(true), nullptr);
    // Initialising walks the chain once around the cycle and ends.
    a->InitialiseScriptScope();
    self->InitialiseScriptScope();
    EXPECT_EQ(a->GetParentScope(), static_cast<PLXScriptGlobalObject*>(&pub));
    PLXPlayerPage loose(PLXObjectCode(0, 4, 9));
    EXPECT_EQ(loose.GetPublication(), nullptr);
    EXPECT_EQ(loose.GetMasterPage(), nullptr);
}

TEST(Page, RecordedInputPlaysByVisit)
{
    PLXTestApp app;
    PLXPlayerPage page(PLXObjectCode(0, 4, 1));
    page.AddRecordedInput({0x200, 1, 2, 100, 0});
    page.AddRecordedInput({0x201, 3, 4, 50, 2});
    uint32_t m = 0, w = 0, l = 0, due = 0;
    // Visit counter -1 before the first visit: nothing plays.
    app.SetCurrentTime(1000);
    EXPECT_FALSE(page.GetNextRecordedInput(0, m, w, l, due));
    EXPECT_EQ(due, 0xFFFFFFFFu);
    page.UpdateTitleVariable(&page); // first visit: counter 0
    EXPECT_EQ(page.GetVisitCounter(), 0);
    app.SetCurrentTime(50);
    EXPECT_FALSE(page.GetNextRecordedInput(0, m, w, l, due)); // not yet due
    EXPECT_EQ(due, 100u);
    app.SetCurrentTime(150);
    ASSERT_TRUE(page.GetNextRecordedInput(0, m, w, l, due));
    EXPECT_EQ(m, 0x200u);
    EXPECT_EQ(due, 50u);
    // Tag 2 waits for the third visit.
    EXPECT_FALSE(page.GetNextRecordedInput(0, m, w, l, due));
    EXPECT_EQ(due, 0xFFFFFFFFu);
    page.UpdateTitleVariable(&page);
    EXPECT_FALSE(page.GetNextRecordedInput(0, m, w, l, due));
    page.UpdateTitleVariable(&page);
    ASSERT_TRUE(page.GetNextRecordedInput(0, m, w, l, due));
    EXPECT_EQ(m, 0x201u);
    EXPECT_EQ(due, 0xFFFFFFFFu);
}

} // namespace
