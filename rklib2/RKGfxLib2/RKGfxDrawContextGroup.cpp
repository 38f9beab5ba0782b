#include "rklib2/RKGfxLib2/RKGfxDrawContextGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKDXSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKGfxUtil/RKGfxTruncate.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKGfxDrawContextGroupDetail {

// Device origins stay well inside the region extent, so that moving a dirty
// set that covers everything by the difference of two origins cannot overflow.
constexpr int32_t kOriginLimit = 0x1fffffff;

int32_t ClampCoordinate(int64_t v)
{
    constexpr int64_t limit = 0x3fffffff;
    return int32_t(std::clamp<int64_t>(v, -limit, limit));
}

bool IsRectangle(const RKRect& r)
{
    return !r.IsUnset();
}

void Grow(RKRect& r, const RKRect& by)
{
    if (r.IsUnset())
        r = by;
    else
        r.Union(by);
}

// Left not past right, top not past bottom: unions of such rectangles are
// plain minima and maxima, never the unset marker.
bool IsNormal(const RKRect& r)
{
    return r.left <= r.right && r.top <= r.bottom;
}

// Calls f with the index of every byte that has a bit of mask set, in order,
// passing over eight bytes at a time where none has.
template <class F>
void EachByteWith(const std::vector<uint8_t>& bytes, uint8_t mask, F f)
{
    const size_t n = bytes.size();
    const uint64_t wide = uint64_t(mask) * 0x0101010101010101ull;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + k, 8);
        if (!(w & wide))
            continue;
        for (size_t j = k; j < k + 8; ++j)
            if (bytes[j] & mask)
                f(j);
    }
    for (; k < n; ++k)
        if (bytes[k] & mask)
            f(k);
}

RKGfxRegion RegionOf(const RKRect& r)
{
    RKGfxRegion region;
    if (!r.IsUnset() && !r.IsEmpty())
        region.UnionRect(r);
    return region;
}

} // namespace RKGfxDrawContextGroupDetail

namespace RKGfxGroupDetail = RKGfxDrawContextGroupDetail;

RKGfxDrawContextGroup::RKGfxDrawContextGroup(IRKGfxDrawContextParent* parent, IRKGfxSession* session, bool mostDerived)
    : RKGfxDrawContext(nullptr, session, mostDerived)
{
    // Joins the parent only once its state says it is a group.
    m_state.group = true;
    if (parent) {
        SetParentPointer(parent);
        parent->AddChild(this);
    }
}

RKGfxDrawContextGroup::~RKGfxDrawContextGroup()
{
    m_destroying = true;
    while (!m_children.IsEmpty()) {
        IRKGfxDrawContext* child = m_children.RemoveHead();
        m_members.erase(child);
        ForgetSlot(child);
        child->SetParent(nullptr);
        child->Release();
    }
    delete m_ownChain;
    if (m_surface)
        m_surface->Close();
    if (m_secondSurface)
        m_secondSurface->Close();
}

bool RKGfxDrawContextGroup::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKGfxDrawContextGroup))
        return Answer(static_cast<IRKGfxDrawContextGroup*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxObjectSizeNotify))
        return Answer(static_cast<IRKGfxObjectSizeNotify*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxSurfaceOwner))
        return Answer(static_cast<IRKGfxSurfaceOwner*>(this), out);
    if (IsEqualGUID(iid, IID_IRKGfxDrawContextParent))
        return Answer(static_cast<IRKGfxDrawContextParent*>(this), out);
    return RKGfxDrawContext::QueryInterface(iid, out);
}

// ---- dirty set helpers ----

void RKGfxDrawContextGroup::FillDirtyWhole()
{
    m_dirty.count = 1;
    m_dirty.slots[0] = RKRect(-kWhole, -kWhole, kWhole, kWhole);
}

bool RKGfxDrawContextGroup::DirtyIsEmpty() const
{
    for (int32_t i = 0; i < m_dirty.count; ++i)
        if (m_dirty.InUse(i))
            return false;
    return true;
}

void RKGfxDrawContextGroup::OffsetDirty(int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < m_dirty.count; ++i) {
        if (!m_dirty.InUse(i))
            continue;
        RKRect& r = m_dirty.slots[i];
        r.Set(RKGfxGroupDetail::ClampCoordinate(int64_t(r.left) + dx), RKGfxGroupDetail::ClampCoordinate(int64_t(r.top) + dy),
              RKGfxGroupDetail::ClampCoordinate(int64_t(r.right) + dx), RKGfxGroupDetail::ClampCoordinate(int64_t(r.bottom) + dy));
    }
}

// ---- children ----

IRKGfxDrawContext* RKGfxDrawContextGroup::GetNextChild(void*& position)
{
    auto p = static_cast<RKList<IRKGfxDrawContext*>::Position>(position);
    if (!p)
        return nullptr;
    IRKGfxDrawContext* child = m_children.GetNext(p);
    position = p;
    return child;
}

IRKGfxDrawContext* RKGfxDrawContextGroup::GetChildAbove(IRKGfxDrawContext* child)
{
    auto p = FindNode(child);
    return p && p->next ? p->next->value : nullptr;
}

IRKGfxDrawContext* RKGfxDrawContextGroup::GetChildBelow(IRKGfxDrawContext* child)
{
    auto p = FindNode(child);
    return p && p->prev ? p->prev->value : nullptr;
}

// A child about to be put in the list: held once more, and taken out of
// the list when it is a member already, or else counted afresh.
void RKGfxDrawContextGroup::TakeChild(IRKGfxDrawContext* child)
{
    child->AddRef();
    if (!m_members.insert(child).second) {
        if (auto p = FindNode(child)) {
            UnlinkNode(p);
            ForgetSlot(child);
            m_children.RemoveAt(p);
            child->Release();
        }
    } else {
        RKGfxDrawContextState* s = StateOf(child);
        s->countedBounds.SetInvalid();
        s->countPending = false;
        if (!s->group)
            m_onlyGroupsClipped = false;
    }
}

void RKGfxDrawContextGroup::AddChild(IRKGfxDrawContext* child)
{
    if (!child)
        return;
    TakeChild(child);
    int32_t depth = child->GetDepth();
    auto p = m_children.GetTailPosition();
    while (p && p->value->GetDepth() < depth)
        p = p->prev;
    if (p) {
        m_children.InsertAfter(child, p->value);
        p = p->next;
    } else {
        m_children.AddHead(child);
        p = m_children.GetHeadPosition();
    }
    LinkNode(p);
    NoteBoundsChanged(child);
    SetChangedFlags(RKGfxChangeComposition);
}

void RKGfxDrawContextGroup::AddChildBehind(IRKGfxDrawContext* child)
{
    if (!child)
        return;
    TakeChild(child);
    NoteBoundsChanged(child);
    SetChangedFlags(RKGfxChangeComposition);
    int32_t depth = child->GetDepth();
    auto p = m_children.GetHeadPosition();
    while (p && p->value->GetDepth() > depth)
        p = p->next;
    if (p) {
        m_children.InsertBefore(child, p->value);
        p = p->prev;
    } else {
        m_children.AddTail(child);
        p = m_children.GetTailPosition();
    }
    LinkNode(p);
}

// The links of a node just put in the list, and of its neighbours.
void RKGfxDrawContextGroup::LinkNode(RKList<IRKGfxDrawContext*>::Position p)
{
    if (m_listChanged)
        return;
    RKGfxDrawContextState* s = StateOf(p->value);
    RKGfxDrawContextState* below = p->prev ? StateOf(p->prev->value) : nullptr;
    RKGfxDrawContextState* above = p->next ? StateOf(p->next->value) : nullptr;
    // The last child goes after every slot (those past the one below are
    // children gone); one further down moves the slots above it along, and
    // where they are many the index is made afresh at the next walk.
    const size_t slot = !above ? m_index.keys.size() : below ? size_t(below->coverSlot) + 1 : 0;
    if ((below && below->coverIndex != &m_index) || slot > m_index.keys.size() || m_index.keys.size() - slot > 32) {
        m_listChanged = true;
        return;
    }
    s->below = below;
    s->above = above;
    if (below)
        below->above = s;
    if (above)
        above->below = s;
    ++m_indexEpoch;
    m_index.keys.insert(m_index.keys.begin() + std::ptrdiff_t(slot), CoverKey(s));
    m_index.states.insert(m_index.states.begin() + std::ptrdiff_t(slot), s);
    m_index.nodes.insert(m_index.nodes.begin() + std::ptrdiff_t(slot), p);
    // Visited, and so cleared of regions it may bring from elsewhere, in the next pass.
    m_index.drawKeys.insert(m_index.drawKeys.begin() + std::ptrdiff_t(slot), RKGfxCoverIndex::Always());
    m_index.drawBits.insert(m_index.drawBits.begin() + std::ptrdiff_t(slot), RKGfxCoverIndex::kDrawTouched);
    m_index.sumBits.insert(m_index.sumBits.begin() + std::ptrdiff_t(slot), RKGfxCoverIndex::kSumStale);
    for (size_t k = slot; k < m_index.states.size(); ++k)
        if (RKGfxDrawContextState* moved = m_index.states[k]) {
            moved->coverIndex = &m_index;
            moved->coverSlot = uint32_t(k);
        }
}

// Joins the neighbours of a node about to leave the list.
void RKGfxDrawContextGroup::UnlinkNode(RKList<IRKGfxDrawContext*>::Position p)
{
    if (m_listChanged)
        return;
    RKGfxDrawContextState* below = p->prev ? StateOf(p->prev->value) : nullptr;
    RKGfxDrawContextState* above = p->next ? StateOf(p->next->value) : nullptr;
    if (below)
        below->above = above;
    if (above)
        above->below = below;
    RKGfxDrawContextState* s = StateOf(p->value);
    const size_t slot = s->coverSlot;
    if (s->coverIndex != &m_index || slot >= m_index.states.size() || m_index.states[slot] != s) {
        m_listChanged = true;
        return;
    }
    // The slot stays, empty, so that the others keep theirs (a page's
    // children closing one by one from the back would each move them all).
    ++m_indexEpoch;
    m_index.keys[slot] = RKGfxCoverIndex::Never();
    m_index.states[slot] = nullptr;
    m_index.nodes[slot] = nullptr;
    m_index.drawKeys[slot] = RKGfxCoverIndex::Never();
    m_index.drawBits[slot] = 0;
    m_index.sumBits[slot] = 0;
    s->coverIndex = nullptr;
    if (++m_emptySlots > 16 && size_t(m_emptySlots) * 2 > m_index.keys.size())
        m_listChanged = true;
}

void RKGfxDrawContextGroup::ForgetSlot(IRKGfxDrawContext* child)
{
    RKGfxDrawContextState* s = StateOf(child);
    if (s->coverIndex == &m_index)
        s->coverIndex = nullptr;
}

RKList<IRKGfxDrawContext*>::Position RKGfxDrawContextGroup::FindNode(IRKGfxDrawContext* child)
{
    if (!m_listChanged && child) {
        const RKGfxDrawContextState* s = StateOf(child);
        if (s->coverIndex == &m_index && s->coverSlot < m_index.nodes.size()) {
            auto p = static_cast<RKList<IRKGfxDrawContext*>::Position>(m_index.nodes[s->coverSlot]);
            if (p && p->value == child)
                return p;
        }
    }
    return m_children.Find(child);
}

RKRect RKGfxDrawContextGroup::CoverKey(const RKGfxDrawContextState* s)
{
    if ((s->changedMask & (RKGfxChangeComposition | RKGfxChangeCoverage)) || (s->IsDrawn() && s->hasMargins))
        return RKGfxCoverIndex::Always();
    if (!s->IsDrawn() || s->coverageKind != 0)
        return RKGfxCoverIndex::Never();
    const int32_t kind = s->coverage.GetKind();
    if (kind == RKGfxRegion::kInfinite)
        return RKGfxCoverIndex::Always();
    if (kind == RKGfxRegion::kEmpty)
        return RKGfxCoverIndex::Never();
    return s->coverage.GetBounds();
}

void RKGfxDrawContextGroup::RemoveChild(IRKGfxDrawContext* child)
{
    if (m_members.erase(child)) {
        if (auto p = FindNode(child)) {
            if (!m_destroying)
                NoteChildLeaving(child);
            UnlinkNode(p);
            ForgetSlot(child);
            m_children.RemoveAt(p);
            child->Release();
        }
    }
    if (m_destroying)
        return;
    SetChangedFlags(RKGfxChangeAll);
    Recomposite(true);
}

void RKGfxDrawContextGroup::MoveChildAbove(IRKGfxDrawContext* child, IRKGfxDrawContext* other)
{
    if (child == other)
        return;
    m_listChanged = true;
    SetChangedFlags(RKGfxChangeComposition);
    if (!child || !other || child->GetDepth() != other->GetDepth())
        return;
    auto p = m_children.Find(child);
    if (!p || !m_children.Find(other))
        return;
    m_children.RemoveAt(p);
    m_children.InsertAfter(child, other);
}

void RKGfxDrawContextGroup::MoveChildBelow(IRKGfxDrawContext* child, IRKGfxDrawContext* other)
{
    if (child == other || !child || !other || child->GetDepth() != other->GetDepth())
        return;
    m_listChanged = true;
    SetChangedFlags(RKGfxChangeComposition);
    auto p = m_children.Find(child);
    if (!p || !m_children.Find(other))
        return;
    m_children.RemoveAt(p);
    m_children.InsertBefore(child, other);
}

void RKGfxDrawContextGroup::ReplaceChild(IRKGfxDrawContext* oldChild, IRKGfxDrawContext* newChild)
{
    if (!oldChild || !newChild || oldChild == newChild || !m_children.Find(oldChild))
        return;
    RKInterfacePtr<IRKGfxDrawContext> keepOld(oldChild);
    RKInterfacePtr<IRKGfxDrawContext> keepNew(newChild);
    m_listChanged = true;
    m_onlyGroupsClipped = false;
    // The new child leaves its old parent first, so that no two lists hold it.
    RKInterfacePtr<IRKGfxDrawContextParent> previous;
    newChild->GetParent(previous);
    if (previous && previous.Get() != static_cast<IRKGfxDrawContextParent*>(this))
        previous->RemoveChild(newChild);
    if (auto p = m_children.Find(newChild)) {
        m_children.RemoveAt(p);
        newChild->Release();
    }
    m_children.InsertBefore(newChild, oldChild);
    m_members.insert(newChild);
    newChild->AddRef();
    oldChild->SetParent(nullptr);
    if (auto p = m_children.Find(oldChild)) {
        m_children.RemoveAt(p);
        m_members.erase(oldChild);
        ForgetSlot(oldChild);
        oldChild->Release();
    }
    if (auto* context = dynamic_cast<RKGfxDrawContext*>(newChild))
        context->SetParentPointer(this);
    m_countAll = true;
    m_listChanged = true;
    SetChangedFlags(RKGfxChangeComposition);
}

bool RKGfxDrawContextGroup::CreateChildContext(RKREFCLSID clsid, RKInterfacePtr<IRKGfxDrawContext>* out)
{
    RKGfxDrawContext* made = nullptr;
    if (IsEqualGUID(clsid, CLSID_RKGfxDrawContextGroup))
        made = new RKGfxDrawContextGroup(this, m_session.Get());
    else if (IsEqualGUID(clsid, CLSID_RKGfxDrawContextHost))
        made = new RKGfxDrawContextHost(this, m_session.Get());
    else
        return false;
    if (out)
        *out = static_cast<IRKGfxDrawContext*>(made);
    made->Release();
    return true;
}

bool RKGfxDrawContextGroup::CreateChildAndQuery(RKREFCLSID clsid, RKREFIID iid, void** out)
{
    RKInterfacePtr<IRKGfxDrawContext> child;
    if (!CreateChildContext(clsid, &child)) {
        if (out)
            *out = nullptr;
        return false;
    }
    return child->QueryInterface(iid, out);
}

void RKGfxDrawContextGroup::RebuildLinks()
{
    ++m_indexEpoch;
    m_emptySlots = 0;
    m_index.keys.clear();
    m_index.states.clear();
    m_index.nodes.clear();
    m_index.drawKeys.clear();
    m_index.drawBits.clear();
    m_index.sumBits.clear();
    m_sumValid = false;
    RKGfxDrawContextState* previous = nullptr;
    for (auto p = m_children.GetHeadPosition(); p; p = p->next) {
        RKGfxDrawContextState* s = StateOf(p->value);
        s->below = previous;
        s->above = nullptr;
        if (previous)
            previous->above = s;
        previous = s;
        s->coverIndex = &m_index;
        s->coverSlot = uint32_t(m_index.states.size());
        m_index.keys.push_back(CoverKey(s));
        m_index.states.push_back(s);
        m_index.nodes.push_back(p);
        m_index.drawKeys.push_back(RKGfxCoverIndex::Always());
        const bool got = !s->drawRegion.IsEmpty() || !s->layer1.IsEmpty() || !s->layer2.IsEmpty();
        m_index.drawBits.push_back(got ? uint8_t(RKGfxCoverIndex::kGotRegion | RKGfxCoverIndex::kDrawTouched)
                                       : RKGfxCoverIndex::kDrawTouched);
        m_index.sumBits.push_back(RKGfxCoverIndex::kSumStale);
    }
    m_listChanged = false;
}

RKInterfacePtr<IRKGfxDrawContextGroup> RKGfxDrawContextGroup::GetAncestorGroup()
{
    RKInterfacePtr<IRKGfxDrawContextParent> node(m_parent);
    // Bounded: a tree deeper than this is a cycle.
    for (int32_t guard = 0; node && guard < 100000; ++guard) {
        RKInterfacePtr<IRKGfxDrawContextGroup> group;
        if (node.QueryInto(IID_IRKGfxDrawContextGroup, group))
            return group;
        RKInterfacePtr<IRKGfxDrawContext> context;
        if (!node.QueryInto(IID_IRKGfxDrawContext, context))
            break;
        RKInterfacePtr<IRKGfxDrawContextParent> next;
        context->GetParent(next);
        node = next;
    }
    return {};
}

// ---- rectangles and origin ----

RKPoint RKGfxDrawContextGroup::ComputeOrigin()
{
    float xy[2] = {0.0f, 0.0f};
    GetTransformChain()->TransformPoints(xy, 1);
    auto coordinate = [](float v) {
        if (!std::isfinite(v))
            return RKGfxGroupDetail::kOriginLimit;
        // Nearest, halves up: truncating toward zero would put -1 at 0.
        int32_t t = RKGfxTruncate(std::floor(double(v) + 0.5));
        return std::clamp(t, -RKGfxGroupDetail::kOriginLimit, RKGfxGroupDetail::kOriginLimit);
    };
    return RKPoint(coordinate(xy[0]), coordinate(xy[1]));
}

void RKGfxDrawContextGroup::NoteBoundsChanged(IRKGfxDrawContext* child, bool stale)
{
    if (stale)
        MarkRectsStale();
    if (m_countAll)
        return;
    // A clipping group's children count by a flag of their drawing state,
    // which changes unannounced: such a group counts them all.
    if (!child || IsClippedMode()) {
        m_countAll = true;
        return;
    }
    RKGfxDrawContextState* s = StateOf(child);
    if (s->countPending)
        return;
    s->countPending = true;
    m_recount.push_back(child);
    // Past a quarter of the children counting them all costs no more.
    if (m_recount.size() > 16 && m_recount.size() * 4 > size_t(m_children.GetCount()))
        m_countAll = true;
}

void RKGfxDrawContextGroup::NoteChildLeaving(IRKGfxDrawContext* child)
{
    if (m_countAll)
        return;
    RKGfxDrawContextState* s = StateOf(child);
    const RKRect& o = s->countedBounds;
    const RKRect& c = m_contentRect;
    if (s->countPending || !RKGfxGroupDetail::IsNormal(c)) {
        m_countAll = true;
        return;
    }
    if (o.IsUnset())
        return;
    // A child that reached no edge leaves the union as it was.
    if (!RKGfxGroupDetail::IsNormal(o) || o.left <= c.left || o.top <= c.top || o.right >= c.right || o.bottom >= c.bottom)
        m_countAll = true;
}

// Takes each noted child's counted bounds out of the union and its bounds now
// in; false where that cannot tell what a count of all would give (the child
// reached an edge it no longer reaches).
bool RKGfxDrawContextGroup::CountChangedChildren()
{
    RKRect c = m_contentRect;
    bool clipped = IsClippedMode();
    if ((!clipped && m_clipRect != c) || !RKGfxGroupDetail::IsNormal(c))
        return false;
    for (IRKGfxDrawContext* child : m_recount) {
        RKGfxDrawContextState* s = StateOf(child);
        RKRect n;
        child->GetBounds(n);
        const RKRect o = s->countedBounds;
        bool counts = RKGfxGroupDetail::IsRectangle(n) && (!clipped || child->GetDrawState(RKGfxChangeComposition)->unclipped);
        if (!counts)
            n.SetInvalid();
        if ((counts && !RKGfxGroupDetail::IsNormal(n)) || (!o.IsUnset() && !RKGfxGroupDetail::IsNormal(o)))
            return false;
        if (!o.IsUnset()) {
            bool keeps = (o.left > c.left || (counts && n.left <= o.left)) && (o.top > c.top || (counts && n.top <= o.top)) &&
                         (o.right < c.right || (counts && n.right >= o.right)) &&
                         (o.bottom < c.bottom || (counts && n.bottom >= o.bottom));
            if (!keeps)
                return false;
        }
        if (counts)
            c.Union(n);
        s->countedBounds = n;
        s->countPending = false;
    }
    m_contentRect = c;
    if (!clipped)
        m_clipRect = c;
    return true;
}

void RKGfxDrawContextGroup::RecomputeRects(bool changed)
{
    RKRect oldContent = m_contentRect;
    bool counted = changed && !m_countAll && !m_originStale && CountChangedChildren();
    if (!counted) {
        CountAllChildren();
    }
    m_recount.clear();
    FinishRects(oldContent);
}

void RKGfxDrawContextGroup::CountAllChildren()
{
    if (m_sizeSource) {
        m_objectArea = m_sizeSource->GetObjectRect();
        if (IsTransformedMode()) {
            m_contentRect = RKGfxObjectRect::EnclosingRect(m_objectArea.GetRect());
        } else {
            m_objectArea.Transform(*GetTransformChain());
            m_contentRect = m_objectArea.GetOuterRect();
        }
        m_clipRect = m_contentRect;
    } else {
        m_contentRect.SetInvalid();
        m_clipRect.SetInvalid();
    }
    bool clipped = IsClippedMode();
    bool normal = true;
    // Clipping, with only groups in it since it last counted them all, the
    // group counts nothing but its own area: its children's counts are unset.
    if (clipped && m_onlyGroupsClipped) {
        m_countAll = false;
        return;
    }
    bool onlyGroups = true;
    for (auto p = m_children.GetHeadPosition(); p; p = p->next) {
        RKGfxDrawContextState* s = StateOf(p->value);
        onlyGroups = onlyGroups && s->group;
        s->countedBounds.SetInvalid();
        s->countPending = false;
        // Not asked for bounds it could never count by (a page of objects
        // attached one by one would have each count all the others).
        if (clipped && s->group)
            continue;
        RKRect b;
        p->value->GetBounds(b);
        if (!RKGfxGroupDetail::IsRectangle(b))
            continue;
        if (!clipped) {
            RKGfxGroupDetail::Grow(m_clipRect, b);
        } else if (!p->value->GetDrawState(RKGfxChangeComposition)->unclipped) {
            continue;
        }
        s->countedBounds = b;
        normal = normal && RKGfxGroupDetail::IsNormal(b);
        RKGfxGroupDetail::Grow(m_contentRect, b);
    }
    m_countAll = !normal;
    m_onlyGroupsClipped = clipped && onlyGroups;
}

void RKGfxDrawContextGroup::FinishRects(const RKRect& oldContent)
{
    m_rectsStale = false;
    m_originStale = false;
    m_rebuild = true;
    RKPoint origin = ComputeOrigin();
    // While the origin is pinned nothing the children did could be recorded.
    if (std::abs(origin.x) == RKGfxGroupDetail::kOriginLimit || std::abs(origin.y) == RKGfxGroupDetail::kOriginLimit ||
        std::abs(m_origin.x) == RKGfxGroupDetail::kOriginLimit || std::abs(m_origin.y) == RKGfxGroupDetail::kOriginLimit)
        m_redrawAll = true;
    OffsetDirty(origin.x - m_origin.x, origin.y - m_origin.y);
    m_pendingShift.x += origin.x - m_origin.x;
    m_pendingShift.y += origin.y - m_origin.y;
    for (int32_t i = 0; i < m_dirty.count; ++i)
        if (m_dirty.InUse(i))
            m_dirty.slots[i].Set(RKGfxGroupDetail::ClampCoordinate(int64_t(m_dirty.slots[i].left) - 1),
                                 RKGfxGroupDetail::ClampCoordinate(int64_t(m_dirty.slots[i].top) - 1),
                                 RKGfxGroupDetail::ClampCoordinate(int64_t(m_dirty.slots[i].right) + 1),
                                 RKGfxGroupDetail::ClampCoordinate(int64_t(m_dirty.slots[i].bottom) + 1));
    SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    m_origin = origin;
    if (m_contentRect != oldContent) {
        for (auto p = m_children.GetHeadPosition(); p; p = p->next)
            if (auto* group = dynamic_cast<RKGfxDrawContextGroup*>(p->value))
                group->m_rebuild = true;
    }
}

void RKGfxDrawContextGroup::EnsureRects()
{
    if (m_rectsStale) {
        RecomputeRects(true);
        return;
    }
    if (!m_originStale)
        return;
    m_originStale = false;
    if (IsTransformedMode())
        return;
    RKPoint origin = ComputeOrigin();
    int32_t dx = origin.x - m_origin.x;
    int32_t dy = origin.y - m_origin.y;
    // A pinned origin (a non-finite or huge move) says nothing about where
    // the children went: ask them.
    if (std::abs(origin.x) == RKGfxGroupDetail::kOriginLimit || std::abs(origin.y) == RKGfxGroupDetail::kOriginLimit ||
        std::abs(m_origin.x) == RKGfxGroupDetail::kOriginLimit || std::abs(m_origin.y) == RKGfxGroupDetail::kOriginLimit) {
        RecomputeRects();
        return;
    }
    if (RKGfxGroupDetail::IsRectangle(m_contentRect))
        m_contentRect.Offset(dx, dy);
    if (RKGfxGroupDetail::IsRectangle(m_clipRect))
        m_clipRect.Offset(dx, dy);
    m_rebuild = true;
    OffsetDirty(dx, dy);
    m_pendingShift.x += dx;
    m_pendingShift.y += dy;
    m_origin = origin;
}

const RKRect& RKGfxDrawContextGroup::GetContentRect()
{
    EnsureRects();
    return m_contentRect;
}

const RKRect& RKGfxDrawContextGroup::GetClipRectangle()
{
    EnsureRects();
    return m_clipRect;
}

void RKGfxDrawContextGroup::GetBounds(RKRect& out)
{
    EnsureRects();
    if (!IsTransformedMode() || !RKGfxGroupDetail::IsRectangle(m_contentRect)) {
        out = m_contentRect;
        return;
    }
    RKGfxObjectRect area;
    area.SetRect(m_contentRect);
    area.Transform(*GetTransformChain());
    out = RKGfxObjectRect::EnclosingRect(area.GetRect());
}

RKGfxTransformChain* RKGfxDrawContextGroup::GetFullTransformChain()
{
    if (IsTransformedMode() && m_ownChain)
        return m_ownChain;
    return GetTransformChain();
}

// ---- notifications ----

void RKGfxDrawContextGroup::OnChildTransformChanged(IRKGfxDrawContext* child)
{
    // Hidden children count too: their bounds are part of the content
    // rectangle, which must not stay stale until they are shown.
    if (!child)
        return;
    if (m_mode != RKGfxGroupDirect && m_mode != RKGfxGroupBuffered) {
        // Counted again whenever the rectangles next are.
        NoteBoundsChanged(m_members.count(child) ? child : nullptr, false);
        SetChangedFlags(RKGfxChangeCoverage);
        return;
    }
    NoteBoundsChanged(m_members.count(child) ? child : nullptr);
    SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    if (m_parent)
        m_parent->OnChildTransformChanged(this);
}

void RKGfxDrawContextGroup::RequestRecomposite(IRKGfxDrawContext* requester, bool propagate)
{
    bool member = requester && m_members.count(requester);
    if (requester && IsClippedMode()) {
        // Counted again whenever the rectangles next are.
        if (member)
            NoteBoundsChanged(requester, false);
        return;
    }
    NoteBoundsChanged(member ? requester : nullptr);
    Recomposite(propagate);
}

void RKGfxDrawContextGroup::MarkRectsStale()
{
    if (m_rectsStale)
        return;
    m_rectsStale = true;
    // The bounds the parent's index keeps for this group may change.
    m_state.Touch();
    // The parent group counts this one again whenever it next counts, as it
    // would had it counted all its children.
    if (auto* group = dynamic_cast<RKGfxDrawContextGroup*>(m_parent.Get()))
        if (group->m_members.count(this))
            group->NoteBoundsChanged(this, false);
}

void RKGfxDrawContextGroup::Recomposite(bool propagate)
{
    MarkRectsStale();
    SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    if (propagate && m_parent)
        m_parent->RequestRecomposite(this, true);
}

bool RKGfxDrawContextGroup::GetClipRect(RKRect& out)
{
    if (IsTransformedMode() || !m_parent)
        return false;
    return m_parent->GetClipRect(out);
}

void RKGfxDrawContextGroup::InvalidateFromChild(const RKGfxRegion& region, IRKGfxDrawContext* child, bool force)
{
    if (!child)
        return;
    if (!child->IsVisible() && !force)
        return;
    if (!m_state.visible) {
        // Nothing of a hidden group shows, so the children above clip
        // nothing: the region is marked as it is (a page's objects closing
        // one by one under a hidden group would otherwise each walk all the
        // others).
        MarkFromChild(region);
        return;
    }
    if (m_listChanged)
        RebuildLinks();
    // Only the children above clip the region: the child's own state is
    // brought up to date when it is next drawn or asked about, not here (a
    // group of many children would otherwise sum them all up again on every
    // change of one of them).
    // One walk up the siblings (they are many and each its own heap object):
    // every changed one is brought up to date, as before any clipping, and
    // the ones drawn clip the region until nothing of it is left. A
    // sibling's own state does not depend on the others', so the order of
    // the two steps does not matter.
    RKGfxDrawContextState* state = child->GetDrawState(0);
    RKGfxRegion work(region);
    // A group's many children are mostly apart: the ones whose opaque area
    // misses the remaining region are passed over here without a region
    // operation (Subtract would leave the region as it is).
    RKRect left = work.GetBounds();
    auto visit = [&work, &left](RKGfxDrawContextState* s) {
        if (s->changedMask & (RKGfxChangeComposition | RKGfxChangeCoverage))
            s->owner->AccessDrawState(RKGfxChangeComposition | RKGfxChangeCoverage);
        if (work.IsEmpty() || !s->IsDrawn())
            return;
        if (s->coverageKind == 0) {
            const int32_t kind = s->coverage.GetKind();
            if (kind == RKGfxRegion::kInfinite) {
                work.SetEmpty();
            } else if (kind != RKGfxRegion::kEmpty) {
                const RKRect& b = s->coverage.GetBounds();
                if (b.left < left.right && left.left < b.right && b.top < left.bottom && left.top < b.bottom) {
                    work.Subtract(s->coverage);
                    left = work.GetBounds();
                }
            }
        }
        if (s->hasMargins) {
            work.Inflate(s->marginLeft, s->marginTop, s->marginRight, s->marginBottom);
            left = work.GetBounds();
        }
    };
    RKGfxDrawContextState* s = state->above;
    if (state->coverIndex == &m_index) {
        // The index names the siblings whose cover rectangle meets what is
        // left; the others would be passed over below. Once nothing is left,
        // only the ones with changes to bring up to date (their rectangle
        // is everything) are still visited, through a rectangle that meets
        // no other.
        const RKRect none(INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX);
        const uint32_t epoch = m_indexEpoch;
        s = nullptr;
        RKRect probe = work.IsEmpty() ? none : left;
        for (size_t k = size_t(state->coverSlot) + 1; k < m_index.keys.size(); ++k) {
            const RKRect& b = m_index.keys[k];
            if (!(b.left < probe.right && probe.left < b.right && b.top < probe.bottom && probe.top < b.bottom))
                continue;
            RKGfxDrawContextState* sibling = m_index.states[k];
            if (!sibling)
                continue;
            visit(sibling);
            if (m_indexEpoch != epoch) {
                // The list changed under the walk: on by the links.
                s = sibling->above;
                break;
            }
            m_index.keys[k] = CoverKey(sibling);
            probe = work.IsEmpty() ? none : left;
        }
    }
    for (; s; s = s->above)
        visit(s);
    if (!work.IsEmpty())
        MarkFromChild(work);
}

void RKGfxDrawContextGroup::MarkFromChild(const RKGfxRegion& region)
{
    if (m_holds == 0) {
        InvalidateDeviceRegion(region);
        return;
    }
    m_held.Union(region);
}

void RKGfxDrawContextGroup::HoldInvalidation(bool hold)
{
    if (hold) {
        ++m_holds;
        return;
    }
    if (m_holds == 0 || --m_holds > 0)
        return;
    // What the children marked meanwhile goes up once, as one region.
    RKGfxRegion held(m_held);
    m_held.SetEmpty();
    if (!held.IsEmpty())
        InvalidateDeviceRegion(held);
}

void RKGfxDrawContextGroup::InvalidateDeviceRegion(const RKGfxRegion& region)
{
    if (IsTransformedMode()) {
        RKGfxRegion clipped(region);
        const RKRect& content = GetContentRect();
        if (RKGfxGroupDetail::IsRectangle(content))
            clipped.ClipToRect(content);
        else
            clipped.SetEmpty();
        if (!clipped.IsEmpty()) {
            m_dirty.AddRegion(clipped);
            if (m_parent) {
                RKGfxRegion moved(clipped);
                moved.Transform(*GetTransformChain(), true);
                m_parent->InvalidateFromChild(moved, this, false);
            }
        }
    } else {
        RKGfxDrawContext::InvalidateDeviceRegion(region);
        if (IsBufferedMode())
            m_dirty.AddRegion(region);
    }
    if (m_secondSurface)
        m_secondStale.Union(m_dirty.ToRegion());
}

void RKGfxDrawContextGroup::OnTransformChanged(uint32_t changes)
{
    RKGfxDrawContext::OnTransformChanged(changes);
    if (IsTransformedMode()) {
        changes = RKGfxTransform::kOffsetDiffers;
    } else {
        std::vector<RKInterfacePtr<IRKGfxDrawContext>> children;
        for (auto p = m_children.GetHeadPosition(); p; p = p->next)
            children.emplace_back(p->value);
        for (auto& child : children) {
            RKInterfacePtr<IRKGfxTransformOwner> owner;
            if (child.QueryInto(IID_IRKGfxTransformOwner, owner))
                owner->OnTransformChanged(changes);
        }
    }
    if (changes == RKGfxTransform::kOffsetDiffers) {
        m_originStale = true;
        return;
    }
    RequestRecomposite(nullptr, false);
    SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    if (IsBufferedMode()) {
        FillDirtyWhole();
        m_secondStale.SetInfinite();
    }
}

void RKGfxDrawContextGroup::SetTransform(const RKGfxTransform& transform)
{
    // The same transform again changes nothing: its bounds are not taken.
    uint32_t bits = m_transform.CompareParts(transform);
    if (!bits)
        return;
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    RKRect before;
    GetBounds(before);
    // A move alone tells the parent the old and the new area at once, after
    // the move: the children above cut both the same way, and a group of
    // many moving children walks its list once a move instead of twice.
    const bool moveOnly = bits == RKGfxTransform::kOffsetDiffers;
    if (m_parent && !moveOnly)
        m_parent->InvalidateFromChild(RKGfxGroupDetail::RegionOf(before), this, false);
    m_transform = transform;
    OnTransformChanged(bits);
    if (moveOnly) {
        SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
    } else {
        RequestRecomposite(nullptr, true);
        SetChangedFlags(RKGfxChangeBounds | RKGfxChangeCoverage);
        InvalidateFromChild(RKGfxGroupDetail::RegionOf(m_state.bounds), this, false);
    }
    if (m_parent)
        m_parent->OnChildTransformChanged(this);
    Update(RKGfxChangeBounds);
    if (m_parent) {
        RKGfxRegion now = RKGfxGroupDetail::RegionOf(m_state.bounds);
        if (moveOnly)
            now.Union(RKGfxGroupDetail::RegionOf(before));
        m_parent->InvalidateFromChild(now, this, false);
    }
}

void RKGfxDrawContextGroup::OnObjectSizeChanged(IRKGfxGetObjectSize* source)
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    // A descendant's change reached this group as a recomposite its child
    // asked for, which noted the child: only the group's own area needs all.
    bool own = source == m_sizeSource.Get() || IsClippedMode();
    if (m_parent && RKGfxGroupDetail::IsRectangle(m_state.bounds)) {
        m_parent->InvalidateFromChild(RKGfxGroupDetail::RegionOf(m_state.bounds), this, false);
        if (own)
            NoteBoundsChanged(nullptr);
        Recomposite(true);
        RKRect now;
        GetBounds(now);
        m_parent->InvalidateFromChild(RKGfxGroupDetail::RegionOf(now), this, false);
    } else {
        if (own)
            NoteBoundsChanged(nullptr);
        Recomposite(true);
    }
    RKInterfacePtr<IRKGfxObjectSizeNotify> notify;
    if (m_parent.QueryInto(IID_IRKGfxObjectSizeNotify, notify))
        notify->OnObjectSizeChanged(source);
}

// ---- frame preparation ----

void RKGfxDrawContextGroup::Update(uint32_t flags)
{
    m_state.Touch();
    if (flags & RKGfxChangeCoverage) {
        m_state.coverage.SetEmpty();
        m_state.coverageKind = 0;
        m_state.flags = 0;
    }
    if (m_listChanged)
        RebuildLinks();
    if (flags & RKGfxChangeBounds)
        GetBounds(m_state.bounds);
    flags |= RKGfxChangeComposition;
    m_summary = m_animationCount > 0 ? 0x02 : 0;
    bool drawThrough = true;
    int32_t counted = 0;
    bool appliesOpacity = false;
    int64_t quarter = RKGfxGroupDetail::IsRectangle(m_state.bounds) ? RKGfxRegion::Area(m_state.bounds) / 4 : 0;
    const bool wantCoverage = (flags & RKGfxChangeCoverage) && m_opacity == 255;
    if (!SummaryFromIndex(flags, quarter, wantCoverage, counted, drawThrough, appliesOpacity)) {
        const uint32_t epoch = m_indexEpoch;
        // The links are current (made afresh above): the walk reads each
        // child's state alone, not its list node and its object as well.
        RKGfxDrawContextState* next = m_children.IsEmpty() ? nullptr : StateOf(m_children.GetHead());
        for (RKGfxDrawContextState* s = next; s; s = next) {
            next = s->above;
            s = s->owner->RKGfxDrawContext::GetDrawState(flags);
            if (s->coverIndex == &m_index && s->coverSlot < m_index.sumBits.size())
                m_index.sumBits[s->coverSlot] = SumBitsOf(s, quarter);
            if (!s->IsDrawn())
                continue;
            ++counted;
            if (wantCoverage) {
                if (s->coverageKind == 0 && !s->coverage.IsEmpty()) {
                    int32_t n = 0;
                    const RKRect* rects = s->coverage.GetRects(&n);
                    for (int32_t i = 0; i < n; ++i)
                        if (RKGfxRegion::Area(rects[i]) >= quarter)
                            m_state.coverage.UnionRect(rects[i]);
                } else if (s->coverageKind == 1) {
                    m_state.coverage.Intersect(s->coverage);
                }
            }
            if (s->flags & RKDrawStateAnimated)
                m_summary |= 0x02;
            if (!(s->flags & RKDrawStateDirect)) {
                m_summary |= 0x01;
                drawThrough = false;
            }
            if (s->flags & RKDrawStateNeedsBuffer)
                drawThrough = false;
            if (s->flags & RKDrawStateAppliesOpacity)
                appliesOpacity = true;
            if (s->hasMargins)
                m_summary |= 0x04;
        }
        // Every child read with nothing changing the list meanwhile: the
        // index holds what each gave.
        m_sumValid = !m_listChanged && m_indexEpoch == epoch;
        m_sumQuarter = quarter;
    }
    if (m_summary & 0x01)
        drawThrough = false;
    if (m_opacity == 255) {
        RKRect bounds;
        GetBounds(bounds);
        if (RKGfxGroupDetail::IsRectangle(bounds))
            m_state.coverage.ClipToRect(bounds);
        else
            m_state.coverage.SetEmpty();
        if (IsTransformedMode()) {
            m_state.coverage.Transform(*GetTransformChain(), false);
        } else if ((m_summary & 0x01) && m_sizeSource) {
            RKGfxObjectRect area(m_sizeSource->GetObjectRect());
            area.Transform(*GetTransformChain());
            RKRect inner = area.GetInnerRect();
            if (RKGfxGroupDetail::IsRectangle(inner))
                m_state.coverage.ClipToRect(inner);
            else
                m_state.coverage.SetEmpty();
        }
    } else if ((m_summary & 0x02) && !(counted == 1 && appliesOpacity)) {
        drawThrough = false;
    }
    if (IsTransformedMode())
        drawThrough = false;
    if (!drawThrough)
        m_summary &= ~0x02u;
    if (m_summary & 0x02)
        m_state.flags |= RKDrawStateAnimated;
    if (IsBufferedMode() || IsTransformedMode())
        m_state.flags |= RKDrawStateAppliesOpacity;
    m_state.changedMask &= ~flags;
    m_state.Touch();
}

uint8_t RKGfxDrawContextGroup::SumBitsOf(const RKGfxDrawContextState* s, int64_t quarter)
{
    // A child with changes still to bring up to date is read again next time.
    uint8_t bits = s->changedMask ? RKGfxCoverIndex::kSumStale : uint8_t(0);
    if (!s->IsDrawn())
        return bits;
    bits |= RKGfxCoverIndex::kSumDrawn;
    if (s->flags & RKDrawStateAnimated)
        bits |= RKGfxCoverIndex::kSumAnimated;
    if (!(s->flags & RKDrawStateDirect))
        bits |= RKGfxCoverIndex::kSumNotDirect;
    if (s->flags & RKDrawStateNeedsBuffer)
        bits |= RKGfxCoverIndex::kSumNeedsBuffer;
    if (s->flags & RKDrawStateAppliesOpacity)
        bits |= RKGfxCoverIndex::kSumAppliesOpacity;
    if (s->hasMargins)
        bits |= RKGfxCoverIndex::kSumMargins;
    if (s->coverageKind == 1) {
        bits |= RKGfxCoverIndex::kSumCovers;
    } else if (s->coverageKind == 0 && !s->coverage.IsEmpty()) {
        int32_t n = 0;
        const RKRect* rects = s->coverage.GetRects(&n);
        for (int32_t i = 0; i < n; ++i)
            if (RKGfxRegion::Area(rects[i]) >= quarter) {
                bits |= RKGfxCoverIndex::kSumCovers;
                break;
            }
    }
    return bits;
}

bool RKGfxDrawContextGroup::SummaryFromIndex(uint32_t flags, int64_t quarter, bool wantCoverage, int32_t& counted,
                                             bool& drawThrough, bool& appliesOpacity)
{
    if (m_plainDrawWalk || !m_sumValid || m_sumQuarter != quarter || m_listChanged)
        return false;
    const uint32_t epoch = m_indexEpoch;
    const size_t n = m_index.sumBits.size();
    // Only the children changed since they were last read are brought up to
    // date and read again, in their order, as the walk over all would.
    bool changed = false;
    RKGfxGroupDetail::EachByteWith(m_index.sumBits, RKGfxCoverIndex::kSumStale, [&](size_t k) {
        if (changed)
            return;
        RKGfxDrawContextState* s = m_index.states[k];
        if (!s) {
            m_index.sumBits[k] = 0;
            return;
        }
        s = s->owner->RKGfxDrawContext::GetDrawState(flags);
        if (m_listChanged || m_indexEpoch != epoch) {
            changed = true;
            return;
        }
        m_index.sumBits[k] = SumBitsOf(s, quarter);
    });
    if (changed)
        return false;
    // A child not drawn has no bit but the stale one: the union of all the
    // bytes is that of the drawn ones, and their count that of the drawn bit.
    uint64_t anyWord = 0;
    int32_t drawn = 0;
    const uint8_t* bytes = m_index.sumBits.data();
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + k, 8);
        anyWord |= w;
        // Eight bits of 0 or 1 summed by one multiplication.
        drawn += int32_t(((w & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
    }
    uint8_t any = 0;
    for (; k < n; ++k) {
        any |= bytes[k];
        drawn += bytes[k] & RKGfxCoverIndex::kSumDrawn;
    }
    for (int shift = 0; shift < 64; shift += 8)
        any |= uint8_t(anyWord >> shift);
    any = uint8_t(any & ~RKGfxCoverIndex::kSumStale);
    // A coverage that adds to the group's or cuts it is summed in order by the walk.
    if (wantCoverage && (any & RKGfxCoverIndex::kSumCovers))
        return false;
    counted = drawn;
    if (any & RKGfxCoverIndex::kSumAnimated)
        m_summary |= 0x02;
    if (any & RKGfxCoverIndex::kSumNotDirect) {
        m_summary |= 0x01;
        drawThrough = false;
    }
    if (any & RKGfxCoverIndex::kSumNeedsBuffer)
        drawThrough = false;
    if (any & RKGfxCoverIndex::kSumAppliesOpacity)
        appliesOpacity = true;
    if (any & RKGfxCoverIndex::kSumMargins)
        m_summary |= 0x04;
    return true;
}

// ---- modes and settings ----

void RKGfxDrawContextGroup::SetMode(int32_t mode)
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    m_onlyGroupsClipped = false;
    bool wasTransformed = IsTransformedMode();
    bool isSwitch = false;
    if (mode == RKGfxGroupBuffered || mode == RKGfxGroupBufferedClipped) {
        RecomputeRects();
        isSwitch = wasTransformed;
    } else if (mode == RKGfxGroupTransformed || mode == RKGfxGroupTransformedClipped) {
        if (!m_ownChain)
            m_ownChain = new RKGfxTransformChain;
        isSwitch = !wasTransformed;
    } else {
        m_rebuild = true;
        isSwitch = wasTransformed;
    }
    m_mode = mode;
    if (isSwitch) {
        std::vector<RKInterfacePtr<IRKGfxDrawContext>> children;
        for (auto p = m_children.GetHeadPosition(); p; p = p->next)
            children.emplace_back(p->value);
        for (auto& child : children) {
            RKInterfacePtr<IRKGfxTransformOwner> owner;
            if (child.QueryInto(IID_IRKGfxTransformOwner, owner))
                owner->OnTransformChanged(RKGfxChangeAll);
            child->SetChangedFlags(RKGfxChangeAll);
        }
    }
    RequestRecomposite(nullptr, true);
    SetChangedFlags(RKGfxChangeAll);
    if (m_parent) {
        RKRect bounds;
        GetBounds(bounds);
        m_parent->InvalidateFromChild(RKGfxGroupDetail::RegionOf(bounds), this, false);
    }
    RecomputeRects();
    PrepareBuffer();
}

void RKGfxDrawContextGroup::SetSizeSource(IRKGfxGetObjectSize* source)
{
    RKInterfacePtr<IRKGfxGetObjectSize> keep(source);
    if (m_sizeSource)
        m_sizeSource->RemoveSizeNotify(this);
    m_sizeSource = source;
    if (m_sizeSource)
        m_sizeSource->AddSizeNotify(this);
    NoteBoundsChanged(nullptr);
}

void RKGfxDrawContextGroup::SetOpacity(uint8_t opacity)
{
    if (opacity == m_opacity)
        return;
    SetChangedFlags(RKGfxChangeCoverage);
    m_opacity = opacity;
    if (m_parent) {
        RKRect bounds;
        GetBounds(bounds);
        m_parent->InvalidateFromChild(RKGfxGroupDetail::RegionOf(bounds), this, false);
    }
}

void RKGfxDrawContextGroup::BeginBackgroundCopy()
{
    if (++m_backgroundCopies == 1) {
        SetChangedFlags(RKGfxChangeComposition);
        RKGfxRegion all;
        all.SetInfinite();
        InvalidateDeviceRegion(all);
    }
    if (auto ancestor = GetAncestorGroup())
        ancestor->BeginBackgroundCopy();
}

void RKGfxDrawContextGroup::EndBackgroundCopy()
{
    if (--m_backgroundCopies == 0) {
        SetChangedFlags(RKGfxChangeComposition);
        RKGfxRegion all;
        all.SetInfinite();
        InvalidateDeviceRegion(all);
    }
    if (auto ancestor = GetAncestorGroup())
        ancestor->EndBackgroundCopy();
}

void RKGfxDrawContextGroup::SetAnimationMode()
{
    // Counted, so that each ClearAnimationMode undoes one of these.
    if (++m_animationCount == 1)
        SetChangedFlags(RKGfxChangeComposition);
}

void RKGfxDrawContextGroup::ClearAnimationMode()
{
    if (m_animationCount > 0) {
        if (--m_animationCount == 0)
            SetChangedFlags(RKGfxChangeComposition);
        return;
    }
    RKTraceSite("rklib2/RKGfxLib2/RKGfxDrawContextGroup", 2515,
                "RKGfxDrawContextGroup::ClearAnimationMode called when not set!!!\n");
}

void RKGfxDrawContextGroup::SetNoAlphaFill(bool off)
{
    if (off == m_noAlphaFill)
        return;
    m_noAlphaFill = off;
    FillDirtyWhole();
}

void RKGfxDrawContextGroup::SetBanding(bool on, int32_t bandHeight, int32_t bandIndex)
{
    m_bandMode = on;
    m_bandHeight = bandHeight;
    m_bandIndex = bandIndex;
    m_rebuild = true;
}

void RKGfxDrawContextGroup::Offset(const RKPoint& point)
{
    RKGfxDrawContext::Offset(point);
    if (IsTransformedMode())
        return;
    for (auto p = m_children.GetHeadPosition(); p; p = p->next)
        p->value->Offset(point);
}

void RKGfxDrawContextGroup::ReleaseSurfaces(uint32_t flags)
{
    if (flags & 0x02) {
        if (m_secondSurface) {
            m_secondSurface->Close();
            m_secondSurface.Release();
        }
        if (m_surface) {
            m_surface->Close();
            m_surface.Release();
        }
    }
    m_rebuild = true;
    std::vector<RKInterfacePtr<IRKGfxDrawContext>> children;
    for (auto p = m_children.GetHeadPosition(); p; p = p->next)
        children.emplace_back(p->value);
    for (auto& child : children)
        child->ReleaseSurfaces(flags);
}

void RKGfxDrawContextGroup::Close()
{
    RKInterfacePtr<IRKGfxDrawContext> keep(static_cast<IRKGfxDrawContext*>(this));
    std::vector<RKInterfacePtr<IRKGfxDrawContext>> children;
    for (auto p = m_children.GetHeadPosition(); p; p = p->next)
        children.emplace_back(p->value);
    for (auto& child : children)
        child->Close();
    if (m_sizeSource) {
        m_sizeSource->RemoveSizeNotify(this);
        m_sizeSource.Release();
    }
    if (m_surface) {
        m_surface->Close();
        m_surface.Release();
    }
    if (m_backgroundCopies > 0) {
        if (auto ancestor = GetAncestorGroup())
            for (int32_t i = 0; i < m_backgroundCopies; ++i)
                ancestor->EndBackgroundCopy();
    }
    RKGfxDrawContext::Close();
}

// ---- buffers ----

void RKGfxDrawContextGroup::CreateSecondSurface()
{
    if (!m_session)
        return;
    int32_t mode = m_session->GetMode();
    if (mode < 1 || mode > 3)
        return;
    // The display-memory copy is a display-device surface, which only the
    // display-device modes make.
    if (!m_secondSurface) {
        RKInterfacePtr<IRKGfxSurface> surface = m_session->CreateDisplaySurface(this);
        if (!surface)
            return;
        m_secondSurface = surface;
    }
    PrepareBuffer();
}

void RKGfxDrawContextGroup::ReleaseSecondSurface()
{
    if (m_secondSurface) {
        m_secondSurface->Close();
        m_secondSurface.Release();
    }
}

void RKGfxDrawContextGroup::PrepareBuffer()
{
    if (!IsBufferedMode() && !IsTransformedMode()) {
        if (m_surface) {
            m_surface->Close();
            m_surface.Release();
        }
        m_rebuild = false;
        return;
    }
    if (!m_surface) {
        if (!m_session)
            return;
        m_surface = m_session->CreateSurface();
        if (!m_surface)
            return;
        m_surface->SetAlphaMode(1);
    }
    RKRect wanted = GetContentRect();
    // Children far outside (from outside data) must not make a huge buffer:
    // past the limit the buffer keeps to the group's own area, then to the limit.
    if (RKGfxGroupDetail::IsRectangle(wanted) && (int64_t(wanted.right) - wanted.left > kMaxBufferSide ||
                                int64_t(wanted.bottom) - wanted.top > kMaxBufferSide)) {
        if (m_sizeSource) {
            RKRect own = IsTransformedMode() ? RKGfxObjectRect::EnclosingRect(m_objectArea.GetRect())
                                             : m_objectArea.GetOuterRect();
            if (!wanted.Intersect(own))
                wanted.SetInvalid();
        }
        if (RKGfxGroupDetail::IsRectangle(wanted)) {
            wanted.right = RKGfxGroupDetail::ClampCoordinate(std::min<int64_t>(wanted.right, int64_t(wanted.left) + kMaxBufferSide));
            wanted.bottom = RKGfxGroupDetail::ClampCoordinate(std::min<int64_t>(wanted.bottom, int64_t(wanted.top) + kMaxBufferSide));
        }
    }
    if (m_bandMode && RKGfxGroupDetail::IsRectangle(wanted)) {
        int64_t top = int64_t(wanted.top) + int64_t(m_bandIndex) * m_bandHeight;
        int64_t bottom = std::min<int64_t>(wanted.bottom, top + m_bandHeight);
        wanted.top = RKGfxGroupDetail::ClampCoordinate(top);
        wanted.bottom = RKGfxGroupDetail::ClampCoordinate(bottom);
    }
    RKRect before = m_surface->GetRect();
    bool changed = false;
    try {
        m_surface->SetRect(wanted, &changed);
    } catch (const RKGfxSurfaceInitFailedException&) {
        // No memory for a buffer this big: the group goes without one, as
        // when the session cannot make a surface, rather than end the run.
        m_surface->Close();
        m_surface.Release();
        m_rebuild = false;
        return;
    }
    bool differs = before != wanted;
    bool sameSize = before.Width() == wanted.Width() && before.Height() == wanted.Height();
    // Kept pixels follow the rectangle: right only when it moved exactly as
    // the group did.
    bool followsGroup = wanted.left - before.left == m_pendingShift.x && wanted.top - before.top == m_pendingShift.y;
    m_pendingShift = RKPoint(0, 0);
    if (m_redrawAll) {
        m_redrawAll = false;
        FillDirtyWhole();
        m_secondStale.SetInfinite();
    }
    if (((differs || changed || m_bandMode) && !(!changed && !m_bandMode && sameSize)) || (differs && !followsGroup)) {
        FillDirtyWhole();
        m_secondStale.SetInfinite();
    }
    if (m_secondSurface) {
        bool secondChanged = false;
        m_secondSurface->SetRect(m_contentRect, &secondChanged);
        const RKRect& now = m_surface->GetRect();
        if (secondChanged || now.Width() != m_contentRect.Width() || now.Height() != m_contentRect.Height())
            m_secondStale.SetInfinite();
        else
            m_secondStale.Offset(RKPoint(m_contentRect.left - now.left, m_contentRect.top - now.top));
    }
    m_rebuild = false;
}

void RKGfxDrawContextGroup::GetSurface(RKInterfacePtr<IRKGfxSurface>& out)
{
    if (m_rebuild)
        PrepareBuffer();
    out = m_surface;
}

void RKGfxDrawContextGroup::GetSecondSurface(RKInterfacePtr<IRKGfxSurface>& out)
{
    if (m_rebuild)
        PrepareBuffer();
    UpdateSecondSurface(nullptr);
    out = m_secondSurface;
}

bool RKGfxDrawContextGroup::NamesOwnSurface(const IRKGfxSurface* surface) const
{
    return surface && (surface == m_surface.Get() || surface == m_secondSurface.Get());
}

bool RKGfxDrawContextGroup::AlphaOverlaps(IRKGfxDrawContextGroup* other)
{
    if (!other)
        return false;
    RenderBuffer();
    other->RenderBuffer();
    RKInterfacePtr<IRKGfxSurfaceOwner> owner;
    RKInterfacePtr<IRKGfxSurface> mine, theirs;
    GetSurface(mine);
    if (other->QueryInterface(IID_IRKGfxSurfaceOwner, owner.GetVoidAddressOf()))
        owner->GetSurface(theirs);
    if (!mine || !theirs)
        return false;
    RKInterfacePtr<IRKAlphaSurface> a, b;
    mine->GetAlphaSurface(a);
    theirs->GetAlphaSurface(b);
    if (!a || !b)
        return false;
    return a->Overlaps(b.Get());
}

// ---- the drawing pass ----

void RKGfxDrawContextGroup::DrawDirect(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    if (m_opacity == 0)
        return;
    if (IsClippedMode()) {
        const RKRect& content = GetContentRect();
        if (!RKGfxGroupDetail::IsRectangle(content))
            return;
        RKGfxRegion probe(request.updateRegion);
        if (!probe.IntersectRectNotEmpty(content))
            return;
    }
    PrepareDrawList(request.updateRegion, &request.layer1Region, &request.layer2Region);
    DrawChildren(target, request.updateRegion);
}

void RKGfxDrawContextGroup::Draw(IRKGfxDrawTarget* target, const RKGfxDrawRequest& request)
{
    if (!target)
        return;
    if (m_mode == RKGfxGroupDirect || m_mode == RKGfxGroupDirectClipped) {
        DrawDirect(target, request);
        return;
    }
    if (IsBufferedMode() && IsDrawThrough()) {
        RKGfxRegion saved = m_dirty.ToRegion();
        FillDirtyWhole();
        PrepareDrawList(request.updateRegion, &request.layer1Region, &request.layer2Region);
        DrawChildren(target, request.updateRegion);
        m_dirty.SetRegion(saved);
        return;
    }
    if (m_rebuild)
        PrepareBuffer();
    if (!m_surface) {
        // Without a session there is no buffer: the children go straight
        // onto the target rather than nowhere.
        if (!m_session)
            DrawDirect(target, request);
        return;
    }
    if (IsBufferedMode()) {
        RKGfxRegion update(request.updateRegion);
        update.ClipToRect(m_surface->GetRect());
        if (update.IsEmpty())
            return;
        RedrawBuffer(update, false);
        CompositeBuffer(target, m_identityChain, request);
        return;
    }
    RedrawTransformedBuffer();
    CompositeBuffer(target, *GetTransformChain(), request);
}

void RKGfxDrawContextGroup::RenderBuffer()
{
    GetContentRect();
    if (m_rebuild)
        PrepareBuffer();
    if (!m_surface)
        return;
    if (IsBufferedMode())
        RedrawBuffer(RKGfxGroupDetail::RegionOf(m_surface->GetRect()), false);
    else if (IsTransformedMode())
        RedrawTransformedBuffer();
}

void RKGfxDrawContextGroup::RedrawBuffer(const RKGfxRegion& region, bool exact)
{
    if (!m_surface || DirtyIsEmpty())
        return;
    const RKRect surfaceRect = m_surface->GetRect();
    if (!m_dirty.Clip(surfaceRect))
        return;
    RKGfxRegion work = exact ? region : RKGfxGroupDetail::RegionOf(region.GetBounds());
    if (m_summary & 0x04) {
        work = RKGfxGroupDetail::RegionOf(surfaceRect);
        m_dirty.AddRect(surfaceRect);
    }
    work.ClipToRect(surfaceRect);
    if (work.IsEmpty())
        return;
    work.Intersect(m_dirty.ToRegion());
    if (work.IsEmpty())
        return;
    DrawIntoBuffer(work);
}

void RKGfxDrawContextGroup::DrawIntoBuffer(const RKGfxRegion& work)
{
    RKGfxRegion layer2(work);
    m_takenFromDirty.SetEmpty();
    try {
        PrepareDrawList(work, nullptr, &layer2);
        DrawChildren(static_cast<IRKGfxDrawTarget*>(m_surface.Get()), work);
    } catch (const RKDXSurfaceLostException& e) {
        if (NamesOwnSurface(e.GetSurface().Get())) {
            m_rebuild = true;
            // What this pass took out must be drawn again.
            m_dirty.AddRegion(m_takenFromDirty);
        }
        throw;
    }
}

void RKGfxDrawContextGroup::RedrawTransformedBuffer()
{
    if (m_rebuild)
        PrepareBuffer();
    if (!m_surface)
        return;
    RKGfxRegion work = RKGfxGroupDetail::RegionOf(m_surface->GetRect());
    work.Intersect(m_dirty.ToRegion());
    if (!work.IsEmpty())
        DrawIntoBuffer(work);
    m_dirty.count = 0;
}

void RKGfxDrawContextGroup::PrepareDrawList(const RKGfxRegion& update, const RKGfxRegion* layer1,
                                            const RKGfxRegion* layer2)
{
    if (m_listChanged)
        RebuildLinks();
    RKGfxRegion work;
    // A buffered group that could get no buffer draws as a direct one.
    if (m_mode == RKGfxGroupDirect || m_mode == RKGfxGroupDirectClipped || !m_surface) {
        work = update;
    } else {
        work = m_dirty.ToRegion();
        work.Intersect(update);
    }
    RKGfxDrawContextState* front = m_children.IsEmpty() ? nullptr : StateOf(m_children.GetTail());
    RKGfxDrawContextState* back = m_children.IsEmpty() ? nullptr : StateOf(m_children.GetHead());
    const bool indexed = !m_plainDrawWalk;
    if (!indexed) {
        // Every child is visited: none keeps a region from before, and the
        // index has every child looked at when it is next used.
        std::fill(m_index.drawKeys.begin(), m_index.drawKeys.end(), RKGfxCoverIndex::Always());
        std::fill(m_index.drawBits.begin(), m_index.drawBits.end(), RKGfxCoverIndex::kDrawTouched);
    }
    if (work.IsEmpty()) {
        if (indexed) {
            ClearGivenRegions();
            return;
        }
        for (RKGfxDrawContextState* s = front; s; s = s->below) {
            s->drawRegion.SetEmpty();
            s->layer1.SetEmpty();
            s->layer2.SetEmpty();
        }
        return;
    }
    m_dirty.SubtractRegion(work);
    m_takenFromDirty.Union(work);
    // Nothing moves while the list is prepared; each child's bounds are read
    // after its state is brought up to date and then kept for the pass.
    if (++m_drawListPass == 0)
        m_drawListPass = 1;
    m_passAbove.clear();
    RKGfxRegion covered; // reused: its bands are taken again for every child
    // A child met while something is left to draw.
    auto drawing = [&](RKGfxDrawContextState* s) {
        if (s->changedMask)
            s->owner->AccessDrawState(RKGfxChangeAll);
        s->drawRegion.SetEmpty();
        s->layer1.SetEmpty();
        s->layer2.SetEmpty();
        s->coverPass = 0;
        if (s->IsDrawn() && s->coverageKind == 0 && !s->coverage.IsEmpty()) {
            // A rectangular coverage meets what is left as that clipped to it.
            const bool rect = s->coverage.GetKind() == RKGfxRegion::kRect;
            bool meets;
            const RKRect& c = s->coverage.GetBounds();
            const RKRect& w = work.GetBounds();
            if (c.left >= w.right || w.left >= c.right || c.top >= w.bottom || w.top >= c.bottom) {
                // Most children lie away from what is left to draw.
                meets = false;
            } else if (rect) {
                covered.SetToClipped(work, s->coverage.GetBounds());
                meets = !covered.IsEmpty();
            } else {
                if (work.IsInfinite())
                    covered = s->coverage;
                else
                    covered.SetToClipped(s->coverage, work.GetBounds());
                meets = covered.IntersectNotEmpty(work);
            }
            if (meets) {
                AssignRegions(s, covered, true, layer1, layer2);
                // Taking the whole coverage takes the same pixels in one pass
                // over the bands, not one a rectangle of what it covered.
                if (rect && !work.IsInfinite())
                    work.SubtractRect(s->coverage.GetBounds());
                else
                    work.Subtract(covered);
            }
            // From here on nothing left to draw meets its coverage.
            s->coverPass = m_drawListPass;
        }
        if (MayDrawBelowItsCover(s))
            m_passAbove.push_back(s);
    };
    // A child met once nothing is left to draw.
    auto past = [](RKGfxDrawContextState* s) {
        if (s->changedMask)
            s->owner->AccessDrawState(RKGfxChangeAll);
        s->drawRegion.SetEmpty();
        s->layer1.SetEmpty();
        s->layer2.SetEmpty();
        s->coverPass = 0;
    };
    RKGfxDrawContextState* s = front;
    const uint32_t epoch = m_indexEpoch;
    if (indexed) {
        // Front to back through the index: a child whose key misses what is
        // left would be given nothing, take nothing away and have nothing to
        // bring up to date, so it is passed over. Once nothing is left only
        // the changed ones (their key is everything) are still visited.
        ClearGivenRegions();
        const RKRect none(INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX);
        m_passVisited.clear();
        s = nullptr;
        RKRect probe = work.GetBounds();
        for (size_t k = m_index.drawKeys.size(); k-- > 0;) {
            const RKRect& b = m_index.drawKeys[k];
            if (!(b.left < probe.right && probe.left < b.right && b.top < probe.bottom && probe.top < b.bottom))
                continue;
            RKGfxDrawContextState* child = m_index.states[k];
            if (!child)
                continue;
            if (work.IsEmpty())
                past(child);
            else
                drawing(child);
            if (m_indexEpoch != epoch || m_listChanged) {
                // The list changed under the walk: on by the links, and the
                // index made afresh before it is read again.
                m_listChanged = true;
                s = child->below;
                break;
            }
            m_passVisited.push_back(uint32_t(k));
            probe = work.IsEmpty() ? none : work.GetBounds();
        }
    }
    for (; s && !work.IsEmpty(); s = s->below)
        drawing(s);
    for (; s; s = s->below)
        past(s);
    if (!work.IsEmpty() && back)
        AssignRegions(nullptr, work, false, layer1, layer2);
    if (!indexed)
        return;
    // The keys of the children visited, once every bounds the pass reads is read.
    if (!m_listChanged && m_indexEpoch == epoch) {
        for (uint32_t k : m_passVisited) {
            const RKGfxDrawContextState* child = m_index.states[k];
            m_index.drawKeys[k] = DrawKey(child);
            uint8_t& bits = m_index.drawBits[k];
            bits = uint8_t(bits & RKGfxCoverIndex::kGotRegion);
            if (child->visible && (child->flags & (RKDrawStateNeedsAlphaFill | RKDrawStateCoversAlpha)))
                bits |= RKGfxCoverIndex::kReadsAlpha;
        }
    }
    m_passVisited.clear();
}

RKRect RKGfxDrawContextGroup::DrawKey(const RKGfxDrawContextState* s) const
{
    if (s->changedMask)
        return RKGfxCoverIndex::Always();
    if (!s->IsDrawn())
        return RKGfxCoverIndex::Never();
    // Bounds not read in this pass are not known here.
    if (s->hasMargins || s->boundsPass != m_drawListPass)
        return RKGfxCoverIndex::Always();
    RKRect key = RKGfxCoverIndex::Never();
    auto grow = [&key](const RKRect& r) {
        key.left = std::min(key.left, r.left);
        key.top = std::min(key.top, r.top);
        key.right = std::max(key.right, r.right);
        key.bottom = std::max(key.bottom, r.bottom);
    };
    const RKRect& bounds = s->passBounds;
    if (RKGfxGroupDetail::IsRectangle(bounds) && !bounds.IsEmpty())
        grow(bounds);
    if (s->coverageKind == 0) {
        const int32_t kind = s->coverage.GetKind();
        if (kind == RKGfxRegion::kInfinite)
            return RKGfxCoverIndex::Always();
        if (kind != RKGfxRegion::kEmpty)
            grow(s->coverage.GetBounds());
    }
    return key;
}

void RKGfxDrawContextGroup::ClearGivenRegions()
{
    RKGfxGroupDetail::EachByteWith(m_index.drawBits, RKGfxCoverIndex::kGotRegion, [this](size_t k) {
        uint8_t& bits = m_index.drawBits[k];
        bits = uint8_t(bits & ~RKGfxCoverIndex::kGotRegion);
        if (RKGfxDrawContextState* s = m_index.states[k]) {
            s->drawRegion.SetEmpty();
            s->layer1.SetEmpty();
            s->layer2.SetEmpty();
        }
    });
}

void RKGfxDrawContextGroup::NoteGivenRegion(RKGfxDrawContextState* s)
{
    if (s->coverIndex == &m_index && s->coverSlot < m_index.drawBits.size() && m_index.states[s->coverSlot] == s)
        m_index.drawBits[s->coverSlot] |= RKGfxCoverIndex::kGotRegion;
    else
        m_listChanged = true;
}

bool RKGfxDrawContextGroup::MayDrawBelowItsCover(RKGfxDrawContextState* s)
{
    if (!s->IsDrawn())
        return false;
    if (s->hasMargins || s->coverPass != m_drawListPass || s->coverage.GetKind() != RKGfxRegion::kRect)
        return true;
    if (s->boundsPass != m_drawListPass) {
        s->owner->GetBounds(s->passBounds);
        s->boundsPass = m_drawListPass;
    }
    const RKRect& bounds = s->passBounds;
    if (!RKGfxGroupDetail::IsRectangle(bounds) || bounds.IsEmpty())
        return false;
    const RKRect& c = s->coverage.GetBounds();
    return !(c.left <= bounds.left && c.top <= bounds.top && c.right >= bounds.right && c.bottom >= bounds.bottom);
}

void RKGfxDrawContextGroup::AssignRegions(RKGfxDrawContextState* start, const RKGfxRegion& region, bool first,
                                          const RKGfxRegion* layer1, const RKGfxRegion* layer2)
{
    const RKRect& area = region.GetBounds();
    // Each layer within the region: only its bands the region's bounds reach
    // are copied.
    auto within = [&region, &area](RKGfxRegion& out, const RKGfxRegion& layer) {
        if (region.IsInfinite()) {
            out = layer;
            return;
        }
        out.SetToClipped(layer, area);
        if (region.GetKind() != RKGfxRegion::kRect)
            out.Intersect(region);
    };
    RKGfxRegion l1, l2;
    if (layer1)
        within(l1, *layer1);
    if (layer2)
        within(l2, *layer2);
    bool clipped = IsClippedMode();
    RKGfxRegion x; // reused: its bands are taken again for every child
    // The start, then, back to front, the children above it that may draw
    // there: an opaque one whose coverage fills its bounds cannot.
    size_t next = m_passAbove.size();
    for (RKGfxDrawContextState* s = start ? start : (next ? m_passAbove[--next] : nullptr); s;
         s = next ? m_passAbove[--next] : nullptr) {
        if (!s->IsDrawn())
            continue;
        if (s->hasMargins) {
            NoteGivenRegion(s);
            s->drawRegion.UnionRect(region.GetBounds());
            s->layer1.SetEmpty();
            s->layer2.SetEmpty();
            l1.SetEmpty();
            l2.SetEmpty();
            continue;
        }
        if (s->boundsPass != m_drawListPass) {
            s->owner->GetBounds(s->passBounds);
            s->boundsPass = m_drawListPass;
        }
        const RKRect& bounds = s->passBounds;
        if (!RKGfxGroupDetail::IsRectangle(bounds) || bounds.IsEmpty())
            continue;
        // Most children above a covered area lie elsewhere.
        if (bounds.left >= area.right || area.left >= bounds.right || bounds.top >= area.bottom ||
            area.top >= bounds.bottom)
            continue;
        x.SetToClipped(region, bounds);
        if (x.IsEmpty())
            continue;
        NoteGivenRegion(s);
        s->drawRegion.Union(x);
        if (clipped && !s->unclipped) {
            const RKRect& clip = GetClipRectangle();
            if (RKGfxGroupDetail::IsRectangle(clip))
                s->drawRegion.ClipToRect(clip);
            else
                s->drawRegion.SetEmpty();
        }
        s->layer1.Union(l1);
        if (first) {
            first = false;
            l1.Union(x);
        }
        if (!l2.IsEmpty()) {
            s->layer2.Union(l2);
            if (s->layer2PassThrough == 0)
                l2.SetEmpty();
        }
        if (s->coverageKind == 1)
            l1.Intersect(s->coverage);
    }
}

void RKGfxDrawContextGroup::DrawChildren(IRKGfxDrawTarget* target, const RKGfxRegion& update)
{
    bool buffered = (IsBufferedMode() || IsTransformedMode()) && m_surface;
    bool through = IsDrawThrough();
    if (buffered && !through)
        ClearBackground(target, update);
    if (m_children.IsEmpty())
        return;
    bool alphaPending = (m_summary & 0x01) != 0;
    // Drawing moves nothing, so only the children the loop below acts on are
    // held: those with something to draw or an alpha flag to read.
    std::vector<RKInterfacePtr<IRKGfxDrawContext>> children;
    auto acted = [](const RKGfxDrawContextState* s) {
        return s->visible &&
               (!s->drawRegion.IsEmpty() || (s->flags & (RKDrawStateNeedsAlphaFill | RKDrawStateCoversAlpha)));
    };
    if (m_listChanged) {
        for (auto p = m_children.GetHeadPosition(); p; p = p->next)
            if (acted(StateOf(p->value)))
                children.emplace_back(p->value);
    } else if (!m_plainDrawWalk) {
        // Through the index, back to front: only a child given a region in
        // this pass, one with an alpha flag, or one changed since its flags
        // were last read can be acted on.
        RKGfxGroupDetail::EachByteWith(m_index.drawBits, 0xFF, [&](size_t k) {
            const RKGfxDrawContextState* s = m_index.states[k];
            if (s && acted(s))
                children.emplace_back(static_cast<IRKGfxDrawContext*>(s->owner));
        });
    } else {
        // Current links: each child's state is read alone.
        for (const RKGfxDrawContextState* s = StateOf(m_children.GetHead()); s; s = s->above)
            if (acted(s))
                children.emplace_back(static_cast<IRKGfxDrawContext*>(s->owner));
    }
    for (auto& child : children) {
        RKGfxDrawContextState* s = StateOf(child.Get());
        if (!s->visible)
            continue;
        if (s->flags & RKDrawStateNeedsAlphaFill) {
            if (alphaPending && !m_noAlphaFill)
                AlphaFill(update);
            alphaPending = false;
        }
        if ((s->flags & RKDrawStateCoversAlpha) && m_backgroundCopies == 0)
            alphaPending = false;
        if (s->drawRegion.IsEmpty())
            continue;
        RKGfxDrawRequest request;
        request.updateRegion = s->drawRegion;
        request.layer1Region = s->layer1;
        request.layer1Region.Intersect(s->drawRegion);
        request.layer2Region = s->layer2;
        request.layer2Region.Intersect(s->drawRegion);
        request.opacity = through ? m_opacity : 255;
        request.straightToTarget =
            (s->flags & RKDrawStateCoversAlpha) && (m_mode == RKGfxGroupDirect || m_mode == RKGfxGroupDirectClipped);
        try {
            child->Draw(target, request);
        } catch (RKException* e) {
            delete e;
        }
    }
    if (alphaPending && !m_noAlphaFill)
        AlphaFill(update);
}

void RKGfxDrawContextGroup::ClearBackground(IRKGfxDrawTarget* target, const RKGfxRegion& region)
{
    RKInterfacePtr<IRKAlphaSurface> plane;
    target->GetAlphaPlane(plane);
    if (plane) {
        int32_t n = 0;
        const RKRect* rects = region.GetRects(&n);
        for (int32_t i = 0; i < n; ++i)
            plane->FillRect(rects[i], 0);
    }
    if (m_backgroundCopies > 0 && IsBufferedMode() && m_parent)
        CopyBackground(region, target);
}

void RKGfxDrawContextGroup::CopyBackground(const RKGfxRegion& region, IRKGfxDrawTarget* target)
{
    RKInterfacePtr<IRKGfxDrawContextGroup> group = GetAncestorGroup();
    for (int32_t guard = 0; group && guard < 100000; ++guard) {
        RKInterfacePtr<IRKGfxScreen> screen;
        bool passOver = group->QueryInterface(IID_IRKGfxScreen, screen.GetVoidAddressOf()) || group->GetMode() <= 1;
        if (!passOver)
            break;
        auto* next = dynamic_cast<RKGfxDrawContextGroup*>(group.Get());
        group = next ? next->GetAncestorGroup() : RKInterfacePtr<IRKGfxDrawContextGroup>();
    }
    if (!group)
        return;
    RKInterfacePtr<IRKGfxSurfaceOwner> owner;
    RKInterfacePtr<IRKGfxSurface> source;
    if (group->QueryInterface(IID_IRKGfxSurfaceOwner, owner.GetVoidAddressOf()))
        owner->GetSurface(source);
    if (!source)
        return;
    int32_t n = 0;
    const RKRect* rects = region.GetRects(&n);
    for (int32_t i = 0; i < n; ++i)
        source->DrawAt(target, rects[i], RKPoint(0, 0), RKGfxGroupDetail::RegionOf(rects[i]), 255, 0);
}

void RKGfxDrawContextGroup::AlphaFill(const RKGfxRegion& region)
{
    if (!IsBufferedMode() || !m_surface || !m_sizeSource)
        return;
    if (!m_surface->HasAlphaPlane())
        return;
    const RKGfxTransformChain* chain = GetTransformChain();
    if (chain->GetKindFlags() <= 2 && m_backgroundCopies == 0)
        return;
    RKApp* app = RKApp::GetCurrent();
    if (!app)
        return;
    // The buffer's plane is cut to the group's area carried through its
    // chain: kept (times the coverage) inside, cleared outside, within the
    // region. The whole-area flag makes the renderer report the outside.
    RKInterfacePtr<IRKGfxFillAlpha> fill;
    if (!app->CreateInstance(CLSID_RKGfxFillAlpha, IID_IRKGfxFillAlpha, fill) || !fill)
        return;
    const int32_t intersect = RK_ALPHA_FILL_INTERSECT;
    fill->SetSubMode(intersect);
    fill->SetWholeArea(1);
    auto* asFill = dynamic_cast<IRKGfxFill*>(fill.Get());
    if (!asFill)
        return;
    RKInterfacePtr<IRKGfxBrush> brush;
    asFill->CreateBrush(brush);
    if (!brush)
        return;
    RKInterfacePtr<IRKPolygon> polygon;
    if (!app->CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, polygon) || !polygon)
        return;
    polygon->RemoveAllContours();
    const RKRect box = RKGfxObjectRect(m_sizeSource->GetObjectRect()).GetOuterRect();
    const RKFloatRect outer(float(box.left), float(box.top), float(box.right), float(box.bottom));
    polygon->AddRectangle(&outer, false);
    RKInterfacePtr<IRKGfxDrawTarget> target;
    static_cast<IRKGfxDrawTarget*>(m_surface.Get())->GetDrawTarget(target);
    if (!target)
        return;
    RKGfxDrawRequest request(region, 255);
    brush->FillTransformed(target.Get(), polygon.Get(), 0, chain, &request, nullptr, nullptr);
}

void RKGfxDrawContextGroup::CompositeBuffer(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                                            const RKGfxDrawRequest& request)
{
    if (!m_surface || !target)
        return;
    RKGfxDrawRequest copy(request);
    if (m_opacity != 255) {
        if (copy.opacity == 255)
            copy.opacity = m_opacity;
        else
            copy.opacity = (copy.opacity * m_opacity + 127) / 255;
    }
    try {
        if (m_secondSurface) {
            RKInterfacePtr<IRKDXSurface> dx;
            if (target->QueryInterface(IID_IRKDXSurface, dx.GetVoidAddressOf()) && dx->IsInVideoMemory()) {
                UpdateSecondSurface(nullptr);
                m_secondSurface->Draw(target, m_secondSurface->GetRect(), chain, copy, 0);
                return;
            }
        }
        RKRect rect = m_surface->GetRect();
        const RKGfxRegion& coverage = m_state.coverage;
        if (coverage.IsEmpty() || !RKGfxRegion(request.updateRegion).IntersectNotEmpty(coverage)) {
            m_surface->Draw(target, rect, chain, copy, 0);
            return;
        }
        RKGfxRegion inside(request.updateRegion);
        inside.Intersect(coverage);
        RKGfxRegion rest(request.updateRegion);
        rest.Subtract(coverage);
        copy.updateRegion = inside;
        m_surface->Draw(target, rect, chain, copy, RKGfxDrawIgnoreSourceAlpha);
        if (!rest.IsEmpty()) {
            copy.updateRegion = rest;
            m_surface->Draw(target, rect, chain, copy, 0);
        }
    } catch (const RKDXSurfaceLostException& e) {
        IRKGfxSurface* lost = e.GetSurface().Get();
        if (lost && lost == m_surface.Get()) {
            m_surface->Close();
            m_surface.Release();
            m_rebuild = true;
        } else if (lost && lost == m_secondSurface.Get()) {
            m_secondSurface->Close();
            m_secondSurface.Release();
            m_rebuild = true;
        }
        throw;
    }
}

void RKGfxDrawContextGroup::UpdateSecondSurface(const RKGfxRegion* region)
{
    if (m_secondStale.IsEmpty())
        return;
    if (!m_secondSurface || !m_surface) {
        m_secondStale.SetEmpty();
        return;
    }
    RKGfxRegion q(m_secondStale);
    if (region)
        q.Intersect(*region);
    if (q.IsEmpty())
        return;
    m_secondStale.ClipToRect(m_secondSurface->GetRect());
    // Only what the buffer holds can be copied (an infinite region has no rectangles).
    q.ClipToRect(m_surface->GetRect());
    if (!m_secondStale.IsEmpty() && !q.IsEmpty()) {
        RKInterfacePtr<IRKGfxDrawTarget> target;
        m_secondSurface->GetDrawTarget(target);
        m_surface->DrawTransformed(target.Get(), m_surface->GetRect(), m_identityChain, q, 255,
                                   RKGfxDrawIgnoreSourceAlpha);
    }
    m_secondStale.Subtract(q);
    // What is still to be composed stays stale: copied now, it would be old.
    if (m_dirty.count > 0) {
        RKGfxRegion pending = m_dirty.ToRegion();
        pending.Intersect(q);
        if (!pending.IsEmpty())
            m_secondStale.Union(pending);
    }
}
