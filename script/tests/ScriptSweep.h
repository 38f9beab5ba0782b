#pragma once
// The end of the script objects a test or fuzz run left alive.
#include <functional>

#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardObjects.h"

// Ends every script object still alive apart from the standard objects
// (reference cycles a script made, such as an object holding itself) and
// those keep answers true for: objects something else owns and deletes
// itself, which must survive the sweep.
inline void SweepScriptObjects(RKScriptStandardObjects& set, const std::function<bool(RKScriptObject*)>& keep = nullptr)
{
    RKScriptObjectTable* table = set.GetObjectTable();
    if (!table)
        return;
    RKScriptObject* const standard[] = {
        set.GetArrayConstructor(),    set.GetArrayPrototype(),    set.GetBooleanConstructor(),
        set.GetBooleanPrototype(),    set.GetDateConstructor(),   set.GetDatePrototype(),
        set.GetFunctionConstructor(), set.GetFunctionPrototype(), set.GetNumberConstructor(),
        set.GetNumberPrototype(),     set.GetObjectConstructor(), set.GetObjectPrototype(),
        set.GetStringConstructor(),   set.GetStringPrototype(),   set.GetMathObject(),
        set.GetDebugObject(),
    };
    auto isKept = [&](RKScriptObject* object) {
        for (RKScriptObject* s : standard)
            if (s == object)
                return true;
        return keep && keep(object);
    };
    RKScriptHandle end = table->GetNextHandle();
    for (RKScriptHandle h = 1; h < end; ++h)
        if (RKScriptObject* object = table->FromHandle(h); object && !isKept(object))
            object->ClearProperties();
    for (RKScriptHandle h = 1; h < end; ++h)
        if (RKScriptObject* object = table->FromHandle(h); object && !isKept(object))
            delete object;
}
