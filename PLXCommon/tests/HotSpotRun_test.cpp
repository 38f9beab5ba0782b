// A writer-made hot spot nested in another, both with background looks,
// drawn by real object graphics sessions on a headless page: a click
// fires the inner one's trigger, whose action list sends a custom message
// (heard by a script event handler that sets a page variable) and hides it;
// a second click there fires nothing. Hit tests answer the drawn opacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestWhitePage.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysHeadlessBackend.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptStandardObjects.h"
#include "PLXCommon/tests/PLXScriptSweep.h"
#include "script/tests/ScriptRunFixture.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestWindowPixels.h"

namespace HotSpotRunTest {

// The hot-spot kind is the tests' own; the record kinds are the stored ones.
const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);
const PLXClassRegistration regEvent(3, 0, &PLXTestMake<PLXEvent>);
const PLXClassRegistration regAction(3, 1, &PLXTestMake<PLXObjectAction>);
const PLXClassRegistration regMouse(3, 14, &PLXTestMake<PLXMouseTrigger>);
const PLXClassRegistration regCustom(3, 104, &PLXTestMake<PLXCustomAction>);

// The outer hot spot (red) holds the inner one (blue), whose left-click
// trigger runs a list: a custom message "noted" to itself, then hide. Its
// twin (green) is 95 % transparent. Every one is hit on drawn pixels only.
const char* const kObjects = R"(  active 1/99/1
    properties
      hotspot
        graphical
          rect 10 10 110 90
        passthrough 0
      hitpixels 1
      appearance id 1 parent 0
        background type 1 colours 0x000000FF 0
    active 1/99/2
      properties
        hotspot
          graphical
            object
              events
                event 3/0/1 name "click"
                  action 3/104/1 target 1/99/2 action 1600
                    data str "noted"
                  action 3/1/2 target 1/99/2 action 13
                  trigger 3/14/1 event 2
            rect 30 20 70 60
          passthrough 0
        hitpixels 1
        appearance id 1 parent 0
          background type 1 colours 0x00FF0000 0
  active 1/99/3
    properties
      hotspot
        graphical
          rect 120 10 150 40
        passthrough 0
      hitpixels 1
      appearance id 1 parent 0
        background type 1 transparency 95 colours 0x0000FF00 0
)";

PLXScriptGlobalObject* g_scope = nullptr;

// The script handler of custom messages: the page variable "heard" takes
// the message's name.
RKScriptStatus& Heard(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args, int32_t count,
                      const RKScriptValue&)
{
    status.Set(RKScriptStatusNormal);
    if (count < 1 || !args[0].GetObject() || !g_scope)
        return status;
    const RKScriptValue* name = args[0].GetObject()->Get(RKString("name"));
    g_scope->DefineVariable("heard", name ? *name : RKScriptValue());
    context->SetReturnValue(RKScriptValue::MakeBoolean(true));
    status.Set(RKScriptStatusReturn);
    return status;
}

class HotSpotRun : public ::testing::Test {
protected:
    static constexpr int32_t kW = 160, kH = 120;

    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(app);
        PLXAppearanceClasses::Register();
        objects = new RKScriptStandardObjects;
        app.standardObjects = objects;
        objects->CreateObjects();
        objects->InitialiseAll();
        scope = new PLXScriptGlobalObject;
        scope->Initialise();
        g_scope = scope;

        RKSysUseVirtualClock(true, 1000);
        ASSERT_NO_FATAL_FAILURE(PLXTestOpenWhitePage("PLXHotSpotRunTest", "Hot spots", kW, kH, window, page));

        PLXWrittenFolder folder(0x05000110, kObjects);
        outer = new PLXTestActive(1);
        twin = new PLXTestActive(3);
        for (PLXTestActive* o : {outer, twin}) {
            instance->AddChild(o, nullptr);
            try {
                o->Read(folder.File());
            } catch (const RKFileNonFatalException&) {
                ADD_FAILURE() << "object " << o->GetObjectCode().uniqueNumber << " did not read";
            }
        }
        inner = dynamic_cast<PLXTestActive*>(outer->FindChildByCode(PLXObjectCode(1, PLXTestActive::kClassId, 2), true));
        ASSERT_NE(inner, nullptr);
        auto* f = new RKScriptBuiltInFunction(&HotSpotRunTest::Heard);
        f->AddRef();
        inner->RegisterHandler(41, f); // custom messages
        f->Release();
        for (PLXTestActive* o : {outer, twin})
            o->Attach(instance, 0);
        for (PLXTestActive* o : {outer, twin})
            o->CreateGraphicsSession(page.Get());
        for (PLXTestActive* o : {outer, twin})
            o->Start();
    }
    void TearDown() override
    {
        for (PLXTestActive* o : {outer, twin})
            if (o)
                o->Detach(instance);
        delete instance;
        instance = nullptr;
        g_scope = nullptr;
        if (scope) {
            scope->ClearProperties();
            delete scope;
        }
        if (page)
            page->Close();
        page.Release();
        if (window)
            RKSysDestroyWindow(window);
        RKSysUseVirtualClock(false);
        SweepScriptObjectsKeepingPrototypes(*objects);
        objects->Release();
        app.standardObjects = nullptr;
        delete objects;
    }
    // A left click at a page point, offered from the top of the tree; what
    // the actions' lists queued is then delivered to their targets, as the
    // player's queue does.
    void Click(const RKPoint& p)
    {
        for (int32_t code : {2, 3})
            outer->OfferMouseInput(code, p, nullptr);
        std::vector<PLXObjectAction*> queued;
        queued.swap(app.queued);
        for (PLXObjectAction* a : queued) {
            if (auto* target = dynamic_cast<PLXObject*>(instance->FindChildByCode(a->GetTarget(), true)))
                target->ReceiveAction(a, nullptr);
            a->Release();
        }
    }
    std::string HeardValue()
    {
        RKScriptValue* v = scope->FindVariable("heard");
        if (!v)
            return "<none>";
        RKString text;
        v->ToString(text);
        return text.GetText();
    }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        page->Update(false);
        return RKTestWindowPixel(window, x, y);
    }

    PLXTestTimedApp app;
    RKScriptStandardObjects* objects = nullptr;
    PLXScriptGlobalObject* scope = nullptr;
    uint32_t window = 0;
    RKInterfacePtr<PLXPageGraphicsSession> page;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    PLXTestActive* outer = nullptr;
    PLXTestActive* inner = nullptr;
    PLXTestActive* twin = nullptr;
};

} // namespace HotSpotRunTest

using HotSpotRunTest::HotSpotRun;

TEST_F(HotSpotRun, ClickRunsTheTriggerListOnceAndHitTestsAnswerTheDrawnOpacity)
{
    ASSERT_NE(inner->GetGraphicsSession(), nullptr);
    ASSERT_NE(twin->GetGraphicsSession(), nullptr);
    const RKPoint there(50, 40), beside(140, 100);
    struct Hit {
        const char* what;
        PLXTestActive* object;
        RKPoint p;
        int32_t alpha;
    } hits[] = {
        {"inner there", inner, there, 255},
        {"twin at 95 %", twin, RKPoint(135, 25), 255 * 5 / 100},
        {"inner beside", inner, beside, 0},
        {"twin beside", twin, beside, 0},
    };
    EXPECT_EQ(Pixel(there.x, there.y), 0x0000FFu);
    EXPECT_EQ(Pixel(20, 80), 0xFF0000u);
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.what);
        EXPECT_NEAR(h.object->GetGraphicsSession()->HitTest(h.p), h.alpha, 1);
    }

    Click(there);
    EXPECT_EQ(HeardValue(), "noted");
    EXPECT_FALSE(inner->GetGraphicsSession()->IsShown());
    EXPECT_EQ(Pixel(there.x, there.y), 0xFF0000u); // the outer look shows through

    scope->DefineVariable("heard", RKScriptValue("again?"));
    Click(there);
    EXPECT_EQ(HeardValue(), "again?");
    // The hidden look keeps its picture; input passes it by.
    EXPECT_EQ(inner->GetGraphicsSession()->HitTest(there), 255);
    EXPECT_FALSE(inner->HitTestPoint(there));
    EXPECT_TRUE(outer->HitTestPoint(there));
}
