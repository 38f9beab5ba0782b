#pragma once
// An engine image that draws nothing and counts what the image cache asks
// of it: users, loads, closes and reloads. The counts are not clamped, so a
// release too many shows as a negative count.
#include "rklib2/RKGfxLib2/IRKGfxImage.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class PLXTestCountingImage : public RKUnknown, public virtual IRKGfxImage {
public:
    void Draw(IRKGfxDrawTarget*, const RKRect&, const RKGfxTransformChain&, const RKGfxDrawRequest&) override {}
    void GetRect(RKRect& out) override { out = RKRect(0, 0, 4, 3); }
    void GetOpaqueRegion(RKGfxRegion&) override {}
    bool IsLoaded() override { return loads > 0; }
    int32_t GetFlag() override { return 0; }
    void AddListener(IRKGfxImageObject*) override {}
    void RemoveListener(IRKGfxImageObject*) override {}
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return true; }
    void Close() override { ++closes; }
    void AddUser() override { ++users; }
    void RemoveUser() override { --users; }
    bool HasUsers() override { return users > 0; }
    bool Load() override
    {
        ++loads;
        return true;
    }
    void Unload() override { --loads; }
    void Reload() override { ++reloads; }
    int users = 0, loads = 0, closes = 0, reloads = 0;
};
