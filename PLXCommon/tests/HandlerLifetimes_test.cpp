// Event handlers that name objects whose owners end them: the object
// itself, a child, a page object held by the page's scope, a plain object
// or property that holds the object. None may be freed twice or touched
// after its end, whichever goes first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXScriptSweep.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "script/RKScriptStandardObjects.h"

namespace HandlerLifetimesTest {

using Scripted = PLXTestScriptedActive;

enum class Ending { ObjectsFirst, ScopeFirst, ObjectsClearedFirst };

// Runs the script on a page with an object and its child, fires the
// object's and the page's click, then ends everything in the given order.
// Answers the page's "log" as the page's click left it after the objects
// went.
std::string RunPage(const char* script, Ending ending)
{
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    auto standard = std::make_unique<RKScriptStandardObjects>();
    app.standardObjects = standard.get();
    standard->CreateObjects();
    standard->InitialiseAll();
    auto* page = new PLXScriptGlobalObject;
    page->Initialise();
    auto* instance = new PLXTestInstance(&view);
    auto* object = new Scripted(1, page);
    instance->AddChild(object, nullptr);
    auto* child = new Scripted(2, page);
    object->AddChild(child, nullptr);
    page->DefineVariable("obj", RKScriptValue(object));
    page->DefineVariable("kid", RKScriptValue(child));
    page->DefineVariable("page", RKScriptValue(static_cast<RKScriptObject*>(page)));
    {
        PLXScriptParser parser("Script");
        RKString report;
        EXPECT_TRUE(parser.Parse(script, report)) << script;
        PLXScriptSession session(&parser, page, nullptr, 0);
        session.Execute();
    }
    // The page's scope takes what "onpage" names as its click handlers (the
    // publication's page does so through its own prototype).
    if (RKScriptValue* list = page->FindVariable("onpage"))
        if (RKScriptObject* names = list->GetObject())
            for (const char* index : {"0", "1"})
                if (RKScriptObject* handler = names->Get(index)->GetObject())
                    page->RegisterHandler(5, handler);
    object->FireMouseEvent(5, {0, 0});
    page->FireMouseEvent(5, {0, 0});
    std::string log;
    if (ending == Ending::ScopeFirst) {
        page->ClearProperties();
        delete instance;
    } else {
        if (ending == Ending::ObjectsClearedFirst) {
            child->ClearProperties();
            object->ClearProperties();
        }
        delete instance;
        page->FireMouseEvent(5, {0, 0});
        RKString text;
        if (RKScriptValue* v = page->FindVariable("log"))
            v->ToString(text);
        log = text.GetText();
        page->ClearProperties();
    }
    delete page;
    SweepScriptObjectsKeepingPrototypes(*standard);
    standard->Release();
    app.standardObjects = nullptr;
    return log;
}

} // namespace HandlerLifetimesTest

TEST(HandlerLifetimes, HandlersEndedByTheirOwnersAreNeverFreedTwice)
{
    using namespace HandlerLifetimesTest;
    const char* const scripts[] = {
        "obj.RegisterEventHandler('lclick', obj);",
        "obj.RegisterEventHandler('lclick', obj); obj = 0; kid = 0;",
        "obj.RegisterEventHandler('lclick', kid);",
        "kid.RegisterEventHandler('lclick', obj);",
        "o = new Object(); o.b = obj; obj.RegisterEventHandler('lclick', o); o = 0;",
        "obj.p = obj; kid.p = obj; obj.RegisterEventHandler('lclick', obj); obj = 0; kid = 0;",
        "f = obj.GetPage; obj.RegisterEventHandler('lclick', f); f = 0; obj = 0;",
        "onpage = new Array(obj, kid); obj = 0; kid = 0;",
        "onpage = new Array(page); page.p = page;",
    };
    for (Ending ending : {Ending::ObjectsFirst, Ending::ScopeFirst, Ending::ObjectsClearedFirst})
        for (const char* script : scripts)
            RunPage(script, ending);
}

TEST(HandlerLifetimes, AHandlerThatWentIsSkippedAndTheOthersRun)
{
    using namespace HandlerLifetimesTest;
    // The page's click runs once before the objects go (log "p") and once after.
    EXPECT_EQ(RunPage("log = ''; p = function() { log += 'p'; };"
                  "onpage = new Array(kid, p);",
                  Ending::ObjectsFirst),
              "pp");
}
