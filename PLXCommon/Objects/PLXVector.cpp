#include "PLXCommon/Objects/PLXVector.h"

#include <bit>
#include <cmath>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXSubVectorPolygon.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKUtil2/RKRect.h"

namespace PLXVectorDetail {
RKFloatRect Sum(const RKFloatRect& a, const RKFloatRect& b)
{
    return RKFloatRect(a.left + b.left, a.top + b.top, a.right + b.right, a.bottom + b.bottom);
}

RKFloatRect Difference(const RKFloatRect& a, const RKFloatRect& b)
{
    return RKFloatRect(a.left - b.left, a.top - b.top, a.right - b.right, a.bottom - b.bottom);
}

RKFloatPoint CentreOf(const RKFloatRect& r)
{
    RKFloatPoint c;
    r.GetCenter(c);
    return c;
}

bool IsMovie(PLXRecursiveObjectContainer* o)
{
    return o && o->GetObjectCode().kind == 1 && o->GetObjectCode().classId == 35;
}
} // namespace PLXVectorDetail

using namespace PLXVectorDetail;

// ---- properties

// Framed: the unnamed properties record holds the active level's record,
// then the vector's bounds and flags.
void PLXVector::PLXVectorProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXActiveGraphicalObjectProperties::Read(file);
    auto fixed = [&]() { return R::Or([&] { return float(R::I32(file)) / 65536.0f; }, 0.0f); };
    designBounds.left = fixed();
    designBounds.top = fixed();
    designBounds.right = fixed();
    designBounds.bottom = fixed();
    isHotspot = R::Or([&] { return R::U8(file); }, uint8_t(0));
    if (file.GetVersion() >= kAdjustVersion) {
        auto real = [&]() { return R::Or([&] { return std::bit_cast<float>(R::U32(file)); }, 0.0f); };
        boundsAdjust.left = real();
        boundsAdjust.top = real();
        boundsAdjust.right = real();
        boundsAdjust.bottom = real();
    } else {
        boundsAdjust = RKFloatRect(1.0f, 0.0f, -1.0f, 0.0f);
    }
}

void PLXVector::PLXVectorProperties::ReadAlternate(RKFolderFile& file)
{
    using R = PLXFieldReader;
    for (int i = 0; i < 4; ++i)
        (void)R::Or([&] { return R::I32(file); }, 0);
    isHotspot = R::Or([&] { return R::U8(file); }, uint8_t(0));
}

void PLXVector::PLXVectorProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXVectorProperties*>(&other); o && o != this) {
        designBounds = o->designBounds;
        boundsAdjust = o->boundsAdjust;
        isHotspot = o->isHotspot;
    }
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

// ---- object

template <class F>
void PLXVector::EachPolygon(F f)
{
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* p = dynamic_cast<PLXSubVectorPolygon*>(c))
            f(*p);
}

PLXVector::PLXVectorProperties* PLXVector::GetVectorProperties()
{
    return dynamic_cast<PLXVectorProperties*>(GetProperties());
}

bool PLXVector::IsHotspot()
{
    PLXVectorProperties* p = GetVectorProperties();
    return p && p->isHotspot;
}

void PLXVector::RecomputeChildBounds()
{
    bool first = true;
    RKFloatRect adjust = m_boundsAdjust;
    EachPolygon([&](PLXSubVectorPolygon& p) {
        RKFloatRect r(0, 0, 0, 0);
        p.GetBounds(r, true);
        if (first) {
            m_childBounds = r;
            adjust = r;
        } else {
            m_childBounds.Union(r);
            adjust.Union(r);
        }
        first = false;
    });
    m_boundsAdjust = Difference(adjust, m_childBounds);
    if (PLXVectorProperties* props = GetVectorProperties())
        props->boundsAdjust = m_boundsAdjust;
    m_vectorFlags &= ~kBoundsStale;
}

void PLXVector::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXActiveGraphicalObject::Attach(pageInstance, flag);
    RecomputeChildBounds();
    if (PLXVectorProperties* props = GetVectorProperties()) {
        m_childBounds = props->designBounds;
        m_boundsAdjust = props->boundsAdjust;
    }
    if (m_boundsAdjust.left > 0.0f && m_boundsAdjust.right < 0.0f) {
        m_vectorFlags |= kBoundsStale;
        RecomputeChildBounds();
    }
}

void PLXVector::SetRect(const RKRect& rect, bool redraw)
{
    (void)redraw;
    bool keepWidth = false, keepHeight = false;
    const RKRect present = Rect();
    if (!IsInMovie() && (rect.Width() != present.Width() || rect.Height() != present.Height())) {
        EachPolygon([](PLXSubVectorPolygon& p) {
            p.SetScale(1.0f, 1.0f);
            if (auto* props = p.GetSubVectorPolygonProperties()) {
                props->SetCurrentFrame(p.GetCurrentFrame());
                p.SetOffset(props->GetStoredOffset());
            }
            p.UpdateTransform();
        });
        RecomputeChildBounds();
        const RKFloatRect b = Sum(m_childBounds, m_boundsAdjust);
        RKRect r;
        b.RoundToRect(r);
        const RKFloatRect d = Difference(RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom)),
                                         m_childBounds);
        const RKFloatRect t = Difference(
            RKFloatRect(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)), d);
        keepWidth = m_childBounds.Width() == 0.0f;
        keepHeight = m_childBounds.Height() == 0.0f;
        const float sx = keepWidth ? 1.0f : t.Width() / m_childBounds.Width();
        const float sy = keepHeight ? 1.0f : t.Height() / m_childBounds.Height();
        const RKFloatPoint c = CentreOf(m_boundsAdjust);
        EachPolygon([&](PLXSubVectorPolygon& p) {
            p.SetScale(sx, sy);
            RKFloatPoint o;
            if (auto* props = p.GetSubVectorPolygonProperties()) {
                props->SetCurrentFrame(p.GetCurrentFrame());
                o = props->GetStoredOffset();
            }
            p.SetOffset((o.x + c.x) * sx - c.x, (o.y + c.y) * sy - c.y);
            p.UpdateTransform();
        });
    }
    RKRect next = present;
    const bool unset = present == RKRect(0, 0, -1, -1) && !(rect == RKRect(0, 0, -1, -1));
    if (unset) {
        next = rect;
    } else {
        if (!keepWidth)
            next.left = rect.left, next.right = rect.right;
        if (!keepHeight)
            next.top = rect.top, next.bottom = rect.bottom;
    }
    SetRectOnly(next);
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        session->SetPosition(RKFloatRect(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)),
                             GetCentre());
    OnRectChanged(rect, false);
    UpdateScrollbars();
    OnMoved();
}

bool PLXVector::FitRectToChildren()
{
    const RKFloatPoint c = GetCentre();
    RecomputeChildBounds();
    RKFloatRect b = Sum(m_childBounds, m_boundsAdjust).Offset(c.x, c.y);
    const RKFloatPoint m = CentreOf(b);
    const RKFloatPoint d(m.x - c.x, m.y - c.y);
    if (d.x != 0.0f || d.y != 0.0f) {
        EachPolygon([&](PLXSubVectorPolygon& p) {
            p.MoveOtherFrames(RKFloatPoint(-d.x, -d.y));
            const RKFloatPoint o = p.GetOffset();
            p.SetOffset(o.x - d.x, o.y - d.y);
            p.UpdateTransform();
        });
        m_childBounds = m_childBounds.Offset(-d.x, -d.y);
        RKFloatPoint e = d;
        PLXActiveGraphicalObject::PointsToParent(&e.x, &e.y, 1, false);
        if (auto* parent = GetActiveParent()) {
            const RKFloatPoint pc = parent->GetCentre();
            e.x += pc.x;
            e.y += pc.y;
        }
        b = b.Offset(e.x - m.x, e.y - m.y);
        RKRect r;
        b.RoundToRect(r);
        SetRectOnly(r);
        StoreCentreOffset(CentreOf(b));
        if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
            session->SyncToObjectRect();
        m_vectorFlags &= ~kBoundsStale;
        return true;
    }
    RKRect r;
    b.RoundToRect(r);
    m_vectorFlags &= ~kBoundsStale;
    if (r == Rect())
        return false;
    SetRectOnly(r);
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        session->SyncToObjectRect();
    return true;
}

bool PLXVector::GetFittedRect(RKFloatRect& out)
{
    const bool changed = FitRectToChildren();
    const RKRect& r = Rect();
    out = RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
    return changed;
}

bool PLXVector::FitRectAndStoreDesignRect(bool flag)
{
    const bool changed = FitRectToChildren();
    if (flag) {
        RKRect r = Rect();
        if (PLXGraphicalObject* parent = GetGraphicalParent()) {
            const RKFloatPoint pc = parent->GetCentre();
            const int32_t px = int32_t(std::trunc(pc.x)), py = int32_t(std::trunc(pc.y));
            r = RKRect(r.left - px, r.top - py, r.right - px, r.bottom - py);
        }
        DesignRect() = r;
    }
    return changed;
}

RKFloatPoint PLXVector::CentreChildren()
{
    EachPolygon([](PLXSubVectorPolygon& p) { p.Recalculate(); });
    RecomputeChildBounds();
    const RKFloatPoint c = CentreOf(Sum(m_childBounds, m_boundsAdjust));
    EachPolygon([&](PLXSubVectorPolygon& p) {
        const RKFloatPoint o = p.GetOffset();
        p.SetOffset(o.x - c.x, o.y - c.y);
        p.UpdateTransform();
    });
    m_vectorFlags &= ~kBoundsStale;
    m_childBounds = m_childBounds.Offset(-c.x, -c.y);
    return RKFloatPoint(0, 0);
}

bool PLXVector::CentreChildrenMoved(int32_t unused)
{
    (void)unused;
    const RKFloatPoint c = CentreChildren();
    return !(c.x > -0.01f && c.x < 0.01f) || !(c.y > -0.01f && c.y < 0.01f);
}

bool PLXVector::AttachChildDrawables()
{
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    bool any = false, all = true;
    EachPolygon([&](PLXSubVectorPolygon& p) {
        any = true;
        RKInterfacePtr<IRKGfxDrawContextGroup> group = context ? context->GetDrawContextGroup() : nullptr;
        p.AttachDrawable(group.Get());
        if (!p.GetDrawable())
            all = false;
    });
    return any && all;
}

void PLXVector::BuildGraphics()
{
    PLXActiveGraphicalObject::BuildGraphics();
    IPLXObjectGraphicsSession* session = GetGraphicsSession();
    if (!session)
        return;
    AttachChildDrawables();
    PLXObjectContext* context = session->GetObjectContext();
    if (IsHotspot() && context && GetView() && GetView()->GetViewKind() != 1)
        context->SetOpacity(0);
}

void PLXVector::SetFrame(int32_t frame)
{
    EachPolygon([&](PLXSubVectorPolygon& p) { p.SetFrame(frame); });
    SyncToMovie();
}

void PLXVector::SyncToMovie()
{
    RecomputeChildBounds();
    const RKFloatPoint m = CentreOf(m_childBounds);
    const RKFloatRect b = Sum(m_childBounds, m_boundsAdjust);
    RKFloatPoint o(0, 0);
    if (auto* parent = dynamic_cast<PLXGraphicalObject*>(GetParent()); parent && IsMovie(parent))
        o = RKFloatPoint(float(parent->Rect().left), float(parent->Rect().top));
    if (m.x != 0.0f || m.y != 0.0f)
        EachPolygon([&](PLXSubVectorPolygon& p) {
            const RKFloatPoint off = p.GetOffset();
            p.SetOffset(off.x - m.x, off.y - m.y);
            p.UpdateTransform();
        });
    RKRect r;
    b.Offset(o.x, o.y).RoundToRect(r);
    SetRectOnly(r);
    if (IPLXObjectGraphicsSession* session = GetGraphicsSession())
        session->SyncToObjectRect();
    const RKFloatPoint c = CentreOf(b);
    StoreCentreOffset(RKFloatPoint(c.x + o.x, c.y + o.y));
}

void PLXVector::ApplyTemplateVector(IRKTemplateVector* vector)
{
    int32_t n = 0;
    EachPolygon([&](PLXSubVectorPolygon& p) { p.SetPolygon(n++, vector); });
}
