#pragma once
// An image drawable, as the software cursor draws it.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class RKGfxTransformChain;
class RKGfxDrawRequest;

inline constexpr RKGUID IID_IRKGfxIconImage = RKMakeGUID("{AEBE7B45-1BA2-46D7-811F-3B1FD9C47BBC}");

class IRKGfxImage : public virtual IRKUnknown {
public:
    virtual void Draw(IRKGfxDrawTarget* target, const RKRect& bounds, const RKGfxTransformChain& chain,
                      const RKGfxDrawRequest& request) = 0;
    virtual void GetBounds(RKRect& out) = 0;
    // An image of several frames restarts at its first.
    virtual void BeginUse() = 0;
    virtual void EndUse() = 0;

    // The cache's bookkeeping: users, nested loads of the picture, and
    // giving it up. A picture that keeps nothing to load (the defaults)
    // counts no users and is always present.
    virtual void Close() {}
    virtual void AddUser() {}
    virtual void RemoveUser() {}
    virtual bool HasUsers() { return false; }
    virtual bool Load() { return true; }
    virtual void Unload() {}
    // The source changed: unload fully, tell the drawables, load once.
    virtual void Reload() {}

protected:
    ~IRKGfxImage() = default;
};

// Images with frames: the application time of the next frame.
class IRKGfxIconImage : public virtual IRKUnknown {
public:
    virtual uint32_t GetNextFrameTime() = 0;

protected:
    ~IRKGfxIconImage() = default;
};
