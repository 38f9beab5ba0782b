#pragma once
// A graphics session that makes bitmap buffers of one depth, and a size
// source whose rectangle can change; for trees built without a window
// (tests and fuzz targets).
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

// Makes bitmap buffers; the screen has the depth given.
class TreeSession : public RKUnknown, public virtual IRKGfxSession {
public:
    explicit TreeSession(int32_t depth = 32) { screen.SetDepth(depth, false); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format = screen; }
    int32_t GetMode() override { return 0; }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
    RKInterfacePtr<IRKGfxSurface> CreateSurface() override
    {
        ++surfacesMade;
        RKInterfacePtr<IRKGfxSurface> s;
        s.Attach(static_cast<IRKGfxSurface*>(new RKDIBSurface(nullptr, this)));
        return s;
    }
    RKGfxPixelFormat screen;
    int32_t surfacesMade = 0;
};

class TestSizeSource : public RKUnknown, public virtual IRKGfxGetObjectSize {
public:
    explicit TestSizeSource(const RKRect& r) { area.SetRect(r); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
            return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    const RKGfxObjectRect& GetObjectRect() override { return area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* l) override { listeners.push_back(l); }
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* l) override { std::erase(listeners, l); }
    // A new rectangle, told to every listener.
    void Resize(const RKRect& r)
    {
        area.SetRect(r);
        std::vector<IRKGfxObjectSizeNotify*> copy = listeners;
        for (IRKGfxObjectSizeNotify* l : copy)
            l->OnObjectSizeChanged(this);
    }
    RKGfxObjectRect area;
    std::vector<IRKGfxObjectSizeNotify*> listeners;
};
