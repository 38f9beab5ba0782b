#include "PLXCommon/Publication/PLXPage.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <typeinfo>
#include <unordered_set>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/IPLXQuestionOptions.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPageManager.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXGlobalFunctions.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeCache.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "platform/RKSysClock.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysGlobalMemory.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptValue.h"

PLXPage::PLXPage(const PLXObjectCode& code)
    : PLXPageInstance(code, nullptr), PLXScriptGlobalObject(false), m_objects(this, &m_lock)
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
    PLXObjectProperties* record = PLXRecursiveObjectContainer::GetProperties();
    if (!record)
        return false;
    // Page records are nearly always exactly the page properties class;
    // the exact type check spares the walk a full cast per page.
    if (typeid(*record) == typeid(PLXPageProperties))
        return static_cast<PLXPageProperties*>(record)->masterPage;
    auto* props = dynamic_cast<PLXPageProperties*>(record);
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

PLXPageProperties* PLXPage::GetAppearanceProperties(bool deferToMaster)
{
    PLXPage* page = this;
    if (deferToMaster) {
        std::unordered_set<PLXPage*> seen{this};
        for (PLXPage* m = GetMasterPage(); m && seen.insert(m).second; m = m->GetMasterPage())
            page = m;
    }
    return page->GetPageProperties();
}

PLXBackgroundAppearance* PLXPage::GetBackgroundAppearance(bool deferToMaster)
{
    PLXPageProperties* props = GetAppearanceProperties(deferToMaster);
    return props ? props->background.get() : nullptr;
}

PLXImageAppearance* PLXPage::GetImageAppearance(bool deferToMaster)
{
    PLXPageProperties* props = GetAppearanceProperties(deferToMaster);
    return props ? props->image.get() : nullptr;
}

PLXBorderAppearance* PLXPage::GetBorderAppearance(bool deferToMaster)
{
    PLXPageProperties* props = GetAppearanceProperties(deferToMaster);
    return props ? props->border.get() : nullptr;
}

PLXTextureElement* PLXPage::GetTextureElement(bool deferToMaster)
{
    PLXPageProperties* props = GetAppearanceProperties(deferToMaster);
    return props ? props->texture.get() : nullptr;
}

bool PLXPage::CopyPictureToClipboard(PLXPageInstance* instance)
{
    PLXView* view = instance ? instance->GetInstanceView() : nullptr;
    if (!view)
        return false;
    RKInterfacePtr<IPLXPageGraphicsSession> session = view->GetGraphicsSession();
    if (!session)
        return false;
    const RKRect rect = GetPageRect();
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    RKInterfacePtr<RKDIBSurface> bitmap;
    bitmap.Attach(new RKDIBSurface(nullptr, session->GetGfxSession().Get()));
    if (!bitmap->CreateWithDepth(RKRect(0, 0, rect.Width(), rect.Height()), 24))
        return false;
    session->RenderToTarget(bitmap.Get(), RKRect(0, 0, rect.Width(), rect.Height()), false);
    RKPackedDIB dib;
    if (!dib.Copy(bitmap->GetBitmapInfo(), bitmap->GetBits()))
        return false;
    RKSysHGLOBAL block = dib.CreateGlobalCopy(RK_GMEM_MOVEABLE);
    if (!block)
        return false;
    if (!RKSysOpenClipboard(view->GetWindow())) {
        RKSysGlobalFree(block);
        return false;
    }
    RKSysEmptyClipboard();
    const bool placed = RKSysSetClipboardData(RK_CF_DIB, block) != nullptr;
    RKSysCloseClipboard();
    return placed;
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
        // Showing may have got part of the way: the objects attached so far
        // are detached and the instance is free again.
        PLXPageView::Guard([&] { instance->OnHide(view); }, false);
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
    if (PLXApp* app = PLXApp::GetCurrent())
        if (RKScriptObject* database = app->GetDatabaseConstructor())
            PutDirect(RKString("Database"), RKScriptValue(database), 0x20);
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
    PLXScriptGlobalObject* scope = PLXPageScope::InstanceScope(instance);
    if (!instance || scope != static_cast<PLXScriptGlobalObject*>(this))
        return;
    // Whether a property goes does not depend on the others, so one pass
    // finds them all: object values naming an object shown with this scope,
    // or naming no live object any more.
    std::vector<RKString> doomed;
    // The scope's own properties only: object names never sit in its prototype.
    RKScriptPropertyTable& table = GetPropertyTable();
    for (RKScriptPropertyTable::Entry* e = table.First(); e; e = table.Next(e)) {
        RKScriptValue* value = e->value;
        if (!value || value->GetKind() != RKScriptKindObject)
            continue;
        RKScriptObject* object = value->GetObject();
        auto* plx = dynamic_cast<PLXObject*>(dynamic_cast<PLXScriptObject*>(object));
        if (!object || (plx && PLXPageScope::InstanceScope(plx->GetPageInstance()) == scope))
            doomed.push_back(e->name);
    }
    for (const RKString& name : doomed)
        RemoveProperty(name);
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
    PLXPageLockManager hold(this);
    const intptr_t wanted = position;
    intptr_t index = 0;
    PLXContainerIterator it(this);
    it.Open();
    for (PLXRecursiveObjectContainer* c = GetFirstChild(it.GetSlot(), true); c; c = GetNextChild(it.GetSlot(), true)) {
        if (!c->GetObjectCode().HasClass(1, 15))
            continue;
        if (++index == wanted) {
            if (auto* held = dynamic_cast<IPLXQuestionOptions*>(c->GetProperties()))
                options.CopyFrom(held->GetQuestionOptions());
            position = wanted + 1;
            return c->GetObjectCode();
        }
    }
    position = 0;
    return PLXObjectCode::Zero();
}

// ---- script methods ----

namespace PLXPageScript {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;
using PLXScriptMethodReply::Null;

PLXPage* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXPage*>(dynamic_cast<PLXScriptGlobalObject*>(thisValue.GetObjectChecked()));
}

RKScriptValue Undefined()
{
    return RKScriptValue();
}

RKScriptValue ObjectValue(RKScriptObject* object)
{
    return object ? RKScriptValue(object) : Null();
}

RKScriptObject* AsScript(PLXRecursiveObjectContainer* c)
{
    return dynamic_cast<RKScriptObject*>(c);
}

RKScriptValue PageValue(PLXPage* page)
{
    return page ? RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(page))) : Null();
}

// The shown instance and its master chain, when it is shown in a run view.
std::vector<PLXPageInstance*> Walk(PLXPage* page)
{
    std::vector<PLXPageInstance*> chain;
    PLXPageInstance* shown = page->GetActiveInstance();
    if (!shown || !shown->GetView() || !shown->GetView()->IsRunView())
        return chain;
    std::unordered_set<PLXPageInstance*> seen;
    for (PLXPageInstance* i = shown; i && seen.insert(i).second; i = i->GetNextInstance())
        chain.push_back(i);
    return chain;
}

// Calls f on each script-object child of the walk, in order, until it answers true.
template <class F>
bool EachChild(const std::vector<PLXPageInstance*>& walk, F&& f)
{
    for (PLXPageInstance* instance : walk)
        for (int32_t i = 0;; ++i) {
            PLXRecursiveObjectContainer* c = instance->GetChildAt(i);
            if (!c)
                break;
            if (AsScript(c) && f(c))
                return true;
        }
    return false;
}

using Method = RKScriptStatus& (*)(RKScriptStatus&, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                   const RKScriptValue&);

RKScriptStatus& GetView(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    PLXPageInstance* instance = page ? page->GetRunViewInstance() : nullptr;
    if (!instance)
        return Nothing(status);
    PLXView* view = instance->GetView();
    if (!view || !view->IsRunView())
        return Answer(status, context, Undefined());
    return Answer(status, context, ObjectValue(static_cast<PLXScriptObject*>(view)));
}

RKScriptStatus& GetParent(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    return Answer(status, context, ObjectValue(page ? AsScript(page->GetParent()) : nullptr));
}

RKScriptStatus& GetPublication(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (!page)
        return Nothing(status);
    PLXPublication* pub = page->GetPublication();
    if (!pub)
        return Answer(status, context, Undefined());
    return Answer(status, context, RKScriptValue(static_cast<RKScriptObject*>(static_cast<PLXScriptGlobalObject*>(pub))));
}

RKScriptStatus& GetFirstChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    RKScriptObject* found = nullptr;
    if (page)
        EachChild(Walk(page), [&](PLXRecursiveObjectContainer* c) {
            found = AsScript(c);
            return true;
        });
    return Answer(status, context, ObjectValue(found));
}

RKScriptStatus& GetNextChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                             int32_t count, const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (!page || count < 1 || arguments[0].GetKind() != RKScriptKindObject)
        return Answer(status, context, Null());
    auto* after = dynamic_cast<PLXRecursiveObjectContainer*>(arguments[0].GetObject());
    if (!after)
        return Answer(status, context, Null());
    bool passed = false;
    RKScriptObject* found = nullptr;
    for (PLXPageInstance* instance : Walk(page)) {
        for (int32_t i = 0;; ++i) {
            PLXRecursiveObjectContainer* c = instance->GetChildAt(i);
            if (!c)
                break;
            if (!passed) {
                passed = c == after;
                continue;
            }
            if ((found = AsScript(c)) != nullptr)
                break;
        }
        if (found)
            break;
    }
    return Answer(status, context, ObjectValue(found));
}

RKScriptStatus& GetNumberChildren(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                  int32_t, const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (!page)
        return Answer(status, context, RKScriptValue(0));
    std::vector<PLXPageInstance*> walk = Walk(page);
    if (walk.empty())
        return Nothing(status);
    int32_t n = 0;
    EachChild(walk, [&](PLXRecursiveObjectContainer*) {
        ++n;
        return false;
    });
    return Answer(status, context, RKScriptValue(n));
}

RKScriptStatus& GetChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (!page || count < 1)
        return Answer(status, context, Null());
    const double wanted = arguments[0].ToInteger();
    RKScriptObject* found = nullptr;
    double index = 0;
    if (wanted >= 0)
        EachChild(Walk(page), [&](PLXRecursiveObjectContainer* c) {
            if (index++ == wanted)
                found = AsScript(c);
            return found != nullptr;
        });
    return Answer(status, context, ObjectValue(found));
}

RKScriptStatus& Find(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                     int32_t count, const RKScriptValue& thisValue, bool deep)
{
    PLXPage* page = This(thisValue);
    if (!page || count < 1)
        return Answer(status, context, Null());
    RKString name;
    arguments[0].ToString(name);
    RKScriptObject* found = nullptr;
    for (PLXPageInstance* instance : Walk(page)) {
        if (!deep) {
            for (int32_t i = 0; !found; ++i) {
                PLXRecursiveObjectContainer* c = instance->GetChildAt(i);
                if (!c)
                    break;
                if (AsScript(c) && RKScriptNameMatches(name.GetText(), c->GetName().GetText()))
                    found = AsScript(c);
            }
        } else {
            PLXContainerIterator it(instance);
            it.Open();
            for (PLXRecursiveObjectContainer* c = instance->GetFirstChild(it.GetSlot(), true); c && !found;
                 c = instance->GetNextChild(it.GetSlot(), true))
                if (AsScript(c) && RKScriptNameMatches(name.GetText(), c->GetName().GetText()))
                    found = AsScript(c);
        }
        if (found)
            break;
    }
    return Answer(status, context, ObjectValue(found));
}

RKScriptStatus& FindChild(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue& thisValue)
{
    return Find(status, context, arguments, count, thisValue, false);
}

RKScriptStatus& FindDescendant(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                               int32_t count, const RKScriptValue& thisValue)
{
    return Find(status, context, arguments, count, thisValue, true);
}

RKScriptStatus& Step(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& thisValue,
                     bool forward)
{
    PLXPage* page = This(thisValue);
    if (!page)
        return Nothing(status);
    PLXPublication* pub = page->GetPublication();
    PLXPage* other = nullptr;
    const bool found = pub && (forward ? pub->FindNextPage(page->GetObjectCode(), other, false)
                                       : pub->FindPreviousPage(page->GetObjectCode(), other));
    return Answer(status, context, found ? PageValue(other) : Null());
}

RKScriptStatus& GetNextPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                            const RKScriptValue& thisValue)
{
    return Step(status, context, thisValue, true);
}

RKScriptStatus& GetPreviousPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                                const RKScriptValue& thisValue)
{
    return Step(status, context, thisValue, false);
}

// The run view the page's run-view instance is shown in, or null.
PLXView* RunView(PLXPage* page)
{
    PLXPageInstance* instance = page ? page->GetRunViewInstance() : nullptr;
    PLXView* view = instance ? instance->GetView() : nullptr;
    return view && view->IsRunView() ? view : nullptr;
}

RKScriptStatus& GetMousePosition(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                                 const RKScriptValue& thisValue)
{
    PLXView* view = RunView(This(thisValue));
    if (!view)
        return Nothing(status);
    RKSysPoint screen{};
    RKSysGetCursorPos(screen);
    RKSysPoint client = screen;
    RKSysScreenToClient(view->GetWindow(), client);
    RKPoint point(client.x, client.y);
    view->OffsetPointToPage(point);
    view->ScalePointToPage(point);
    auto result = std::make_unique<RKScriptStandardObjectInstance>();
    result->Put(RKString("x"), RKScriptValue(double(point.x)));
    result->Put(RKString("y"), RKScriptValue(double(point.y)));
    return Answer(status, context, RKScriptValue(static_cast<RKScriptObject*>(result.release())));
}

RKScriptStatus& ResetVars(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                          const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (page && page->GetRunViewInstance())
        page->ResetVariables();
    return Nothing(status);
}

RKScriptStatus& CopyToClipboard(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (page)
        if (PLXPageInstance* instance = page->GetRunViewInstance())
            page->CopyPictureToClipboard(instance);
    return Nothing(status);
}

PLXPublication* PublicationOf(PLXPage* page)
{
    if (PLXPublication* pub = page->GetPublication())
        return pub;
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetPublication() : nullptr;
}

RKScriptStatus& GetPageNumber(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                              const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (!page || page->IsMasterPage())
        return Nothing(status);
    PLXPublication* pub = PublicationOf(page);
    // One walk gives the count the page-by-page search gives.
    const int32_t index = pub ? pub->GetPageIndex(page->GetObjectCode()) : -1;
    if (index < 0)
        return Answer(status, context, Undefined());
    return Answer(status, context, RKScriptValue(index + 1));
}

RKScriptStatus& GetPageTotal(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                             const RKScriptValue& thisValue)
{
    PLXPage* page = This(thisValue);
    if (!page || page->IsMasterPage())
        return Nothing(status);
    PLXPublication* pub = PublicationOf(page);
    return Answer(status, context, RKScriptValue(pub ? pub->GetPageTotal() : 0));
}

RKScriptStatus& Chapter(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& thisValue,
                        bool number)
{
    PLXPage* page = This(thisValue);
    if (!page || page->IsMasterPage())
        return Nothing(status);
    PLXRecursiveObjectContainer* chapter = page->GetParent();
    if (!PLXPublication::IsChapter(chapter))
        return Answer(status, context, Undefined());
    int32_t n = 0;
    int32_t own = 0;
    for (int32_t i = 0;; ++i) {
        PLXRecursiveObjectContainer* c = chapter->GetChildAt(i);
        if (!c)
            break;
        PLXPage* p = PLXPublication::AsPage(c);
        if (!p || p->IsMasterPage())
            continue;
        ++n;
        if (p == page)
            own = n;
    }
    return Answer(status, context, RKScriptValue(number ? (own ? own : n + 1) : n));
}

RKScriptStatus& GetChapterPageNumber(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                     int32_t, const RKScriptValue& thisValue)
{
    return Chapter(status, context, thisValue, true);
}

RKScriptStatus& GetChapterPageTotal(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                    int32_t, const RKScriptValue& thisValue)
{
    return Chapter(status, context, thisValue, false);
}

uint32_t PackPoint(const RKSysPoint& p)
{
    return (uint32_t(uint16_t(p.x))) | (uint32_t(uint16_t(p.y)) << 16);
}

RKScriptStatus& MouseMove(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                          int32_t count, const RKScriptValue& thisValue)
{
    PLXView* view = RunView(This(thisValue));
    if (!view)
        return Nothing(status);
    // A missing distance is no move along that axis.
    const int32_t dx = count >= 1 ? int32_t(arguments[0].ToInteger()) : 0;
    const int32_t dy = count >= 2 ? int32_t(arguments[1].ToInteger()) : 0;
    RKSysPoint cursor{};
    RKSysGetCursorPos(cursor);
    cursor.x += dx;
    cursor.y += dy;
    RKSysSetCursorPos(cursor.x, cursor.y);
    RKSysPoint client = cursor;
    RKSysScreenToClient(view->GetWindow(), client);
    RKSysSendMessage(view->GetWindow(), 0x200, 0, RKSysLPARAM(PackPoint(client)));
    return Answer(status, context, Undefined());
}

RKScriptStatus& MouseClick(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue& thisValue)
{
    PLXView* view = RunView(This(thisValue));
    if (!view || count < 2)
        return Nothing(status);
    RKString button, action;
    arguments[0].ToString(button);
    arguments[1].ToString(action);
    static const char* const kButtons[] = {"left", "right", "middle"};
    static const char* const kActions[] = {"down", "up", "dclick"};
    int32_t b = -1, a = -1;
    for (int32_t i = 0; i < 3; ++i) {
        if (button == kButtons[i])
            b = i;
        if (action == kActions[i])
            a = i;
    }
    if (b < 0 || a < 0)
        return Nothing(status);
    const uint32_t message = 0x201u + uint32_t(b) * 3u + uint32_t(a);
    RKSysPoint cursor{};
    RKSysGetCursorPos(cursor);
    RKSysScreenToClient(view->GetWindow(), cursor);
    RKSysSendMessage(view->GetWindow(), message, 0, RKSysLPARAM(PackPoint(cursor)));
    return Answer(status, context, Undefined());
}

PLXScriptPrototypeObject* MakePrototype()
{
    return new PLXScriptPrototypeObject(
        {PLXPage::MethodTable, PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable,
         PLXGlobalFunctions::GetMethodTable(), nullptr});
}

} // namespace PLXPageScript

const PLXScriptMethodEntry PLXPage::MethodTable[] = {
    {"GetView", PLXPageScript::GetView, 1, 536},
    {"GetParent", PLXPageScript::GetParent, 1, 362},
    {"GetPublication", PLXPageScript::GetPublication, 1, 388},
    {"GetFirstChild", PLXPageScript::GetFirstChild, 1, 363},
    {"GetNextChild", PLXPageScript::GetNextChild, 1, 364},
    {"GetNumberChildren", PLXPageScript::GetNumberChildren, 1, 365},
    {"GetChild", PLXPageScript::GetChild, 1, 366},
    {"FindChild", PLXPageScript::FindChild, 1, 367},
    {"FindDescendant", PLXPageScript::FindDescendant, 1, 368},
    {"FindDescendent", PLXPageScript::FindDescendant, 1, 368},
    {"GetNextPage", PLXPageScript::GetNextPage, 1, 331},
    {"GetPreviousPage", PLXPageScript::GetPreviousPage, 1, 332},
    {"GetMousePosition", PLXPageScript::GetMousePosition, 1, 333},
    {"ResetVars", PLXPageScript::ResetVars, 0, 394},
    {"CopyToClipboard", PLXPageScript::CopyToClipboard, 0, 440},
    {"GetPageNumber", PLXPageScript::GetPageNumber, 1, 1179},
    {"GetChapterPageNumber", PLXPageScript::GetChapterPageNumber, 1, -1},
    {"GetChapterPageTotal", PLXPageScript::GetChapterPageTotal, 1, -1},
    {"GetPageTotal", PLXPageScript::GetPageTotal, 1, -1},
    {"MouseMove", PLXPageScript::MouseMove, 1, 0},
    {"MouseClick", PLXPageScript::MouseClick, 1, 0},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXPage::CreatePrototype()
{
    return PLXPageScript::MakePrototype();
}

RKScriptObject* PLXPage::GetPrototype()
{
    if (PLXApp* app = PLXApp::GetCurrent())
        if (RKScriptObject* shared = app->GetPrototype(kPrototypeIndex, this))
            return shared;
    if (!m_prototypes) {
        // Registered before the prototype it owns, as an owner made first
        // would be: whoever ends the table's objects in handle order ends
        // the page before its prototype.
        GetHandle();
        m_prototypes = std::make_unique<PLXScriptPrototypeCache>();
    }
    return m_prototypes->Get(kPrototypeIndex, PLXPageScript::MakePrototype);
}
