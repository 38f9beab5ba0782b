#include "rklib2/RKGfxObject/RKGfxImageObject.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace RKGfxImageObjectDetail {

RKInterfacePtr<IRKGfxTransformOwner> OwnerOf(IRKUnknown* object)
{
    RKInterfacePtr<IRKGfxTransformOwner> owner;
    if (object)
        object->QueryInterface(IID_IRKGfxTransformOwner, owner.GetVoidAddressOf());
    return owner;
}

// The processor's default rounding: to nearest, ties to even.
int32_t RoundToEven(double v)
{
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0)
        return 0;
    return int32_t(std::nearbyint(v));
}

// Truncated toward zero, within 32 bits.
int32_t Truncate(double v)
{
    if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0)
        return 0;
    return int32_t(v);
}

// Edges moved by values from a file stay within 32 bits.
int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t Width(const RKRect& r)
{
    return int32_t(int64_t(r.right) - int64_t(r.left));
}

int32_t Height(const RKRect& r)
{
    return int32_t(int64_t(r.bottom) - int64_t(r.top));
}

// Beyond this many tiles a draw is damage, not a picture: candidates (tiles
// outside the request under a plain move are not counted) and tiles that
// show on the target.
constexpr int64_t kMaxTiles = 1 << 20;
constexpr int64_t kMaxShownTiles = 1 << 16;

} // namespace RKGfxImageObjectDetail

RKGfxImageObject::~RKGfxImageObject()
{
    m_image.Release();
    m_owner.Release();
    m_master.Release();
}

bool RKGfxImageObject::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxImageObject))
        return Answer(static_cast<IRKGfxImageObject*>(this), out);
    return RKGfxObject::QueryInterface(iid, out);
}

bool RKGfxImageObject::Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource)
{
    if (!RKGfxObject::Init(group, sizeSource))
        return false;
    if (auto owner = RKGfxImageObjectDetail::OwnerOf(GetHost()))
        owner->SetTransformChangeNotify(static_cast<IRKGfxTransformChangeNotify*>(this));
    return true;
}

void RKGfxImageObject::LetImageGo()
{
    if (!m_image)
        return;
    RKInterfacePtr<IRKGfxImage> image = std::move(m_image);
    if (m_loaded) {
        image->Unload();
        m_loaded = false;
    }
    image->RemoveUser();
    image->RemoveListener(static_cast<IRKGfxImageObject*>(this));
}

void RKGfxImageObject::Close()
{
    RKInterfacePtr<IRKGfxImageObject> keep(static_cast<IRKGfxImageObject*>(this));
    LetImageGo();
    auto* notify = static_cast<IRKGfxTransformChangeNotify*>(this);
    if (m_master) {
        // The size source's registration goes with the base's Close.
        RKInterfacePtr<RKGfxImageObject> master = std::move(m_master);
        if (auto owner = RKGfxImageObjectDetail::OwnerOf(static_cast<IRKGfxObject*>(master.Get())))
            owner->RemoveTransformChangeNotify(notify);
    }
    if (auto owner = RKGfxImageObjectDetail::OwnerOf(GetHost()))
        owner->RemoveTransformChangeNotify(notify);
    RKGfxObject::Close();
}

void RKGfxImageObject::SetImage(IRKGfxImage* image)
{
    RKInterfacePtr<IRKGfxImage> held(image); // the new one may be the old one
    LetImageGo();
    m_image = held;
    m_loaded = false;
    if (m_image) {
        m_image->AddListener(static_cast<IRKGfxImageObject*>(this));
        m_image->AddUser();
    }
    MarkChanged(0xFF);
    Invalidate();
}

void RKGfxImageObject::SetOwner(IRKGfxImageObjectOwner* owner)
{
    m_owner = owner;
}

bool RKGfxImageObject::GetImageSize(RKPoint& out)
{
    if (!m_image)
        return false;
    if (!m_loaded && m_image->Load())
        m_loaded = true;
    RKRect r(0, 0, 0, 0);
    m_image->GetRect(r);
    out = RKPoint(RKGfxImageObjectDetail::Width(r), RKGfxImageObjectDetail::Height(r));
    return true;
}

void RKGfxImageObject::SetPlacement(int32_t placement)
{
    m_placement = placement;
    MarkChanged(0xFF);
    Invalidate();
}

void RKGfxImageObject::SetOffset(const RKFloatPoint& offset)
{
    if (offset.x == m_offset.x && offset.y == m_offset.y)
        return;
    m_offset = offset;
    Invalidate();
}

void RKGfxImageObject::SetAxisAligned(bool axisAligned)
{
    if (axisAligned == m_axisAligned)
        return;
    m_axisAligned = axisAligned;
    MarkChanged(0xFF);
    Invalidate();
}

RKGfxTransformChain* RKGfxImageObject::MasterChain() const
{
    if (!m_master)
        return nullptr;
    auto owner = RKGfxImageObjectDetail::OwnerOf(static_cast<IRKGfxObject*>(m_master.Get()));
    return owner ? owner->GetTransformChain() : nullptr;
}

bool RKGfxImageObject::Place(int32_t placement, const RKFloatRect& af, const RKRect& ao, const RKRect& n,
                             const RKFloatPoint& offset, RKRect& s, RKGfxTransform& m)
{
    s = n;
    const int32_t nw = RKGfxImageObjectDetail::Width(n), nh = RKGfxImageObjectDetail::Height(n);
    const double afw = double(af.right) - double(af.left), afh = double(af.bottom) - double(af.top);
    switch (placement) {
    case 0:
    {
        using RKGfxImageObjectDetail::Clamp32;
        const int64_t dx = RKGfxImageObjectDetail::Truncate(offset.x), dy = RKGfxImageObjectDetail::Truncate(offset.y);
        s = RKRect(Clamp32(s.left + dx), Clamp32(s.top + dy), Clamp32(s.right + dx), Clamp32(s.bottom + dy));
        if (RKGfxImageObjectDetail::Width(s) > RKGfxImageObjectDetail::Width(ao))
            s.right = Clamp32(int64_t(s.left) + RKGfxImageObjectDetail::Width(ao));
        if (RKGfxImageObjectDetail::Height(s) > RKGfxImageObjectDetail::Height(ao))
            s.bottom = Clamp32(int64_t(s.top) + RKGfxImageObjectDetail::Height(ao));
    }
        m.TranslateMatrix(af.left - float(s.left), af.top - float(s.top), 0.0f);
        return true;
    case 1: {
        const int32_t w = RKGfxImageObjectDetail::Truncate(afw), h = RKGfxImageObjectDetail::Truncate(afh);
        using RKGfxImageObjectDetail::Clamp32;
        if (nw > w) {
            const int64_t d = (int64_t(nw) - w) >> 1;
            s.left = Clamp32(s.left + d);
            s.right = Clamp32(s.right - d);
        }
        if (nh > h) {
            const int64_t d = (int64_t(nh) - h) >> 1;
            s.top = Clamp32(s.top + d);
            s.bottom = Clamp32(s.bottom - d);
        }
        double kx = double((int64_t(s.left) + s.right) >> 1), ky = double((int64_t(s.top) + s.bottom) >> 1);
        if (w & 1)
            kx -= 0.5;
        if (h & 1)
            ky -= 0.5;
        const double cx = (double(af.left) + double(af.right)) / 2.0, cy = (double(af.top) + double(af.bottom)) / 2.0;
        m.TranslateMatrix(float(cx - kx), float(cy - ky), 0.0f);
        return true;
    }
    case 2:
        // A picture without size would scale without end.
        if (nw <= 0 || nh <= 0)
            return false;
        m.Scale(float(afw / nw), float(afh / nh), 1.0f);
        m.TranslateMatrix(af.left - float(s.left), af.top - float(s.top), 0.0f);
        return true;
    case 3: {
        if (nw <= 0 || nh <= 0 || afw <= 0.0 || afh <= 0.0)
            return false;
        const float r = float(nw) / float(nh), q = float(afw) / float(afh);
        const double scale = q > r ? afh / nh : afw / nw;
        const double cx = (double(af.left) + double(af.right)) / 2.0, cy = (double(af.top) + double(af.bottom)) / 2.0;
        m.Scale(float(scale), float(scale), 1.0f);
        m.TranslateMatrix(float(cx - 0.5 * nw * scale), float(cy - 0.5 * nh * scale), 0.0f);
        return true;
    }
    default:
        return false;
    }
}

void RKGfxImageObject::DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& hostChain,
                                   const RKGfxDrawRequest& request)
{
    if (!m_image)
        return;
    if (!m_loaded) {
        if (!m_image->Load())
            return; // tried again at the next draw
        m_loaded = true;
    }
    RKGfxObjectRect a = GetArea();
    RKRect n(0, 0, 0, 0);
    m_image->GetRect(n);
    RKGfxTransformChain chain = hostChain;
    if (m_master || m_axisAligned) {
        RKGfxTransformChain* through = m_master ? MasterChain() : &chain;
        if (through)
            a.Transform(*through);
        const RKRect outer = a.GetOuterRect();
        a.SetFloatRect(RKFloatRect(float(outer.left), float(outer.top), float(outer.right), float(outer.bottom)));
        chain = RKGfxTransformChain();
    }
    const RKFloatRect af = a.GetRect();
    const RKRect ao = a.GetOuterRect();
    if (m_placement == 4) {
        DrawTiled(target, chain, request, af, ao, n);
        return;
    }
    RKRect s;
    RKGfxTransform m;
    if (!Place(m_placement, af, ao, n, m_offset, s, m))
        return;
    RKGfxTransformChain full;
    m.GetChain(full);
    full.Append(chain);
    // An icon without a scale is drawn at the system's size whatever the
    // chain: stretched or fitted, it takes the placement's scale for this
    // draw, and its own size again after it (for its bounds elsewhere).
    RKInterfacePtr<IRKGfxIconImage> icon;
    if ((m_placement == 2 || m_placement == 3) && m_image->QueryInterface(IID_IRKGfxIconImage, icon.GetVoidAddressOf()) &&
        icon) {
        const RKMatrix4x4& k = m.GetMatrix();
        icon->SetScale(k[0], k[5]);
        m_image->Draw(target, s, full, request);
        icon->SetScale(1.0f, 1.0f);
        return;
    }
    m_image->Draw(target, s, full, request);
}

void RKGfxImageObject::DrawTiled(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                 const RKGfxDrawRequest& request, const RKFloatRect& af, const RKRect& ao,
                                 const RKRect& n)
{
    const int32_t tw = n.right - n.left, th = n.bottom - n.top;
    const int32_t aw = RKGfxImageObjectDetail::Width(ao), ah = RKGfxImageObjectDetail::Height(ao);
    if (tw <= 0 || th <= 0 || aw <= 0 || ah <= 0)
        return;
    const int32_t columns = (aw - 1) / tw + 1, rows = (ah - 1) / th + 1;
    // Under a plain move, rows and columns wholly outside the request are
    // not drawn (they would paint nothing).
    int32_t firstRow = 0, lastRow = rows - 1, firstColumn = 0, lastColumn = columns - 1;
    if (chain.GetKindFlags() <= 1 && !request.updateRegion.IsInfinite()) {
        RKFloatPoint t;
        chain.GetTranslation(t);
        const RKRect b = request.updateRegion.GetBounds();
        if (b.IsEmpty())
            return;
        auto span = [](double from, double to, double origin, int32_t step, int32_t count, int32_t& first,
                       int32_t& last) {
            auto index = [&](double v) {
                double i = std::floor((v - origin) / step);
                return std::isfinite(i) ? int32_t(std::clamp(i, -1.0, double(count))) : 0;
            };
            first = std::clamp(index(from) - 1, 0, count - 1);
            last = std::clamp(index(to) + 1, 0, count - 1);
        };
        span(b.left - double(t.x), b.right - double(t.x), af.left, tw, columns, firstColumn, lastColumn);
        span(b.top - double(t.y), b.bottom - double(t.y), af.top, th, rows, firstRow, lastRow);
    }
    if (int64_t(lastRow - firstRow + 1) * int64_t(lastColumn - firstColumn + 1) > RKGfxImageObjectDetail::kMaxTiles)
        return;
    // A tile whose place, through a flat chain, lies outside the request
    // or covers no area paints nothing and is not drawn.
    const bool cull = !request.updateRegion.IsInfinite() && (chain.GetKindFlags() & 0x70) == 0;
    const RKRect bounds = request.updateRegion.GetBounds();
    if (cull && bounds.IsEmpty())
        return;
    auto shows = [&](float x, float y, int32_t w, int32_t h) {
        if (!cull)
            return true;
        float p[8] = {x, y, x + float(w), y, x, y + float(h), x + float(w), y + float(h)};
        chain.TransformPoints(p, 4);
        float minX = p[0], maxX = p[0], minY = p[1], maxY = p[1];
        for (int32_t i = 0; i < 8; i += 2) {
            if (!std::isfinite(p[i]) || !std::isfinite(p[i + 1]))
                return false;
            minX = std::min(minX, p[i]);
            maxX = std::max(maxX, p[i]);
            minY = std::min(minY, p[i + 1]);
            maxY = std::max(maxY, p[i + 1]);
        }
        return maxX > minX && maxY > minY && maxX > float(bounds.left) && minX < float(bounds.right) &&
               maxY > float(bounds.top) && minY < float(bounds.bottom);
    };
    // The places grow by whole tiles as floats; far into the area they are
    // reached by one step.
    auto advance = [](float from, int32_t steps, int32_t size) {
        if (steps > 4096)
            return float(double(from) + double(steps) * size);
        for (int32_t i = 0; i < steps; ++i)
            from += float(size);
        return from;
    };
    // Every tile that shows, with its source rectangle and place.
    auto eachTile = [&](auto&& visit) {
        RKRect s(n.left, n.top, n.left, th);
        float y = advance(af.top, firstRow, th);
        for (int32_t row = firstRow; row <= lastRow; ++row, y += float(th)) {
            s.bottom = th;
            if (row == rows - 1 && th != 1)
                s.bottom = RKGfxImageObjectDetail::RoundToEven(double(af.bottom) - double(y));
            s.right = tw;
            float x = advance(af.left, firstColumn, tw);
            for (int32_t column = firstColumn; column <= lastColumn; ++column, x += float(tw)) {
                if (column == columns - 1 && tw != 1)
                    s.right = RKGfxImageObjectDetail::RoundToEven(double(af.right) - double(x));
                if (shows(x, y, s.right - s.left, s.bottom - s.top))
                    visit(s, x, y);
            }
        }
    };
    // So many tiles on the target are damage, not a picture (tiny tiles
    // under a vanishing scale): nothing is drawn rather than hanging.
    int64_t shown = 0;
    eachTile([&](const RKRect&, float, float) { ++shown; });
    if (shown > RKGfxImageObjectDetail::kMaxShownTiles)
        return;
    eachTile([&](const RKRect& s, float x, float y) {
        RKGfxTransform m;
        m.Reset();
        m.Scale(1.0f, 1.0f, 1.0f);
        m.TranslateMatrix(x, y, 0.0f);
        RKGfxTransformChain full;
        m.GetChain(full);
        full.Append(chain);
        m_image->Draw(target, s, full, request);
    });
}

RKRect RKGfxImageObject::CoveredRect(const RKGfxObjectRect& a, const RKRect& n) const
{
    const RKRect ao = a.GetOuterRect();
    int32_t placement = m_placement;
    if (m_master && placement != 4)
        placement = 2;
    switch (placement) {
    case 0: {
        RKRect s = n;
        if (RKGfxImageObjectDetail::Width(s) > RKGfxImageObjectDetail::Width(ao))
            s.right = s.left + RKGfxImageObjectDetail::Width(ao);
        if (RKGfxImageObjectDetail::Height(s) > RKGfxImageObjectDetail::Height(ao))
            s.bottom = s.top + RKGfxImageObjectDetail::Height(ao);
        s.Offset(ao.left, ao.top);
        return s;
    }
    case 2:
    case 4:
        return ao;
    case 1:
    case 3: {
        // What the draw fills, kept within the area.
        RKRect s;
        RKGfxTransform m;
        if (!Place(placement, a.GetRect(), ao, n, RKFloatPoint(0.0f, 0.0f), s, m))
            return RKRect(0, 0, 0, 0);
        const RKMatrix4x4& k = m.GetMatrix();
        const RKFloatRect filled(float(s.left) * k[0] + k[3], float(s.top) * k[5] + k[7],
                                 float(s.right) * k[0] + k[3], float(s.bottom) * k[5] + k[7]);
        RKRect inner = RKGfxObjectRect::InnerRect(filled), out;
        if (!out.Intersect(inner, ao))
            return RKRect(0, 0, 0, 0);
        return out;
    }
    default:
        return RKRect(0, 0, 0, 0);
    }
}

void RKGfxImageObject::UpdateDrawState(RKGfxDrawContextState& state)
{
    if (!m_image) {
        state.flags = RKDrawStateExcluded;
        state.coverageKind = 2;
        return;
    }
    RKGfxRegion opaque;
    m_image->GetOpaqueRegion(opaque);
    RKGfxTransformChain* k = nullptr;
    if (m_master) {
        if (IRKGfxDrawContextHost* host = m_master->GetHost())
            k = host->GetTransformChain();
    } else if (GetHost()) {
        k = GetHost()->GetTransformChain();
    }
    RKRect n(0, 0, 0, 0);
    m_image->GetRect(n);
    RKRect b = CoveredRect(GetArea(), n);
    b.Inflate(-1, -1);
    opaque.ClipToRect(b);
    if (k)
        opaque.Transform(*k, false);
    if (!m_axisAligned && !m_master) {
        state.coverageKind = 0;
        state.coverage = opaque;
    }
    uint32_t flags = 0;
    if (m_image->IsCompositable() && !m_axisAligned) {
        flags |= RKDrawStateDirect;
        if (m_image->IsPixelImage())
            flags |= RKDrawStateAppliesOpacity;
    }
    if (m_image->IsLive())
        flags |= RKDrawStateAnimated;
    state.flags = flags;
}

void RKGfxImageObject::ReleaseSurfaces(uint32_t flags)
{
    auto* self = static_cast<IRKGfxImageObject*>(this);
    if (m_owner)
        m_owner->ReleaseCachedImage(int32_t(flags), self);
    if (m_image)
        m_image->ReleaseSurfaces(int32_t(flags), self);
    RKGfxObject::ReleaseSurfaces(flags);
}

void RKGfxImageObject::OnTransformChanged(uint32_t changes)
{
    if (m_master) {
        Refit();
        return;
    }
    if (changes == 0 || !m_image || !GetHost())
        return;
    RKGfxTransformChain* chain = GetHost()->GetTransformChain();
    if (chain && !m_image->CanDrawWith(*chain))
        SetCacheMode(kCacheWhole);
}

void RKGfxImageObject::OnObjectSizeChanged(IRKGfxGetObjectSize* source)
{
    if (m_master)
        Refit();
    RKGfxObject::OnObjectSizeChanged(source);
}

void RKGfxImageObject::Clone(RKInterfacePtr<IRKGfxImageObject>& out)
{
    auto* copy = new RKGfxImageObject;
    copy->m_master = this;
    copy->CopyState(*this);
    if (IRKGfxGetObjectSize* size = copy->GetSizeSource())
        size->AddSizeNotify(static_cast<IRKGfxObjectSizeNotify*>(copy));
    if (auto owner = RKGfxImageObjectDetail::OwnerOf(static_cast<IRKGfxObject*>(this)))
        owner->SetTransformChangeNotify(static_cast<IRKGfxTransformChangeNotify*>(copy));
    copy->m_placement = m_placement;
    out.Attach(static_cast<IRKGfxImageObject*>(copy));
    static_cast<IRKGfxObject*>(copy)->SetDepth(110);
    RKInterfacePtr<IRKGfxSession> session;
    if (GetHost())
        GetHost()->GetSession(session);
    copy->InitOnScreen(session.Get());
}

bool RKGfxImageObject::InitOnScreen(IRKGfxSession* session)
{
    if (!session)
        return false;
    RKInterfacePtr<IRKGfxDrawContextGroup> screen;
    if (auto s = session->GetScreen())
        s->QueryInterface(IID_IRKGfxDrawContextGroup, screen.GetVoidAddressOf());
    if (!screen || !AttachTo(screen.Get()))
        return false;
    Refit();
    return true;
}

void RKGfxImageObject::Refit()
{
    if (!m_master || !GetSizeSource())
        return;
    const RKGfxObjectRect& area = GetSizeSource()->GetObjectRect();
    RKGfxObjectRect moved = area;
    if (RKGfxTransformChain* chain = MasterChain())
        moved.Transform(*chain);
    const RKFloatRect& b = area.GetRect();
    const RKFloatRect& r = moved.GetRect();
    const float bw = b.right - b.left, bh = b.bottom - b.top;
    const float rw = r.right - r.left, rh = r.bottom - r.top;
    RKGfxTransform t;
    t.Scale(bw != 0.0f ? rw / bw : 1.0f, bh != 0.0f ? rh / bh : 1.0f, 1.0f);
    t.Offset((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f, 0.0f);
    if (auto owner = RKGfxImageObjectDetail::OwnerOf(GetHost()))
        owner->SetTransform(t);
}

IRKUnknown* RKCreateGfxImageObject(void*)
{
    return static_cast<IRKGfxObject*>(new RKGfxImageObject);
}
