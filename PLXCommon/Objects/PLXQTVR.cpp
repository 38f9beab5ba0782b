#include "PLXCommon/Objects/PLXQTVR.h"

#include <cstdio>

#include "PLXCommon/Actions/PLXQTVRObjectAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXVideo.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardObjectInstance.h"

// Framed: the unnamed properties record holds the flags and the file first,
// then the graphical level's record.
void PLXQTVR::PLXQTVRProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.OpenNext();
    flags = R::U16(file);
    this->file.Read(file);
    PLXGraphicalObjectProperties::Read(file);
}

void PLXQTVR::PLXQTVRProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXQTVRProperties*>(&other); o && o != this) {
        flags = o->flags;
        file = o->file;
    }
    PLXGraphicalObjectProperties::CopyFrom(other);
}

PLXQTVR::~PLXQTVR()
{
    Close();
}

PLXQTVR::PLXQTVRProperties* PLXQTVR::GetQTVRProperties()
{
    return dynamic_cast<PLXQTVRProperties*>(GetProperties());
}

PLXRunView* PLXQTVR::GetRunView()
{
    PLXView* view = GetView();
    return view && view->IsRunView() ? dynamic_cast<PLXRunView*>(view) : nullptr;
}

int32_t PLXQTVR::KindNumber(uint32_t code)
{
    switch (code) {
    case IRKQuicktimeVR::kLink:
        return 1;
    case IRKQuicktimeVR::kUrl:
        return 2;
    case IRKQuicktimeVR::kUndefined:
        return 4;
    default:
        return 0;
    }
}

uint32_t PLXQTVR::KindCode(int32_t number)
{
    switch (number) {
    case 1:
        return IRKQuicktimeVR::kLink;
    case 2:
        return IRKQuicktimeVR::kUrl;
    case 4:
        return IRKQuicktimeVR::kUndefined;
    default:
        return 0;
    }
}

bool PLXQTVR::Open()
{
    Close();
    PLXQTVRProperties* p = GetQTVRProperties();
    if (!p || p->file.IsEmpty())
        return false;
    PLXRunView* view = GetRunView();
    if (!view)
        return false;
    RKRect rect;
    GetRect(rect);
    m_childWindow = view->CreateChildWindow(rect, this);
    if (m_childWindow) {
        RKSysSetWindowLong(m_childWindow, RK_GWL_STYLE, int32_t(RK_WS_CHILD | RK_WS_CLIPSIBLINGS | RK_WS_CLIPCHILDREN));
        RKSysSetWindowPos(m_childWindow, 0, 0, 0, 0, 0, RK_SWP_NOSIZE | RK_SWP_NOMOVE | RK_SWP_NOZORDER);
    }
    m_source = p->file;
    RKString name;
    if (!m_source.ResolveName(name))
        name = m_source.GetName();
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKQuicktimeVR> panorama;
    if (app && app->CreateInstance(CLSID_RKQuicktimeVR, IID_IRKQuicktimeVR, panorama) && panorama &&
        panorama->Initialize() && panorama->Open(name.GetText())) {
        panorama->SetWindow(m_childWindow);
        m_panorama = panorama;
        m_panorama->SetHotSpotTriggerCallback(reinterpret_cast<intptr_t>(this), &PLXQTVR::OnHotspotTriggered);
        m_panorama->SetMouseOverCallback(reinterpret_cast<intptr_t>(this), &PLXQTVR::OnMouseOver);
        m_opened = 1;
        PositionWindow();
        ApplyViewOptions();
        return true;
    }
    if (m_childWindow)
        view->DestroyChildWindow(m_childWindow);
    m_childWindow = 0;
    return false;
}

void PLXQTVR::Close()
{
    if (!m_panorama)
        return;
    m_panorama->SetHotSpotTriggerCallback(0, nullptr);
    m_panorama->Close();
    m_panorama.Release();
    if (m_childWindow)
        if (auto* view = dynamic_cast<PLXRunView*>(GetView()))
            view->DestroyChildWindow(m_childWindow);
    m_childWindow = 0;
    m_opened = 0;
}

void PLXQTVR::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXWindowedGraphicalObject::Attach(pageInstance, flag);
    Start();
}

void PLXQTVR::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    Close();
    PLXWindowedGraphicalObject::Detach(pageInstance);
}

void PLXQTVR::Start()
{
    if (GetRunView())
        Open();
    if (IsInitiallyVisible(false) && GetDisplayState() == kShown)
        Show(0);
}

void PLXQTVR::Show(int32_t depth)
{
    if (!m_childWindow)
        return;
    RKSysShowWindow(m_childWindow, RK_SW_SHOW);
    PLXWindowedGraphicalObject::Show(depth);
}

void PLXQTVR::Hide(int32_t depth)
{
    if (!m_childWindow)
        return;
    RKSysShowWindow(m_childWindow, RK_SW_HIDE);
    PLXWindowedGraphicalObject::Hide(depth);
}

void PLXQTVR::SetRect(const RKRect& rect, bool)
{
    PLXWindowedGraphicalObject::SetRect(rect, true);
    PositionWindow();
}

void PLXQTVR::ApplyViewOptions()
{
    PLXQTVRProperties* p = GetQTVRProperties();
    if (!m_opened || !m_panorama || !p)
        return;
    m_panorama->SetCursorEnabled((p->flags & kControllerOption) != 0);
    m_panorama->SetPanAllowed((p->flags & kMousePanTilt) != 0);
    m_panorama->SetTiltAllowed((p->flags & kMousePanTilt) != 0);
}

void PLXQTVR::PlaceInArea(uint16_t flags, const RKRect& size, const RKRect& area, RKRect& target, RKRect& inner,
                          int32_t& clipLeft, int32_t& clipTop)
{
    // The panorama's modes are the video's in another order: natural,
    // stretched, centred; mode 3 gives an empty window as tiling does.
    static const int32_t videoMode[4] = {0, 2, 3, 1};
    PLXVideo::PlaceInArea(videoMode[(flags >> kScaleShift) & 3], (flags & kKeepAspect) != 0, size, area, target, inner,
                          clipLeft, clipTop);
}

void PLXQTVR::ScaleRectForView(RKRect& rect)
{
    PLXView* view = GetView();
    if (!view || view->GetViewKind() == 1)
        return;
    RKRect page, own;
    GetPageRect(page);
    GetRect(own);
    PLXVideo::ScaleAboutCentres(rect, page, own);
}

void PLXQTVR::PositionWindow()
{
    PLXRunView* view = GetRunView();
    PLXQTVRProperties* p = GetQTVRProperties();
    if (!m_panorama || !view || !p)
        return;
    RKRect size(0, 0, 0, 0);
    m_panorama->GetRect(size);
    size = RKRect(0, 0, size.Width(), size.Height());
    RKRect area;
    if (view->GetViewKind() != 1) {
        GetPageRect(area);
        view->ScaleRectToWindow(area);
    } else {
        GetRect(area);
    }
    RKRect target, inner;
    int32_t clipLeft = 0, clipTop = 0;
    PlaceInArea(p->flags, size, area, target, inner, clipLeft, clipTop);
    ScaleRectForView(target);
    if (m_childWindow) {
        RKRect moved = target;
        moved.Offset(-int64_t(view->GetHorizontalScrollPosition()), -int64_t(view->GetVerticalScrollPosition()));
        RKSysMoveWindow(m_childWindow, moved.left, moved.top, target.Width(), target.Height(), true);
    }
    inner.Offset(clipLeft, clipTop);
    ScaleRectForView(inner);
    inner.Offset(-int64_t(clipLeft), -int64_t(clipTop));
    m_panorama->SetRect(inner);
}

void PLXQTVR::GetContentBounds(RKRect& out)
{
    GetRect(out);
    PLXView* view = GetView();
    RKRect ref = out;
    if (view && view->GetViewKind() != 1)
        GetPageRect(ref);
    if (m_panorama) {
        RKRect size(0, 0, 0, 0);
        m_panorama->GetRect(size);
        out = RKRect(0, 0, size.Width(), size.Height());
        out.Offset(ref.left, ref.top);
    }
    if (view && view->GetViewKind() != 1)
        ScaleRectForView(out);
}

bool PLXQTVR::FilterMessage(uint32_t message, uint32_t word, uint32_t data)
{
    return m_panorama && m_panorama->HandleMessage(message, RKSysWPARAM(word), RKSysLPARAM(data));
}

int32_t PLXQTVR::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!AcceptsActions() || !action || !HasClassCode(action->GetTarget()) || !m_panorama)
        return 0;
    if (auto* a = dynamic_cast<PLXQTVRObjectAction*>(action)) {
        switch (a->GetActionCode()) {
        case PLXQTVRObjectAction::kPan:
            m_panorama->SetPanAngle(a->GetValue() * kToRadians + (a->IsAbsolute() ? 0.0f : m_panorama->GetPanAngle()));
            return 1;
        case PLXQTVRObjectAction::kTilt:
            m_panorama->SetTiltAngle(a->GetValue() * kToRadians +
                                     (a->IsAbsolute() ? 0.0f : m_panorama->GetTiltAngle()));
            return 1;
        case PLXQTVRObjectAction::kFieldOfView:
            m_panorama->SetFieldOfView(a->GetValue() + (a->IsAbsolute() ? 0.0f : m_panorama->GetFieldOfView()));
            return 1;
        default:
            break;
        }
    }
    return PLXWindowedGraphicalObject::ReceiveAction(action, context);
}

void PLXQTVR::OnHotspotTriggered(intptr_t owner, const uint32_t* block, uint32_t size, uint8_t* cancel)
{
    auto* self = reinterpret_cast<PLXQTVR*>(owner);
    if (!self || !self->HasHandlers() || !block || size < 4)
        return;
    auto* object = new RKScriptStandardObjectInstance;
    RKScriptValue argument(object);
    object->Put("nID", RKScriptValue(double(block[0])));
    object->Put("nNodeID", RKScriptValue(double(self->m_panorama ? self->m_panorama->GetCurrentNodeID() : -1)));
    RKScriptValue result;
    self->FireEvent(kHotspotEvent, &argument, 1, &result);
    if (cancel && result.GetKind() == RKScriptKindBoolean)
        *cancel = result.ToBoolean() ? 1 : 0;
}

void PLXQTVR::OnMouseOver(intptr_t owner, uint32_t id, bool entering)
{
    auto* self = reinterpret_cast<PLXQTVR*>(owner);
    if (!self || !self->HasHandlers())
        return;
    auto* object = new RKScriptStandardObjectInstance;
    RKScriptValue argument(object);
    object->Put("nID", RKScriptValue(double(id)));
    object->Put("bEntering", RKScriptValue::MakeBoolean(entering));
    self->FireEvent(kMouseOverEvent, &argument, 1, nullptr);
}

// ---- script

namespace PLXQTVRScript {

PLXQTVR* This(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXQTVR*>(thisValue.GetObjectChecked());
}

bool Has(RKScriptValue* args, int32_t count, int32_t i)
{
    return args && i < count && !args[i].IsUndefined();
}

IRKQuicktimeVR* Open(const RKScriptValue& thisValue)
{
    PLXQTVR* q = This(thisValue);
    return q && q->IsOpened() ? q->GetPanorama() : nullptr;
}

void Return(RKScriptStatus& status, RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (context)
        context->SetReturnValue(value);
    status.Set(RKScriptStatusReturn);
}

RKScriptStatus& GetPan(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (IRKQuicktimeVR* p = Open(thisValue))
        Return(status, context, RKScriptValue(double(p->GetPanAngle() * PLXQTVR::kToDegrees)));
    return status;
}

RKScriptStatus& GetTilt(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                        const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (IRKQuicktimeVR* p = Open(thisValue))
        Return(status, context, RKScriptValue(double(p->GetTiltAngle() * PLXQTVR::kToDegrees)));
    return status;
}

RKScriptStatus& GetFov(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (IRKQuicktimeVR* p = Open(thisValue))
        Return(status, context, RKScriptValue(double(p->GetFieldOfView())));
    return status;
}

RKScriptStatus& SetPan(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (IRKQuicktimeVR* p = Open(thisValue))
        p->SetPanAngle(float(Has(args, count, 0) ? args[0].ToNumber() : 0.0) * PLXQTVR::kToRadians);
    return status;
}

RKScriptStatus& SetTilt(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                        const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (IRKQuicktimeVR* p = Open(thisValue))
        p->SetTiltAngle(float(Has(args, count, 0) ? args[0].ToNumber() : 0.0) * PLXQTVR::kToRadians);
    return status;
}

RKScriptStatus& SetFov(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                       const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (IRKQuicktimeVR* p = Open(thisValue))
        p->SetFieldOfView(float(Has(args, count, 0) ? args[0].ToNumber() : 1.0));
    return status;
}

// The two callback setters take any object with a handler list.
RKScriptStatus& Register(int32_t eventId, RKScriptStatus& status, RKScriptExecutionContext* context,
                         RKScriptValue* args, int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    auto* handler = dynamic_cast<PLXScriptEventHandler*>(thisValue.GetObjectChecked());
    if (!handler || !Has(args, count, 0) || !args[0].IsObject())
        return status;
    Return(status, context, RKScriptValue(handler->RegisterHandler(eventId, args[0].GetObject())));
    return status;
}

RKScriptStatus& SetHotspotCallback(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                   int32_t count, const RKScriptValue& thisValue)
{
    return Register(PLXQTVR::kHotspotEvent, status, context, args, count, thisValue);
}

RKScriptStatus& SetMouseOverCallback(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                     int32_t count, const RKScriptValue& thisValue)
{
    return Register(PLXQTVR::kMouseOverEvent, status, context, args, count, thisValue);
}

RKScriptStatus& EnableHotspot(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                              int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXQTVR* q = This(thisValue);
    if (!q)
        return status;
    const int32_t selector = Has(args, count, 0) ? args[0].ToInteger() : 3;
    uint32_t id = Has(args, count, 1) ? uint32_t(args[1].ToInteger()) : 0;
    if (selector == 2)
        id = PLXQTVR::KindCode(int32_t(id));
    const bool enable = Has(args, count, 2) ? args[2].ToBoolean() : true;
    IRKQuicktimeVR* p = q->IsOpened() ? q->GetPanorama() : nullptr;
    Return(status, context, RKScriptValue::MakeBoolean(p && p->EnableHotSpot(selector, id, enable)));
    return status;
}

RKScriptStatus& GetHotspotType(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                               int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    IRKQuicktimeVR* p = Open(thisValue);
    if (!p || !Has(args, count, 0))
        return status;
    if (const int32_t kind = PLXQTVR::KindNumber(uint32_t(p->GetHotSpotType(uint32_t(args[0].ToInteger())))))
        Return(status, context, RKScriptValue(kind));
    return status;
}

RKScriptStatus& GetVisibleHotspots(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                                   const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (!This(thisValue))
        return status;
    auto* array = new RKScriptStandardArrayInstance;
    RKScriptValue value(static_cast<RKScriptObject*>(array));
    const uint32_t* ids = nullptr;
    IRKQuicktimeVR* p = Open(thisValue);
    const int32_t n = p ? p->GetVisibleHotSpotCount(&ids) : 0;
    if (n > 0 && ids) {
        array->Put("length", RKScriptValue(n));
        for (int32_t i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%d", i);
            array->Put(name, RKScriptValue(double(ids[i])));
        }
    }
    Return(status, context, value);
    return status;
}

RKScriptStatus& GetCurrentNode(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXQTVR* q = This(thisValue)) {
        IRKQuicktimeVR* p = q->IsOpened() ? q->GetPanorama() : nullptr;
        Return(status, context, RKScriptValue(p ? p->GetCurrentNodeID() : -1));
    }
    return status;
}

RKScriptStatus& GetViewingLimits(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                 int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    IRKQuicktimeVR* p = Open(thisValue);
    if (!p || !Has(args, count, 0))
        return status;
    const int32_t kind = args[0].ToInteger();
    float lo = 0, hi = 0;
    if (!p->GetViewingLimits(kind, lo, hi))
        return status;
    if (kind == 0 || kind == 1)
        lo *= PLXQTVR::kToDegrees, hi *= PLXQTVR::kToDegrees;
    auto* object = new RKScriptStandardObjectInstance;
    RKScriptValue value(static_cast<RKScriptObject*>(object));
    object->Put("fMin", RKScriptValue(double(lo)));
    object->Put("fMax", RKScriptValue(double(hi)));
    Return(status, context, value);
    return status;
}

} // namespace PLXQTVRScript

const PLXScriptMethodEntry PLXQTVR::MethodTable[] = {
    {"GetPanAngle", PLXQTVRScript::GetPan, 1, 1257},
    {"GetTiltAngle", PLXQTVRScript::GetTilt, 1, 1258},
    {"GetFieldOfView", PLXQTVRScript::GetFov, 1, 1259},
    {"SetPanAngle", PLXQTVRScript::SetPan, 0, 1260},
    {"SetTiltAngle", PLXQTVRScript::SetTilt, 0, 1261},
    {"SetFieldOfView", PLXQTVRScript::SetFov, 0, 1262},
    {"SetHotspotCallback", PLXQTVRScript::SetHotspotCallback, 0, 1263},
    {"EnableHotspot", PLXQTVRScript::EnableHotspot, 0, 1264},
    {"GetHotspotType", PLXQTVRScript::GetHotspotType, 0, 1265},
    {"GetVisibleHotspots", PLXQTVRScript::GetVisibleHotspots, 0, 1267},
    {"GetCurrentNode", PLXQTVRScript::GetCurrentNode, 0, 1268},
    {"GetViewingLimits", PLXQTVRScript::GetViewingLimits, 0, 1281},
    {"SetMouseOverCallback", PLXQTVRScript::SetMouseOverCallback, 0, 1297},
    {nullptr, nullptr, 0, 0},
};

PLXScriptPrototypeObject* PLXQTVR::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXGraphicalObject::MethodTable, PLXObject::MethodTable,
                                         PLXContainerScriptMethods::MethodTable, PLXScriptEventHandler::MethodTable});
}
