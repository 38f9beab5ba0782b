#include "rklib2/RKGfxLib2/RKGfxScreen.h"

#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxCursor.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "platform/RKSysDDPixelFormat.h"
#include "rklib2/RKGfxLib2/IRKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxPrimarySurface.h"
#include "rklib2/RKGfxLib2/RKDXFlipSurface.h"
#include "rklib2/RKGfxLib2/RKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/RKDXPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxLib2/RKGDIPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/RKGDISurface.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKUtil2/RKTrace.h"

RKGfxScreen::RKGfxScreen(IRKGfxSession* session) : RKGfxDrawContextGroup(nullptr, session)
{
    m_windowRegion.SetInfinite();
}

RKGfxScreen::~RKGfxScreen()
{
    if (m_saveUnder)
        m_saveUnder->Close();
}

bool RKGfxScreen::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxScreen))
        return Answer(static_cast<IRKGfxScreen*>(this), out);
    return RKGfxDrawContextGroup::QueryInterface(iid, out);
}

void RKGfxScreen::Close()
{
    if (m_overlay) {
        m_overlay->Close();
        m_overlay.Release();
    }
    if (m_saveUnder) {
        m_saveUnder->Close();
        m_saveUnder.Release();
    }
    RKGfxDrawContextGroup::Close();
}

void RKGfxScreen::ReleaseSurfaces(uint32_t flags)
{
    RKGfxDrawContextGroup::ReleaseSurfaces(flags);
    if (m_saveUnder) {
        m_saveUnder->Close();
        m_saveUnder.Release();
    }
}

void RKGfxScreen::SetOrigin(const RKPoint& origin)
{
    m_clientOrigin = origin;
    IRKGfxSurface* primary = m_secondSurface ? m_secondSurface.Get() : m_surface.Get();
    RKInterfacePtr<IRKGfxPrimarySurface> p;
    if (primary && primary->QueryInterface(IID_IRKGfxPrimarySurface, p.GetVoidAddressOf()))
        p->SetOrigin(origin);
}

void RKGfxScreen::GetDisplayPixelFormat(RKSysDDPixelFormat* format)
{
    if (m_rebuild)
        PrepareBuffer();
    // Only a display-device primary has such a format; the window surfaces
    // of the device-context mode leave the output as it is.
    IRKGfxSurface* primary = m_secondSurface ? m_secondSurface.Get() : m_surface.Get();
    if (!primary && m_overlay)
        primary = m_overlay->GetOwnPrimarySurface();
    RKInterfacePtr<IRKDXSurface> dx;
    if (!format || !primary || !primary->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
        return;
    *format = RKSysDDPixelFormat{};
    format->dwSize = 32;
    if (RKSysDDSurface* dd = dx->GetDirectDrawSurface())
        dd->GetPixelFormat(format);
}

void RKGfxScreen::GetPrimarySurface(RKInterfacePtr<IRKGfxSurface>& out)
{
    GetContentRect();
    if (m_rebuild)
        PrepareBuffer();
    out = m_secondSurface ? m_secondSurface : m_surface;
}

bool RKGfxScreen::SetBackBuffer(bool use, bool videoMemory)
{
    m_useBackBuffer = use;
    m_backBufferInVideo = videoMemory;
    try {
        PrepareBuffer();
    } catch (const RKGfxSurfaceInitFailedException&) {
        m_useBackBuffer = false;
        return false;
    }
    return true;
}

bool RKGfxScreen::GetBackBuffer(bool* videoMemory)
{
    if (videoMemory)
        *videoMemory = m_backBufferInVideo;
    return m_useBackBuffer;
}

void RKGfxScreen::DropBackBuffer()
{
    if (!m_secondSurface)
        return;
    if (m_surface)
        m_surface->Close();
    m_surface = m_secondSurface;
    m_secondSurface.Release();
}

void RKGfxScreen::PrepareBuffer()
{
    if (m_building)
        return;
    m_building = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_building};

    int32_t mode = m_session ? m_session->GetMode() : 0;
    IRKGfxSurfaceOwner* owner = static_cast<IRKGfxSurfaceOwner*>(this);
    if (!m_surface) {
        RKInterfacePtr<IRKGfxSurface> primary;
        if (mode == 0) {
            primary.Attach(static_cast<IRKGfxSurface*>(new RKGDIPrimaryWindowedSurface(owner, m_session.Get())));
            // Covers any window; the window surface holds no pixels of its own.
            primary->Create(RKRect(0, 0, 32768, 32768));
            m_surface = primary;
        } else if (mode == 1) {
            primary.Attach(static_cast<IRKGfxSurface*>(new RKDXPrimaryWindowedSurface(owner, m_session.Get())));
            primary->Create(RKRect(0, 0, 32768, 32768));
            m_surface = primary;
        } else if (mode == 2) {
            primary.Attach(static_cast<IRKGfxSurface*>(new RKDXFlipSurface(owner, m_session.Get())));
            primary->Create(RKRect(0, 0, 1280, 1024));
            m_surface = primary;
        } else if (mode == 3 && !m_overlay) {
            // One overlay for the screen's life, following the window itself.
            RKInterfacePtr<RKDXOverlaySurface> overlay;
            overlay.Attach(new RKDXOverlaySurface(owner, m_session.Get()));
            overlay->SetOwnPrimary(1);
            overlay->Create(RKRect(0, 0, 1024, 768));
            m_overlay = overlay;
        }
    }
    bool wanted = m_useBackBuffer && (mode <= 1 || !m_backBufferInVideo);
    const RKRect content = GetContentRect();
    if (wanted && !m_secondSurface && (m_surface || mode == 3)) {
        RKInterfacePtr<IRKGfxSurface> back;
        if (mode == 0) {
            m_backBufferInVideo = false;
            back.Attach(static_cast<IRKGfxSurface*>(new RKGDISurface(owner, m_session.Get())));
            back->Create(content);
        } else {
            RKSysDDPixelFormat format{};
            format.dwSize = 32;
            if (m_surface) {
                RKInterfacePtr<IRKDXSurface> dx;
                if (m_surface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
                    dx->GetDirectDrawPixelFormat(format);
            } else if (m_session) {
                m_session->GetPixelFormat(&format);
            }
            RKInterfacePtr<RKDXSurface> dx;
            dx.Attach(new RKDXSurface(owner, m_session.Get()));
            dx->SetMemoryPlacement(m_backBufferInVideo ? 1 : 0);
            try {
                dx->CreateWithPixelFormat(content, format);
            } catch (const RKGfxSurfaceInitFailedException&) {
                if (!m_backBufferInVideo)
                    throw;
                m_backBufferInVideo = false;
                dx->SetMemoryPlacement(0);
                dx->CreateWithPixelFormat(content, format);
            }
            back = static_cast<IRKGfxSurface*>(dx.Get());
        }
        m_secondSurface = m_surface;
        m_surface = back;
    } else if (!wanted && m_secondSurface) {
        DropBackBuffer();
    }
    if (m_surface) {
        bool changed = false;
        try {
            m_surface->SetRect(content, &changed);
        } catch (const RKGfxSurfaceInitFailedException&) {
            RKInterfacePtr<IRKDXSurface> dx;
            if (!m_backBufferInVideo || !m_surface->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()))
                throw;
            m_backBufferInVideo = false;
            dx->SetMemoryPlacement(0);
            m_surface->SetRect(content, &changed);
        }
    }
    // The primary behind a back buffer covers the same area.
    if (m_secondSurface) {
        bool changed = false;
        m_secondSurface->SetRect(content, &changed);
    }
    {
        IRKGfxSurface* primary = m_secondSurface ? m_secondSurface.Get() : m_surface.Get();
        RKInterfacePtr<IRKGfxPrimarySurface> p;
        if (primary && primary->QueryInterface(IID_IRKGfxPrimarySurface, p.GetVoidAddressOf()))
            p->SetOrigin(m_clientOrigin);
    }
    FillDirtyWhole();
    m_secondStale.SetInfinite();
    SetChangedFlags(RKGfxChangeAll);
    m_rebuild = false;
}

void RKGfxScreen::Compose(const RKGfxRegion& area)
{
    for (int32_t attempt = 1;; ++attempt) {
        try {
            RedrawBuffer(area, true);
            return;
        } catch (const RKDXSurfaceLostException& e) {
            if (attempt >= kComposeAttempts)
                throw;
            IRKGfxSurface* lost = e.GetSurface().Get();
            if (!NamesOwnSurface(lost))
                throw;
            if (lost == m_surface.Get()) {
                m_surface->Close();
                m_surface.Release();
            } else {
                m_secondSurface->Close();
                m_secondSurface.Release();
            }
            PrepareBuffer();
        }
    }
}

void RKGfxScreen::Update(const RKRect* clip, bool composeOnly, bool copyTransition)
{
    // A size that changed since the last frame marks the surfaces for rebuilding.
    GetContentRect();
    if (m_rebuild)
        PrepareBuffer();
    if (DirtyIsEmpty() || !m_surface)
        return;
    RKInterfacePtr<IRKDXFlipSurface> flip;
    if (!composeOnly && m_surface->QueryInterface(IID_IRKDXFlipSurface, flip.GetVoidAddressOf())) {
        flip->PrepareFrame(m_dirty);
        if (DirtyIsEmpty())
            return;
    }
    RKGfxRegion area(m_windowRegion);
    if (!area.IsInfinite())
        area.Offset(RKPoint(-m_clientOrigin.x, -m_clientOrigin.y));
    if (clip)
        area.ClipToRect(*clip);
    if (composeOnly) {
        if (m_secondSurface) {
            RedrawBuffer(area, true);
        } else if (!m_children.IsEmpty()) {
            RKInterfacePtr<IRKGfxDrawContextGroup> back;
            if (m_children.GetHead()->QueryInterface(IID_IRKGfxDrawContextGroup, back.GetVoidAddressOf()))
                back->RenderBuffer();
        }
        return;
    }
    bool direct = !m_secondSurface && !flip;
    RKGfxRegion cursors(m_cursorArea);
    RKInterfacePtr<IRKTransitionSession> transition;
    if (direct) {
        void* p = GetFirstChildPosition();
        while (p && direct) {
            IRKGfxDrawContext* child = GetNextChild(p);
            RKInterfacePtr<IRKGfxCursor> cursor;
            if (child->QueryInterface(IID_IRKGfxCursor, cursor.GetVoidAddressOf())) {
                if (!child->IsVisible()) {
                    direct = false;
                    continue;
                }
                RKRect r;
                child->GetBounds(r);
                if (r.IsUnset() || r.IsEmpty())
                    continue;
                cursors.UnionRect(r);
                m_cursorArea.SetEmpty();
                m_cursorArea.UnionRect(r);
                RKRect b = cursors.GetBounds();
                if (!m_saveUnder) {
                    m_saveUnder = m_session ? m_session->CreateSurface() : RKInterfacePtr<IRKGfxSurface>();
                    if (m_saveUnder)
                        m_saveUnder->Create(b);
                } else {
                    bool changed = false;
                    m_saveUnder->SetRect(b, &changed);
                }
                continue;
            }
            RKInterfacePtr<IRKTransitionSession> t;
            if (child->QueryInterface(IID_IRKTransitionSession, t.GetVoidAddressOf()))
                transition = t;
        }
    }
    if (direct && transition) {
        try {
            RKInterfacePtr<IRKGfxSurface> picture;
            transition->GetOldPicture(picture);
            if (picture && m_saveUnder && !cursors.IsEmpty()) {
                RKRect b = cursors.GetBounds();
                if (b.Intersect(picture->GetRect()))
                    picture->DrawAt(static_cast<IRKGfxDrawTarget*>(m_saveUnder.Get()), b, RKPoint(0, 0), cursors, 255,
                                    0);
                if (copyTransition) {
                    RKGfxRegion dirty = m_dirty.ToRegion();
                    RKRect d = dirty.GetBounds();
                    if (d.Intersect(picture->GetRect()))
                        picture->DrawAt(static_cast<IRKGfxDrawTarget*>(m_surface.Get()), d, RKPoint(0, 0), dirty,
                                        255, 0);
                }
            }
        } catch (...) {
        }
    }
    // The whole area is drawn below, partly through the save-under surface.
    RKGfxRegion whole(area);
    if (direct) {
        cursors.Intersect(m_dirty.ToRegion());
        area.Subtract(cursors);
    }
    Compose(area);
    RKGfxRectSet saved = m_dirty;
    if (direct && !cursors.IsEmpty() && m_saveUnder) {
        RKInterfacePtr<IRKGfxSurface> primary = m_surface;
        m_surface = m_saveUnder;
        m_dirty.count = 0;
        m_dirty.AddRegion(cursors);
        try {
            RedrawBuffer(cursors, true);
        } catch (...) {
            m_dirty = saved;
            m_surface = primary;
            throw;
        }
        m_dirty = saved;
        // Everything of the area is done. The dirty set holds whole
        // rectangles, so taking out the cursors alone would leave the
        // band around them for every later frame.
        whole.ClipToRect(primary->GetRect());
        m_dirty.SubtractRegion(whole);
        m_surface = primary;
        m_saveUnder->DrawAt(static_cast<IRKGfxDrawTarget*>(m_surface.Get()), cursors.GetBounds(), RKPoint(0, 0),
                            cursors, 255, 0);
    }
    if (flip)
        flip->Flip();
    if (m_surface)
        UpdateSecondSurface(&area);
}
