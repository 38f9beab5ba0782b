#pragma once
// Ends the script objects a fuzz run left alive, apart from the standard ones.
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardObjects.h"

inline void PLXFuzzSweepScriptObjects(RKScriptStandardObjects& set)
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
    auto isStandard = [&](RKScriptObject* object) {
        for (RKScriptObject* s : standard)
            if (s == object)
                return true;
        return false;
    };
    const RKScriptHandle end = table->GetNextHandle();
    for (RKScriptHandle h = 1; h < end; ++h)
        if (RKScriptObject* object = table->FromHandle(h); object && !isStandard(object))
            object->ClearProperties();
    for (RKScriptHandle h = 1; h < end; ++h)
        if (RKScriptObject* object = table->FromHandle(h); object && !isStandard(object))
            delete object;
}
