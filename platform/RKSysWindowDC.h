#pragma once
// The drawing context of a window: its part of the top-level window's
// backing store (32-bit BGRX, top-down), the window's client origin in it and
// the visible region drawing is clipped to. Changed pixels are presented when
// the last context of the top-level window is released.
//
// GetDC answers the device-context layer's context over this store, placed
// at the window's origin and clipped to its visible region; it is made in
// one place, CreateDeviceContext in RKSysWindowDC.cpp.
#include <cstdint>
#include <memory>

#include "platform/RKSysRegion.h"
#include "platform/RKSysWindowDefs.h"

class RKSysDC;

class RKSysWindowDC {
public:
    RKSysWindowDC(RKSysHWND hwnd, RKSysHWND topLevel, bool paint);
    ~RKSysWindowDC();
    RKSysWindowDC(const RKSysWindowDC&) = delete;
    RKSysWindowDC& operator=(const RKSysWindowDC&) = delete;

    RKSysHWND GetWindow() const { return m_hwnd; }
    bool IsPaint() const { return m_paint; }
    // The store of the top-level window; null when it is gone.
    // The store's pixels, handed out to be written.
    uint32_t* GetPixels() const;
    int32_t GetStoreWidth() const { return m_width; }
    int32_t GetStoreHeight() const { return m_height; }
    int32_t GetPitch() const { return m_width * 4; }
    // The window's client origin in the store.
    RKSysPoint GetOrigin() const { return m_origin; }
    // Store coordinates.
    const RKSysRegion& GetClipRegion() const { return m_clip; }
    // Client coordinates: the clip region's bounds.
    RKSysRect GetClipBox() const;

    // Fills a client rectangle with a COLORREF inside the clip; marks it changed.
    void FillSolid(const RKSysRect& clientRect, uint32_t colorRef);
    // Notes pixels written directly (store coordinates), clipped.
    void MarkChanged(const RKSysRect& storeRect);
    // Points drawing at another region (store coordinates), e.g. a paint's
    // update region within the visible one.
    void IntersectClip(const RKSysRegion& storeRegion);

    // The device-context layer's context over the window, made on first use
    // (null when the top-level window has no store, e.g. a zero size).
    RKSysDC* GetDC();

    // 0x00BBGGRR to the store's 0x00RRGGBB.
    static uint32_t PixelOf(uint32_t colorRef)
    {
        return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
    }

private:
    RKSysHWND m_hwnd;
    RKSysHWND m_top;
    bool m_paint;
    uint32_t* m_pixels = nullptr;
    int32_t m_width = 0, m_height = 0;
    RKSysPoint m_origin{0, 0};
    RKSysRegion m_clip;
    RKSysDC* m_dc = nullptr;
    bool m_dcMade = false;
};

struct RKSysPaintStruct {
    RKSysWindowDC* hdc = nullptr;
    bool fErase = false;
    RKSysRect rcPaint{};
};

// A context of the client area (null for a dead window); ReleaseDC ends it.
RKSysWindowDC* RKSysGetDC(RKSysHWND hwnd);
bool RKSysReleaseDC(RKSysHWND hwnd, RKSysWindowDC* dc);
// Validates the update region, sends WM_ERASEBKGND when asked, and answers a
// context clipped to what was invalid.
RKSysWindowDC* RKSysBeginPaint(RKSysHWND hwnd, RKSysPaintStruct& ps);
bool RKSysEndPaint(RKSysHWND hwnd, const RKSysPaintStruct& ps);

// Client coordinates; null for the whole client area.
bool RKSysInvalidateRect(RKSysHWND hwnd, const RKSysRect* rect, bool erase);
bool RKSysInvalidateRgn(RKSysHWND hwnd, const RKSysRegion* region, bool erase);
bool RKSysValidateRect(RKSysHWND hwnd, const RKSysRect* rect);
bool RKSysGetUpdateRect(RKSysHWND hwnd, RKSysRect* rect, bool erase);
// Sends WM_PAINT now when the window (and, with children, its children) has
// something to paint.
bool RKSysUpdateWindow(RKSysHWND hwnd);
bool RKSysRedrawWindow(RKSysHWND hwnd, const RKSysRect* rect, const RKSysRegion* region, uint32_t flags);
// Moves the client pixels by (dx, dy) within scroll and clip (client
// coordinates, null: the client area); with RK_SW_INVALIDATE what was
// uncovered becomes invalid; RK_SW_SCROLLCHILDREN moves the children too.
int32_t RKSysScrollWindowEx(RKSysHWND hwnd, int32_t dx, int32_t dy, const RKSysRect* scroll, const RKSysRect* clip,
                            RKSysRegion* updateRegion, RKSysRect* updateRect, uint32_t flags);
// Presents what changed in a top-level window now (the surfaces layer's
// primary writes the store and presents through this).
void RKSysPresentWindow(RKSysHWND hwnd);
