#include "PLXCommon/Appearance/PLXObjectContext.h"

#include <algorithm>

#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSession.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContext.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace PLXObjectContextLocal {
constexpr int32_t kVectorType = 10;
// Translation, scale and 3-D translation alone keep the direct draw mode.
constexpr uint32_t kPlainChanges = 0x13;

RKInterfacePtr<IRKGfxDrawContext> ContextOf(IRKGfxDrawContextGroup* group)
{
    RKInterfacePtr<IRKGfxDrawContext> c;
    if (group)
        group->QueryInterface(IID_IRKGfxDrawContext, c.GetVoidAddressOf());
    return c;
}
}

PLXObjectContext::PLXObjectContext(PLXObjectGraphicsSession* owner, IRKGfxDrawContextGroup* parentGroup)
    : m_owner(owner)
{
    if (!parentGroup ||
        !parentGroup->CreateChildAndQuery(CLSID_RKGfxDrawContextGroup, IID_IRKGfxDrawContextGroup,
                                          m_group.GetVoidAddressOf()))
        return;
    m_group->SetSizeSource(this);
    m_group->SetMode(1);
    if (RKApp* app = RKApp::GetCurrent())
        app->CreateInstance(CLSID_RKGfxObjectSize, IID_IRKGfxObjectSize, m_innerSize);
    if (m_group.QueryInto(IID_IRKGfxTransformOwner, m_transformOwner)) {
        m_transformOwner->SetTransformChangeNotify(this);
        if (RKGfxTransformChain* chain = m_transformOwner->GetTransformChain())
            ApplyQualityForTransform(chain->GetKindFlags(), true);
    }
}

PLXObjectContext::~PLXObjectContext() = default;

bool PLXObjectContext::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKGfxGetObjectSize)
        return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void PLXObjectContext::Close()
{
    if (m_transformOwner) {
        m_transformOwner->RemoveTransformChangeNotify(this);
        m_transformOwner.Release();
    }
    // The group is hidden first, so its whole area is marked once in the
    // parent; each drawable's hide after it stops at the hidden group
    // instead of walking the parent's children in front of it.
    if (auto c = PLXObjectContextLocal::ContextOf(m_group.Get()))
        c->Hide(true);
    // Looks hold a reference to this context: release them first.
    std::map<int32_t, PLXObjectAppearanceContext*> contexts;
    contexts.swap(m_contexts);
    for (auto& [index, c] : contexts) {
        c->ReleaseAll();
        c->Release();
    }
    m_current = -1;
    m_shows.clear();
    m_sizeClients.clear();
    if (m_group) {
        m_group->Close();
        m_group.Release();
    }
    m_innerSize.Release();
}

PLXObjectAppearanceContext* PLXObjectContext::CreateAppearanceContext(int32_t index, int32_t baseIndex)
{
    PLXObjectAppearanceContext* base = baseIndex != -1 ? GetAppearanceContext(baseIndex) : nullptr;
    auto it = m_contexts.find(index);
    if (it != m_contexts.end()) {
        if (it->second == base)
            base = nullptr; // a look cannot derive from the one it replaces
        it->second->ReleaseAll();
        it->second->Release();
        m_contexts.erase(it);
        if (m_current == index)
            m_current = -1;
    }
    auto* c = base ? new PLXObjectAppearanceContext(base) : new PLXObjectAppearanceContext(this);
    m_contexts[index] = c;
    return c;
}

PLXObjectAppearanceContext* PLXObjectContext::GetAppearanceContext(int32_t index) const
{
    auto it = m_contexts.find(index);
    return it == m_contexts.end() ? nullptr : it->second;
}

int32_t PLXObjectContext::SelectAppearanceContext(int32_t index)
{
    if (index == m_current)
        return 0;
    // The looks' drawables share the group: what one look shows and the
    // other hides is marked in the page as one region.
    struct Hold {
        IRKGfxDrawContextGroup* group;
        explicit Hold(IRKGfxDrawContextGroup* g) : group(g)
        {
            if (group)
                group->HoldInvalidation(true);
        }
        ~Hold()
        {
            if (group)
                group->HoldInvalidation(false);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    } hold(m_group.Get());
    if (PLXObjectAppearanceContext* next = index != -1 ? GetAppearanceContext(index) : nullptr)
        next->Activate();
    if (PLXObjectAppearanceContext* old = GetAppearanceContext(m_current))
        old->Deactivate();
    m_current = index;
    return 1;
}

bool PLXObjectContext::AddGfxObject(IRKGfxObject* drawable)
{
    PLXObjectAppearanceContext* base = GetAppearanceContext(0);
    if (!base) {
        base = CreateAppearanceContext(0, -1);
        base->Activate();
    }
    if (!drawable || !m_innerSize)
        return base != nullptr;
    base->AddGfxObject(drawable, PLXGfxIdNone, false);
    return true;
}

bool PLXObjectContext::CreateGfxObject(RKREFCLSID classId, RKREFIID iid, void** out)
{
    if (out)
        *out = nullptr;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxObject> drawable;
    if (!app || !app->CreateInstance(classId, IID_IRKGfxObject, drawable) || !drawable)
        return false;
    PLXObjectAppearanceContext* base = GetAppearanceContext(0);
    if (!base) {
        base = CreateAppearanceContext(0, -1);
        base->Activate();
    }
    if (!base->AddGfxObject(drawable.Get(), PLXGfxIdNone, false))
        return false;
    return drawable->QueryInterface(iid, out);
}

void PLXObjectContext::RemoveGfxObject(int32_t id)
{
    if (PLXObjectAppearanceContext* base = GetAppearanceContext(0))
        base->RemoveGfxObject(id, false, false);
}

void PLXObjectContext::OffsetGfxObject(const RKFloatPoint& point, int32_t id)
{
    if (m_current != 0)
        if (PLXObjectAppearanceContext* c = GetAppearanceContext(m_current))
            c->SetGfxObjectOffset(point, id);
    if (PLXObjectAppearanceContext* base = GetAppearanceContext(0))
        base->SetGfxObjectOffset(point, id);
}

void PLXObjectContext::ShowGfxObject(int32_t id)
{
    for (auto& [i, c] : m_contexts)
        c->ShowGfxObject(id);
}

void PLXObjectContext::HideGfxObject(int32_t id)
{
    for (auto& [i, c] : m_contexts)
        c->HideGfxObject(id);
}

void PLXObjectContext::SetRects(const RKFloatRect& outer, const RKFloatPoint& centre, const RKFloatRect& inner)
{
    m_centre = centre;
    if (m_innerSize) {
        RKGfxObjectRect r;
        r.SetFloatRect(inner.Offset(-centre.x, -centre.y));
        m_innerSize->SetObjectRect(r);
    }
    const RKFloatRect o = outer.Offset(-centre.x, -centre.y);
    const RKFloatRect& now = m_area.GetRect();
    if (o.left == now.left && o.top == now.top && o.right == now.right && o.bottom == now.bottom &&
        m_area.GetPointCount() != 0)
        return;
    m_area.SetFloatRect(o);
    std::vector<RKInterfacePtr<IRKGfxObjectSizeNotify>> clients = m_sizeClients;
    for (auto& c : clients)
        c->OnObjectSizeChanged(this);
}

void PLXObjectContext::ApplyTilt(RKGfxTransform& transform, const PLXDisplayData& data)
{
    // The two perspective values tilt the object's finished picture out of
    // the page about an axis through its centre, the value in thousandths of
    // a quarter turn (kept within -1000..1000 by the animations, 1000 being
    // edge-on): the horizontal one about the vertical axis, its right edge
    // going away for a positive value; the vertical one about the horizontal
    // axis, its top edge going away. The chain's viewing distance projects it.
    const int32_t h = std::clamp(data.GetPerspectiveH(), -1000, 1000);
    const int32_t v = std::clamp(data.GetPerspectiveV(), -1000, 1000);
    if (h == 0 && v == 0)
        return;
    constexpr float kQuarterTurn = 1.5707963f;
    transform.Rotate(float(v) * 0.001f * kQuarterTurn, float(h) * 0.001f * kQuarterTurn, 0.0f, false);
}

void PLXObjectContext::ApplyDisplayData(const PLXDisplayData& data)
{
    RKGfxTransform t;
    uint8_t alpha = 255;
    data.ApplyToTransform(t, m_centre.x, m_centre.y, &alpha);
    ApplyTilt(t, data);
    if (m_transformOwner)
        m_transformOwner->SetTransform(t);
    if (!m_group)
        return;
    // (a x o) >> 8, so 255 and 255 give 254: kept as the stored looks expect.
    const int32_t effective = m_opacity == 255 ? alpha : (int32_t(alpha) * m_opacity) >> 8;
    m_group->SetOpacity(uint8_t(effective));
}

void PLXObjectContext::SetOpacity(int32_t opacity)
{
    m_opacity = std::clamp(opacity, 0, 255);
    if (m_group)
        m_group->SetOpacity(uint8_t(m_opacity));
}

void PLXObjectContext::SetLayer(int32_t layer)
{
    if (auto c = PLXObjectContextLocal::ContextOf(m_group.Get()))
        c->SetDepth(int16_t(layer), true);
}

void PLXObjectContext::Show()
{
    if (auto c = PLXObjectContextLocal::ContextOf(m_group.Get()))
        c->Show(true);
}

void PLXObjectContext::Hide()
{
    if (auto c = PLXObjectContextLocal::ContextOf(m_group.Get()))
        c->Hide(true);
}

void PLXObjectContext::PlaceAfter(PLXObjectContext* other)
{
    if (!other)
        return;
    auto mine = PLXObjectContextLocal::ContextOf(m_group.Get());
    auto theirs = PLXObjectContextLocal::ContextOf(other->m_group.Get());
    if (mine && theirs && mine->GetDepth() == theirs->GetDepth())
        mine->MoveBelow(theirs.Get());
}

void PLXObjectContext::PlaceBefore(PLXObjectContext* other)
{
    if (!other)
        return;
    auto mine = PLXObjectContextLocal::ContextOf(m_group.Get());
    auto theirs = PLXObjectContextLocal::ContextOf(other->m_group.Get());
    if (mine && theirs && mine->GetDepth() == theirs->GetDepth())
        mine->MoveAbove(theirs.Get());
}

void PLXObjectContext::SetQualityMode(int32_t mode)
{
    if (mode == m_qualityMode)
        return;
    if (m_group) {
        m_group->SetMode(2 * mode + (m_modeFlag ? 1 : 0));
        m_group->SetNoAlphaFill(!m_modeFlag);
    }
    m_qualityMode = mode;
}

void PLXObjectContext::SetModeFlag(bool on)
{
    if (on == m_modeFlag)
        return;
    m_modeFlag = on;
    const int32_t mode = m_qualityMode;
    m_qualityMode = -1;
    SetQualityMode(mode);
}

void PLXObjectContext::ApplyQualityForTransform(uint32_t kindFlags, bool atConstruction)
{
    PLXObjectGraphicsOwner* owner = m_owner ? m_owner->GetOwner() : nullptr;
    if (owner && owner->GetGraphicsObjectType() == PLXObjectContextLocal::kVectorType)
        return;
    const bool switches = atConstruction ? kindFlags >= 2 : (kindFlags & ~PLXObjectContextLocal::kPlainChanges) != 0;
    if (switches && m_qualityMode == 0)
        SetQualityMode(m_owner && m_owner->GetHighQuality() ? 2 : 1);
}

void PLXObjectContext::OnTransformChanged(uint32_t changes)
{
    ApplyQualityForTransform(changes, false);
}

void PLXObjectContext::AddSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    if (listener)
        m_sizeClients.emplace_back(listener);
}

void PLXObjectContext::RemoveSizeNotify(IRKGfxObjectSizeNotify* listener)
{
    for (auto it = m_sizeClients.begin(); it != m_sizeClients.end(); ++it)
        if (it->Get() == listener) {
            m_sizeClients.erase(it);
            return;
        }
}

void PLXObjectContext::Adopt(IRKGfxObject* drawable)
{
    // Called once for each new drawable: it starts hidden, with no shows.
    if (!drawable)
        return;
    m_shows[drawable] = 0;
    drawable->Hide();
}

void PLXObjectContext::Forget(IRKGfxObject* drawable)
{
    m_shows.erase(drawable);
}

void PLXObjectContext::AddShow(IRKGfxObject* drawable)
{
    auto it = m_shows.find(drawable);
    if (it == m_shows.end())
        return;
    if (it->second++ == 0)
        drawable->Show(false);
}

void PLXObjectContext::RemoveShow(IRKGfxObject* drawable)
{
    auto it = m_shows.find(drawable);
    if (it == m_shows.end() || it->second == 0)
        return;
    if (--it->second == 0)
        drawable->Hide();
}
