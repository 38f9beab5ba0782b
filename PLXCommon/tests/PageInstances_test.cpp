// A page handing out its instances to views: itself first, copies for
// further views and masters, master chains ending at cycles, every undo
// path of showing, and the names it gives its scope.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysGlobalMemory.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxObject/IRKGfxBackground.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestWritePublication.h"
#include "PLXCommon/Publication/IPLXQuestionOptions.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageCannotLoadException.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "PLXCommon/tests/PLXScriptTestSession.h"
#include "script/tests/ScriptRunFixture.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptValue.h"

namespace {

class MemoryPage : public PLXPage {
public:
    MemoryPage(int32_t unique, PLXObjectCode master = PLXObjectCode::Zero(), bool loads = true)
        : PLXPage(PLXObjectCode(0, 4, unique)), m_loads(loads)
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
        GetPageProperties()->masterCode = master;
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPageProperties; }
    PLXPageProperties* GetPageProperties() override
    {
        return dynamic_cast<PLXPageProperties*>(PLXRecursiveObjectContainer::GetProperties());
    }
    void AddLoadReference() override
    {
        if (!m_loads)
            throw new PLXPageCannotLoadException;
        ++m_loadReferences;
    }
    void ReleaseLoadReference() override
    {
        if (m_loadReferences > 0)
            --m_loadReferences;
    }
    void ResizeTo(const RKRect&) override {}

private:
    bool m_loads;
};

// An object of the page that scripts can name, and whose attaching can fail.
class NamedObject : public PLXObject, public PLXScriptObject {
public:
    NamedObject(int32_t unique, const char* name) : PLXObject(PLXObjectCode(1, 1, unique))
    {
        SetName(name);
        GetPropertySets().CreateDefaultSet();
    }
    NamedObject(const NamedObject& other) : PLXObject(other), PLXScriptObject() {}
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    PLXObject* Clone() const override { return new NamedObject(*this); }
    PLXScriptGlobalObject* GetScope() override { return nullptr; }
    void Attach(PLXRecursiveObjectContainer* instance, int32_t flag) override
    {
        if (failAttach)
            throw new RKAssertException(__FILE__, __LINE__);
        PLXObject::Attach(instance, flag);
    }
    bool failAttach = false;
};

class TestView : public PLXView {
public:
    explicit TestView(int32_t kind = kRunView, int32_t unique = 1)
        : PLXView(PLXObjectCode(0, 3, unique)), m_kind(kind)
    {
    }
    bool ProcessPendingUpdates() override { return true; }
    bool ShowPageInstance(PLXPageInstance* instance) override
    {
        log.push_back("show");
        if (refuse)
            return false;
        shown = instance;
        return true;
    }
    bool HidePageInstance(PLXPageInstance* instance) override
    {
        log.push_back("hide");
        if (shown == instance)
            shown = nullptr;
        return true;
    }
    int32_t GetViewKind() override { return m_kind; }
    PLXPageInstance* GetPageInstance() override { return shown; }
    RKSysHWND GetWindow() override { return RKSysHWND(); }
    bool RefreshPage() override { return true; }
    void BeginPage() override
    {
        log.push_back("begin");
        if (onBegin)
            onBegin();
    }
    void PrepareHide(PLXPageInstance*) override { log.push_back("prepare"); }

    bool refuse = false;
    std::function<void()> onBegin;
    PLXPageInstance* shown = nullptr;
    std::vector<std::string> log;

private:
    int32_t m_kind;
};

class MemoryPublication : public PLXPublication {
public:
    MemoryPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
        chapter = new PLXChapter(PLXObjectCode(0, 2, 1));
        AddChild(chapter, nullptr);
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
    MemoryPage* Add(MemoryPage* page)
    {
        chapter->AddChild(page, nullptr);
        return page;
    }
    PLXChapter* chapter;
};

TEST(PageInstances, ThePageFirstThenOneCopyPerFurtherView)
{
    PLXTestApp app;
    MemoryPublication pub;
    MemoryPage* p = pub.Add(new MemoryPage(1));
    TestView a(PLXView::kRunView, 1), b(PLXView::kRunView, 2);
    ASSERT_TRUE(p->AttachView(&a));
    EXPECT_EQ(a.shown, p);
    EXPECT_EQ(a.log, (std::vector<std::string>{"show", "begin"}));
    ASSERT_TRUE(p->AttachView(&b));
    ASSERT_NE(b.shown, nullptr);
    EXPECT_NE(b.shown, p);
    EXPECT_NE(dynamic_cast<PLXPageInstanceCopy*>(b.shown), nullptr);
    EXPECT_EQ(p->GetInstances().size(), 2u);
    EXPECT_EQ(p->GetLoadReferences(), 2);
    EXPECT_EQ(p->GetRunViewInstance(), p);
    EXPECT_EQ(p->DetachView(&a), 1);
    EXPECT_EQ(a.log, (std::vector<std::string>{"show", "begin", "prepare", "hide"}));
    EXPECT_EQ(p->DetachView(&b), 1);
    EXPECT_EQ(p->GetInstances().size(), 1u);
    EXPECT_EQ(p->GetLoadReferences(), 0);
    // A view that shows nothing of the page: nothing but the answer.
    EXPECT_EQ(p->DetachView(&a), 1);
}

TEST(PageInstances, MasterChainsLinkBothWaysAndEndAtCycles)
{
    PLXTestApp app;
    MemoryPublication pub;
    MemoryPage* p = pub.Add(new MemoryPage(1, PLXObjectCode(0, 4, 2)));
    MemoryPage* m = pub.Add(new MemoryPage(2, PLXObjectCode(0, 4, 1))); // names P back: a cycle
    MemoryPage* self = pub.Add(new MemoryPage(3, PLXObjectCode(0, 4, 3)));
    TestView view;
    ASSERT_TRUE(p->AttachView(&view));
    PLXPageInstance* below = p->GetNextInstance();
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->GetPageObject(), m);
    EXPECT_NE(below, static_cast<PLXPageInstance*>(m)); // masters always get a copy
    EXPECT_EQ(below->GetAboveInstance(), p);
    EXPECT_EQ(below->GetNextInstance(), nullptr); // M's master is P, already above
    EXPECT_EQ(below->GetView(), &view);
    EXPECT_EQ(m->GetLoadReferences(), 1);
    p->DetachView(&view);
    EXPECT_EQ(p->GetNextInstance(), nullptr);
    EXPECT_EQ(m->GetInstances().size(), 1u);
    EXPECT_EQ(p->GetLoadReferences(), 0);
    EXPECT_EQ(m->GetLoadReferences(), 0);
    TestView other(PLXView::kRunView, 2);
    ASSERT_TRUE(self->AttachView(&other));
    EXPECT_EQ(self->GetNextInstance(), nullptr);
    self->DetachView(&other);
}

TEST(PageInstances, EveryFailureOfShowingIsUndone)
{
    PLXTestApp app;
    MemoryPublication pub;
    MemoryPage* p = pub.Add(new MemoryPage(1));
    auto* object = new NamedObject(5, "Button");
    p->AddChild(object, nullptr);
    struct Case {
        const char* what;
        bool refuse;
        bool failAttach;
        int begin; // 0 fine, 1 throws an ordinary failure, 2 a structured exception
        bool result;
        bool passesStructured;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"refused", true, false, 0, false, false, {"show"}},
        {"attach fails", false, true, 0, false, false, {"show", "hide"}},
        {"begin fails", false, false, 1, false, false, {"show", "begin", "hide"}},
        {"begin faults", false, false, 2, false, true, {"show", "begin", "hide"}},
    };
    for (const Case& c : cases) {
        TestView view;
        view.refuse = c.refuse;
        object->failAttach = c.failAttach;
        view.onBegin = [&] {
            if (c.begin == 1)
                throw new RKAssertException(__FILE__, __LINE__);
            if (c.begin == 2)
                throw new RKSEException(0xC0000005u);
        };
        bool result = true, passed = false;
        try {
            result = p->AttachView(&view);
        } catch (RKSEException* e) {
            passed = true;
            delete e;
        }
        EXPECT_EQ(passed, c.passesStructured) << c.what;
        if (!passed) {
            EXPECT_EQ(result, c.result) << c.what;
        }
        EXPECT_EQ(view.log, c.log) << c.what;
        EXPECT_EQ(p->GetLoadReferences(), 0) << c.what;
        EXPECT_EQ(p->GetView(), nullptr) << c.what;
        EXPECT_EQ(p->GetInstances().size(), 1u) << c.what;
    }
    object->failAttach = false;
    // A page that cannot load is not shown.
    MemoryPage* lost = pub.Add(new MemoryPage(9, PLXObjectCode::Zero(), false));
    TestView view;
    EXPECT_FALSE(lost->AttachView(&view));
    EXPECT_TRUE(view.log.empty());
}

class PageScripts : public ScriptFixture {};

TEST_F(PageScripts, ExposedNamesBreadthFirstPageBeforeMaster)
{
    MemoryPublication pub;
    MemoryPage* p = pub.Add(new MemoryPage(1, PLXObjectCode(0, 4, 2)));
    MemoryPage* m = pub.Add(new MemoryPage(2));
    auto* group = new NamedObject(10, "Group");
    auto* deep = new NamedObject(11, "Button 1"); // deeper on the page
    group->AddChild(deep, nullptr);
    p->AddChild(group, nullptr);
    p->AddChild(new NamedObject(12, "3D view"), nullptr);
    p->AddChild(new NamedObject(13, "Kept"), nullptr);
    m->AddChild(new NamedObject(20, "Button 1"), nullptr); // the master's, nearer the top
    p->DefineVariable(RKString("Kept"), RKScriptValue(7));
    TestView view;
    ASSERT_TRUE(p->AttachView(&view));
    auto objectOf = [&](const char* name) -> RKScriptObject* {
        RKScriptValue* v = p->GetOwnProperty(RKString(name));
        return v ? v->GetObject() : nullptr;
    };
    EXPECT_EQ(objectOf("_3D_view"), static_cast<RKScriptObject*>(static_cast<PLXScriptObject*>(
                                        static_cast<NamedObject*>(p->GetChildAt(1)))));
    EXPECT_EQ(objectOf("Group"), static_cast<RKScriptObject*>(static_cast<PLXScriptObject*>(group)));
    // Breadth first: the master's top-level Button 1 comes before the page's nested one.
    RKScriptObject* button = objectOf("Button_1");
    ASSERT_NE(button, nullptr);
    auto* named = dynamic_cast<NamedObject*>(static_cast<PLXScriptObject*>(button));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetParent(), p->GetNextInstance());
    RKScriptValue kept;
    p->GetVariable(RKString("Kept"), kept);
    EXPECT_EQ(kept.ToNumber(), 7);
    EXPECT_EQ(p->GetVisitCounter(), 0);
    // Hiding takes the object names away again and keeps the variable.
    p->DetachView(&view);
    EXPECT_EQ(p->GetOwnProperty(RKString("Group")), nullptr);
    EXPECT_EQ(p->GetOwnProperty(RKString("_3D_view")), nullptr);
    EXPECT_NE(p->GetOwnProperty(RKString("Kept")), nullptr);
}

} // namespace

namespace {

std::vector<uint32_t> g_windowMessages;
std::vector<uint32_t> g_windowPoints;

RKSysLRESULT RecordingProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (message >= 0x200 && message <= 0x209) {
        g_windowMessages.push_back(message);
        g_windowPoints.push_back(uint32_t(lParam));
    }
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

// A run view over a real (headless) window.
class WindowView : public TestView {
public:
    explicit WindowView(int32_t kind) : TestView(kind)
    {
        RKSysWndClass wc;
        wc.className = "PLXPageScriptView";
        wc.proc = RecordingProc;
        RKSysRegisterClass(wc);
        m_window = RKSysCreateWindowEx(0, "PLXPageScriptView", "", RK_WS_POPUP | RK_WS_VISIBLE, 100, 50, 320, 200, 0, 0);
    }
    ~WindowView() override { RKSysDestroyWindow(m_window); }
    RKSysHWND GetWindow() override { return m_window; }

private:
    RKSysHWND m_window;
};

TEST_F(PageScripts, WalksNumbersAndMouseInput)
{
    MemoryPublication pub;
    pub.Add(new MemoryPage(1));
    MemoryPage* master = pub.Add(new MemoryPage(3));
    master->GetPageProperties()->masterPage = true;
    pub.Add(new MemoryPage(2));
    MemoryPage* page = pub.Add(new MemoryPage(4, PLXObjectCode(0, 4, 3)));
    page->AddChild(new NamedObject(40, "A"), nullptr);
    page->AddChild(new NamedObject(41, "Title 1"), nullptr);
    master->AddChild(new NamedObject(30, "C"), nullptr);

    auto run = [&](const std::string& text) {
        CompiledScript script(text);
        EXPECT_TRUE(script.Parsed()) << text;
        script.Global().Put("page", RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(page))));
        script.Global().Put("masterPage",
                            RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(master))));
        {
            PLXScriptTestSession session(script.Code(), &script.Global(), &script.output);
            for (int i = 0; i < 100 && !session.Execute(); ++i) {
            }
            EXPECT_TRUE(session.numbers.empty()) << text << " error " << (session.numbers.empty() ? 0 : session.numbers.front());
        }
        EXPECT_EQ(script.output.errors, "") << text;
        EXPECT_EQ(script.CompileErrors(), "") << text;
        EXPECT_EQ(script.output.other, "") << text;
        return script.output.out;
    };
    const std::string walk = "function n(o) { return o === null ? 'null' : (o === undefined ? 'undef' : o.name); }"
                             "var s = n(page.GetFirstChild()); s += ' ' + n(page.GetNextChild(page.GetChild(1)));"
                             "s += ' ' + page.GetNumberChildren(); s += ' ' + n(page.GetChild(2));"
                             "s += ' ' + n(page.GetChild(3)); s += ' ' + n(page.FindChild('Title_1'));"
                             "s += ' ' + n(page.FindDescendant('C')); s += ' ' + typeof page.GetView(); Debug.trace(s);";
    // Not shown: every walk gives null, the view undefined.
    WindowView render(PLXView::kRenderView);
    ASSERT_TRUE(page->AttachView(&render));
    // Objects answer their name through a property the test gives them.
    for (PLXRecursiveObjectContainer* c : {page->GetChildAt(0), page->GetChildAt(1), master->GetChildAt(0)})
        static_cast<PLXScriptObject*>(static_cast<NamedObject*>(c))->PutDirect(RKString("name"),
                                                                                RKScriptValue(c->GetName().GetText()));
    EXPECT_EQ(run(walk), "null null undefined null null null null undefined");
    page->DetachView(&render);
    WindowView view(PLXView::kRunView);
    ASSERT_TRUE(page->AttachView(&view));
    // The master's copy holds copies of its objects: name them too.
    PLXRecursiveObjectContainer* copied = page->GetNextInstance()->GetChildAt(0);
    ASSERT_NE(copied, nullptr);
    static_cast<PLXScriptObject*>(static_cast<NamedObject*>(copied))->PutDirect(RKString("name"), RKScriptValue("C"));
    EXPECT_EQ(run(walk), "A C 3 C null Title 1 C object");
    // Numbers: masters are not counted and have none.
    EXPECT_EQ(run("var s = page.GetPageNumber(); s += ' ' + page.GetPageTotal(); s += ' ' + page.GetChapterPageNumber();"
                  "s += ' ' + page.GetChapterPageTotal(); s += ' ' + masterPage.GetPageNumber();"
                  "s += ' ' + masterPage.GetPageTotal(); Debug.trace(s);"),
              "3 3 3 3 undefined undefined");
    EXPECT_EQ(run("Debug.trace(page.GetPreviousPage().GetPageNumber() + ' ' + (page.GetNextPage() === null));"),
              "2 true");
    // Mouse input into the run view's window, in client coordinates.
    RKSysSetCursorPos(150, 90);
    g_windowMessages.clear();
    g_windowPoints.clear();
    run("page.MouseClick('Left', 'down'); page.MouseClick('left'); page.MouseClick('left', 'down');"
        " page.MouseClick('middle', 'dclick'); page.MouseMove(10); page.MouseMove(-5, 5);"
        " var p = page.GetMousePosition(); Debug.trace(p.x + ',' + p.y);");
    EXPECT_EQ(g_windowMessages, (std::vector<uint32_t>{0x201, 0x209, 0x200, 0x200}));
    EXPECT_EQ(g_windowPoints, (std::vector<uint32_t>{50u | 40u << 16, 50u | 40u << 16, 60u | 40u << 16,
                                                     55u | 45u << 16}));
    page->DetachView(&view);
}

} // namespace

namespace {

// A question frame of the test's own: its properties carry question options.
class QuestionFrame : public PLXObject {
public:
    class Properties : public PLXObjectObjectProperties, public IPLXQuestionOptions {
    public:
        PLXObjectProperties* Clone() const override { return new Properties(*this); }
        const PLXCBTOwnerOptions& GetQuestionOptions() const override { return options; }
        PLXCBTOwnerOptions options;
    };
    QuestionFrame(int32_t unique, int32_t type) : PLXObject(PLXObjectCode(1, 15, unique))
    {
        GetPropertySets().CreateDefaultSet();
        auto* props = dynamic_cast<Properties*>(GetProperties());
        props->options.questionType = type;
        props->options.answers.resize(size_t(type) + 1);
    }
    PLXObjectProperties* CreateProperties() override { return new Properties; }
    PLXObject* Clone() const override { return new QuestionFrame(*this); }
};

} // namespace

TEST(PageInstances, QuestionFramesAreWalkedDepthFirstWithTheirOptions)
{
    MemoryPage page(1);
    auto* group = new NamedObject(10, "Group");
    group->AddChild(new QuestionFrame(11, 2), nullptr); // nested: second in depth-first order
    page.AddChild(new QuestionFrame(12, 1), nullptr);
    page.AddChild(group, nullptr);
    page.AddChild(new NamedObject(13, "Not a question"), nullptr);
    page.AddChild(new QuestionFrame(14, 5), nullptr);
    page.RegisterDescendants();
    intptr_t position = page.HasQuestionFrames();
    ASSERT_EQ(position, 1);
    std::vector<std::pair<int32_t, int32_t>> walked; // unique number, question type
    while (position != 0) {
        PLXCBTOwnerOptions options;
        const PLXObjectCode code = page.GetNextQuestionFrame(options, position);
        if (position == 0) {
            EXPECT_EQ(code, PLXObjectCode::Zero());
            EXPECT_EQ(options.questionType, 0); // untouched past the last frame
            break;
        }
        EXPECT_EQ(options.answers.size(), size_t(options.questionType) + 1);
        walked.emplace_back(int32_t(code.uniqueNumber), options.questionType);
    }
    EXPECT_EQ(walked, (std::vector<std::pair<int32_t, int32_t>>{{12, 1}, {10 + 1, 2}, {14, 5}}));
    MemoryPage none(2);
    none.AddChild(new NamedObject(5, "Plain"), nullptr);
    none.RegisterDescendants();
    EXPECT_EQ(none.HasQuestionFrames(), 0);
}

TEST_F(PageScripts, CopyToClipboardPutsThePageAsTheViewDrawsIt)
{
    // The run view's session over a written page, with one drawn object over its left half.
    const std::string path = RKTestWritePublication(
        "container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
        "      properties colour 0x00203040 rect 0 0 200 100\n        background type 1 colours 0x00336699\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(200, 100);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter{RKRect(0, 0, 200, 100), {-1, -1}, {-1, -1}, false}))
        << host.GetError();
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxObjectSize> size;
    ASSERT_TRUE(app->CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, size));
    RKGfxObjectRect area;
    area.SetRect(RKRect(0, 0, 100, 100));
    size->SetObjectRect(area);
    RKInterfacePtr<IRKGfxObject> object;
    ASSERT_TRUE(app->CreateInstance(CLSID_RKGfxBackground, IID_IRKGfxObject, object));
    ASSERT_TRUE(object->Init(host.GetSession()->GetPageObjectsGroup().Get(), size.Get()));
    RKInterfacePtr<IRKGfxBackground> bg;
    object.QueryInto(IID_IRKGfxBackground, bg);
    RKInterfacePtr<IRKGfxFillColour> fill;
    bg->GetColourFill(fill);
    fill->SetColour(0x000080FF);
    host.GetSession()->ShowPageObjects(true);
    MemoryPublication pub;
    MemoryPage* page = pub.Add(new MemoryPage(1));
    page->GetPageProperties()->rect = RKRect(0, 0, 200, 100);
    struct SessionView : WindowView {
        SessionView() : WindowView(PLXView::kRunView) {}
        using PLXView::SetPageGraphicsSession;
    } view;
    view.SetPageGraphicsSession(host.GetSession());
    auto call = [&] {
        CompiledScript script("page.CopyToClipboard();");
        ASSERT_TRUE(script.Parsed());
        script.Global().Put("page", RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(page))));
        PLXScriptTestSession session(script.Code(), &script.Global(), &script.output);
        for (int i = 0; i < 10 && !session.Execute(); ++i) {
        }
        EXPECT_TRUE(session.numbers.empty());
    };
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysEmptyClipboard();
    RKSysCloseClipboard();
    call(); // not in a run view: nothing
    EXPECT_FALSE(RKSysIsClipboardFormatAvailable(RK_CF_DIB));

    ASSERT_TRUE(page->AttachView(&view));
    call();
    ASSERT_TRUE(RKSysIsClipboardFormatAvailable(RK_CF_DIB));
    ASSERT_TRUE(RKSysOpenClipboard(0));
    RKSysHGLOBAL block = RKSysGetClipboardData(RK_CF_DIB);
    ASSERT_NE(block, nullptr);
    RKPackedDIB dib;
    ASSERT_TRUE(dib.CopyPacked(RKSysGlobalLock(block), RKSysGlobalSize(block)));
    RKSysGlobalUnlock(block);
    RKSysCloseClipboard();
    EXPECT_EQ(dib.GetWidth(), 200);
    EXPECT_EQ(std::abs(dib.GetHeight()), 100);
    EXPECT_EQ(dib.GetBitCount(), 24);
    // The page's object over its left half, in the session's colours (0x00BBGGRR in the bitmap).
    int differ = 0;
    for (int32_t y = 0; y < 100; y += 7)
        for (int32_t x = 0; x < 200; x += 7)
            differ += (dib.GetPixelColour(x, y) == 0x000080FFu) != (x < 100);
    EXPECT_EQ(differ, 0) << std::hex << dib.GetPixelColour(50, 50) << " " << dib.GetPixelColour(150, 50);
    page->DetachView(&view);
}
