#pragma once
// The application the vector fuzz targets share: the file module, the
// graphics library and the vector library registered once on this thread.
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

inline RKTestApp& RKVectorFuzzApp()
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp();
        a->RegisterThread();
        a->RegisterLibrary(RKFileModuleGetter());
        a->RegisterLibrary(RKGetGfxLibraryEntryPoint());
        a->RegisterLibrary(RKGetVectorLibraryEntryPoint());
        return a;
    }();
    return *app;
}
