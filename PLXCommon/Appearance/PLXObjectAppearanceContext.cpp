#include "PLXCommon/Appearance/PLXObjectAppearanceContext.h"

#include <algorithm>

#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/IRKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"

namespace PLXObjectAppearanceContextLocal {
// The drawable class of each role that can be made on demand, and whether it
// lays out in the outer rectangle.
struct Standard {
    int32_t id;
    const RKGUID* classId;
    bool outer;
};
const Standard kStandard[] = {
    {100, &CLSID_RKGfxBackground, false}, {101, &CLSID_RKGfxBorder, false},
    {102, &CLSID_RKGfxShadow, true},      {103, &CLSID_RKGfxFlare, true},
    {104, &CLSID_RKGfxImageObject, false}, {105, &CLSID_RKGfxBackground, false},
    {106, &CLSID_RKGfxBorder, false},     {107, &CLSID_RKGfxBorder, false},
    {108, &CLSID_RKGfxAlphaElement, false}, {109, &CLSID_RKGfxTexture, false},
    {116, &CLSID_RKGfxThemeBackground, false},
};
}

PLXObjectAppearanceContext::PLXObjectAppearanceContext(PLXObjectContext* owner) : m_owner(owner) {}

PLXObjectAppearanceContext::PLXObjectAppearanceContext(PLXObjectAppearanceContext* base)
    : m_owner(base->m_owner), m_base(base), m_drawables(base->m_drawables)
{
    base->AddDependent(this);
}

PLXObjectAppearanceContext::~PLXObjectAppearanceContext()
{
    if (m_base)
        m_base->RemoveDependent(this);
}

void PLXObjectAppearanceContext::RemoveDependent(PLXObjectAppearanceContext* c)
{
    std::erase(m_dependents, c);
}

void PLXObjectAppearanceContext::ShowTimes(IRKGfxObject* drawable, int32_t times)
{
    for (int32_t i = 0; i < times; ++i)
        m_owner->AddShow(drawable);
}

void PLXObjectAppearanceContext::HideTimes(IRKGfxObject* drawable, int32_t times)
{
    for (int32_t i = 0; i < times; ++i)
        m_owner->RemoveShow(drawable);
}

void PLXObjectAppearanceContext::Activate()
{
    for (auto& d : m_drawables)
        m_owner->AddShow(d.Get());
    ++m_activeCount;
}

void PLXObjectAppearanceContext::Deactivate()
{
    if (m_activeCount == 0)
        return;
    for (auto& d : m_drawables)
        m_owner->RemoveShow(d.Get());
    --m_activeCount;
}

void PLXObjectAppearanceContext::ReleaseAll()
{
    while (!m_drawables.empty()) {
        RKInterfacePtr<IRKGfxObject> d = m_drawables.front();
        m_drawables.erase(m_drawables.begin());
        HideTimes(d.Get(), m_activeCount);
    }
}

void PLXObjectAppearanceContext::TakeOut(size_t at)
{
    m_drawables.erase(m_drawables.begin() + ptrdiff_t(at));
}

bool PLXObjectAppearanceContext::CreateGfxObject(RKREFCLSID classId, RKREFIID iid, void** out, int32_t id, bool outer)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxObject> drawable;
    if (out)
        *out = nullptr;
    if (!app || !app->CreateInstance(classId, IID_IRKGfxObject, drawable) || !drawable)
        return false;
    if (!AddGfxObject(drawable.Get(), id, outer))
        return false;
    return drawable->QueryInterface(iid, out);
}

bool PLXObjectAppearanceContext::CreateGfxObjectSized(RKREFCLSID classId, RKREFIID iid, void** out, int32_t id,
                                                      IRKGfxGetObjectSize* sizeSource)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxObject> drawable;
    if (out)
        *out = nullptr;
    if (!app || !app->CreateInstance(classId, IID_IRKGfxObject, drawable) || !drawable)
        return false;
    if (!InitGfxObject(drawable.Get(), id, sizeSource))
        return false;
    return drawable->QueryInterface(iid, out);
}

bool PLXObjectAppearanceContext::AddGfxObject(IRKGfxObject* drawable, int32_t id, bool outer)
{
    IRKGfxGetObjectSize* size = outer ? static_cast<IRKGfxGetObjectSize*>(m_owner.Get()) : m_owner->GetInnerSize();
    return InitGfxObject(drawable, id, size);
}

bool PLXObjectAppearanceContext::InitGfxObject(IRKGfxObject* drawable, int32_t id, IRKGfxGetObjectSize* sizeSource)
{
    if (!drawable || !sizeSource || !m_owner->IsReady())
        return false;
    RKInterfacePtr<IRKGfxDrawContextGroup> group = m_owner->GetDrawContextGroup();
    if (!drawable->Init(group.Get(), sizeSource))
        return false;
    m_owner->Adopt(drawable);
    if (id != PLXGfxIdNone)
        return ReplaceGfxObject(drawable, id, nullptr);
    Append(drawable);
    ShowTimes(drawable, m_activeCount);
    return true;
}

bool PLXObjectAppearanceContext::ReplaceGfxObject(IRKGfxObject* drawable, int32_t id, IRKGfxObject* expected)
{
    RKInterfacePtr<IRKGfxObject> keep(drawable);
    drawable->SetTag(id);
    RKInterfacePtr<IRKGfxObject> takenOut;
    for (size_t i = 0; i < m_drawables.size();) {
        if (m_drawables[i]->GetTag() != id) {
            ++i;
            continue;
        }
        RKInterfacePtr<IRKGfxObject> old = m_drawables[i];
        if (expected && old.Get() != expected)
            return false;
        TakeOut(i);
        HideTimes(old.Get(), m_activeCount);
        takenOut = old;
    }
    Append(drawable);
    ShowTimes(drawable, m_activeCount);
    // A copy of the list: a dependent may remove itself while it is told.
    std::vector<PLXObjectAppearanceContext*> dependents = m_dependents;
    for (PLXObjectAppearanceContext* d : dependents)
        d->ReplaceGfxObject(drawable, id, takenOut ? takenOut.Get() : nullptr);
    return true;
}

bool PLXObjectAppearanceContext::FindGfxObject(int32_t id, RKInterfacePtr<IRKGfxObject>& out)
{
    for (auto& d : m_drawables)
        if (d->GetTag() == id) {
            out = d;
            return true;
        }
    out.Release();
    return false;
}

bool PLXObjectAppearanceContext::EnsureGfxObject(int32_t id, RKInterfacePtr<IRKGfxObject>& out, bool create)
{
    using PLXObjectAppearanceContextLocal::kStandard;
    if (FindGfxObject(id, out))
        return true;
    if (!create)
        return false;
    for (const auto& s : kStandard) {
        if (s.id != id)
            continue;
        if (!CreateGfxObject(*s.classId, IID_IRKGfxObject, out.GetVoidAddressOf(), id, s.outer))
            return false;
        std::vector<PLXObjectAppearanceContext*> dependents = m_dependents;
        for (PLXObjectAppearanceContext* d : dependents)
            d->AddIfMissing(out.Get(), true);
        return true;
    }
    return false;
}

void PLXObjectAppearanceContext::AddIfMissing(IRKGfxObject* drawable, bool propagate)
{
    const int32_t id = drawable->GetTag();
    for (auto& d : m_drawables)
        if (d->GetTag() == id)
            return;
    Append(drawable);
    if (propagate)
        for (PLXObjectAppearanceContext* d : m_dependents)
            d->AddIfMissing(drawable, true);
}

void PLXObjectAppearanceContext::RemoveGfxObject(int32_t id, bool restore, bool propagate)
{
    RKInterfacePtr<IRKGfxObject> removed;
    for (size_t i = 0; i < m_drawables.size(); ++i)
        if (m_drawables[i]->GetTag() == id) {
            removed = m_drawables[i];
            TakeOut(i);
            HideTimes(removed.Get(), m_activeCount);
            break;
        }
    if (restore && m_base) {
        RKInterfacePtr<IRKGfxObject> inherited;
        if (m_base->FindGfxObject(id, inherited))
            Append(inherited.Get());
    }
    if (propagate && removed) {
        std::vector<PLXObjectAppearanceContext*> dependents = m_dependents;
        for (PLXObjectAppearanceContext* d : dependents)
            d->RemoveSharedGfxObject(removed.Get(), restore, propagate);
    }
}

void PLXObjectAppearanceContext::RemoveSharedGfxObject(IRKGfxObject* drawable, bool restore, bool propagate)
{
    RKInterfacePtr<IRKGfxObject> keep(drawable);
    for (size_t i = 0; i < m_drawables.size(); ++i)
        if (m_drawables[i].Get() == drawable) {
            TakeOut(i);
            HideTimes(drawable, m_activeCount);
            break;
        }
    if (restore && m_base) {
        RKInterfacePtr<IRKGfxObject> inherited;
        if (m_base->FindGfxObject(drawable->GetTag(), inherited))
            Append(inherited.Get());
    }
    if (propagate) {
        std::vector<PLXObjectAppearanceContext*> dependents = m_dependents;
        for (PLXObjectAppearanceContext* d : dependents)
            d->RemoveSharedGfxObject(drawable, restore, propagate);
    }
}

void PLXObjectAppearanceContext::SetGfxObjectOffset(const RKFloatPoint& point, int32_t id)
{
    RKInterfacePtr<IRKGfxObject> d;
    if (!FindGfxObject(id, d))
        return;
    RKInterfacePtr<IRKGfxTransformOwner> owner;
    if (!d.QueryInto(IID_IRKGfxTransformOwner, owner))
        return;
    RKGfxTransform t;
    t.SetTranslation(point.x, point.y);
    owner->SetTransform(t);
}

void PLXObjectAppearanceContext::ShowGfxObject(int32_t id)
{
    RKInterfacePtr<IRKGfxObject> d;
    if (FindGfxObject(id, d))
        d->Show(false);
}

void PLXObjectAppearanceContext::HideGfxObject(int32_t id)
{
    RKInterfacePtr<IRKGfxObject> d;
    if (FindGfxObject(id, d))
        d->Hide();
}
