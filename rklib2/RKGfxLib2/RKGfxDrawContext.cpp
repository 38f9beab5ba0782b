#include "rklib2/RKGfxLib2/RKGfxDrawContext.h"

#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKException.h"

RKGfxDrawContext::RKGfxDrawContext(IRKGfxDrawContextParent* parent, IRKGfxSession* session, bool)
    : m_parent(parent), m_session(session), m_state(this)
{
    if (parent)
        parent->AddChild(this);
}

RKGfxDrawContext::~RKGfxDrawContext() = default;

bool RKGfxDrawContext::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxDrawContext))
        return Answer(static_cast<IRKGfxDrawContext*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxTransformOwner))
        return Answer(static_cast<IRKGfxTransformOwner*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxInvalidate))
        return Answer(static_cast<IRKGfxInvalidate*>(this), out);
    *out = nullptr;
    return false;
}

RKGfxRegion RKGfxDrawContext::RegionOfBounds(const RKRect& bounds)
{
    // Through the union, which clips to the region extent.
    RKGfxRegion region;
    if (!bounds.IsUnset() && !bounds.IsEmpty())
        region.UnionRect(bounds);
    return region;
}

void RKGfxDrawContext::InvalidateBoundsInParent(bool force)
{
    if (!m_parent)
        return;
    RKRect bounds;
    GetBounds(bounds);
    m_parent->InvalidateFromChild(RegionOfBounds(bounds), this, force);
}

void RKGfxDrawContext::RaiseInParent(uint32_t mask)
{
    if (!m_parent)
        return;
    if (m_parentContext) {
        static_cast<IRKGfxDrawContext*>(m_parentContext)->SetChangedFlags(mask);
        return;
    }
    RKInterfacePtr<IRKGfxDrawContext> context;
    if (m_parent.QueryInto(IID_IRKGfxDrawContext, context))
        context->SetChangedFlags(mask);
}

void RKGfxDrawContext::Show(bool invalidate)
{
    if (m_state.visible)
        return;
    m_state.visible = true;
    m_state.Touch();
    if (invalidate && m_parent) {
        RaiseInParent(RKGfxChangeCoverage | RKGfxChangeComposition);
        InvalidateBoundsInParent(false);
    }
}

void RKGfxDrawContext::Hide(bool invalidate)
{
    if (!m_state.visible)
        return;
    m_state.visible = false;
    m_state.Touch();
    if (invalidate && m_parent) {
        RaiseInParent(RKGfxChangeCoverage | RKGfxChangeComposition);
        InvalidateBoundsInParent(true);
    }
}

void RKGfxDrawContext::SetDepth(int16_t depth, bool invalidate)
{
    if (m_depth == depth)
        return;
    m_depth = depth;
    if (!m_parent)
        return;
    // The parent may drop its last reference while re-inserting.
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    RKInterfacePtr<IRKGfxDrawContextParent> parent(m_parent);
    if (invalidate)
        InvalidateBoundsInParent(false);
    RKInterfacePtr<IRKGfxDrawContextGroup> group;
    if (parent.QueryInto(IID_IRKGfxDrawContextGroup, group))
        group->AddChild(this);
    RaiseInParent(RKGfxChangeAll);
    if (invalidate)
        InvalidateBoundsInParent(false);
}

void RKGfxDrawContext::SetParent(IRKGfxDrawContextParent* parent)
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    if (m_parent)
        m_parent->RemoveChild(this);
    m_parent = parent;
    m_parentContext = dynamic_cast<RKGfxDrawContext*>(parent);
    m_chainValid = false;
    if (m_parent)
        m_parent->AddChild(this);
    RaiseInParent(RKGfxChangeAll);
}

void RKGfxDrawContext::Close()
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    m_state.above = nullptr;
    m_state.below = nullptr;
    m_listener.Release();
    if (m_parent) {
        try {
            Hide(true);
            RKInterfacePtr<IRKGfxDrawContextParent> parent(m_parent);
            parent->RemoveChild(this);
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
    }
    m_parent.Release();
    m_parentContext = nullptr;
    m_session.Release();
}

void RKGfxDrawContext::InvalidateDeviceRegion(const RKGfxRegion& region)
{
    if (m_parent)
        m_parent->InvalidateFromChild(region, this, false);
}

void RKGfxDrawContext::SetPosition(const RKFloatPoint& point)
{
    RKGfxTransform copy(m_transform);
    RKFloatPoint offset;
    copy.GetOffset(offset);
    float dx = point.x - offset.x;
    float dy = point.y - offset.y;
    // A non-finite wish differs too (the comparison is false for NaN).
    if (!(dx == 0.0f) || !(dy == 0.0f)) {
        copy.Offset(dx, dy, 0.0f);
        SetTransform(copy);
    }
}

void RKGfxDrawContext::MoveAbove(IRKGfxDrawContext* other)
{
    if (m_parent)
        m_parent->MoveChildAbove(this, other);
}

void RKGfxDrawContext::MoveBelow(IRKGfxDrawContext* other)
{
    if (m_parent)
        m_parent->MoveChildBelow(this, other);
}

RKGfxDrawContextState* RKGfxDrawContext::GetDrawState(uint32_t mask)
{
    if (m_state.changedMask & mask)
        Update(m_state.changedMask);
    return &m_state;
}

RKGfxDrawContextState* RKGfxDrawContext::AccessDrawState(uint32_t mask)
{
    return GetDrawState(mask);
}

void RKGfxDrawContext::SetChangedFlags(uint32_t mask)
{
    m_state.changedMask |= mask;
    m_state.Touch();
    RaiseInParent(mask);
}

void RKGfxDrawContext::Offset(const RKPoint& point)
{
    m_state.coverage.Offset(point);
    m_state.Touch();
    if (!m_state.bounds.IsUnset())
        m_state.bounds.Offset(point.x, point.y);
}

void RKGfxDrawContext::OnTransformChanged(uint32_t changes)
{
    m_chainValid = false;
    SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    if (m_listener)
        m_listener->OnTransformChanged(changes);
}

RKGfxTransformChain* RKGfxDrawContext::GetTransformChain()
{
    if (m_chainValid || !m_parent)
        return &m_chain;
    RKInterfacePtr<IRKGfxTransformOwner> owner;
    RKGfxTransformChain* parentChain = nullptr;
    if (m_parent.QueryInto(IID_IRKGfxTransformOwner, owner))
        parentChain = owner->GetFullTransformChain();
    m_transform.FillChain(m_chain);
    if (parentChain)
        m_chain.Append(*parentChain);
    m_chainValid = true;
    return &m_chain;
}

void RKGfxDrawContext::SetTransform(const RKGfxTransform& transform)
{
    uint32_t bits = m_transform.CompareParts(transform);
    if (!bits)
        return;
    RKRect before;
    GetBounds(before);
    m_transform = transform;
    OnTransformChanged(bits);
    RKRect after;
    GetBounds(after);
    SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    if (!m_parent)
        return;
    m_parent->OnChildTransformChanged(this);
    RKGfxRegion region = RegionOfBounds(before);
    region.Union(RegionOfBounds(after));
    m_parent->InvalidateFromChild(region, this, false);
}

void RKGfxDrawContext::RemoveTransformChangeNotify(IRKGfxTransformChangeNotify* listener)
{
    if (m_listener.Get() == listener)
        m_listener.Release();
}

void RKGfxDrawContext::InvalidatePolygon(const RKFloatPoint* points, int32_t count)
{
    if (!points || count <= 0)
        return;
    std::unique_ptr<float[]> xy(new float[size_t(count) * 2]);
    for (int32_t i = 0; i < count; ++i) {
        xy[2 * i] = points[i].x;
        xy[2 * i + 1] = points[i].y;
    }
    GetFullTransformChain()->TransformPoints(xy.get(), count);
    std::unique_ptr<RKFloatPoint[]> moved(new RKFloatPoint[size_t(count)]);
    for (int32_t i = 0; i < count; ++i)
        moved[i].Set(xy[2 * i], xy[2 * i + 1]);
    RKFloatRect bounds = RKGfxObjectRect::BoundsOfPoints(moved.get(), count);
    InvalidateDeviceRect(RKGfxObjectRect::EnclosingRect(bounds));
}

void RKGfxDrawContext::InvalidateFloatRect(const RKFloatRect& r)
{
    RKFloatPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    InvalidatePolygon(corners, 4);
}

void RKGfxDrawContext::InvalidateRect(const RKRect& r)
{
    InvalidateFloatRect(RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom)));
}

void RKGfxDrawContext::InvalidateDevicePolygon(const RKFloatPoint* points, int32_t count)
{
    if (!points || count <= 0)
        return;
    InvalidateDeviceRect(RKGfxObjectRect::EnclosingRect(RKGfxObjectRect::BoundsOfPoints(points, count)));
}

void RKGfxDrawContext::InvalidateDeviceFloatRect(const RKFloatRect& rect)
{
    InvalidateDeviceRect(RKGfxObjectRect::EnclosingRect(rect));
}

void RKGfxDrawContext::InvalidateDeviceRect(const RKRect& rect)
{
    InvalidateDeviceRegion(RegionOfBounds(rect));
}
