#pragma once
// The image kind whose picture is a pixel surface: made by its source when
// first loaded, dropped when the last load ends, drawn through the
// surface's own drawing.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class IRKGfxDrawTarget;
class RKGfxDrawRequest;
class RKGfxRegion;
class RKGfxTransformChain;

class RKGfxBitmapImage : public RKUnknown, public virtual IRKGfxBitmapImage {
public:
    RKGfxBitmapImage() = default;
    ~RKGfxBitmapImage() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxBitmapImage
    void SetSurface(RKInterfacePtr<IRKGfxSurface> surface, bool owns) override;
    void SetSource(IRKGfxBitmapImageSrc* source) override;
    void GetSurface(RKInterfacePtr<IRKGfxSurface>& out) override;

    // The image operations.
    void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request);
    void GetRect(RKRect& out);
    void Close();
    void GetOpaqueRegion(RKGfxRegion& region);
    bool Load();
    void Unload();
    // Bit 2: the display changed; a loaded image makes its surface anew.
    void ReleaseSurfaces(uint32_t flags);
    bool IsLive() const { return false; }
    bool IsCompositable() const { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) const { return true; }
    bool IsPixelImage() const { return true; }

    // Users and loads; the first listener names the session a source makes
    // its surface for (through its drawable's draw context).
    void AddUser() { ++m_users; }
    void RemoveUser() { if (m_users > 0) --m_users; }
    int32_t GetUserCount() const { return m_users; }
    int32_t GetLoadCount() const { return m_loads; }
    void AddListener(IRKUnknown* listener);
    void RemoveListener(IRKUnknown* listener);

private:
    void DropSurface();

    RKInterfacePtr<IRKGfxBitmapImageSrc> m_source;
    RKInterfacePtr<IRKGfxSurface> m_surface;
    bool m_ownsSurface = false;
    int32_t m_users = 0;
    int32_t m_loads = 0;
    std::vector<IRKUnknown*> m_listeners; // not held
};

IRKUnknown* RKCreateGfxBitmapImage(void* argument);
