#pragma once
// A picture of any source (a bitmap surface, an icon, a metafile, a vector
// picture, a video frame), as the drawables and the software cursor see it.
// An image is not a drawable: image drawables place it and draw it, and
// several may show one image. It keeps three things apart: who uses it
// (users), whether its costly resources are present (nested loads), and
// whom to tell when it changes (listeners, the drawables showing it).
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKGfxDrawTarget;
class IRKGfxImageObject;
class RKGfxDrawRequest;
class RKGfxRegion;
class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKGfxImage = RKMakeGUID("{23D4A399-63C6-47AA-BCFA-A70089B77E0E}");
inline constexpr RKGUID IID_IRKGfxIconImage = RKMakeGUID("{AEBE7B45-1BA2-46D7-811F-3B1FD9C47BBC}");

class IRKGfxImage : public virtual IRKUnknown {
public:
    // The source rectangle is in the image's own coordinates.
    virtual void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
                      const RKGfxDrawRequest& request) = 0;
    // The natural size, in the image's own coordinates.
    virtual void GetRect(RKRect& out) = 0;
    // Gives up the pixels and other resources.
    virtual void Close() = 0;
    // Makes the region cover what the image hides completely, or leaves it.
    virtual void GetOpaqueRegion(RKGfxRegion& region) = 0;
    // Users: an image of several frames restarts at its first when one is added.
    virtual void AddUser() = 0;
    virtual void RemoveUser() = 0;
    virtual bool HasUsers() = 0;
    // Loads nest: the resources stay until the last Unload.
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual bool IsLoaded() = 0;
    virtual int32_t GetFlag() = 0;
    virtual void AddListener(IRKGfxImageObject* listener) = 0;
    virtual void RemoveListener(IRKGfxImageObject* listener) = 0;
    // Bit 2: surfaces must be given up (the display changed).
    virtual void ReleaseSurfaces(int32_t flags, IRKGfxImageObject* caller) = 0;
    // The content changes by itself.
    virtual bool IsLive() = 0;
    // Can be composited through off-screen surfaces.
    virtual bool IsCompositable() = 0;
    // Can draw itself through this chain.
    virtual bool CanDrawWith(const RKGfxTransformChain& chain) = 0;
    // A grid of pixels, copied rather than rendered.
    virtual bool IsPixelImage() = 0;
    // The source changed: unload fully, tell the listeners, load once.
    virtual void Reload() = 0;

protected:
    ~IRKGfxImage() = default;
};

inline constexpr RKGUID IID_IRKGfxIconImageSource = RKMakeGUID("{3B7F2E90-6C14-4D5A-8E21-9A0C4F6D1B37}");

// Where an icon image's icon comes from; the source keeps the handle.
class IRKGfxIconImageSource : public virtual IRKUnknown {
public:
    // The icon (or cursor) handle, 0 when there is none.
    virtual uint32_t GetIcon() = 0;

protected:
    ~IRKGfxIconImageSource() = default;
};

// Icons and cursors, animated ones with frames: the application time of
// the next frame.
class IRKGfxIconImage : public virtual IRKUnknown {
public:
    virtual void SetSource(IRKGfxIconImageSource* source) = 0;
    // Rates (in 1/60 s) and the frame shown at each step; copied.
    virtual void SetFrames(int32_t count, const uint32_t* rates, const uint32_t* steps) = 0;
    virtual uint32_t GetNextFrameTime() = 0;
    virtual void SetScale(float x, float y) = 0;

protected:
    ~IRKGfxIconImage() = default;
};
