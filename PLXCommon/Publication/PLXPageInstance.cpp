#include "PLXCommon/Publication/PLXPageInstance.h"

#include <algorithm>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Resources/PLXPageResourceManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKCachedCast.h"

namespace PLXPageInstanceImpl {

// Page flags of the refresh order.
constexpr uint8_t kStopSoundOnShow = 0x01;

template <class F>
void ForEachChild(PLXRecursiveObjectContainer* container, F&& f)
{
    PLXContainerIterator it(container);
    it.Open();
    for (auto* c = container->GetFirstChild(it.GetSlot(), false); c; c = container->GetNextChild(it.GetSlot(), false))
        f(c);
}

} // namespace PLXPageInstanceImpl

PLXPageInstance::PLXPageInstance(const PLXObjectCode& code, PLXPageInstance* page)
    : PLXRecursiveObjectContainer(code), m_page(page ? page : this)
{
}

PLXPageInstance::~PLXPageInstance()
{
    m_resources.reset();
    // Every child still held goes; one child's failure does not stop the rest.
    while (PLXRecursiveObjectContainer* child = GetChildAt(0)) {
        RemoveChild(child, false);
        try {
            delete child;
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
    }
    m_paths.clear();
}

PLXPage* PLXPageInstance::GetPage() const
{
    return m_page ? m_page->AsPageObject() : nullptr;
}

PLXRecursiveObjectContainer* PLXPageInstance::GetInstancePage()
{
    return m_page;
}

bool PLXPageInstance::IsInRunView()
{
    return m_view && m_view->IsRunView();
}

PLXObjectCode PLXPageInstance::GetViewCode() const
{
    return m_view ? m_view->GetObjectCode() : PLXObjectCode::Zero();
}

PLXObjectCode PLXPageInstance::GetPageCode() const
{
    return m_page->GetObjectCode();
}

PLXPageProperties* PLXPageInstance::GetInstancePageProperties()
{
    if (PLXPage* page = GetPage())
        return page->GetPageProperties();
    return dynamic_cast<PLXPageProperties*>(m_page->GetProperties());
}

PLXScriptGlobalObject* PLXPageInstance::GetPageScope()
{
    // Asked on every evaluation of an expression.
    return RKCachedCast<PLXScriptGlobalObject>(m_page);
}

// ---- input ----

void PLXPageInstance::FireMouseTrigger(int32_t value)
{
    PLXMouseTrigger probe{static_cast<uint16_t>(value)};
    FireTrigger(&probe);
}

void PLXPageInstance::RaiseMouseEvent(int32_t eventId, PLXObjectAction* action)
{
    PLXScriptGlobalObject* scope = GetScriptGlobalObject();
    if (!scope)
        return;
    PLXScriptEventPoint point{0, 0};
    if (auto* g = dynamic_cast<PLXGraphicalObjectAction*>(action))
        point = PLXScriptEventPoint{g->GetPoint().x, g->GetPoint().y};
    scope->FireMouseEvent(eventId, point);
}

int32_t PLXPageInstance::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action)
        return PLXRecursiveObjectContainer::ReceiveAction(action, context);
    const int32_t code = action->GetActionCode();
    switch (code) {
    case 2:
        FireMouseTrigger(1);
        m_leftPressed = 1;
        RaiseMouseEvent(kLMouseDown, action);
        break;
    case 3:
        RaiseMouseEvent(kLMouseUp, action);
        if (m_leftPressed) {
            FireMouseTrigger(2);
            RaiseMouseEvent(kLClick, action);
        } else {
            FireMouseTrigger(9);
        }
        m_leftPressed = 0;
        break;
    case 4:
        FireMouseTrigger(3);
        m_leftPressed = 0;
        RaiseMouseEvent(kLDClick, action);
        break;
    case 5:
        FireMouseTrigger(4);
        m_rightPressed = 1;
        RaiseMouseEvent(kRMouseDown, action);
        break;
    case 6:
        RaiseMouseEvent(kRMouseUp, action);
        if (m_rightPressed) {
            FireMouseTrigger(5);
            RaiseMouseEvent(kRClick, action);
        } else {
            FireMouseTrigger(10);
        }
        m_rightPressed = 0;
        break;
    case 7:
        FireMouseTrigger(6);
        m_rightPressed = 0;
        RaiseMouseEvent(kRDClick, action);
        break;
    case 8:
        FireMouseTrigger(11);
        RaiseMouseEvent(kMouseMove, action);
        break;
    case 46:
        RaiseMouseEvent(kMouseWheelUp, action);
        break;
    case 47:
        RaiseMouseEvent(kMouseWheelDown, action);
        break;
    case 700:
    case 701:
        if (auto* sync = dynamic_cast<PLXSynchronizationObjectAction*>(action)) {
            PLXSynchronizationTrigger probe(sync->GetSource(), code, 0);
            FireTrigger(&probe);
        }
        return 1;
    case 1600:
    case 1601:
        if (auto* custom = dynamic_cast<PLXCustomAction*>(action)) {
            PLXCustomTrigger probe(custom->GetMessageName().GetText());
            FireTrigger(&probe);
        }
        break;
    default:
        break;
    }
    if (auto* key = dynamic_cast<PLXKeyboardObjectAction*>(action)) {
        PLXScriptGlobalObject* scope = nullptr;
        if (code == 9 || code == 10) {
            PLXKeyboardTrigger probe(int32_t(code == 9 ? kKeyDownTrigger : kKeyUpTrigger), key->GetKey(),
                                     key->GetModifiers());
            FireTrigger(&probe);
            if ((scope = GetScriptGlobalObject()))
                scope->FireKeyEvent(code == 9 ? kKeyDown : kKeyUp, key->GetKey(), key->GetKeyValue());
        } else if (code == 11) {
            if ((scope = GetScriptGlobalObject()))
                scope->FireKeyEvent(kKeyPress, key->GetKey(), key->GetKeyValue());
        }
    }
    return PLXRecursiveObjectContainer::ReceiveAction(action, context);
}

// ---- show and hide ----

void PLXPageInstance::OnShow(PLXView* view)
{
    // Made before the objects attach: they hand it their preload lists.
    m_resources = std::make_unique<PLXPageResourceManager>(view);
    m_leftPressed = m_rightPressed = 0;
    if (m_below)
        m_below->OnShow(view);
    m_view = view;
    if (view && view->IsRunView()) {
        view->ClearMouseCapture();
        if (PLXPage* page = GetPage())
            page->UpdateTitleVariable(this);
        RegisterEvents();
    }
    PLXPageInstanceImpl::ForEachChild(this, [this](PLXRecursiveObjectContainer* c) {
        if (auto* object = dynamic_cast<PLXObject*>(c))
            object->Attach(this, 1);
    });
    PLXPageProperties* props = GetInstancePageProperties();
    if (props && (props->pageFlags & PLXPageInstanceImpl::kStopSoundOnShow)) {
        // Wave channel -1 of the sound manager: the sound subsystem's to
        // stop; nothing plays without it.
    }
}

void PLXPageInstance::OnHide(PLXView* view)
{
    if (!view)
        return;
    PLXPageInstanceImpl::ForEachChild(this, [this](PLXRecursiveObjectContainer* c) {
        auto* object = dynamic_cast<PLXObject*>(c);
        if (!object)
            return;
        try {
            object->Detach(this);
        } catch (RKUserExitException&) {
            throw;
        } catch (RKException* e) {
            delete e;
        } catch (...) {
        }
    });
    if (m_view && m_view->IsRunView())
        UnregisterEvents();
    if (view->IsRunView())
        if (PLXPage* page = GetPage())
            page->OnHiddenFromRunView(this);
    if (m_below)
        m_below->OnHide(view);
    m_resources.reset();
    m_view = nullptr;
}

void PLXPageInstance::StartAutoStart()
{
    if (m_below)
        m_below->StartAutoStart();
    PLXPageInstanceImpl::ForEachChild(this, [](PLXRecursiveObjectContainer* c) {
        if (auto* object = dynamic_cast<PLXObject*>(c))
            object->Start();
    });
    PLXAutoStartTrigger probe{static_cast<int32_t>(kAutoStartShown)};
    FireTrigger(&probe);
    PLXPageProperties* props = GetInstancePageProperties();
    PLXApp* app = PLXApp::GetCurrent();
    if (!props || props->advanceDelay == -1 || !app)
        return;
    auto* advance = new PLXPlayerGotoPageAction;
    advance->SetTarget(PLXObjectCode(0, 0, 1));
    advance->SetViewCode(GetViewCode());
    advance->SetPageCode(GetPageCode());
    advance->SetActionCode(kGotoPageAction);
    advance->SetSecondCode(PLXObjectCode(0, 0, 5));
    advance->SetDestination(props->advanceTarget);
    app->ScheduleDelayed(advance, uint32_t(props->advanceDelay));
}

// ---- refresh ----

void PLXPageInstance::RecreateSessions()
{
    RKInterfacePtr<IPLXPageGraphicsSession> session;
    if (m_view)
        session = m_view->GetGraphicsSession();
    PLXPageInstanceImpl::ForEachChild(this, [&](PLXRecursiveObjectContainer* c) {
        if (auto* object = dynamic_cast<PLXActiveGraphicalObject*>(c))
            object->CreateGraphicsSession(session.Get());
    });
}

void PLXPageInstance::RefreshBehind()
{
    if (m_below)
        m_below->RefreshBehind();
    PLXPageProperties* props = GetInstancePageProperties();
    if (props && props->masterPage && !props->masterObjectsActive)
        RecreateSessions();
}

void PLXPageInstance::RefreshInFront()
{
    PLXPageProperties* props = GetInstancePageProperties();
    if (props && props->masterPage && props->masterObjectsActive)
        RecreateSessions();
    if (m_below)
        m_below->RefreshInFront();
}

void PLXPageInstance::Refresh()
{
    if (m_below)
        m_below->RefreshBehind();
    RecreateSessions();
    if (m_below)
        m_below->RefreshInFront();
}

// ---- lookups ----

void PLXPageInstance::GetPageSize(RKRect& out)
{
    PLXPageProperties* props = GetInstancePageProperties();
    out = props ? props->rect : RKRect(0, 0, 0, 0);
}

int32_t PLXPageInstance::GetPageSetting(int32_t& out)
{
    PLXPageProperties* props = GetInstancePageProperties();
    // The page's window colour; -1 takes the publication's.
    out = props ? props->backgroundColour : -1;
    if (out == -1)
        if (PLXPage* page = GetPage())
            if (PLXPublication* publication = page->GetPublication())
                out = int32_t(publication->GetBackgroundColour());
    return out;
}

void PLXPageInstance::GetMaximumWindowSize(RKRect& out)
{
    out = RKRect(0, 0, 0, 0);
    if (auto* chapter = dynamic_cast<PLXChapter*>(m_page->GetParent()))
        chapter->GetMaximumWindowSize(out);
}

void PLXPageInstance::GetMinimumWindowSize(RKRect& out)
{
    out = RKRect(0, 0, 0, 0);
    if (auto* chapter = dynamic_cast<PLXChapter*>(m_page->GetParent()))
        chapter->GetMinimumWindowSize(out);
}

PLXRecursiveObjectContainer* PLXPageInstance::FindObjectByCode(const PLXObjectCode& code, bool recursive)
{
    return FindChildByCode(code, recursive);
}

PLXPageInstance* PLXPageInstance::GetTopInstance()
{
    PLXPageInstance* top = this;
    // Bounded: a damaged chain cannot hold the walk forever.
    for (int32_t steps = 0; top->m_above && steps < 1024; ++steps)
        top = top->m_above;
    return top;
}

PLXPageInstance* PLXPageInstance::GetActiveInstance()
{
    if (m_view && m_view->IsRunView())
        return GetTopInstance();
    if (PLXPage* page = GetPage())
        for (PLXRecursiveObjectContainer* c : page->GetInstances())
            if (auto* instance = dynamic_cast<PLXPageInstance*>(c))
                if (instance->m_view && instance->m_view->IsRunView() && !instance->m_above)
                    return instance;
    return this;
}

PLXScriptGlobalObject* PLXPageInstance::GetScriptGlobalObject()
{
    PLXPageInstance* active = GetActiveInstance();
    return active ? active->GetPageScope() : GetPageScope();
}

PLXObject* PLXPageInstance::FindNextActiveObject(PLXObject* after, bool includeBelow)
{
    auto firstActiveAfter = [](PLXPageInstance* instance, PLXObject* from) -> PLXObject* {
        bool passed = from == nullptr;
        PLXObject* found = nullptr;
        PLXPageInstanceImpl::ForEachChild(instance, [&](PLXRecursiveObjectContainer* c) {
            if (found)
                return;
            if (!passed) {
                passed = c == from;
                return;
            }
            if (auto* g = dynamic_cast<PLXGraphicalObject*>(c))
                if (g->IsActive())
                    found = g;
        });
        return found;
    };
    if (PLXObject* found = firstActiveAfter(this, after))
        return found;
    if (!includeBelow)
        return nullptr;
    for (PLXPageInstance* i = m_below; i; i = i->m_below) {
        PLXPageProperties* props = i->GetInstancePageProperties();
        if (!props || !props->masterObjectsActive)
            continue;
        if (PLXObject* found = firstActiveAfter(i, nullptr))
            return found;
    }
    return nullptr;
}

// ---- paths ----

void PLXPageInstance::AddPath(PLXObject* path)
{
    if (path && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
        m_paths.push_back(path);
}

void PLXPageInstance::RemovePath(PLXObject* path)
{
    if (!path)
        return;
    const PLXObjectCode code = path->GetObjectCode();
    auto it = std::find_if(m_paths.begin(), m_paths.end(), [&](PLXObject* p) { return p->GetObjectCode() == code; });
    if (it != m_paths.end())
        m_paths.erase(it);
}

PLXObject* PLXPageInstance::FindPath(const PLXObjectCode& code)
{
    for (PLXObject* p : m_paths)
        if (p->GetObjectCode() == code)
            return p;
    return nullptr;
}

void PLXPageInstance::RemoveAllPaths()
{
    m_paths.clear();
}

void PLXPageInstance::ScaleContentsTo(const RKRect& page, const RKRect& rect)
{
    const int64_t pw = int64_t(page.right) - page.left;
    const int64_t ph = int64_t(page.bottom) - page.top;
    const int64_t rw = int64_t(rect.right) - rect.left;
    const int64_t rh = int64_t(rect.bottom) - rect.top;
    // Multiply first, then divide, in 64 bits: large pages do not overflow.
    auto scale = [](int32_t v, int64_t to, int64_t from) { return int32_t(int64_t(v) * to / from); };
    // A page without a size gives no scale: its objects keep their rectangles.
    if (pw != 0 && ph != 0) {
        PLXContainerIterator it(this);
        it.Open();
        for (PLXRecursiveObjectContainer* c = GetFirstChild(it.GetSlot(), false); c;
             c = GetNextChild(it.GetSlot(), false)) {
            auto* object = dynamic_cast<PLXGraphicalObject*>(c);
            if (!object || !object->IsEnabled())
                continue;
            RKRect r;
            object->GetDesignRect(r);
            r.left = scale(r.left, rw, pw) + rect.left;
            r.right = scale(r.right, rw, pw) + rect.left;
            r.top = scale(r.top, rh, ph) + rect.top;
            r.bottom = scale(r.bottom, rh, ph) + rect.top;
            object->SetRect(r, true);
            // Reapplying the display data moves what is attached to an
            // active object to its new rectangle (and redraws).
            if (auto* active = dynamic_cast<PLXActiveGraphicalObject*>(object))
                if (PLXDisplayData* data = active->GetDisplayData()) {
                    const PLXDisplayData copy = *data;
                    active->SetDisplayData(copy);
                }
        }
    }
    if (PLXPageInstance* below = GetNextInstance())
        below->ScaleToRect(rect);
    SetRect(rect);
}
