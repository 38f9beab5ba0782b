#include "PLXCommon/Publication/PLXPage.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <unordered_set>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPageManager.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "platform/RKSysClock.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptValue.h"

PLXPage::PLXPage(const PLXObjectCode& code)
    : PLXPageInstance(code, nullptr), m_objects(this, &m_lock)
{
    m_instances.push_back(this);
}

PLXPage::~PLXPage()
{
    if (PLXApp* app = PLXApp::GetCurrent())
        if (PLXPageManager* manager = app->GetPageManager())
            manager->Forget(this);
    if (m_eventsRegistered)
        UnregisterEvents();
    for (PLXRecursiveObjectContainer* instance : m_instances)
        if (instance != this)
            delete instance;
    m_instances.clear();
    m_recorded.clear();
}

void PLXPage::RegisterEvents()
{
    if (PLXPageProperties* props = GetPageProperties()) {
        props->GetEventList().Attach(this);
        m_eventsRegistered = true;
    }
}

void PLXPage::UnregisterEvents()
{
    if (!m_eventsRegistered)
        return;
    m_eventsRegistered = false;
    if (auto* props = dynamic_cast<PLXPageProperties*>(PLXRecursiveObjectContainer::GetProperties()))
        props->GetEventList().Detach(this);
}

void PLXPage::FireTrigger(PLXTrigger* probe)
{
    PLXPageProperties* props = GetPageProperties();
    if (!props || !probe)
        return;
    PLXEventList& events = props->GetEventList();
    PLXEventList::SearchPosition position;
    for (PLXActionList* list = events.FindFirstActions(probe, position); list;
         list = events.FindNextActions(probe, position))
        list->Run(nullptr);
}

void PLXPage::RegisterDescendants()
{
    PLXContainerIterator it(this);
    it.Open();
    for (PLXRecursiveObjectContainer* c = GetFirstChild(it.GetSlot(), true); c; c = GetNextChild(it.GetSlot(), true))
        if (dynamic_cast<PLXObject*>(c))
            m_objects.EnterObject(c);
}

void PLXPage::LoadChildren(RKFolderFile& file)
{
    RKCriticalSectionLock lock(m_lock);
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8, false, true);
    ReadChildren(file);
    m_childrenLoaded = true;
    RegisterDescendants();
}

void PLXPage::UnloadChildren()
{
    RKCriticalSectionLock lock(m_lock);
    {
        PLXContainerIterator it(this);
        it.Open();
        for (PLXRecursiveObjectContainer* c = GetFirstChild(it.GetSlot(), true); c;
             c = GetNextChild(it.GetSlot(), true)) {
            if (!dynamic_cast<PLXObject*>(c))
                continue;
            // The entry keeps its code and name; the object goes.
            PLXPageObjectIndex::Entry e;
            e.code = c->GetObjectCode();
            e.name = c->GetName();
            m_objects.Set(e.code, e);
        }
    }
    DeleteChildren();
    m_childrenLoaded = false;
}

bool PLXPage::IsMasterPage()
{
    RKCriticalSectionLock lock(m_lock);
    auto* props = dynamic_cast<PLXPageProperties*>(PLXRecursiveObjectContainer::GetProperties());
    return props && props->masterPage;
}

PLXObjectCode PLXPage::GetMasterPageCode()
{
    auto* props = dynamic_cast<PLXPageProperties*>(PLXRecursiveObjectContainer::GetProperties());
    return props ? props->masterCode : PLXObjectCode::Zero();
}

bool PLXPage::IsPropertyFlagSet()
{
    PLXPageProperties* props = GetPageProperties();
    return props && props->masterObjectsActive;
}

bool PLXPage::IsExcludedFromRandomChoice()
{
    RKCriticalSectionLock lock(m_lock);
    PLXPageProperties* props = GetPageProperties();
    return props && (props->pageFlags & 0x08);
}

RKRect PLXPage::GetPageRect()
{
    PLXPageProperties* props = GetPageProperties();
    return props ? props->rect : RKRect(0, 0, 0, 0);
}

RKString PLXPage::GetPropertiesName()
{
    RKCriticalSectionLock lock(m_lock);
    PLXPageProperties* props = GetPageProperties();
    return props ? RKString(props->name.GetText()) : RKString("");
}

PLXPublication* PLXPage::GetPublication() const
{
    PLXRecursiveObjectContainer* chapter = GetParent();
    PLXRecursiveObjectContainer* top = chapter ? chapter->GetParent() : nullptr;
    auto* publication = dynamic_cast<PLXPublication*>(top);
    return publication && publication->IsPublication() ? publication : nullptr;
}

uint32_t PLXPage::GetBackgroundColour()
{
    PLXPageProperties* props = GetPageProperties();
    if (props && props->backgroundColour != -1)
        return uint32_t(props->backgroundColour);
    PLXPublication* publication = GetPublication();
    return publication ? publication->GetBackgroundColour() : 0;
}

PLXPage* PLXPage::GetMasterPage()
{
    PLXPublication* publication = GetPublication();
    if (!publication)
        return nullptr;
    const PLXObjectCode code = GetMasterPageCode();
    if (code == PLXObjectCode::Zero())
        return nullptr;
    PLXPage* master = nullptr;
    return publication->FindPage(code, master) ? master : nullptr;
}

PLXPageInstance* PLXPage::GetRunViewInstance()
{
    RKCriticalSectionLock lock(m_lock);
    for (PLXRecursiveObjectContainer* instance : m_instances)
        if (instance->GetInstanceView() && instance->IsInRunView())
            return static_cast<PLXPageInstance*>(instance);
    return nullptr;
}

bool PLXPage::IsShownIn(PLXView* view)
{
    RKCriticalSectionLock lock(m_lock);
    for (PLXRecursiveObjectContainer* instance : m_instances)
        if (view && instance->GetInstanceView() == view)
            return true;
    return false;
}

PLXPageInstance* PLXPage::AcquireInstance(bool forceCopy, PLXPageInstance* dependent)
{
    AddLoadReference();
    PLXPageInstance* instance = nullptr;
    try {
        RKCriticalSectionLock lock(m_lock);
        for (PLXRecursiveObjectContainer* c : m_instances) {
            auto* candidate = static_cast<PLXPageInstance*>(c);
            if (forceCopy && candidate == this)
                continue;
            const bool busy = std::find(m_acquired.begin(), m_acquired.end(), candidate) != m_acquired.end();
            if (!busy && !candidate->GetView()) {
                instance = candidate;
                break;
            }
        }
        if (!instance) {
            std::unique_ptr<PLXPageInstanceCopy> copy(new PLXPageInstanceCopy(this));
            m_instances.push_back(copy.get());
            instance = copy.release();
        }
        m_acquired.push_back(instance);
        instance->SetAboveInstance(dependent);
    } catch (...) {
        ReleaseLoadReference();
        throw;
    }
    // The master's instance lies below, unless the master is already in the
    // chain above (a page naming itself, or a cycle).
    PLXPage* master = GetMasterPage();
    bool inChain = master == this;
    for (PLXPageInstance* d = dependent; d && !inChain; d = d->GetAboveInstance())
        inChain = d->GetPageObject() == master;
    if (master && !inChain) {
        try {
            PLXPageInstance* below = master->AcquireInstance(true, instance);
            instance->SetNextInstance(below);
        } catch (...) {
            ReleaseInstance(instance);
            throw;
        }
    }
    return instance;
}

void PLXPage::ReleaseInstance(PLXPageInstance* instance)
{
    if (!instance)
        return;
    RKCriticalSectionLock lock(m_lock);
    if (PLXPageInstance* below = instance->GetNextInstance()) {
        if (PLXPage* page = below->GetPage())
            page->ReleaseInstance(below);
        instance->SetNextInstance(nullptr);
    }
    instance->SetAboveInstance(nullptr);
    auto acquired = std::find(m_acquired.begin(), m_acquired.end(), instance);
    if (acquired != m_acquired.end())
        m_acquired.erase(acquired);
    if (instance != this) {
        auto it = std::find(m_instances.begin(), m_instances.end(), instance);
        if (it != m_instances.end()) {
            m_instances.erase(it);
            delete instance;
        }
    }
    ReleaseLoadReference();
}

namespace PLXPageView {

// Everything but a structured exception (or the reader's exit) becomes false.
template <class F>
bool Guard(F&& f, bool passStructured)
{
    try {
        f();
        return true;
    } catch (RKUserExitException&) {
        throw;
    } catch (RKSEException* e) {
        if (passStructured)
            throw;
        delete e;
    } catch (RKException* e) {
        delete e;
    } catch (const RKException&) {
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace PLXPageView

bool PLXPage::AttachView(PLXView* view, bool forceCopy)
{
    if (!view)
        return false;
    PLXPageInstance* instance = nullptr;
    bool accepted = false;
    if (!PLXPageView::Guard([&] { instance = AcquireInstance(forceCopy, nullptr); }, true))
        return false;
    if (!PLXPageView::Guard([&] { accepted = view->ShowPageInstance(instance); }, true) || !accepted) {
        ReleaseInstance(instance);
        return false;
    }
    if (!PLXPageView::Guard([&] { instance->OnShow(view); }, false)) {
        view->HidePageInstance(instance);
        ReleaseInstance(instance);
        return false;
    }
    RKSEException* structured = nullptr;
    const bool started = PLXPageView::Guard(
        [&] {
            try {
                view->BeginPage();
            } catch (RKSEException* e) {
                structured = e;
            }
        },
        false);
    if (started && !structured)
        return true;
    PLXPageView::Guard([&] { instance->OnHide(view); }, false);
    view->HidePageInstance(instance);
    ReleaseInstance(instance);
    if (structured)
        throw structured;
    return false;
}

int32_t PLXPage::DetachView(PLXView* view)
{
    PLXPageInstance* found = nullptr;
    for (PLXRecursiveObjectContainer* c : m_instances)
        if (view && c->GetInstanceView() == view) {
            found = static_cast<PLXPageInstance*>(c);
            break;
        }
    if (found) {
        if (view->IsRunView())
            view->PrepareHide(found);
        found->OnHide(view);
        RemoveAllHandlers();
        view->HidePageInstance(found);
    }
    ReleaseThreads();
    if (found)
        ReleaseInstance(found);
    return 1;
}

namespace PLXPageScope {

// The page, its master, that page's master... stopping at a repeat.
std::vector<PLXPage*> MasterChain(PLXPage* page)
{
    std::vector<PLXPage*> chain;
    std::unordered_set<PLXPage*> seen;
    for (PLXPage* p = page; p && seen.insert(p).second; p = p->GetMasterPage())
        chain.push_back(p);
    return chain;
}

PLXScriptGlobalObject* InstanceScope(PLXRecursiveObjectContainer* instance)
{
    auto* i = dynamic_cast<PLXPageInstance*>(instance);
    return i ? i->GetScriptGlobalObject() : nullptr;
}

} // namespace PLXPageScope

void PLXPage::InitialiseScriptScope()
{
    Initialise();
    PLXPublication* publication = GetPublication();
    SetParentScope(publication ? static_cast<PLXScriptGlobalObject*>(publication) : nullptr);
    for (PLXPage* p : PLXPageScope::MasterChain(this)) {
        auto* props = dynamic_cast<PLXPageProperties*>(p->PLXRecursiveObjectContainer::GetProperties());
        if (props && props->variables)
            props->variables->ApplyToScope(this, false);
    }
}

void PLXPage::UpdateTitleVariable(PLXRecursiveObjectContainer* instance)
{
    PLXPageProperties* props = GetPageProperties();
    PLXScriptGlobalObject* scope = PLXPageScope::InstanceScope(instance);
    if (props && props->variables && scope)
        props->variables->ApplyToScope(scope, true);
    ExposeObjects(instance);
    SetVariable(RKString("PUBLICATION_PAGE_TITLE"), RKScriptValue(GetName().GetText()));
    ++m_visitCounter;
}

void PLXPage::ExposeObjects(PLXRecursiveObjectContainer* instance)
{
    if (!instance || PLXPageScope::InstanceScope(instance) != static_cast<PLXScriptGlobalObject*>(this))
        return;
    std::deque<PLXRecursiveObjectContainer*> queue;
    queue.push_back(instance);
    // The instance's masters follow it.
    std::unordered_set<PLXRecursiveObjectContainer*> seen{instance};
    auto* start = dynamic_cast<PLXPageInstance*>(instance);
    for (PLXPageInstance* m = start ? start->GetNextInstance() : nullptr; m && seen.insert(m).second;
         m = m->GetNextInstance())
        queue.push_back(m);
    while (!queue.empty()) {
        PLXRecursiveObjectContainer* object = queue.front();
        queue.pop_front();
        if (auto* scriptObject = dynamic_cast<PLXScriptObject*>(object)) {
            RKString name = object->GetName();
            RKScriptMakeIdentifier(name);
            if (!name.IsEmpty() && !HasOwnProperty(name))
                PutDirect(name, RKScriptValue(static_cast<RKScriptObject*>(scriptObject)));
        }
        PLXContainerIterator it(object);
        it.Open();
        for (PLXRecursiveObjectContainer* c = object->GetFirstChild(it.GetSlot(), false); c;
             c = object->GetNextChild(it.GetSlot(), false))
            queue.push_back(c);
    }
}

void PLXPage::RemoveObjectVariables(PLXRecursiveObjectContainer* instance)
{
    if (!instance || PLXPageScope::InstanceScope(instance) != static_cast<PLXScriptGlobalObject*>(this))
        return;
    bool removed = true;
    while (removed) {
        removed = false;
        PropertyEnumerator* e = CreatePropertyEnumerator();
        while (const RKString* name = NextProperty(e)) {
            RKScriptValue* value = GetOwnProperty(*name);
            if (!value || value->GetKind() != RKScriptKindObject)
                continue;
            RKScriptObject* object = value->GetObject();
            auto* plx = dynamic_cast<PLXObject*>(dynamic_cast<PLXScriptObject*>(object));
            const bool gone = !object;
            const bool ours = plx && PLXPageScope::InstanceScope(plx->GetPageInstance()) ==
                                         static_cast<PLXScriptGlobalObject*>(this);
            if (gone || ours) {
                RKString copy(*name);
                DeletePropertyEnumerator(e);
                RemoveProperty(copy);
                removed = true;
                break;
            }
        }
    }
}

void PLXPage::ResetVariables()
{
    std::unordered_set<PLXPageInstance*> seen;
    for (PLXPageInstance* i = GetRunViewInstance(); i && seen.insert(i).second; i = i->GetNextInstance()) {
        PLXPage* page = i->GetPage();
        PLXScriptGlobalObject* scope = i->GetScriptGlobalObject();
        PLXPageProperties* props = page ? page->GetPageProperties() : nullptr;
        if (props && props->variables && scope)
            props->variables->ApplyToScope(scope, false);
    }
}

bool PLXPage::GetNextRecordedInput(uint32_t baseTime, uint32_t& message, uint32_t& wParam, uint32_t& lParam,
                                   uint32_t& nextDue)
{
    if (!m_cursorStarted) {
        m_cursor = m_recorded.begin();
        m_cursorStarted = true;
    }
    if (m_cursor == m_recorded.end()) {
        nextDue = 0xFFFFFFFF;
        return false;
    }
    RKApp* app = RKApp::GetCurrent();
    const uint32_t now = app ? app->GetCurrentTime() : RKSysTimeGetTime();
    const uint32_t elapsed = now - baseTime;
    auto taken = m_cursor++;
    if (taken->visit == -1 && m_cursor != m_recorded.end())
        taken = m_cursor++;
    if (taken->delay <= elapsed && taken->visit == m_visitCounter) {
        message = taken->message;
        wParam = taken->wParam;
        lParam = taken->lParam;
        nextDue = m_cursor != m_recorded.end() ? baseTime + m_cursor->delay : 0xFFFFFFFF;
        return true;
    }
    m_cursor = taken;
    nextDue = taken->visit == m_visitCounter ? baseTime + taken->delay : 0xFFFFFFFF;
    return false;
}

intptr_t PLXPage::HasQuestionFrames()
{
    return m_objects.ContainsClass(1, 15) ? 1 : 0;
}

PLXObjectCode PLXPage::GetNextQuestionFrame(PLXCBTOwnerOptions& options, intptr_t& position)
{
    (void)options;
    PLXPageLockManager hold(this);
    const intptr_t wanted = position;
    intptr_t index = 0;
    PLXContainerIterator it(this);
    it.Open();
    for (PLXRecursiveObjectContainer* c = GetFirstChild(it.GetSlot(), true); c; c = GetNextChild(it.GetSlot(), true)) {
        if (!c->GetObjectCode().HasClass(1, 15))
            continue;
        if (++index == wanted) {
            // The frame class keeps its answer options; until it exists the
            // options stay as given.
            position = wanted + 1;
            return c->GetObjectCode();
        }
    }
    position = 0;
    return PLXObjectCode::Zero();
}
