// The view base, script files, text expressions and the player's shared
// components.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Player/PLXScriptFileManager.h"
#include "PLXCommon/Publication/PLXTextExpressionManager.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXTestPlayer.h"
#include "PLXTestSupport.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKGfxLib2/RKGfxCaret.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "draw/IRKDraw.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace PlayerPartsTest {

// ---- view base ----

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
    RKTestRegisterGraphicsLibraries(player);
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
    RKInterfacePtr<PLXPageGraphicsSession> session;
    session.Attach(new PLXPageGraphicsSession(window));
    ASSERT_TRUE(session->Open(RKRect(0, 0, 160, 120), 0, -1));
    RKInterfacePtr<IRKGfxSession> gfx = session->GetGfxSession();
    ASSERT_TRUE(gfx);
    view.Attach(session.Get());
    EXPECT_EQ(view.GetGraphicsSession().Get(), static_cast<IPLXPageGraphicsSession*>(session.Get()));
    view.ShowCaret(); // the session has no caret yet: nothing
    gfx->EnableCaret(true);
    auto* caret = dynamic_cast<RKGfxCaret*>(gfx->GetCaret().Get());
    ASSERT_NE(caret, nullptr);
    view.SetCaretLine(RKPoint(10, 20), RKPoint(10, 32));
    RKPoint from, to;
    static_cast<IRKGfxCaret*>(caret)->GetLine(from, to);
    EXPECT_EQ(from, RKPoint(10, 20));
    EXPECT_EQ(to, RKPoint(10, 32));
    // A position and a size: the line down the left edge, not to the size as a point.
    view.SetCaretPosition(RKPoint(30, 40), RKPoint(1, 12));
    static_cast<IRKGfxCaret*>(caret)->GetLine(from, to);
    EXPECT_EQ(from, RKPoint(30, 40));
    EXPECT_EQ(to, RKPoint(30, 51));
    view.SetCaretLine(RKPoint(10, 20), RKPoint(10, 32));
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
    gfx.Release();
    session->Close();
    session.Release();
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
    // The database constructor is made once, over the player's manager.
    ASSERT_NE(player.GetDatabaseManager(), nullptr);
    EXPECT_NE(player.GetDatabaseConstructor(), nullptr);
    EXPECT_EQ(player.GetDatabaseConstructor(), player.GetDatabaseConstructor());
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


// Stand-ins at the drawing object's and the font manager's class ids that
// note what the player does with them, in order.
std::vector<std::string> g_componentLog;

void Note(const std::string& line)
{
    g_componentLog.push_back(line);
}

class RecordingDraw : public RKUnknown, public virtual IRKDrawText {
public:
    explicit RecordingDraw(int flag) { Note("draw made " + std::to_string(flag)); }
    ~RecordingDraw() override { Note("draw gone"); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKDraw)
            return Answer(static_cast<IRKDraw*>(this), out);
        if (iid == IID_IRKDrawText)
            return Answer(static_cast<IRKDrawText*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t Open(const int32_t* value, const RKDrawEnginePaths* paths) override
    {
        Note("open " + std::to_string(*value) + (paths ? " paths" : " own paths"));
        return 0;
    }
    void Close() override { Note("close"); }
    void CreateStyleManager() override { Note("start"); }
    int32_t SetScaleFactor(const double* v) override { return Set("scale", *v); }
    int32_t SetTypesetterValue(const double* v) override { return Set("typesetter", *v); }
    int32_t SetFraction(const float* v) override { return Set("fraction", *v); }

    int32_t OpenFromName(const char*) override { return Unused(); }
    int32_t SetOutputSize(const int16_t*, const int16_t*, const int16_t*) override { return Unused(); }
    int32_t SetOutputValues(const int32_t*, const int16_t*, const int16_t*, const int16_t*, const int16_t*) override
    {
        return Unused();
    }
    int32_t SetOutputArea(const RKDrawBitmapDescriptor*, const int16_t*, const int16_t*, const int16_t*,
                          const int16_t*, const int16_t*, const int16_t*) override
    {
        return Unused();
    }
    int32_t InvertBuffer(void*, const uint32_t*) override { return Unused(); }
    int16_t AddStyleRecord(const int16_t*, const int16_t*, const int16_t*, const uint8_t*, const uint8_t*,
                           const uint8_t*) override
    {
        return int16_t(Unused());
    }
    int32_t ApplyStyleRecord(const int16_t*) override { return Unused(); }
    int32_t GetStyleRecord(const int16_t*, int16_t*, int16_t*, int16_t*, uint8_t*, uint8_t*, uint8_t*) override
    {
        return Unused();
    }
    int32_t ResetStyleRecords() override { return Unused(); }
    IRKUnknown* GetStyleManager() override { return nullptr; }
    int32_t SetOutputMode(const int16_t*) override { return Unused(); }
    int32_t SetRotation(const int16_t*, const int16_t*) override { return Unused(); }
    int16_t AddFontFile(const int16_t*, const char*, const int16_t*) override { return int16_t(Unused()); }
    int16_t AddFontData(int32_t, const void*, int32_t, int16_t*) override { return int16_t(Unused()); }
    int16_t AddFontFromRecord(const int16_t*, const RKDrawFontSource*) override { return int16_t(Unused()); }
    int32_t GetFontData(const int16_t*, char*, const RKDrawFontRecord**, uint16_t*, uint16_t*, int16_t*, int16_t*,
                        int16_t*, int16_t*, int16_t*) override
    {
        return Unused();
    }
    int32_t LookupFontTable(const int16_t*, const int16_t*) override { return Unused(); }
    int32_t GetFontName(const int16_t*, const char*, uint8_t[512], int32_t) override { return Unused(); }
    int32_t GetFontFileName(const char*, uint8_t[512], int32_t) override { return Unused(); }
    int32_t GetFontMemoryName(const void*, int32_t, uint8_t[512], int32_t) override { return Unused(); }
    int32_t RemoveFontSlot(const int16_t*) override { return Unused(); }
    int32_t ResetFontSlots() override { return Unused(); }
    int16_t GetCurrentFont() override { return int16_t(Unused()); }
    int32_t SetTypeTransform(const int32_t*, const int16_t[7]) override { return Unused(); }
    int32_t SetTypeRecord(const int16_t*, const int16_t*, const RKDrawTypeMatrix*, uint8_t) override
    {
        return Unused();
    }
    int32_t SelectFont(const int16_t*) override { return Unused(); }
    int32_t GetFontInfo(const int16_t*, RKDrawTypeAttributes*) override { return Unused(); }
    int32_t RemoveAllFonts() override { return Unused(); }
    int32_t RemoveFont(const int16_t*) override { return Unused(); }
    int32_t OutputText(const int32_t*, const int32_t*, const int32_t*, const char*, const int16_t*) override
    {
        return Unused();
    }
    int32_t OutputTextW(const int32_t*, const int32_t*, const int32_t*, const char16_t*, const int16_t*) override
    {
        return Unused();
    }
    float OutputTextFloat(const float*, const float*, const uint8_t*, const char16_t*, const int16_t*) override
    {
        return float(Unused());
    }
    int32_t SetFontPair(const float*, const float*, const int16_t*) override { return Unused(); }
    void GetFontRect(RKRect&, const int32_t*, const int32_t*, const int16_t*) override { Unused(); }
    int32_t SetFontPairEx(const float*, const float*, const int16_t*, uint8_t) override { return Unused(); }
    int16_t QueryFontValue(int32_t, int32_t, const RKDrawGlyphRecord**) override { return int16_t(Unused()); }
    int32_t GetTextExtentW(uint8_t, const int32_t*, int16_t, const char16_t*, int32_t[4]) override
    {
        return Unused();
    }
    int32_t GetTextExtent(uint8_t, const int32_t*, int16_t, const char*, int32_t[4]) override { return Unused(); }
    int32_t GetGlyphOutline(int32_t, IRKPolygon*) override { return Unused(); }
    void SetOutputFlag(uint8_t) override { Unused(); }

private:
    static int32_t Set(const char* what, double v)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%s %g", what, v);
        Note(b);
        return 0;
    }
    static int32_t Unused()
    {
        Note("unexpected call");
        return -1;
    }
};

const RKGUID kFontManagerClass = RKMakeGUID("{7AC92E27-9AC6-4EF7-BD3D-47CF537BFC49}");
const RKGUID kFontManagerInterface = RKMakeGUID("{178FBD6E-79CB-44A5-AB87-EA1EC591BF66}");

// As the text library's creator: nothing without a draw-text interface.
class RecordingFontManager : public RKUnknown {
public:
    explicit RecordingFontManager(IRKUnknown* over) : m_over(over) {}
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == kFontManagerInterface)
            return Answer(static_cast<IRKUnknown*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    RKInterfacePtr<IRKUnknown> m_over;
};

IRKUnknown* MakeDraw(void* argument)
{
    const int flag = argument ? *static_cast<uint8_t*>(argument) : 0;
    return static_cast<IRKDraw*>(new RecordingDraw(flag));
}

IRKUnknown* MakeFontManager(void* argument)
{
    auto* over = static_cast<IRKUnknown*>(argument);
    RKInterfacePtr<IRKDrawText> text;
    if (!over || !over->QueryInterface(IID_IRKDrawText, text.GetVoidAddressOf())) {
        Note("font manager refused");
        return nullptr;
    }
    Note("font manager made");
    return new RecordingFontManager(over);
}

const RKClassTableEntry kComponentTable[] = {
    {&CLSID_RKDraw, &MakeDraw}, {&kFontManagerClass, &MakeFontManager}, {nullptr, nullptr}};

TEST(PlayerObject, DrawingObjectAndFontManagerAreSetUpAfterCreation)
{
    g_componentLog.clear();
    {
        PLXTestPlayer player;
        RKInterfacePtr<IRKLibraryEntryPoint> lib;
        lib.Attach(static_cast<IRKLibraryEntryPoint*>(new RKLibraryEntryPoint(kComponentTable, -1)));
        player.RegisterLibrary(lib.Get());

        // Without a drawing object the font manager cannot be made.
        EXPECT_FALSE(player.CreateFontManager(nullptr, 1.0, 1.0));
        EXPECT_FALSE(player.GetFontManager());

        ASSERT_TRUE(player.CreateDrawingObject(650000));
        RKInterfacePtr<IRKUnknown> drawing = player.GetDrawingObject();
        ASSERT_TRUE(drawing);
        ASSERT_TRUE(player.CreateFontManager(drawing.Get(), 1.5, 2.0));
        RKInterfacePtr<IRKUnknown> fonts = player.GetFontManager();
        ASSERT_TRUE(fonts);
        EXPECT_EQ(dynamic_cast<RecordingFontManager*>(fonts.Get())->m_over.Get(), drawing.Get());
        EXPECT_EQ(g_componentLog, (std::vector<std::string>{"font manager refused", "draw made 1", "open 650000 own paths",
                                                            "start", "font manager made", "scale 1.5",
                                                            "typesetter 2", "fraction 0.85"}));
        g_componentLog.clear();
    }
    // The player stops the drawing object and lets it go; the font manager's
    // reference goes last.
    EXPECT_EQ(g_componentLog, (std::vector<std::string>{"close", "draw gone"}));
}

} // namespace PlayerPartsTest

// One template library per application, made on first use.
TEST(TemplateLibrary, MadeOnceByTheApplication)
{
    PLXTestApp app;
    IRKLibraryEntryPoint* vector = RKGetVectorLibraryEntryPoint();
    app.RegisterLibrary(vector);
    vector->Release();
    IRKTemplateVectorManager* first = app.GetTemplateVectorLibrary();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.GetTemplateVectorLibrary(), first);
    EXPECT_EQ(first->CountTemplates(-1), 0);
}
