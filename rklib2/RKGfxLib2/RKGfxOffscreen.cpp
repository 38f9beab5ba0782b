#include "rklib2/RKGfxLib2/RKGfxOffscreen.h"

#include "rklib2/RKGfxLib2/RKDXOffscreenSurface.h"
#include "rklib2/RKGfxLib2/RKDirectDrawCaps.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"

#include <algorithm>
#include <cstring>

#include "platform/RKSysLibrary.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGDIOffscreenSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"

RKGfxOffscreen::RKGfxOffscreen(IRKGfxDrawContextParent* parent, IRKGfxSession* session)
    : RKGfxDrawContextGroup(parent, session)
{
    m_mode = RKGfxGroupBufferedClipped;
    SetSizeSource(this);
    RKInterfacePtr<IRKGfxDrawContextGroup> group;
    if (parent && parent->QueryInterface(IID_IRKGfxDrawContextGroup, group.GetVoidAddressOf()))
        group->SetSizeSource(this);
}

RKGfxOffscreen::~RKGfxOffscreen()
{
    for (auto* l : m_listeners)
        l->Release();
}

bool RKGfxOffscreen::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKOffscreen))
        return Answer(static_cast<IRKOffscreen*>(this), out);
    if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
        return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
    return RKGfxDrawContextGroup::QueryInterface(iid, out);
}

void RKGfxOffscreen::AddSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    // The group's own registration would hold a reference to itself.
    if (!listener)
        return;
    if (listener != static_cast<IRKGfxObjectSizeNotify*>(this))
        listener->AddRef();
    m_listeners.push_back(listener);
}

void RKGfxOffscreen::RemoveSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    if (listener != static_cast<IRKGfxObjectSizeNotify*>(this))
        listener->Release();
}

bool RKGfxOffscreen::SetSize(const RKRect& rect)
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    m_area.SetRect(rect);
    RecomputeRects();
    PrepareBuffer();
    std::vector<IRKGfxObjectSizeNotify*> listeners = m_listeners;
    for (auto* l : listeners)
        l->OnObjectSizeChanged(this);
    m_dirty.AddRect(rect);
    return true;
}

void RKGfxOffscreen::ReleaseSurface()
{
    m_rebuild = true;
    if (m_surface) {
        m_surface->Close();
        m_surface.Release();
    }
}

bool RKGfxOffscreen::BeginColorKey(int32_t* key)
{
    if (m_rebuild && !m_surface)
        PrepareBuffer();
    m_colorKey = key ? *key : -1;
    if (!m_surface)
        return false;
    SetChangedFlags(RKGfxChangeAll);
    RKInterfacePtr<IRKGfxScreen> screen = m_session ? m_session->GetScreen() : RKInterfacePtr<IRKGfxScreen>();
    bool video = false;
    if (!screen || !screen->GetBackBuffer(&video))
        return false;
    RKInterfacePtr<IRKDXSurface> dx;
    if (!m_surface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
        return false;
    // A keyed copy from video to video memory needs the device's keyed blits.
    const RKDirectDrawCaps* caps = m_session->GetCaps();
    if (video && caps && (caps->caps.caps & RKSYS_DDCAPS_COLORKEY) && (caps->caps.cKeyCaps & RKSYS_DDCKEYCAPS_SRCBLT))
        CreateSecondSurface();
    RKInterfacePtr<IRKDXSurface> keyed = dx;
    if (m_secondSurface) {
        RKInterfacePtr<IRKDXSurface> second;
        if (m_secondSurface->QueryInterface(IID_IRKDXSurface, second.GetVoidAddressOf()))
            keyed = second;
    }
    int32_t k = key ? *key : -1;
    keyed->SetColorKey(k);
    if (key)
        *key = k;
    m_colorKey = k;
    return true;
}

void RKGfxOffscreen::EndColorKey()
{
    if (m_surface) {
        SetChangedFlags(RKGfxChangeAll);
        RKInterfacePtr<IRKDXSurface> dx;
        if (m_surface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf())) {
            int32_t none = -1;
            dx->SetColorKey(none);
            ReleaseSecondSurface();
        }
    }
    m_colorKey = -1;
}

void RKGfxOffscreen::Close()
{
    RKGfxDrawContextGroup::Close();
    if (m_surface) {
        m_surface->Close();
        m_surface.Release();
    }
}

void RKGfxOffscreen::PrepareBuffer()
{
    m_wholeReshapePending = true;
    const RKRect content = GetContentRect();
    if (m_surface) {
        m_surface->Create(content);
    } else if (m_session && m_session->GetMode() >= 0 && m_session->GetMode() <= 3) {
        RKInterfacePtr<IRKGfxSurface> surface;
        if (m_session->GetMode() == 0)
            surface.Attach(static_cast<IRKGfxSurface*>(
                new RKGDIOffscreenSurface(static_cast<IRKGfxSurfaceOwner*>(this), m_session.Get())));
        else
            surface.Attach(static_cast<IRKGfxSurface*>(
                new RKDXOffscreenSurface(static_cast<IRKGfxSurfaceOwner*>(this), m_session.Get())));
        if (m_session->IsWindowShaping())
            surface->SetAlphaMode(1);
        surface->Create(content);
        m_surface = surface;
    }
    if (m_secondSurface) {
        bool changed = false;
        try {
            m_secondSurface->SetRect(content, &changed);
        } catch (const RKGfxSurfaceInitFailedException&) {
            // The keyed copy cannot grow: the key moves to the surface.
            RKInterfacePtr<IRKDXSurface> second;
            if (m_secondSurface->QueryInterface(IID_IRKDXSurface, second.GetVoidAddressOf())) {
                int32_t key = second->GetColorKey();
                ReleaseSecondSurface();
                RKInterfacePtr<IRKDXSurface> dx;
                if (m_surface && m_surface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
                    dx->SetColorKey(key);
            } else {
                throw;
            }
        }
    }
    FillDirtyWhole();
    m_secondStale.SetInfinite();
    m_pendingShift = RKPoint(0, 0);
    m_rebuild = false;
}

void RKGfxOffscreen::Update(uint32_t flags)
{
    RKGfxDrawContextGroup::Update(flags);
    m_state.flags &= ~uint32_t(RKDrawStateAnimated);
    m_summary &= ~0x02u;
    if (flags & RKGfxChangeCoverage) {
        RKInterfacePtr<IRKDXSurface> dx;
        if (m_surface && m_surface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()) && dx->HasColorKey())
            m_state.coverage.SetEmpty();
        if (m_secondSurface && m_secondSurface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()) &&
            dx->HasColorKey())
            m_state.coverage.SetEmpty();
    }
    m_state.Touch();
}

bool RKGfxOffscreen::GetClipRect(RKRect& out)
{
    if (m_mode == RKGfxGroupDirect)
        return m_parent ? m_parent->GetClipRect(out) : false;
    if (m_mode < 1 || m_mode > 3)
        return false;
    out = GetClipRectangle();
    RKRect above;
    if (m_parent && m_parent->GetClipRect(above))
        out.Intersect(above);
    return true;
}

void RKGfxOffscreen::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    bool shaping = m_session && m_session->IsWindowShaping();
    bool whole = shaping && m_session->IsWholeReshape();
    bool layered = shaping && m_session->IsLayered();
    RKGfxRegion changed = m_dirty.ToRegion();
    auto* dxOffscreen = dynamic_cast<RKDXOffscreenSurface*>(m_surface.Get());
    if (whole && m_wholeReshapePending) {
        if (dxOffscreen)
            dxOffscreen->SetNoAlphaDC(false);
        FillDirtyWhole();
    }
    RKGfxDrawContextGroup::Draw(target, request);
    if (layered) {
        UpdateLayeredWindow();
    } else if (whole && m_wholeReshapePending) {
        RKGfxRegion all;
        all.SetInfinite();
        UpdateWindowShape(all);
        if (dxOffscreen)
            dxOffscreen->SetNoAlphaDC(true);
        m_wholeReshapePending = false;
    } else if (shaping && !changed.IsEmpty()) {
        UpdateWindowShape(changed);
    }
}

void RKGfxOffscreen::CompositeBuffer(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                     const RKGfxDrawRequest& request)
{
    if (!m_session || !m_session->IsWindowShaping()) {
        RKGfxDrawContextGroup::CompositeBuffer(target, chain, request);
        return;
    }
    if (!m_surface)
        return;
    RKFloatPoint t;
    chain.GetTranslation(t);
    try {
        m_surface->DrawAt(target, m_surface->GetRect(), RKPoint(int32_t(t.x), int32_t(t.y)), request.updateRegion, 255,
                          RKGfxDrawIgnoreSourceAlpha);
    } catch (const RKDXSurfaceLostException& e) {
        IRKGfxSurface* lost = e.GetSurface().Get();
        if (lost && lost == m_surface.Get()) {
            m_surface->Close();
            m_surface.Release();
        } else if (lost && lost == m_secondSurface.Get()) {
            m_secondSurface->Close();
            m_secondSurface.Release();
        }
        m_rebuild = true;
        throw;
    }
}

void RKGfxOffscreen::ShapeFromAlpha(RKSysRegion& region, const RKRect& rect)
{
    RKInterfacePtr<IRKAlphaSurface> plane;
    m_surface->GetAlphaPlane(plane);
    if (!plane)
        return;
    RKGfxSurfaceLock lock(plane.Get(), rect, 1, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    RKRect r = rect;
    if (!r.Intersect(bits->rect))
        return;
    RKSysRegion cut(r.left, r.top, r.right, r.bottom);
    region.Combine(region, cut, RKSysRegion::RGN_DIFF);
    auto add = [&region](int32_t l, int32_t t, int32_t rr, int32_t b) {
        RKSysRegion piece(l, t, rr, b);
        region.Combine(region, piece, RKSysRegion::RGN_OR);
    };
    int32_t blockTop = -1;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = bits->GetPixelAddress(0, y) + 0;
        auto at = [&](int32_t x) { return row[x - bits->rect.left]; };
        // A row opaque from edge to edge joins the block of full rows.
        bool full = true;
        for (int32_t x = r.left; x < r.right && full; ++x)
            full = at(x) == 255;
        if (full) {
            if (blockTop < 0)
                blockTop = y;
            continue;
        }
        if (blockTop >= 0) {
            add(r.left, blockTop, r.right, y);
            blockTop = -1;
        }
        int32_t x = r.left;
        int32_t runStart = -1;
        while (x < r.right) {
            int32_t offset = x - bits->rect.left;
            bool aligned = (offset & 3) == 0 && x + 4 <= r.right;
            if (aligned) {
                uint32_t four;
                std::memcpy(&four, row + offset, 4);
                if (runStart < 0 && four == 0) {
                    x += 4;
                    continue;
                }
                if (runStart >= 0 && four == 0xFFFFFFFFu) {
                    x += 4;
                    continue;
                }
            }
            if (at(x) == 255) {
                if (runStart < 0)
                    runStart = x;
            } else if (runStart >= 0) {
                add(runStart, y, x, y + 1);
                runStart = -1;
            }
            ++x;
        }
        if (runStart >= 0)
            add(runStart, y, r.right, y + 1);
    }
    if (blockTop >= 0)
        add(r.left, blockTop, r.right, r.bottom);
}

void RKGfxOffscreen::UpdateWindowShape(const RKGfxRegion& area)
{
    if (!m_surface || !m_surface->HasAlphaPlane() || !m_session)
        return;
    RKPoint offset;
    RKRect window = m_session->GetWindowRect(&offset);
    std::unique_ptr<RKSysRegion> region = m_session->GetWindowRegion();
    if (!region)
        region = RKSysRegion::CreateRectRgn(window.left, window.top, window.right, window.bottom);
    region->Offset(-offset.x, -offset.y);
    RKGfxRegion within(area);
    within.ClipToRect(m_surface->GetRect());
    int32_t n = 0;
    const RKRect* rects = within.GetRects(&n);
    for (int32_t i = 0; i < n; ++i)
        ShapeFromAlpha(*region, rects[i]);
    region->Offset(offset.x, offset.y);
    RKRect client = m_surface->GetRect();
    client.Offset(offset.x, offset.y);
    auto add = [&region](int32_t l, int32_t t, int32_t r, int32_t b) {
        if (r <= l || b <= t)
            return;
        RKSysRegion piece(l, t, r, b);
        region->Combine(*region, piece, RKSysRegion::RGN_OR);
    };
    // The caption and borders stay part of the window.
    if (offset.y > 0) {
        add(window.left, window.top, window.right, client.top);
        add(window.left, client.bottom, window.right, window.bottom);
    }
    if (offset.x > 0) {
        add(window.left, window.top, client.left, window.bottom);
        add(client.right, window.top, window.right, window.bottom);
    }
    m_session->SetWindowRegion(std::move(region));
}

void RKGfxOffscreen::UpdateLayeredWindow()
{
    if (!m_surface || !m_session)
        return;
    // The layer's own module; it stays loaded.
    void* user32 = RKSysLoadLibrary("User32");
    auto update = user32 ? reinterpret_cast<RKSysUpdateLayeredWindowProc>(RKSysGetProcAddress(user32, "UpdateLayeredWindow"))
                         : nullptr;
    if (!update)
        return;
    RKRect r = m_surface->GetRect();
    if (r.IsEmpty())
        return;
    RKInterfacePtr<IRKAlphaSurface> plane;
    m_surface->GetAlphaPlane(plane);
    RKInterfacePtr<RKDIBSurface> merged;
    merged.Attach(new RKDIBSurface(nullptr, nullptr));
    if (!merged->CreateWithDepth(r, 32))
        return;
    {
        RKDibLockScope source(m_surface.Get(), r, 1);
        RKGfxSurfaceLock alpha(plane.Get(), r, 1, 0);
        RKDibLockScope target(merged.Get(), r, 0);
        if (!source.GetBuffer() || !target.GetBuffer())
            return;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                uint32_t c = source.GetBuffer()->GetPixel(x, y);
                uint32_t a = alpha.GetBits() ? *alpha.GetBits()->GetPixelAddress(x, y) : 255;
                uint32_t red = ((c & 255) * a) >> 8, green = (((c >> 8) & 255) * a) >> 8,
                         blue = (((c >> 16) & 255) * a) >> 8;
                uint32_t v = (a << 24) | (red << 16) | (green << 8) | blue;
                std::memcpy(target.GetBuffer()->GetPixelAddress(x, y), &v, 4);
            }
    }
    RKGfxDC* dc = merged->GetDC(false);
    uint32_t window = m_session->GetWindow();
    RKSysWindowDC* windowDC = RKSysGetDC(window);
    RKSysSize size{r.Width(), r.Height()};
    RKSysPoint origin{0, 0};
    const uint8_t blend[4] = {0 /* AC_SRC_OVER */, 0, 255, 1 /* AC_SRC_ALPHA */};
    update(window, windowDC ? windowDC->GetDC() : nullptr, nullptr, &size, dc ? dc->GetHDC() : nullptr, &origin, 0,
           blend, 2 /* ULW_ALPHA */);
    if (windowDC)
        RKSysReleaseDC(window, windowDC);
    if (dc)
        merged->ReleaseDC();
    merged->Close();
}
