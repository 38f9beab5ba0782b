#include "PLXCommon/Publication/PLXPageInstanceCopy.h"

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"

PLXPageInstanceCopy::PLXPageInstanceCopy(PLXPageInstance* source)
    : PLXPageInstance(source->GetPageObject()->GetObjectCode(), source->GetPageObject())
{
    for (int32_t i = 0; PLXRecursiveObjectContainer* child = source->GetChildAt(i); ++i)
        if (auto* object = dynamic_cast<PLXObject*>(child))
            if (PLXObject* copy = object->Clone())
                AddChild(copy, nullptr);
    GetPropertySets().SetOwner(this);
    GetPropertySets().CopyFrom(source->GetPropertySets());
}

PLXPageInstanceCopy::~PLXPageInstanceCopy()
{
    if (m_eventsRegistered)
        UnregisterEvents();
}

PLXObjectProperties* PLXPageInstanceCopy::CreateProperties()
{
    return new PLXPageProperties;
}

PLXPageProperties* PLXPageInstanceCopy::GetPageProperties()
{
    return dynamic_cast<PLXPageProperties*>(GetPropertySets().GetCurrent());
}

RKScriptObject* PLXPageInstanceCopy::GetPageScriptObject()
{
    PLXScriptGlobalObject* scope = GetPageScope();
    return scope ? scope->GetScriptObject() : nullptr;
}

void PLXPageInstanceCopy::RegisterEvents()
{
    if (m_eventsRegistered)
        return;
    if (PLXPageProperties* props = GetPageProperties()) {
        props->GetEventList().Attach(this);
        m_eventsRegistered = true;
    }
}

void PLXPageInstanceCopy::UnregisterEvents()
{
    if (!m_eventsRegistered)
        return;
    if (PLXPageProperties* props = GetPageProperties())
        props->GetEventList().Detach(this);
    m_eventsRegistered = false;
}

void PLXPageInstanceCopy::FireTrigger(PLXTrigger* probe)
{
    PLXPageProperties* props = GetPageProperties();
    if (!props)
        return;
    PLXEventList& events = props->GetEventList();
    PLXEventList::SearchPosition position;
    for (PLXActionList* actions = events.FindFirstActions(probe, position); actions;
         actions = events.FindNextActions(probe, position)) {
        actions->AddRef();
        actions->Run(nullptr);
        actions->Release();
    }
}

void PLXPageInstanceCopy::ScaleToRect(const RKRect& newRect)
{
    RKRect page;
    GetPageSize(page);
    ScaleContentsTo(page, newRect);
}
