#pragma once
// A graphics session of the benchmarks: a 32-bit blue-first screen whose
// surfaces are DIB surfaces, without a window.
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class BenchSession : public RKUnknown, public virtual IRKGfxSession {
public:
    BenchSession() { format.SetDepth(32, false); }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& f) override { f = format; }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
    RKInterfacePtr<IRKGfxSurface> CreateSurface() override
    {
        RKInterfacePtr<IRKGfxSurface> s;
        s.Attach(static_cast<IRKGfxSurface*>(new RKDIBSurface(nullptr, this)));
        return s;
    }
    RKGfxPixelFormat format;
};
