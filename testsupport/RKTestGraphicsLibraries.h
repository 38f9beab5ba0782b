#pragma once
// Registers the graphics library and the graphics-object library with an
// application, as the player does when it starts.
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"

inline void RKTestRegisterGraphicsLibraries(RKApp& app)
{
    for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint()}) {
        app.RegisterLibrary(e);
        e->Release();
    }
}
