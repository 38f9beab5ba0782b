#include "PLXCommon/Publication/PLXPageInstanceCopy.h"

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"

namespace PLXPageInstanceCopyImpl {

int32_t Scale(int32_t value, int32_t numerator, int32_t denominator)
{
    return int32_t(int64_t(value) * numerator / denominator);
}

} // namespace PLXPageInstanceCopyImpl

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
    using PLXPageInstanceCopyImpl::Scale;
    RKRect page;
    GetPageSize(page);
    const int32_t pageWidth = page.right - page.left, pageHeight = page.bottom - page.top;
    const int32_t newWidth = newRect.right - newRect.left, newHeight = newRect.bottom - newRect.top;
    // A page without a size gives no scale: its objects keep their rectangles.
    if (pageWidth != 0 && pageHeight != 0) {
        PLXContainerIterator it(this);
        it.Open();
        for (auto* c = GetFirstChild(it.GetSlot(), false); c; c = GetNextChild(it.GetSlot(), false)) {
            auto* object = dynamic_cast<PLXGraphicalObject*>(c);
            if (!object || !object->IsEnabled())
                continue;
            RKRect r;
            object->GetDesignRect(r);
            r.left = Scale(r.left, newWidth, pageWidth) + newRect.left;
            r.right = Scale(r.right, newWidth, pageWidth) + newRect.left;
            r.top = Scale(r.top, newHeight, pageHeight) + newRect.top;
            r.bottom = Scale(r.bottom, newHeight, pageHeight) + newRect.top;
            object->SetRect(r, true);
        }
    }
    if (PLXPageInstance* below = GetNextInstance())
        below->ScaleToRect(newRect);
    SetRect(newRect);
}
