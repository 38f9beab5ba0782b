// The prototypes of the player's own script classes: which table each method
// name comes from (the class's own table first, then its bases', the first
// row of a name winning), and one function object per method for the run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPlayerChapter.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptLMSFunctions.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXTestObjects.h"
#include "PLXTestPlayer.h"
#include "script/tests/ScriptRunFixture.h"

namespace ScriptClassPrototypesTest {

RKScriptNativeMethod RowOf(const PLXScriptMethodEntry* table, const char* name)
{
    for (; table && table->name; ++table)
        if (std::string_view(table->name) == name)
            return table->callback;
    return nullptr;
}

int32_t NumberOf(const PLXScriptMethodEntry* table, const char* name)
{
    for (; table && table->name; ++table)
        if (std::string_view(table->name) == name)
            return table->methodNumber;
    return 0;
}

class ScriptClassPrototypes : public ScriptFixture {};

} // namespace ScriptClassPrototypesTest

using namespace ScriptClassPrototypesTest;

TEST_F(ScriptClassPrototypes, EachClassJoinsItsTablesMostDerivedFirst)
{
    PLXPlayerPublication publication;
    PLXPlayerChapter chapter(PLXObjectCode(0, 2, 1));
    PLXPlayerPage page;
    PLXTestActive active(1u);
    PLXTestGraphical graphical(2u);
    const PLXScriptMethodEntry* const container = PLXContainerScriptMethods::MethodTable;
    const PLXScriptMethodEntry* const handlers = PLXScriptEventHandler::MethodTable;
    const PLXScriptMethodEntry* const activeTable = PLXActiveGraphicalObject::GetMethodTable();
    const struct {
        const char* what;
        PLXScriptEventHandler* object;
        const char* name;
        const PLXScriptMethodEntry* from; // null: the class has no such method
    } cases[] = {
        // The publication: its own table, the container's, the handlers'.
        {"publication", &publication, "GetPage", PLXPublication::MethodTable},
        {"publication", &publication, "GetParent", container},
        {"publication", &publication, "FindDescendant", container},
        {"publication", &publication, "RegisterEventHandler", handlers},
        {"publication", &publication, "UnregisterEventHandler", handlers},
        {"publication", &publication, "TriggerComponentEvent", handlers},
        // The learning-management rows: the publication's only.
        {"publication", &publication, "LMSStart", PLXScriptLMSFunctions::MethodTable},
        {"publication", &publication, "LMSGetValue", PLXScriptLMSFunctions::MethodTable},
        {"page", &page, "LMSSetValue", nullptr},
        // The page's own walking rows win over the container's.
        {"page", &page, "GetParent", PLXPage::MethodTable},
        {"page", &page, "FindDescendant", PLXPage::MethodTable},
        {"page", &page, "GetName", container},
        {"page", &page, "PlaySound", container},
        {"page", &page, "RegisterEventHandler", handlers},
        {"page", &page, "GetPage", nullptr},
        {"chapter", &chapter, "GetName", container},
        {"chapter", &chapter, "GetType", container},
        {"chapter", &chapter, "RegisterEventHandler", nullptr},
        // Active objects: their table, the graphical object's, the placed
        // object's, the container's, the handlers'.
        {"active", &active, "GetXPosition", activeTable},
        {"active", &active, "Show", PLXGraphicalObject::MethodTable},
        {"active", &active, "GetPage", PLXObject::MethodTable},
        {"active", &active, "GetParent", container},
        {"active", &active, "toString", container},
        {"active", &active, "TriggerComponentEvent", handlers},
        {"graphical", &graphical, "GetXPosition", PLXGraphicalObject::MethodTable},
        {"graphical", &graphical, "GetUniqueObjectID", container},
        {"graphical", &graphical, "UnregisterEventHandler", handlers},
        {"graphical", &graphical, "SetDisplayData", nullptr},
    };
    std::map<PLXScriptEventHandler*, PLXScriptPrototypeObject*> made;
    for (const auto& c : cases) {
        PLXScriptPrototypeObject*& prototype = made[c.object];
        if (!prototype)
            prototype = c.object->CreatePrototype();
        ASSERT_NE(prototype, nullptr) << c.what;
        const RKString name(c.name);
        const RKScriptNativeMethod expected = RowOf(c.from, c.name);
        if (c.from) {
            ASSERT_NE(expected, nullptr) << c.what << " " << c.name << ": no such row";
        }
        EXPECT_EQ(prototype->GetMethodTable().Find(name), expected) << c.what << " " << c.name;
        EXPECT_EQ(prototype->GetMethodNumber(name), NumberOf(c.from, c.name)) << c.what << " " << c.name;
    }
    // The rows whose names two tables share really differ, or the cases
    // above could not tell the tables apart.
    EXPECT_NE(RowOf(PLXPage::MethodTable, "GetParent"), RowOf(container, "GetParent"));
    EXPECT_NE(RowOf(activeTable, "GetXPosition"), RowOf(PLXGraphicalObject::MethodTable, "GetXPosition"));
    for (auto& [object, prototype] : made) {
        prototype->ClearProperties();
        delete prototype;
    }
}

TEST_F(ScriptClassPrototypes, ObjectsOfAClassShareOneFunctionPerMethodThroughThePlayer)
{
    PLXTestPlayer player;
    auto* scope = new PLXScriptGlobalObject;
    scope->Initialise();
    {
        PLXTestActive a(1u), b(2u);
        PLXTestGraphical g(3u);
        scope->DefineVariable("a", RKScriptValue(static_cast<PLXScriptObject*>(&a)));
        scope->DefineVariable("b", RKScriptValue(static_cast<PLXScriptObject*>(&b)));
        scope->DefineVariable("g", RKScriptValue(static_cast<PLXScriptObject*>(&g)));
        PLXScriptParser parser("Script");
        RKString report;
        ASSERT_TRUE(parser.Parse("Debug.trace((a.Show === b.Show) + ' ' + (a.GetParent === b.GetParent) + ' ' +"
                                 " (a.Show === g.Show) + ' ' + a.GetType() + ' ' + g.GetUniqueObjectID() + ' ' +"
                                 " typeof a.RegisterEventHandler + ' ' + typeof a.NoSuchMethod);",
                                 report))
            << report.GetText();
        CapturingOutput output;
        {
            PLXScriptSession session(&parser, scope, nullptr, 0);
            session.SetOutput(&output);
            EXPECT_TRUE(session.Execute());
        }
        EXPECT_EQ(output.errors, "");
        // Active and plain graphical objects are classes of their own.
        EXPECT_EQ(output.out, "true true false TestActive Object01_0062_00000003 function undefined");
        EXPECT_EQ(a.GetPrototype(), b.GetPrototype());
        EXPECT_NE(a.GetPrototype(), g.GetPrototype());
        scope->ClearProperties();
        a.ClearProperties();
        b.ClearProperties();
        g.ClearProperties();
    }
    delete scope;
}
