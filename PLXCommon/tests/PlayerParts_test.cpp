// The view base, script files, text expressions and the player's shared
// components.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Player/PLXScriptFileManager.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKGfxCaret.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "script/RKScriptStandardObjectInstance.h"

namespace PlayerPartsTest {

// ---- view base ----

class PageSession : public RKUnknown, public virtual IPLXPageGraphicsSession {
public:
    explicit PageSession(RKGfxSession* gfx) : m_gfx(gfx) {}
    RKInterfacePtr<IRKGfxSession> GetGfxSession() override { return RKInterfacePtr<IRKGfxSession>(m_gfx); }

private:
    RKGfxSession* m_gfx;
};

class SessionView : public PLXTestView {
public:
    SessionView() : PLXTestView(1) {}
    void Attach(IPLXPageGraphicsSession* s) { SetPageGraphicsSession(s); }
};

RKSysLRESULT ViewTestProc(RKSysHWND w, uint32_t m, RKSysWPARAM wp, RKSysLPARAM lp)
{
    return RKSysDefWindowProc(w, m, wp, lp);
}

TEST(ViewBase, CaretThroughTheGraphicsSessionAndTheScope)
{
    PLXTestPlayer player;
    IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
    player.RegisterLibrary(entry);
    entry->Release();
    SessionView view;
    // Without a session: nothing happens, no session is given.
    view.ShowCaret();
    view.SetCaretPosition(RKPoint(1, 2), RKPoint(1, 12));
    view.HideCaret();
    EXPECT_FALSE(view.GetGraphicsSession());
    EXPECT_EQ(view.GetScope(), nullptr);

    RKSysWndClass wc;
    wc.className = "PLXViewBaseTest";
    wc.proc = ViewTestProc;
    RKSysRegisterClass(wc);
    uint32_t window = RKSysCreateWindowEx(0, "PLXViewBaseTest", "View", RK_WS_POPUP | RK_WS_VISIBLE, 0, 0, 160, 120, 0, 0);
    ASSERT_NE(window, 0u);
    RKInterfacePtr<RKGfxSession> gfx;
    gfx.Attach(new RKGfxSession);
    ASSERT_TRUE(gfx->Init(window, 0, -1));
    RKInterfacePtr<PageSession> session;
    session.Attach(new PageSession(gfx.Get()));
    view.Attach(session.Get());
    EXPECT_EQ(view.GetGraphicsSession().Get(), static_cast<IPLXPageGraphicsSession*>(session.Get()));
    view.ShowCaret(); // the session has no caret yet: nothing
    gfx->EnableCaret(true);
    auto* caret = dynamic_cast<RKGfxCaret*>(gfx->GetCaret().Get());
    ASSERT_NE(caret, nullptr);
    view.SetCaretPosition(RKPoint(10, 20), RKPoint(10, 32));
    RKPoint from, to;
    static_cast<IRKGfxCaret*>(caret)->GetLine(from, to);
    EXPECT_EQ(from, RKPoint(10, 20));
    EXPECT_EQ(to, RKPoint(10, 32));
    view.ShowCaret();
    EXPECT_TRUE(caret->IsVisible());
    EXPECT_TRUE(caret->GetBlinkPhase());
    // Blinking: the next phase is due 530 ms on.
    uint32_t next = 0;
    caret->UpdateScheduled(1000, next);
    EXPECT_EQ(next, 1530u);
    view.HideCaret();
    EXPECT_FALSE(caret->IsVisible());

    // Showing a page: the handlers' scope is the outermost of the page's.
    PLXTestPage page(1);
    view.top = &page;
    EXPECT_EQ(view.GetScope(), static_cast<PLXScriptGlobalObject*>(&page));
    view.top = nullptr;
    view.Attach(nullptr);
    gfx->Close();
    gfx.Release();
    RKSysDestroyWindow(window);
}

// ---- script files ----

class MapSource : public PLXScriptFileManager::Source {
public:
    bool LoadData(const PLXResourceIdentifier& id, std::vector<uint8_t>& data) override
    {
        ++loads;
        auto it = texts.find(id.GetName().GetText());
        if (it == texts.end())
            return false;
        data.assign(it->second.begin(), it->second.end());
        return true;
    }
    std::map<std::string, std::string> texts;
    int32_t loads = 0;
};

PLXResourceIdentifier File(const char* name)
{
    PLXResourceIdentifier id;
    id.SetFileName(name, -1);
    return id;
}

TEST(ScriptFiles, SharedWithUseCountsAndFailuresRemembered)
{
    PLXTestPlayer player;
    MapSource source;
    source.texts["lib.js"] = "function twice(x) { return 2 * x; }";
    source.texts["copy.js"] = source.texts["lib.js"];
    source.texts["bad.js"] = "function (";
    PLXScriptFileManager files(&source);
    PLXScriptParser* lib = files.Load(File("lib.js"));
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->GetFunctionDefinitions().GetCount(), 1);
    EXPECT_EQ(files.Load(File("lib.js")), lib);
    EXPECT_EQ(files.Find(File("lib.js"))->useCount, 2);
    files.Release(File("lib.js"));
    files.Release(File("lib.js"));
    EXPECT_EQ(files.Find(File("lib.js"))->useCount, 0);
    EXPECT_EQ(files.Load(File("lib.js")), lib); // the entry stayed
    // The same text under another identifier: a parser of its own.
    PLXScriptParser* copy = files.Load(File("copy.js"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, lib);
    // A syntax error or a missing file answers null, and is read only once.
    const int32_t loads = source.loads;
    EXPECT_EQ(files.Load(File("bad.js")), nullptr);
    EXPECT_EQ(files.Load(File("bad.js")), nullptr);
    EXPECT_EQ(files.Load(File("none.js")), nullptr);
    EXPECT_EQ(files.Load(File("none.js")), nullptr);
    EXPECT_EQ(source.loads, loads + 2);
    files.Release(File("never.js"));
    EXPECT_EQ(files.GetFileCount(), 4);
}

// ---- text expressions ----

class TextObject : public PLXObject, public PLXTextExpressionOwner {
public:
    explicit TextObject(int32_t number) : PLXObject(PLXObjectCode(1, 4, number)) { GetPropertySets().CreateDefaultSet(); }
    PLXObject* Clone() const override { return nullptr; }
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    PLXObject* GetExpressionObject() override { return this; }
    void RefreshExpressionValues() override { ++refreshes; }
    int32_t refreshes = 0;
};

class TextExpressions : public ::testing::Test {
protected:
    void SetUp() override
    {
        text = new TextObject(1);
        page.AddChild(text, nullptr);
        page.DefineVariable("a", RKScriptValue(1.0));
        page.DefineVariable("b", RKScriptValue(2.0));
        page.DefineVariable("k", RKScriptValue(5.0));
        view.ShowPageInstance(&page);
        page.OnShow(&view);
    }
    void TearDown() override { page.OnHide(&view); }
    std::string Value(int32_t id)
    {
        RKString s;
        const RKScriptValue& v = manager.GetValue(id);
        if (v.GetKind() == RKScriptKindUndefined)
            return "undefined";
        RKScriptValue copy = v;
        copy.ToString(s);
        return s.GetText();
    }
    PLXTestPlayer player;
    PLXTestView view{1};
    PLXTestPage page{1};
    TextObject* text = nullptr;
    PLXTextExpressionManager manager;
};

TEST_F(TextExpressions, IdsWatchesAndOneRefreshPerText)
{
    const int32_t sum = manager.AddExpression(text, "a + b");
    const int32_t max = manager.AddExpression(text, "Math.max(a, 10)");
    const int32_t bad = manager.AddExpression(text, "a +");
    EXPECT_EQ(sum, 2);
    EXPECT_EQ(max, 3);
    EXPECT_EQ(bad, 4);
    EXPECT_EQ(manager.GetEntry(sum)->watched.size(), 2u);
    EXPECT_EQ(manager.GetEntry(max)->always, 1);
    EXPECT_EQ(manager.GetEntry(bad)->parser, nullptr);

    manager.UpdateExpressions();
    EXPECT_EQ(Value(sum), "3");
    EXPECT_EQ(Value(max), "10");
    EXPECT_EQ(Value(bad), "undefined");
    EXPECT_EQ(text->refreshes, 1); // two values, one refresh

    // Nothing changed: the call is evaluated again, but no refresh.
    manager.UpdateExpressions();
    EXPECT_EQ(text->refreshes, 1);
    page.SetVariable("a", RKScriptValue(20.0));
    EXPECT_EQ(manager.GetEntry(sum)->changed, 1);
    manager.UpdateExpressions();
    EXPECT_EQ(Value(sum), "22");
    EXPECT_EQ(Value(max), "20");
    EXPECT_EQ(text->refreshes, 2);

    manager.RemoveExpressions(text);
    EXPECT_EQ(Value(sum), "undefined");
    EXPECT_EQ(manager.GetEntry(sum), nullptr);
    EXPECT_EQ(&manager.GetValue(99), &PLXTextExpressionManager::UndefinedValue());
    // Ids are not given again.
    EXPECT_EQ(manager.AddExpression(text, "a"), 5);
    manager.RemoveExpressions(text);
    page.SetVariable("a", RKScriptValue(1.0)); // no listener left behind
}

TEST_F(TextExpressions, KindsCountAndFailuresAreFinal)
{
    const int32_t id = manager.AddExpression(text, "k");
    manager.UpdateExpressions();
    EXPECT_EQ(text->refreshes, 1);
    page.SetVariable("k", RKScriptValue(5.0)); // the same number again
    manager.UpdateExpressions();
    EXPECT_EQ(text->refreshes, 1);
    page.SetVariable("k", RKScriptValue("5")); // a text: another kind
    manager.UpdateExpressions();
    EXPECT_EQ(text->refreshes, 2);
    EXPECT_EQ(Value(id), "5");

    const int32_t failing = manager.AddExpression(text, "missing.x");
    manager.UpdateExpressions();
    EXPECT_EQ(manager.GetEntry(failing)->failed, 1);
    auto* object = new RKScriptStandardObjectInstance;
    object->Put("x", RKScriptValue(1.0));
    page.DefineVariable("missing", RKScriptValue(object));
    manager.UpdateExpressions();
    EXPECT_EQ(Value(failing), "undefined");
    manager.RemoveExpressions(text);
}

// ---- the player object ----

TEST(PlayerObject, ComponentsAndMembersOfLaterParts)
{
    PLXTestPlayer player;
    EXPECT_EQ(player.GetObjectCode(), PLXObjectCode(0, 0, 1));
    EXPECT_EQ(PLXPlayer::GetCurrentPlayer(), &player);
    EXPECT_EQ(PLXApp::GetCurrent(), &player);
    // No library registers the font manager or the drawing object yet.
    EXPECT_FALSE(player.CreateFontManager(nullptr, 1, 2));
    EXPECT_FALSE(player.CreateDrawingObject(3));
    EXPECT_FALSE(player.GetFontManager());
    EXPECT_FALSE(player.GetDrawingObject());
    // The base library's theme manager is there.
    EXPECT_TRUE(player.CreateThemeManager());
    EXPECT_TRUE(player.GetThemeManager());
    EXPECT_NE(player.GetMonitorManager(), nullptr);
    EXPECT_EQ(player.GetMonitorManager(), player.GetMonitorManager());
    EXPECT_NE(player.GetTextExpressionManager(), nullptr);
    EXPECT_EQ(player.GetResourceManager(), nullptr);
    EXPECT_EQ(player.GetPlayerSoundManager(), nullptr);
    EXPECT_EQ(player.GetDatabaseConstructor(), nullptr);
    EXPECT_TRUE(player.GetCursorFlag());
    EXPECT_FALSE(player.IsClosing());
    // The search dictionary belongs to the player until handed over.
    auto* bytes = new uint8_t[3]{1, 2, 3};
    player.SetSearchDictionary(bytes, 3);
    EXPECT_EQ(player.GetSearchDictionaryLength(), 3);
    uint8_t* taken = player.TakeSearchDictionary();
    EXPECT_EQ(taken, bytes);
    EXPECT_EQ(player.GetSearchDictionary(), nullptr);
    delete[] taken;
    // The busy value goes to every run view.
    PLXTestRunViews views;
    player.SetRunViewManager(&views);
    player.SetBusy(1);
    EXPECT_EQ(views.busy, 1);
    player.UpdateViews();
    EXPECT_EQ(views.updates, 1);
}

} // namespace PlayerPartsTest
