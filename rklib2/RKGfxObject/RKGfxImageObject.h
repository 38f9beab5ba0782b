#pragma once
// The drawable that shows a picture. It places its image in its area by
// placement mode, draws it through the image's own drawing with a
// transform built per draw, reports the part it covers opaquely, and keeps
// the image loaded while it shows it. A clone floats on the session's
// screen above the page and follows the master's place and size.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxTransformChangeNotify.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxImageObjectOwner.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKUtil2/RKFloatRect.h"

class IRKGfxSession;
class RKGfxTransform;
class RKGfxTransformChain;

class RKGfxImageObject : public RKGfxObject,
                         public virtual IRKGfxImageObject,
                         public virtual IRKGfxTransformChangeNotify {
public:
    RKGfxImageObject() = default;
    ~RKGfxImageObject() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxObject
    bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource) override;
    void Close() override;

    // IRKGfxDrawContextClient
    void UpdateDrawState(RKGfxDrawContextState& state) override;
    void ReleaseSurfaces(uint32_t flags) override;
    // Also the transform-change listener's operation.
    void OnTransformChanged(uint32_t changes) override;

    // IRKGfxObjectSizeNotify
    void OnObjectSizeChanged(IRKGfxGetObjectSize* source) override;

    // IRKGfxImageObject
    void SetImage(IRKGfxImage* image) override;
    void SetOwner(IRKGfxImageObjectOwner* owner) override;
    bool GetImageSize(RKPoint& out) override;
    int32_t GetPlacement() override { return m_placement; }
    void SetPlacement(int32_t placement) override;
    void OnImageChanged() override { Invalidate(); }
    void OnImageFrame(int32_t) override { Invalidate(); }
    void Clone(RKInterfacePtr<IRKGfxImageObject>& out) override;
    RKInterfacePtr<IRKGfxImage>& GetImage() override { return m_image; }
    void SetOffset(const RKFloatPoint& offset) override;
    void SetAxisAligned(bool axisAligned) override;

    // A clone's attach: a host on the session's screen, then refit.
    virtual bool InitOnScreen(IRKGfxSession* session);

    bool IsLoaded() const { return m_loaded; }
    bool IsClone() const { return bool(m_master); }
    const RKFloatPoint& GetOffset() const { return m_offset; }

    // Where the draw places the image: the source rectangle and the
    // transform before the host's chain, for every placement but tiling.
    // False when nothing is drawn.
    static bool Place(int32_t placement, const RKFloatRect& area, const RKRect& outer, const RKRect& natural,
                      const RKFloatPoint& offset, RKRect& source, RKGfxTransform& transform);

protected:
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;

private:
    void DrawTiled(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKGfxDrawRequest& request,
                   const RKFloatRect& area, const RKRect& outer, const RKRect& natural);
    // The part of the area the image covers, before the host's chain.
    RKRect CoveredRect(const RKGfxObjectRect& area, const RKRect& natural) const;
    RKGfxTransformChain* MasterChain() const;
    void Refit();
    void LetImageGo();

    int32_t m_placement = 0;
    RKInterfacePtr<IRKGfxImage> m_image;
    RKInterfacePtr<IRKGfxImageObjectOwner> m_owner;
    RKInterfacePtr<RKGfxImageObject> m_master;
    bool m_loaded = false;
    RKFloatPoint m_offset{0.0f, 0.0f};
    bool m_axisAligned = false;
};

IRKUnknown* RKCreateGfxImageObject(void* argument);
