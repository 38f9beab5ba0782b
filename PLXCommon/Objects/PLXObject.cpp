#include "PLXCommon/Objects/PLXObject.h"

#include <memory>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXSynchronizationObjectAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptValue.h"

// ---- properties level ----

PLXObject::PLXObjectObjectProperties::PLXObjectObjectProperties(const PLXObjectObjectProperties& other)
    : PLXRecursiveObjectContainerProperties(other)
{
    m_events.CopyFrom(other.m_events);
}

void PLXObject::PLXObjectObjectProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    ReadLevel(file);
}

void PLXObject::PLXObjectObjectProperties::ReadLevel(RKFolderFile& file)
{
    m_events.ReadObject(file);
    ReadObject(file);
}

void PLXObject::PLXObjectObjectProperties::CopyFrom(const PLXObjectProperties& other)
{
    auto* o = dynamic_cast<const PLXObjectObjectProperties*>(&other);
    if (!o || o == this)
        return;
    m_events.CopyFrom(o->m_events);
    PLXRecursiveObjectContainerProperties::CopyFrom(other);
}

// ---- object ----

PLXObject::PLXObject(const PLXObject& other)
    : PLXRecursiveObjectContainer(other), PLXActionHost(), m_viewCode(other.m_viewCode), m_pageCode(other.m_pageCode)
{
    for (int32_t i = 0; auto* child = const_cast<PLXObject&>(other).GetChildAt(i); ++i)
        if (auto* object = dynamic_cast<PLXObject*>(child))
            if (PLXObject* copy = object->Clone())
                AddChild(copy, nullptr);
}

PLXObject::~PLXObject()
{
    DeleteChildren();
}

void PLXObject::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    // Copied into memory once, at the outermost object record: the reads
    // below it then cost no system calls.
    scope.OpenObjectChunk(GetObjectCode(), 8, false, true, true);
    GetPropertySets().Read(file);
    if (file.GetVersion() > kNameVersion)
        ReadName(file);
    ReadChildren(file);
}

PLXEventList* PLXObject::GetEventList()
{
    auto* props = dynamic_cast<PLXObjectObjectProperties*>(GetProperties());
    return props ? &props->GetEventList() : nullptr;
}

PLXRecursiveObjectContainer* PLXObject::GetPageInstance()
{
    for (PLXRecursiveObjectContainer* p = GetParent(); p; p = p->GetParent())
        if (p->IsPageInstance())
            return p;
    return nullptr;
}

PLXScriptGlobalObject* PLXObject::GetScriptScope()
{
    auto* instance = dynamic_cast<PLXPageInstance*>(GetPageInstance());
    return instance ? instance->GetScriptGlobalObject() : nullptr;
}

PLXRecursiveObjectContainer* PLXObject::GetPage()
{
    PLXRecursiveObjectContainer* instance = GetPageInstance();
    return instance ? instance->GetInstancePage() : nullptr;
}

void PLXObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    if (pageInstance) {
        m_viewCode = pageInstance->GetViewCode();
        m_pageCode = pageInstance->GetPageCode();
        m_view = pageInstance->GetInstanceView();
        m_inRunView = pageInstance->IsInRunView();
    }
    Register();
    if (m_inRunView && !m_listening) {
        if (PLXEventList* events = GetEventList()) {
            events->Attach(this);
            m_listening = events;
        }
    }
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* child = dynamic_cast<PLXObject*>(c))
            child->Attach(pageInstance, flag);
}

void PLXObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    {
        PLXContainerIterator it(this);
        it.Open();
        for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false)) {
            auto* child = dynamic_cast<PLXObject*>(c);
            if (!child)
                continue;
            try {
                child->Detach(pageInstance);
            } catch (RKUserExitException&) {
                throw;
            } catch (RKException* e) {
                delete e;
            } catch (...) {
                // One child's failure does not keep its siblings attached.
            }
        }
    }
    if (m_listening) {
        m_listening->Detach(this);
        m_listening = nullptr;
    }
    Unregister();
    m_view = nullptr;
    m_inRunView = false;
}

void PLXObject::Start()
{
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* child = dynamic_cast<PLXObject*>(c))
            child->Start();
}

void PLXObject::Show(int32_t depth)
{
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* child = dynamic_cast<PLXObject*>(c))
            child->Show(depth + 1);
}

void PLXObject::Hide(int32_t depth)
{
    PLXContainerIterator it(this);
    it.Open();
    for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false))
        if (auto* child = dynamic_cast<PLXObject*>(c))
            child->Hide(depth + 1);
}

int32_t PLXObject::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action)
        return PLXRecursiveObjectContainer::ReceiveAction(action, context);
    const int32_t code = action->GetActionCode();
    if (code == 1600 || code == 1601) {
        auto* custom = dynamic_cast<PLXCustomAction*>(action);
        PLXCustomTrigger probe(custom ? custom->GetMessageName().GetText() : "Default");
        FireTrigger(&probe);
        return PLXRecursiveObjectContainer::ReceiveAction(action, context);
    }
    if (code >= 700 && code <= 704) {
        if (auto* sync = dynamic_cast<PLXSynchronizationObjectAction*>(action)) {
            PLXSynchronizationTrigger probe(sync->GetSource(), code, 0);
            FireTrigger(&probe);
        }
        return 1;
    }
    return PLXRecursiveObjectContainer::ReceiveAction(action, context);
}

void PLXObject::FireTrigger(PLXTrigger* probe)
{
    PLXEventList* events = GetEventList();
    if (!events)
        return;
    PLXEventList::SearchPosition position;
    for (PLXActionList* actions = events->FindFirstActions(probe, position); actions;
         actions = events->FindNextActions(probe, position)) {
        actions->AddRef();
        actions->Run(nullptr);
        actions->Release();
    }
}

bool PLXObject::HasActionsFor(PLXTrigger* probe)
{
    PLXEventList* events = GetEventList();
    if (!events)
        return false;
    PLXEventList::SearchPosition position;
    PLXActionList* actions = events->FindFirstActions(probe, position);
    return actions && actions->GetEntryCount() > 0;
}

void PLXObject::PostSynchronizationEvent(int32_t code)
{
    if (!m_inRunView)
        return;
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return;
    auto* action = new PLXSynchronizationObjectAction;
    action->SetActionCode(code);
    action->SetViewCode(m_viewCode);
    action->SetPageCode(m_pageCode);
    action->SetSource(GetObjectCode());
    try {
        app->BroadcastObjectAction(action);
    } catch (...) {
        action->Release();
        throw;
    }
    action->Release();
}

void PLXObject::RemapObjectCodes(PLXObjectCodeRemap& remap)
{
    if (PLXEventList* events = GetEventList())
        events->RemapObjectCodes(remap);
    EnsureChildrenLoaded();
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* child = dynamic_cast<PLXObject*>(c))
            child->RemapObjectCodes(remap);
}

// ---- script methods ----

namespace PLXObjectScript {

// The scope of the page instance holding the object; nothing outside one.
RKScriptStatus& GetPage(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* object = dynamic_cast<PLXObject*>(thisValue.GetObjectChecked());
    PLXScriptGlobalObject* scope = object ? object->GetScriptScope() : nullptr;
    if (!scope)
        return status;
    if (context)
        context->SetReturnValue(RKScriptValue(static_cast<RKScriptObject*>(scope)));
    status.Set(RKScriptStatusReturn);
    return status;
}

} // namespace PLXObjectScript

const PLXScriptMethodEntry PLXObject::MethodTable[] = {
    {"GetPage", PLXObjectScript::GetPage, 1, 334},
    {nullptr, nullptr, 0, 0},
};
