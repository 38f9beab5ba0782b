#pragma once
// The end of a test's script objects for tests of the player's objects.
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "script/tests/ScriptRunFixture.h"

// Ends the script objects a test left (see SweepScriptObjects) apart from the
// shared prototypes: a prototype table, cache, player or object owns each and
// deletes it itself, so ending one here would end it twice.
inline void SweepScriptObjectsKeepingPrototypes(RKScriptStandardObjects& set)
{
    SweepScriptObjects(set, [](RKScriptObject* object) { return dynamic_cast<PLXScriptPrototypeObject*>(object) != nullptr; });
}
