#include "transitions/RKTransitionSession.h"

#include <algorithm>
#include <cmath>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxLib2/IRKOffscreen.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKException.h"
#include "transitions/RKTransitionEasing.h"

namespace RKTransitionSessionLocal {

template <class I>
RKInterfacePtr<I> Query(IRKUnknown* object, RKREFIID iid)
{
    RKInterfacePtr<I> out;
    if (object)
        object->QueryInterface(iid, out.GetVoidAddressOf());
    return out;
}

// A failing block (or copy) is dropped for this frame; the frame goes on.
template <class F>
void Guarded(F&& f)
{
    try {
        f();
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
}

} // namespace RKTransitionSessionLocal

using namespace RKTransitionSessionLocal;

IRKUnknown* RKCreateTransitionSession(void*)
{
    return static_cast<IRKTransitionSession*>(new RKTransitionSession);
}

RKTransitionSession::~RKTransitionSession()
{
    for (const RKInterfacePtr<IRKTransitionBlock>& block : m_blocks)
        block->SetSession(nullptr);
    m_blocks.clear();
}

bool RKTransitionSession::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKTransitionSession))
        return Answer(static_cast<IRKTransitionSession*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxDrawContextClient))
        return Answer(static_cast<IRKGfxDrawContextClient*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxDrawContextParent))
        return Answer(static_cast<IRKGfxDrawContextParent*>(this), out);
    if (RKUnknown::QueryInterface(iid, out))
        return true;
    if (!m_host || m_forwarding)
        return false;
    // The host asks its client back for what it does not know itself.
    m_forwarding = true;
    RKInterfacePtr<IRKGfxDrawContextHost> host(m_host);
    const bool found = host->QueryInterface(iid, out);
    m_forwarding = false;
    return found;
}

RKRect RKTransitionSession::CurrentSurfaceRect()
{
    RKRect r;
    r.SetInvalid();
    if (auto owner = Query<IRKGfxSurfaceOwner>(m_group.Get(), IID_IRKGfxSurfaceOwner)) {
        RKInterfacePtr<IRKGfxSurface> surface;
        owner->GetSurface(surface);
        if (surface)
            r = surface->GetRect();
    }
    return r;
}

RKInterfacePtr<IRKGfxSurface> RKTransitionSession::GroupPicture(bool alternateFirst)
{
    RKInterfacePtr<IRKGfxSurface> picture;
    auto owner = Query<IRKGfxSurfaceOwner>(m_group.Get(), IID_IRKGfxSurfaceOwner);
    if (!owner)
        return picture;
    if (alternateFirst)
        owner->GetSecondSurface(picture);
    if (!picture)
        owner->GetSurface(picture);
    return picture;
}

void RKTransitionSession::Start(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture, uint32_t durationMs,
                                int32_t kind, IRKUnknown* owner, int32_t background, const RKRect* rect,
                                bool clipToRect, bool noOldPicture, int32_t easing)
{
    m_startTime = 0xFFFFFFFFu;
    m_owner = owner;
    m_background = background;
    m_easing = easing;
    m_duration = durationMs;
    m_ending = false;
    m_reachedEnd = false;
    // Known before the host is put in place: its first frame is drawn then.
    m_coverRect = rect ? *rect : RKRect(0, 0, -1, -1);
    static_cast<IRKTransitionSession*>(this)->AttachDrawContext(group, oldPicture, noOldPicture, kind);
    m_surfaceRect = CurrentSurfaceRect();
    m_transitionRect = rect ? *rect : m_surfaceRect;
    m_firstRect = m_transitionRect;
    m_clipToRect = clipToRect;
    if (m_group)
        m_group->RenderBuffer();
    // Each block thus prepares its first frame before the clock starts.
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        RKInterfacePtr<IRKTransitionBlock> block = m_blocks[i];
        block->Begin(m_transitionRect, m_transitionRect, m_kind);
    }
}

void RKTransitionSession::AttachDrawContext(IRKGfxDrawContextGroup* group, IRKGfxSurface* oldPicture,
                                            bool noOldPicture, int32_t kind)
{
    const bool wasAttached = m_group.IsValid();
    const bool kindChanged = kind != m_kind;
    m_kind = kind;
    RKInterfacePtr<IRKGfxDrawContextGroup> keep(group);
    DetachGroup();
    m_group = group;
    m_oldPicture = oldPicture;
    m_noOldPicture = noOldPicture;
    m_opacity = group ? group->GetOpacity() : 255;
    if (!group)
        return;
    auto context = Query<IRKGfxDrawContext>(group, IID_IRKGfxDrawContext);
    RKInterfacePtr<IRKGfxDrawContextParent> parent;
    if (context)
        context->GetParent(parent);
    auto parentGroup = Query<IRKGfxDrawContextGroup>(parent.Get(), IID_IRKGfxDrawContextGroup);
    RKInterfacePtr<IRKGfxSession> gfxSession;
    if (context)
        context->GetSession(gfxSession);
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxDrawContextHost> host;
    if (app)
        app->CreateInstance(CLSID_RKGfxDrawContextHost, IID_IRKGfxDrawContextHost, host, gfxSession.Get());
    if (host) {
        m_host = host;
        host->SetClient(static_cast<IRKGfxDrawContextClient*>(this));
        auto hostContext = Query<IRKGfxDrawContext>(host.Get(), IID_IRKGfxDrawContext);
        if (parentGroup) {
            if (hostContext && context)
                parentGroup->ReplaceChild(context.Get(), hostContext.Get());
            if (context)
                context->SetParent(static_cast<IRKGfxDrawContextParent*>(this));
        } else if (hostContext) {
            // The root of a tree (the screen) has no parent to stand in: the
            // host goes in front of its children, which it draws over. It
            // covers what they covered, since the root sizes its surface
            // to its children.
            if (context)
                context->GetBounds(m_rootBounds);
            m_hostInGroup = true;
            hostContext->SetDepth(INT16_MIN, false);
            hostContext->SetParent(Query<IRKGfxDrawContextParent>(group, IID_IRKGfxDrawContextParent).Get());
            // The buffered children take the incoming picture again, and the
            // old one comes from the picture given rather than from under them.
            // The host covers the transition's rectangle meanwhile: drawn on
            // the screen under it, each frame would flash the whole incoming
            // picture first. Elsewhere they go on drawing themselves, so that
            // what changes beside the transition shows as it changes.
            if (m_oldPicture)
                m_noOldPicture = false;
            void* position = group->GetFirstChildPosition();
            while (position) {
                IRKGfxDrawContext* child = group->GetNextChild(position);
                if (child == hostContext.Get() || !child->IsVisible())
                    continue;
                auto buffered = Query<IRKGfxDrawContextGroup>(child, IID_IRKGfxDrawContextGroup);
                if (!buffered || !Query<IRKGfxSurfaceOwner>(child, IID_IRKGfxSurfaceOwner))
                    continue;
                buffered->RenderBuffer();
                m_bufferedUnder.push_back(RKInterfacePtr<IRKGfxDrawContext>(child));
            }
            if (hostContext && !m_bufferedUnder.empty())
                hostContext->SetChangedFlags(RKGfxChangeCoverage);
        }
    }
    m_savedAnimationMode = group->GetMode();
    if (m_savedAnimationMode == RKGfxGroupDirect)
        group->SetMode(RKGfxGroupBuffered);
    else if (m_savedAnimationMode == RKGfxGroupDirectClipped)
        group->SetMode(RKGfxGroupBufferedClipped);
    m_needsRedraw = false;
    group->RenderBuffer();
    if (!wasAttached)
        return;
    m_surfaceRect = CurrentSurfaceRect();
    m_transitionRect = m_surfaceRect;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        RKInterfacePtr<IRKTransitionBlock> block = m_blocks[i];
        block->SetRects(m_transitionRect, m_transitionRect);
        if (kindChanged)
            block->SetKind(m_kind);
    }
}

void RKTransitionSession::DetachGroup()
{
    if (!m_group)
        return;
    RKInterfacePtr<IRKGfxDrawContextGroup> group = std::move(m_group);
    group->SetMode(m_savedAnimationMode);
    auto context = Query<IRKGfxDrawContext>(group.Get(), IID_IRKGfxDrawContext);
    if (m_host) {
        RKInterfacePtr<IRKGfxDrawContextHost> host = std::move(m_host);
        auto hostContext = Query<IRKGfxDrawContext>(host.Get(), IID_IRKGfxDrawContext);
        RKInterfacePtr<IRKGfxDrawContextParent> parent;
        if (hostContext)
            hostContext->GetParent(parent);
        auto parentGroup = Query<IRKGfxDrawContextGroup>(parent.Get(), IID_IRKGfxDrawContextGroup);
        if (m_hostInGroup) {
            // Hidden first, so that what it covered is drawn again.
            if (hostContext) {
                hostContext->Hide(true);
                hostContext->SetParent(nullptr);
            }
            m_bufferedUnder.clear();
        } else if (parentGroup && hostContext && context) {
            parentGroup->ReplaceChild(hostContext.Get(), context.Get());
        }
        m_hostInGroup = false;
        host->RemoveClient(static_cast<IRKGfxDrawContextClient*>(this));
        host->Close();
    }
}

void RKTransitionSession::End()
{
    RKInterfacePtr<IRKTransitionSession> keep(static_cast<IRKTransitionSession*>(this));
    if (m_group) {
        m_ending = true;
        DetachGroup();
        while (!m_blocks.empty()) {
            m_blocks.front()->SetSession(nullptr);
            m_blocks.erase(m_blocks.begin());
        }
    }
    m_startTime = 0xFFFFFFFFu;
    if (m_alphaSurface) {
        RKInterfacePtr<IRKAlphaSurface> alpha = std::move(m_alphaSurface);
        alpha->Close();
    }
    for (RKInterfacePtr<IRKGfxSurface>* held : {&m_incomingCopy, &m_scratch})
        if (*held) {
            RKInterfacePtr<IRKGfxSurface> copy = std::move(*held);
            copy->Close();
        }
}

uint32_t RKTransitionSession::BlockTime(uint32_t now)
{
    m_elapsed = now - m_startTime;
    if (m_easing == 1)
        return m_elapsed;
    // The eased time stays inside the run; once the run has been shown at its
    // duration, the next step passes it so that every block ends, whatever
    // the curve's last value.
    if (m_duration == 0 || m_elapsed >= m_duration) {
        if (m_reachedEnd)
            return std::max(m_elapsed, m_duration + 1);
        m_reachedEnd = true;
        return m_duration;
    }
    const double x = std::clamp(double(m_elapsed) / double(m_duration), 0.0, 1.0);
    const double y = RKTransitionEase(m_easing, x);
    const double t = std::clamp(double(m_duration) * y, 0.0, double(m_duration));
    return uint32_t(t);
}

bool RKTransitionSession::Update(uint32_t now)
{
    RKInterfacePtr<IRKTransitionSession> keep(static_cast<IRKTransitionSession*>(this));
    if (m_startTime == 0xFFFFFFFFu)
        m_startTime = now;
    bool done = true;
    if (m_alphaSurface)
        m_alphaSurface->FillRect(m_alphaRect, 0);
    const uint32_t t = BlockTime(now);
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        RKInterfacePtr<IRKTransitionBlock> block = m_blocks[i];
        if (block->Update(t))
            done = false;
    }
    if (done && m_alphaSurface)
        m_alphaSurface->FillRect(m_alphaRect, 255);
    return !done;
}

void RKTransitionSession::AddBlock(IRKTransitionBlock* block)
{
    if (!block)
        return;
    m_blocks.emplace_back(block);
    block->SetSession(static_cast<IRKTransitionSession*>(this));
}

void RKTransitionSession::InvalidateRect(const RKRect& rect)
{
    // Before a root the rectangle is in its pixels already: widened as a
    // shape's edges would be, its rim would be drawn by the children under
    // the host's cover instead, a copy of its own on the screen.
    if (m_host && m_hostInGroup)
        m_host->InvalidateDeviceRegion(RKGfxRegion(rect));
    else if (m_host)
        m_host->InvalidateRect(rect);
}

void RKTransitionSession::SetKind(int32_t kind)
{
    if (kind == 2 || kind == 8)
        m_kind = kind;
}

IRKGfxSurface* RKTransitionSession::GetOldPicture(RKInterfacePtr<IRKGfxSurface>& out)
{
    out = m_oldPicture;
    return out.Get();
}

IRKAlphaSurface* RKTransitionSession::GetAlphaSurface(RKInterfacePtr<IRKAlphaSurface>& out)
{
    if (!m_alphaSurface) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKAlphaSurface> alpha;
        if (app && app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, alpha) && alpha &&
            alpha->Init(m_transitionRect)) {
            m_alphaSurface = alpha;
            m_alphaRect = m_transitionRect;
        }
    }
    out = m_alphaSurface;
    return out.Get();
}

void RKTransitionSession::GetBounds(RKRect& out)
{
    if (m_hostInGroup) {
        out = m_rootBounds;
        return;
    }
    auto context = Query<IRKGfxDrawContext>(m_group.Get(), IID_IRKGfxDrawContext);
    if (!m_clipToRect) {
        out.Set(-10000, -10000, 10000, 10000);
        if (context && Query<IRKOffscreen>(m_group.Get(), IID_IRKOffscreen))
            context->GetBounds(out);
        return;
    }
    if (context)
        context->GetBounds(out);
}

void RKTransitionSession::CheckSize()
{
    // A root's surface is its window's, whose rectangle says nothing of the
    // transition's.
    if (!m_group || m_hostInGroup)
        return;
    const RKRect r = CurrentSurfaceRect();
    if (r == m_surfaceRect)
        return;
    // Without an old picture there is nothing to copy; a copy that cannot be
    // made leaves the picture as it is.
    if (m_oldPicture && !m_oldPictureCopy) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxSurface> copy;
        if (app && app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, copy) && copy) {
            RKGfxPixelFormat format;
            m_oldPicture->GetPixelFormat(format);
            auto dib = Query<IRKDIBSurface>(copy.Get(), IID_IRKDIBSurface);
            if (dib && dib->CreateWithPixelFormat(r, format))
                m_oldPictureCopy = copy;
        }
    } else if (m_oldPictureCopy) {
        bool changed = false;
        try {
            m_oldPictureCopy->SetRect(r, &changed);
        } catch (const RKGfxSurfaceInitFailedException&) {
            RKInterfacePtr<IRKGfxSurface> failed = std::move(m_oldPictureCopy);
            failed->Close();
        }
    }
    if (m_oldPicture && m_oldPictureCopy) {
        RKInterfacePtr<IRKGfxSurface> copy = m_oldPictureCopy;
        Guarded([&] { m_oldPicture->DrawStretched(copy.Get(), m_firstRect, r, RKGfxRegion(r), 255, 0); });
    }
    m_surfaceRect = r;
    m_transitionRect = r;
    if (m_alphaSurface) {
        bool recreated = false;
        m_alphaSurface->SetRect(m_transitionRect, &recreated);
        m_alphaRect = m_transitionRect;
    }
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        RKInterfacePtr<IRKTransitionBlock> block = m_blocks[i];
        block->SetRects(m_surfaceRect, m_transitionRect);
        block->Update(m_elapsed);
    }
}

void RKTransitionSession::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    RKInterfacePtr<IRKTransitionSession> keep(static_cast<IRKTransitionSession*>(this));
    // A screen whose pixels cannot be locked shows every copy onto it at
    // once: the frame is composed in a surface of the session's and shown
    // in one copy, so that no half-drawn frame is seen and blocks that mask
    // or blend have pixels to work on.
    if (m_hostInGroup && target) {
        auto owner = Query<IRKGfxSurfaceDibOwner>(target, IID_IRKGfxSurfaceDibOwner);
        const RKRect probe = target->GetRect();
        RKGfxPixelBuffer* bits = owner ? owner->LockDib(probe, 1) : nullptr;
        if (bits)
            owner->UnlockDib();
        else if (DrawThroughScratch(target, request))
            return;
    }
    DrawFrame(target, request);
}

bool RKTransitionSession::DrawThroughScratch(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    RKInterfacePtr<IRKGfxSurface> screen = Query<IRKGfxSurface>(target, IID_IRKGfxSurface);
    RKRect bounds = request.updateRegion.GetBounds();
    if (!screen || !bounds.Intersect(target->GetRect()))
        return false;
    RKGfxPixelFormat format;
    target->GetPixelFormat(format);
    if (!m_scratch) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxSurface> scratch;
        if (!app || !app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, scratch) || !scratch)
            return false;
        m_scratch = scratch;
    }
    RKGfxPixelFormat held;
    m_scratch->GetPixelFormat(held);
    if (m_scratch->GetRect() != bounds || !(held == format)) {
        auto dib = Query<IRKDIBSurface>(m_scratch.Get(), IID_IRKDIBSurface);
        if (!dib || !dib->CreateWithPixelFormat(bounds, format))
            return false;
    }
    RKInterfacePtr<IRKGfxDrawTarget> scratchTarget;
    m_scratch->GetDrawTarget(scratchTarget);
    if (!scratchTarget)
        return false;
    // What the root drew under the host, the frame over it, then on screen.
    const RKGfxRegion region(request.updateRegion);
    screen->DrawAt(scratchTarget.Get(), bounds, RKPoint(0, 0), region, 255, 0);
    DrawFrame(scratchTarget.Get(), request);
    m_scratch->DrawAt(target, bounds, RKPoint(0, 0), region, 255, 0);
    return true;
}

void RKTransitionSession::DrawFrame(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    CheckSize();
    RKGfxRegion clip(request.updateRegion);
    RKGfxRegion outside(clip);
    outside.SubtractRect(m_transitionRect);
    if (!outside.IsEmpty() && m_group && !m_hostInGroup) {
        m_group->RenderBuffer();
        auto dx = Query<IRKDXSurface>(target, IID_IRKDXSurface);
        RKInterfacePtr<IRKGfxSurface> incoming = GroupPicture(dx && dx->IsInVideoMemory());
        if (incoming)
            Guarded([&] { incoming->DrawAt(target, incoming->GetRect(), RKPoint(0, 0), outside, 255, 0); });
    }
    if (m_clipToRect)
        clip.ClipToRect(m_transitionRect);
    if (clip.IsEmpty())
        return;
    // Without an outgoing picture the parent's own drawing shows through
    // where the blocks draw nothing: a shown object comes in over what lies
    // behind it, rather than standing there whole from the first frame.
    const bool outgoingHeld = (!m_noOldPicture && m_oldPicture) || m_oldPictureCopy || m_kind == 16;
    if (m_group && !m_hostInGroup) {
        if (outgoingHeld)
            if (auto context = Query<IRKGfxDrawContext>(m_group.Get(), IID_IRKGfxDrawContext))
                Guarded([&] { context->Draw(target, request); });
    } else if (m_group) {
        // In front of the root's children, which are drawn already.
    } else if (m_background != -1 && target) {
        if (RKGfxDC* dc = target->GetDC(false)) {
            int32_t count = 0;
            const RKRect* rects = clip.GetRects(&count);
            for (int32_t i = 0; i < count; ++i)
                dc->FillRect(rects[i], RKSysColorRef(m_background));
            target->ReleaseDC();
        }
    }
    if (!m_group)
        return;
    RKInterfacePtr<IRKGfxSurface> incoming = m_hostInGroup ? RootPicture(target, clip) : GroupPicture(true);
    if (!incoming)
        return;
    RKInterfacePtr<IRKGfxSurface> outgoing;
    if (!m_noOldPicture)
        outgoing = m_oldPicture;
    if (m_oldPictureCopy)
        outgoing = m_oldPictureCopy;
    if (m_kind == 16) {
        outgoing = incoming;
        incoming = m_oldPicture;
    }
    const bool final = m_kind != 2 && m_kind != 8 && m_kind != 16;
    const RKPoint none(0, 0);
    if (outgoing) {
        if (m_alphaSurface) {
            Guarded([&] {
                outgoing->PaintShape(target, m_transitionRect, &none, clip, m_alphaSurface.Get(), 1,
                                     uint8_t(m_opacity));
            });
        } else {
            for (size_t i = 0; i < m_blocks.size(); ++i) {
                RKInterfacePtr<IRKTransitionBlock> block = m_blocks[i];
                if (block->IsFinished() && final)
                    continue;
                Guarded([&] { block->Draw(outgoing.Get(), incoming.Get(), target, clip, true); });
            }
        }
    }
    if (m_alphaSurface && incoming)
        Guarded([&] {
            incoming->PaintShape(target, m_transitionRect, &none, clip, m_alphaSurface.Get(), 0, uint8_t(m_opacity));
        });
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        RKInterfacePtr<IRKTransitionBlock> block = m_blocks[i];
        Guarded([&] {
            if (block->IsFinished() && final)
                block->DrawFinal(incoming.Get(), target, clip, 0);
            else
                block->Draw(incoming.Get(), outgoing.Get(), target, clip, false);
        });
    }
}

RKInterfacePtr<IRKGfxSurface> RKTransitionSession::RootPicture(IRKGfxDrawTarget* target, const RKGfxRegion& clip)
{
    // A buffered child under the host (the off-screen buffer) holds what the
    // root composes; else a copy of what the target has.
    for (const RKInterfacePtr<IRKGfxDrawContext>& child : m_bufferedUnder) {
        if (auto buffered = Query<IRKGfxDrawContextGroup>(child.Get(), IID_IRKGfxDrawContextGroup))
            buffered->RenderBuffer();
        RKInterfacePtr<IRKGfxSurface> surface;
        if (auto owner = Query<IRKGfxSurfaceOwner>(child.Get(), IID_IRKGfxSurfaceOwner))
            owner->GetSurface(surface);
        if (surface)
            return surface;
    }
    return CopyOfTarget(target, clip);
}

RKInterfacePtr<IRKGfxSurface> RKTransitionSession::CopyOfTarget(IRKGfxDrawTarget* target, const RKGfxRegion& clip)
{
    // The incoming picture is what the root composed under the host; the
    // blocks may move it, so they read a copy rather than the target itself.
    RKInterfacePtr<IRKGfxSurface> from = Query<IRKGfxSurface>(target, IID_IRKGfxSurface);
    if (!from)
        return {};
    RKRect area = clip.GetBounds();
    if (!area.Intersect(m_transitionRect) || !area.Intersect(from->GetRect()))
        return {};
    RKGfxPixelFormat format;
    from->GetPixelFormat(format);
    if (!m_incomingCopy) {
        RKApp* app = RKApp::GetCurrent();
        RKInterfacePtr<IRKGfxSurface> copy;
        if (!app || !app->CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, copy) || !copy)
            return {};
        m_incomingCopy = copy;
    }
    auto dib = Query<IRKDIBSurface>(m_incomingCopy.Get(), IID_IRKDIBSurface);
    if (m_incomingCopy->GetRect() != m_transitionRect) {
        if (!dib || !dib->CreateWithPixelFormat(m_transitionRect, format))
            return {};
    }
    RKDibLockScope in(from.Get(), area, 1), out(m_incomingCopy.Get(), area, 0);
    if (!in.GetBuffer() || !out.GetBuffer() || in.GetBuffer()->BitsPerPixel() != out.GetBuffer()->BitsPerPixel())
        return {};
    in.GetBuffer()->CopyRectTo(*out.GetBuffer(), area, area);
    return m_incomingCopy;
}

void RKTransitionSession::UpdateDrawState(RKGfxDrawContextState& state)
{
    state.flags = RKDrawStateAnimated | RKDrawStateDirect;
    // In front of a root's buffered children, the host paints the whole
    // transition rectangle: nothing under it is drawn there.
    if (m_hostInGroup && !m_bufferedUnder.empty()) {
        const RKRect& cover = m_coverRect.IsUnset() ? m_rootBounds : m_coverRect;
        state.coverageKind = 0;
        state.coverage.SetEmpty();
        if (!cover.IsEmpty())
            state.coverage.UnionRect(cover);
    }
}

void RKTransitionSession::ReleaseSurfaces(uint32_t flags)
{
    if (auto context = Query<IRKGfxDrawContext>(m_group.Get(), IID_IRKGfxDrawContext))
        context->ReleaseSurfaces(flags);
    m_needsRedraw = true;
}

void RKTransitionSession::OnTransformChanged(uint32_t changes)
{
    if (auto context = Query<IRKGfxDrawContext>(m_group.Get(), IID_IRKGfxDrawContext))
        context->OnTransformChanged(changes);
    m_needsRedraw = true;
}

void RKTransitionSession::InvalidateFromChild(const RKGfxRegion& region, IRKGfxDrawContext*, bool)
{
    RKGfxRegion meets(region);
    if (meets.IntersectRectNotEmpty(m_transitionRect) && !m_ending)
        m_needsRedraw = true;
    if (m_host)
        m_host->InvalidateDeviceRegion(region);
}

void RKTransitionSession::RequestRecomposite(IRKGfxDrawContext*, bool propagate)
{
    if (m_host) {
        RKInterfacePtr<IRKGfxDrawContextParent> parent;
        m_host->GetParent(parent);
        auto hostContext = Query<IRKGfxDrawContext>(m_host.Get(), IID_IRKGfxDrawContext);
        if (parent && hostContext)
            parent->RequestRecomposite(hostContext.Get(), propagate);
    }
    m_needsRedraw = true;
}
