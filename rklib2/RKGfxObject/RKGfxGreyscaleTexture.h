#pragma once
// The common part of the drawables that use an 8-bit grey picture the size
// of their area (the alpha mask and the relief texture): the picture comes
// from an image or a video, is drawn once at its own size, turned grey, and
// stretched or tiled to the area. Only a change of source or size redoes
// the work, and a playing video each tick.
#include <cstdint>

#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class IRKGfxImage;
class IRKGfxSurface;
class IRKGfxTextureMapper2;
class IRKVideoStream;
class RKGfxPixelBuffer;

class RKGfxGreyscaleTextureResource : public RKGfxObject,
                                      public RKUpdateTarget,
                                      public virtual IRKGfxGreyscaleTextureResource {
public:
    enum : int32_t { kNoSource = 0, kImageSource = 1, kVideoSource = 2, kGeneratedSource = 3 };

    RKGfxGreyscaleTextureResource();
    ~RKGfxGreyscaleTextureResource() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void Close() override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;

    void SetImageSource(IRKGfxImage* image, bool tile) override;
    void SetVideoSource(IRKVideoStream* stream, bool tile, bool play) override;

    // The video tick: advances a playing stream (looping at its end).
    void Update(uint32_t time, bool& keep) override;

    // Brings the texture up to date for the area; the arguments are not used.
    virtual void UpdateTexture(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                               int32_t unused);
    // The source's own rectangle, or the unset one (0, 0, -1, -1).
    RKRect GetSourceRect();

    int32_t GetSourceKind() const { return m_sourceKind; }
    bool IsPrepared() const { return m_prepared; }
    bool IsPlaying() const { return m_playing; }
    IRKGfxSurface* GetTextureSurface() const { return m_textureSurface.Get(); }
    IRKGfxSurface* GetGreySurface() const { return m_greySurface.Get(); }

    // Nearest-sample stretch and top-left tiling of whole 8-bit buffers.
    static void Stretch(const RKGfxPixelBuffer& source, RKGfxPixelBuffer& destination);
    static void Tile(const RKGfxPixelBuffer& source, RKGfxPixelBuffer& destination);

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;
    // The integer rectangle enclosing the untransformed area.
    RKRect Box();
    // The fill's brush, mapped onto the box untransformed, paints the box.
    static void PaintBox(IRKGfxFill* fill, IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                         const RKGfxDrawRequest& request, const RKRect& box);

    int32_t m_sourceKind = kNoSource;
    bool m_prepared = false;
    RKRect m_lastBox{0, 0, -1, -1};
    RKInterfacePtr<IRKGfxSurface> m_textureSurface;

private:
    void EndImageUse();
    void SizeSurfaces(const RKRect& rect);

    RKInterfacePtr<IRKGfxImage> m_imageSource;
    RKInterfacePtr<IRKVideoStream> m_videoSource;
    RKInterfacePtr<IRKGfxSurface> m_sourceSurface;
    RKInterfacePtr<IRKGfxSurface> m_greySurface;
    bool m_tile = false;
    bool m_playing = false;
    IRKGfxTextureMapper2* m_textureMapper = nullptr;
};
