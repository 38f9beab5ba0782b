// The panorama object on a run view's page, against a recording panorama
// player registered by this test program only (no module registers one):
// the player's calls when it opens, the degree conversions of actions and
// script methods, relative and absolute changes, hot-spot callbacks with
// cancel, kind codes, limits, and the window's place for each scale mode.
// Without the player nothing opens and everything answers nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXQTVRObjectAction.h"
#include "PLXCommon/Objects/PLXPlayerQTVR.h"
#include "PLXCommon/Script/PLXScriptDLLObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSearchObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKQuicktime/RKQuicktimeModule.h"
#include "rklib2/RKQuicktime/RKQuicktimeVR.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"
#include "testsupport/RKTestMovieVR.h"
#include "testsupport/RKTestViewHost.h"

namespace PanoramaTest {

// What the object asked of the player, in order.
std::vector<std::string>* g_calls = nullptr;

class RecordingPanorama : public RKUnknown, public virtual IRKQuicktimeVR {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKQuicktimeVR))
            return Answer(static_cast<IRKQuicktimeVR*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void Log(const std::string& s)
    {
        if (g_calls)
            g_calls->push_back(s);
    }
    bool Initialize() override
    {
        Log("init");
        return true;
    }
    bool HandleMessage(uint32_t, RKSysWPARAM, RKSysLPARAM) override { return false; }
    void SetWindow(RKSysHWND) override { Log("window"); }
    void SetRect(const RKRect& r) override
    {
        rect = r;
        Log("rect");
    }
    void GetRect(RKRect& r) override { r = RKRect(0, 0, 320, 240); }
    bool Open(const char* file) override
    {
        Log(std::string("open ") + file);
        return true;
    }
    void Close() override { Log("close"); }
    void SetPanAngle(float v) override { pan = v; }
    void SetTiltAngle(float v) override { tilt = v; }
    void SetFieldOfView(float v) override { fov = v; }
    float GetPanAngle() override { return pan; }
    float GetTiltAngle() override { return tilt; }
    float GetFieldOfView() override { return fov; }
    void Update() override {}
    void SetCursorEnabled(bool f) override { Log(f ? "controller on" : "controller off"); }
    void SetHotSpotTriggerCallback(intptr_t o, HotSpotTriggerCallback cb) override
    {
        owner = o;
        trigger = cb;
        Log(cb ? "trigger set" : "trigger cleared");
    }
    void ReservedSetterA(int32_t) override {}
    void ReservedSetterB(int32_t) override {}
    void SetMouseOverCallback(intptr_t o, MouseOverCallback cb) override
    {
        owner = o;
        over = cb;
        Log("over set");
    }
    void SetPanAllowed(bool a) override { Log(a ? "pan on" : "pan off"); }
    void SetTiltAllowed(bool a) override { Log(a ? "tilt on" : "tilt off"); }
    bool EnableHotSpot(int32_t selector, uint32_t id, bool enable) override
    {
        Log("enable " + std::to_string(selector) + " " + std::to_string(id) + (enable ? " on" : " off"));
        return true;
    }
    int32_t GetHotSpotType(uint32_t id) override { return int32_t(id == 7 ? kUrl : id == 8 ? kLink : 0x12345678); }
    int32_t GetVisibleHotSpotCount(const uint32_t** out) override
    {
        if (out)
            *out = visible;
        return 3;
    }
    bool ReservedQuery(int32_t, int32_t, int32_t) override { return false; }
    bool GetViewingLimits(int32_t kind, float& lo, float& hi) override
    {
        if (kind > 2)
            return false;
        lo = kind == 2 ? 5.0f : -1.0f;
        hi = kind == 2 ? 90.0f : 1.0f;
        return true;
    }
    int32_t GetCurrentNodeID() override { return 12; }
    bool IsPanorama() override { return true; }

    float pan = 0.5f, tilt = 0.0f, fov = 40.0f;
    RKRect rect{0, 0, 0, 0};
    intptr_t owner = 0;
    HotSpotTriggerCallback trigger = nullptr;
    MouseOverCallback over = nullptr;
    const uint32_t visible[3] = {3, 7, 8};
};

RecordingPanorama* g_last = nullptr;

IRKUnknown* CreateRecording(void*)
{
    auto* p = new RecordingPanorama;
    g_last = p;
    return static_cast<IRKQuicktimeVR*>(p);
}

const RKClassTableEntry kTable[] = {{&CLSID_RKQuicktimeVR, CreateRecording}, {nullptr, nullptr}};
std::atomic<RKLibraryEntryPoint*> g_entry{nullptr};

class Panorama : public PLXTestViewRun {
protected:
    // With the recording player, or with the given module's.
    void Make(bool withPlayer, const std::string& flags = "0x00AC", IRKLibraryEntryPoint* module = nullptr,
              const std::string& file = "scene.mov")
    {
        g_calls = &calls;
        if (withPlayer) {
            IRKLibraryEntryPoint* e = module ? module : RKGetModuleEntryPoint(g_entry, kTable);
            player.RegisterLibrary(e);
            e->Release();
        }
        FillWindowWithPage();
        PLXWrittenFolder folder(0x05000110, "  panorama 1/12/1\n    properties\n      flags " + flags +
                                                "\n      file\n        name \"" + file + "\"\n"
                                                "      graphical\n        rect 40 30 200 150\n");
        object = new PLXPlayerQTVR(PLXObjectCode(1, 12, 1));
        page.AddChild(object, nullptr);
        try {
            object->Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            FAIL() << "the panorama did not read";
        }
        ShowPageWithLook();
        page.DefineVariable("pano", RKScriptValue(static_cast<RKScriptObject*>(object)));
    }
    void TearDown() override
    {
        PLXTestViewRun::TearDown();
        g_calls = nullptr;
        g_last = nullptr;
    }
    void Run(const char* text) { StartScript(text); }
    std::string Var(const char* name) { return PageVariable(name); }
    int32_t Act(int32_t code, float value, float absolute)
    {
        PLXQTVRObjectAction a;
        a.SetTarget(object->GetObjectCode());
        a.SetActionCode(code);
        a.SetValue(value);
        a.SetAbsolute(absolute);
        return object->ReceiveAction(&a, nullptr);
    }
    std::vector<std::string> calls;
    PLXPlayerQTVR* object = nullptr;
};

} // namespace PanoramaTest

using PanoramaTest::Panorama;

TEST_F(Panorama, WithoutAPlayerNothingOpensAndEverythingAnswersNothing)
{
    Make(false);
    EXPECT_FALSE(object->IsOpened());
    EXPECT_EQ(object->GetChildWindow(), 0u);
    EXPECT_EQ(Act(340, 10.0f, 0.0f), 0);
    Run("u = undefined; a = pano.GetPanAngle(); pano.SetPanAngle(5); b = pano.GetViewingLimits(0); c = pano.GetCurrentNode();"
        "d = pano.EnableHotspot(); e = pano.GetVisibleHotspots().length;");
    EXPECT_EQ(Var("a"), Var("u")) << "no value";
    EXPECT_EQ(Var("b"), Var("u"));
    EXPECT_EQ(Var("c"), "-1");
    EXPECT_EQ(Var("d"), "false");
    EXPECT_EQ(Var("e"), "0");
    EXPECT_TRUE(calls.empty());
}

TEST_F(Panorama, OpensThePlayerAndConvertsDegreesForActionsAndScripts)
{
    Make(true);
    ASSERT_TRUE(object->IsOpened());
    PanoramaTest::RecordingPanorama* p = PanoramaTest::g_last;
    ASSERT_TRUE(p);
    // Opened at attach and again at page start: each open closes first.
    const std::vector<std::string> first = {"init", "open scene.mov", "window", "trigger set", "over set", "rect",
                                            "controller on", "pan on", "tilt on"};
    ASSERT_GE(calls.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - long(first.size()), calls.end()), first);

    // A relative pan of 10 degrees from 0.5 radians; an absolute tilt; a
    // relative field of view without conversion.
    EXPECT_EQ(Act(340, 10.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(p->pan, 0.5f + 10.0f * 0.017453292f);
    EXPECT_EQ(Act(341, 20.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(p->tilt, 20.0f * 0.017453292f);
    EXPECT_EQ(Act(342, 5.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(p->fov, 45.0f);
    EXPECT_EQ(Act(343, 5.0f, 0.0f), 0) << "another code goes to the windowed object";

    calls.clear();
    Run("u = undefined; pano.SetPanAngle(90); a = Math.round(pano.GetPanAngle()); pano.SetFieldOfView(); f = pano.GetFieldOfView();"
        "pano.SetTiltAngle(); t = pano.GetTiltAngle();"
        "l0 = pano.GetViewingLimits(0); lmax = Math.round(l0.fMax * 1000); l2 = pano.GetViewingLimits(2);"
        "none = pano.GetViewingLimits(3); k1 = pano.GetHotspotType(7); k2 = pano.GetHotspotType(8);"
        "k3 = pano.GetHotspotType(9); e1 = pano.EnableHotspot(2, 2, false); e2 = pano.EnableHotspot();"
        "e3 = pano.EnableHotspot(1, 7); v = pano.GetVisibleHotspots(); vs = v.length + ':' + v[0] + ',' + v[2];"
        "n = pano.GetCurrentNode();");
    EXPECT_FLOAT_EQ(p->pan, 90.0f * 0.017453292f);
    EXPECT_EQ(Var("a"), "90");
    EXPECT_EQ(Var("f"), "1");
    EXPECT_EQ(Var("t"), "0");
    EXPECT_EQ(Var("lmax"), "57296") << "pan and tilt limits in degrees";
    RKScriptValue* l2 = page.FindVariable("l2");
    ASSERT_TRUE(l2 && l2->IsObject());
    Run("l2min = l2.fMin; l2max = l2.fMax;");
    EXPECT_EQ(Var("l2min"), "5");
    EXPECT_EQ(Var("l2max"), "90");
    EXPECT_EQ(Var("none"), Var("u"));
    EXPECT_EQ(Var("k1"), "2");
    EXPECT_EQ(Var("k2"), "1");
    EXPECT_EQ(Var("k3"), Var("u")) << "no value for another kind";
    EXPECT_EQ(Var("e1"), "true");
    EXPECT_EQ(Var("vs"), "3:3,8");
    EXPECT_EQ(Var("n"), "12");
    const std::vector<std::string> enables = {"enable 2 1970433056 off", "enable 3 0 on", "enable 1 7 on"};
    EXPECT_EQ(calls, enables);
}

TEST_F(Panorama, HotSpotHandlersGetTheIdAndNodeAndMayCancel)
{
    Make(true);
    PanoramaTest::RecordingPanorama* p = PanoramaTest::g_last;
    ASSERT_TRUE(p && p->trigger && p->over);
    uint32_t block[2] = {7, 0};
    uint8_t cancel = 9;
    p->trigger(p->owner, block, 8, &cancel);
    EXPECT_EQ(cancel, 9) << "no handlers: nothing is told";

    Run("seen = ''; n = pano.SetHotspotCallback(function(h) { seen += h.nID + '/' + h.nNodeID + ' ';"
        "  return h.nID == 7; });"
        "m = pano.SetMouseOverCallback(function(h) { seen += (h.bEntering ? 'in ' : 'out ') + h.nID + ' '; });");
    EXPECT_EQ(Var("n"), "1") << "the first registration";
    p->trigger(p->owner, block, 8, &cancel);
    EXPECT_EQ(cancel, 1);
    block[0] = 3;
    p->trigger(p->owner, block, 8, &cancel);
    EXPECT_EQ(cancel, 0);
    p->over(p->owner, 5, true);
    p->over(p->owner, 5, false);
    EXPECT_EQ(Var("seen"), "7/12 3/12 in 5 out 5 ");

    Run("quiet = pano.SetHotspotCallback(function(h) { });");
    cancel = 4;
    block[0] = 8;
    p->trigger(p->owner, block, 8, &cancel);
    EXPECT_EQ(cancel, 0) << "the earlier handler still answers false";
}

TEST(PanoramaPlacement, EveryScaleModePlacesTheWindow)
{
    const RKRect area(40, 30, 200, 150); // 160 x 120
    const RKRect size(0, 0, 320, 240);
    struct Case {
        uint16_t flags;
        RKRect target, inner;
    } cases[] = {
        {0x0000, RKRect(40, 30, 200, 150), RKRect(0, 0, 320, 240)},        // natural, cut
        {0x0040, RKRect(40, 30, 200, 150), RKRect(0, 0, 160, 120)},        // stretched
        {0x0044, RKRect(40, 30, 200, 150), RKRect(0, 0, 160, 120)},        // fitted: same aspect
        {0x0080, RKRect(40, 30, 200, 150), RKRect(-80, -60, 240, 180)},    // centred, larger
        {0x00C0, RKRect(40, 30, 40, 30), RKRect(0, 0, 0, 0)},              // mode 3: empty
    };
    for (const Case& c : cases) {
        RKRect target, inner;
        int32_t cl = 0, ct = 0;
        PLXQTVR::PlaceInArea(c.flags, size, area, target, inner, cl, ct);
        EXPECT_EQ(target, c.target) << c.flags;
        EXPECT_EQ(inner, c.inner) << c.flags;
    }
    EXPECT_EQ(PLXQTVR::KindCode(2), IRKQuicktimeVR::kUrl);
    EXPECT_EQ(PLXQTVR::KindCode(3), 0u);
    EXPECT_EQ(PLXQTVR::KindNumber(IRKQuicktimeVR::kUndefined), 4);
}

TEST_F(Panorama, TheLibraryCallAndSearchObjectsBesideItHavePrototypesOfTheirOwn)
{
    // Asked first, the library-call object's prototype must not become the
    // panorama's (nor the search object's).
    Make(false);
    auto* library = new PLXScriptDLLObject(&page);
    auto* search = new PLXScriptSearchObject(&page, "");
    page.DefineVariable("d", RKScriptValue(static_cast<RKScriptObject*>(library)));
    page.DefineVariable("s", RKScriptValue(static_cast<RKScriptObject*>(search)));
    library->Release();
    search->Release();
    Run("x = typeof d.CallFn + ' ' + typeof s.GetFirstPage + ' ' + typeof pano.CallFn + ' ' + typeof pano.GetFirstPage"
        " + ' ' + typeof pano.GetPanAngle + ' ' + typeof d.GetFirstPage + ' ' + typeof s.CallFn;");
    EXPECT_EQ(Var("x"), "function function undefined undefined function undefined undefined");
}

// The object over the module's own panorama player, on the tests' panorama
// runtime in place of the movie layer's (which has none): what the object
// sets reaches the runtime in radians, clicks and drags on the child window
// go through the player's intercepts to the script's handlers.
TEST_F(Panorama, TheModulesPlayerOnAPanoramaRuntimeTurnsAndTriggersForTheObject)
{
    RKTestMovieVR runtime;
    Make(true, "0x00AC", RKQuicktimeModule::GetEntryPoint(), MovieFixture("movie.mov"));
    ASSERT_TRUE(object->IsOpened());
    auto* vr = dynamic_cast<RKQuicktimeVR*>(object->GetPanorama());
    ASSERT_TRUE(vr);
    RKTestMovieVR::Instance* in = runtime.Last();
    ASSERT_TRUE(in) << "placing the window made the controller and the instance";
    EXPECT_EQ(in->units, RKSysMovieVR::kRadians);
    EXPECT_EQ(vr->GetUserData(), reinterpret_cast<intptr_t>(object));
    EXPECT_TRUE(vr->GetController()->IsCursorSettingEnabled());
    EXPECT_EQ(vr->GetWindow(), object->GetChildWindow());

    Run("pano.SetPanAngle(90); a = Math.round(pano.GetPanAngle()); pano.SetTiltAngle(10);"
        "v = pano.GetVisibleHotspots(); vs = v.length + ':' + v[0] + ',' + v[3]; k = pano.GetHotspotType(7);"
        "e = pano.EnableHotspot(2, 1, false); w = pano.GetVisibleHotspots().length;"
        "l = Math.round(pano.GetViewingLimits(1).fMax * 1000); n = pano.GetCurrentNode();"
        "seen = ''; pano.SetHotspotCallback(function(h) { seen += h.nID + '/' + h.nNodeID + ' '; return h.nID == 7; });"
        "pano.SetMouseOverCallback(function(h) { seen += (h.bEntering ? 'in ' : 'out ') + h.nID + ' '; });");
    EXPECT_FLOAT_EQ(in->pan, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(in->tilt, 10.0f * 0.017453292f);
    EXPECT_EQ(Var("a"), "90");
    EXPECT_EQ(Var("vs"), "4:3,9");
    EXPECT_EQ(Var("k"), "2");
    EXPECT_EQ(Var("e"), "true");
    EXPECT_EQ(Var("w"), "2") << "the link hot spots are off";
    EXPECT_EQ(Var("l"), "28648") << "the tilt limit in degrees";
    EXPECT_EQ(Var("n"), "1");

    // The url hot spot's handler cancels; a drag turns (mouse pan and tilt on).
    auto click = [&](uint32_t id) {
        runtime.Point(in, id);
        object->FilterMessage(0x0201, 0, 0);
        object->FilterMessage(0x0200, 0, 0);
        object->FilterMessage(0x0202, 0, 0);
    };
    Run("pano.EnableHotspot();");
    const float pan = in->pan;
    click(7);
    click(8);
    runtime.Point(in, 0);
    EXPECT_EQ(Var("seen"), "in 7 7/1 out 7 in 8 8/1 out 8 ");
    EXPECT_EQ(in->node, 3u) << "the link hot spot jumped";
    EXPECT_FLOAT_EQ(in->pan, pan + 2 * runtime.dragStep);
}

TEST_F(Panorama, WithMousePanAndTiltOffADragDoesNotTurnButScriptsDo)
{
    RKTestMovieVR runtime;
    Make(true, "0x008C", RKQuicktimeModule::GetEntryPoint(), MovieFixture("movie.mov"));
    ASSERT_TRUE(object->IsOpened());
    RKTestMovieVR::Instance* in = runtime.Last();
    ASSERT_TRUE(in);
    object->FilterMessage(0x0201, 0, 0);
    object->FilterMessage(0x0200, 0, 0);
    object->FilterMessage(0x0202, 0, 0);
    EXPECT_EQ(in->pan, 0.0f);
    EXPECT_EQ(in->tilt, 0.0f);
    EXPECT_EQ(Act(340, 30.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(in->pan, 30.0f * 0.017453292f);
}

TEST_F(Panorama, TheModulesPlayerOpensNothingWithoutAPanoramaRuntime)
{
    Make(true, "0x00AC", RKQuicktimeModule::GetEntryPoint(), MovieFixture("movie.mov"));
    EXPECT_FALSE(object->IsOpened());
    EXPECT_EQ(object->GetChildWindow(), 0u);
    EXPECT_EQ(Act(340, 10.0f, 0.0f), 0);
}
