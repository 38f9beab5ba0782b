#pragma once
// The off-screen composition buffer of a session: a clipped buffered group
// under the screen, its own size source (and the screen's), and, while the
// session shapes its window, the source of the window's shape or of its
// per-pixel-alpha picture.
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKOffscreen.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"

class RKSysRegion;

class RKGfxOffscreen : public RKGfxDrawContextGroup, public virtual IRKOffscreen, public virtual IRKGfxGetObjectSize {
public:
    RKGfxOffscreen(IRKGfxDrawContextParent* parent, IRKGfxSession* session);
    ~RKGfxOffscreen() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKOffscreen
    bool SetSize(const RKRect& rect) override;
    bool BeginColorKey(int32_t* key) override;
    void EndColorKey() override;
    void ReleaseSurface() override;
    void RequestWholeReshape() override { m_wholeReshapePending = true; }

    // IRKGfxGetObjectSize
    const RKGfxObjectRect& GetObjectRect() override { return m_area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* listener) override;

    void Close() override;
    void Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request) override;
    void Update(uint32_t flags) override;
    void PrepareBuffer() override;
    void CompositeBuffer(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                         const RKGfxDrawRequest& request) override;
    bool GetClipRect(RKRect& out) override;

    // The window shape over an area of the buffer (client coordinates).
    void UpdateWindowShape(const RKGfxRegion& area);
    bool IsWholeReshapePending() const { return m_wholeReshapePending; }
    int32_t GetColorKey() const { return m_colorKey; }

private:
    void ShapeFromAlpha(RKSysRegion& region, const RKRect& rect);
    void UpdateLayeredWindow();

    RKGfxObjectRect m_area;
    std::vector<IRKGfxObjectSizeNotify*> m_listeners;
    bool m_wholeReshapePending = true;
    int32_t m_colorKey = -1;
};
