#pragma once
// The fill benchmarks' application: the graphics and drawing libraries
// registered once for the whole program (any others beside them).
#include <initializer_list>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace RKBench {

inline void RegisterLibraries(RKApp& app, std::initializer_list<IRKLibraryEntryPoint*> entries)
{
    for (IRKLibraryEntryPoint* e : entries) {
        app.RegisterLibrary(e);
        e->Release();
    }
}

inline RKTestApp& DrawLibraries()
{
    static struct World {
        RKTestApp app;
        World() { RegisterLibraries(app, {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint()}); }
    } world;
    return world.app;
}

} // namespace RKBench
