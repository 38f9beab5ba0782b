#pragma once
// Placed objects in the tests: an active object kind of the tests' own (a
// spare class code, registered in the test program only), a page instance
// stand-in, a run view that keeps cursors and saved states, a recording
// object graphics session installed through the application's factory, and
// an application whose delayed actions run on its virtual clock.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXDelayedActionQueue.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsSessionFactory.h"
#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/View/PLXView.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKUtil2/RKUnknown.h"

// The active object kind of the tests (class code 1/99).
class PLXTestActive : public PLXActiveGraphicalObject {
public:
    static constexpr int16_t kClassId = 99;
    explicit PLXTestActive(const PLXObjectCode& code) : PLXActiveGraphicalObject(code)
    {
        GetPropertySets().CreateDefaultSet();
    }
    explicit PLXTestActive(uint32_t unique) : PLXTestActive(PLXObjectCode(1, kClassId, unique)) {}
    PLXTestActive(const PLXTestActive& other) = default;
    PLXObjectProperties* CreateProperties() override { return new PLXActiveGraphicalObjectProperties; }
    PLXObject* Clone() const override { return new PLXTestActive(*this); }
    const char* GetTypeName() override { return "TestActive"; }

    // Every trigger value fired into the event list, in order.
    void FireTrigger(PLXTrigger* probe) override;
    std::vector<std::string>* log = nullptr;
};

// A test active object that scripts of a given scope reach, with a
// prototype of its own built from its class's method tables.
class PLXTestScriptedActive : public PLXTestActive {
public:
    PLXTestScriptedActive(uint32_t unique, PLXScriptGlobalObject* scope) : PLXTestActive(unique), m_scope(scope) {}
    ~PLXTestScriptedActive() override { delete m_prototype; }
    PLXScriptGlobalObject* GetScope() override { return m_scope; }
    RKScriptObject* GetPrototype() override
    {
        if (!m_prototype)
            m_prototype = CreatePrototype();
        return m_prototype;
    }

private:
    PLXScriptGlobalObject* m_scope;
    PLXScriptPrototypeObject* m_prototype = nullptr;
};

// Stands for the page instance the objects attach to.
class PLXTestInstance : public PLXRecursiveObjectContainer {
public:
    explicit PLXTestInstance(PLXView* view) : PLXRecursiveObjectContainer(PLXObjectCode(0, 4, 1)), m_view(view)
    {
        GetPropertySets().CreateDefaultSet();
    }
    ~PLXTestInstance() override { DeleteChildren(); }
    PLXObjectProperties* CreateProperties() override { return new PLXRecursiveObjectContainerProperties; }
    bool IsPageInstance() const override { return true; }
    PLXView* GetInstanceView() override { return m_view; }
    bool IsInRunView() override { return m_view != nullptr; }
    PLXObjectCode GetViewCode() const override { return PLXObjectCode(0, 3, 1); }
    PLXObjectCode GetPageCode() const override { return PLXObjectCode(0, 4, 1); }

private:
    PLXView* m_view;
};

// A run view that shows nothing but keeps what objects ask of it.
class PLXTestRunView : public PLXView, public IPLXObjectViewServices {
public:
    PLXTestRunView() : PLXView(PLXObjectCode(0, 3, 1)) {}
    IPLXObjectViewServices* GetObjectViewServices() override { return this; }
    bool ProcessPendingUpdates() override { return false; }
    bool ShowPageInstance(PLXPageInstance*) override { return false; }
    bool HidePageInstance(PLXPageInstance*) override { return false; }
    int32_t GetViewKind() override { return kRunView; }
    PLXPageInstance* GetPageInstance() override { return pageInstance; }
    PLXPageInstance* pageInstance = nullptr;
    RKSysHWND GetWindow() override { return RKSysHWND(); }
    bool RefreshPage() override { return false; }
    // Window pixels to page units at the view's scale.
    void ScalePointToPage(RKPoint& p) override { p = RKPoint(p.x * 100 / scalePercent, p.y * 100 / scalePercent); }
    void ScalePointToWindow(RKPoint& p) override { p = RKPoint(p.x * scalePercent / 100, p.y * scalePercent / 100); }

    void SetRequestedCursor(const PLXResourceIdentifier& cursor, bool) override
    {
        cursors.push_back(cursor.GetResourceNumber());
    }
    void RequestMouseRecheck() override { ++rechecks; }
    RKPoint GetLastMousePoint() override { return lastMouse; }
    void MarkForCollisionCheck(const PLXObjectCode& code) override { marked.push_back(code.uniqueNumber); }
    void SaveObjectState(const PLXObjectCode& code, SavedState state) override { saved[code.uniqueNumber] = std::move(state); }
    const SavedState* FindObjectState(const PLXObjectCode& code) override
    {
        auto it = saved.find(code.uniqueNumber);
        return it == saved.end() ? nullptr : &it->second;
    }

    std::vector<int32_t> cursors; // resource numbers
    std::vector<uint32_t> marked;  // unique numbers, in order
    int32_t rechecks = 0;
    RKPoint lastMouse{0, 0};
    int32_t scalePercent = 100;
    std::map<uint32_t, SavedState> saved;

    PLXHotSpot* GetMouseCaptureObject() override { return capture; }
    bool CaptureMouse(PLXHotSpot* object) override
    {
        if (capture && capture != object)
            return false;
        capture = object;
        return true;
    }
    void ReleaseMouse(PLXHotSpot* object) override
    {
        if (capture == object)
            capture = nullptr;
    }
    void SaveDropState(const PLXObjectCode& target, DropState state) override
    {
        drops[target.uniqueNumber] = std::move(state);
    }
    const DropState* FindDropState(const PLXObjectCode& target) override
    {
        auto it = drops.find(target.uniqueNumber);
        return it == drops.end() ? nullptr : &it->second;
    }
    void GiveFocus(PLXActiveGraphicalObject* object) override { focus.push_back(object); }
    PLXHotSpot* capture = nullptr;
    std::vector<PLXActiveGraphicalObject*> focus;
    std::map<uint32_t, DropState> drops;
};

// A graphics session that draws nothing and records what it is told.
class PLXTestObjectSession : public RKUnknown, public IPLXObjectGraphicsSession {
public:
    PLXTestObjectSession(PLXObjectGraphicsOwner* owner, IPLXObjectGraphicsSession* parent)
        : m_owner(owner), m_parent(parent)
    {
    }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IPLXObjectGraphicsSession)
            return Answer(static_cast<IPLXObjectGraphicsSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    bool IsShown() override
    {
        return shown && (!m_parent || m_parent->IsShown());
    }
    void BeginBuild() override { log.push_back("begin"); }
    void EndBuild() override { log.push_back("end"); }
    void SetSet(int32_t number, int32_t base) override
    {
        log.push_back("set " + std::to_string(number) + " " + std::to_string(base));
    }
    void ApplyAppearanceElements(PLXGraphicalAppearance* a) override { log.push_back("look " + std::to_string(a->GetId())); }
    void Attach() override { attached = true; }
    void Detach() override { attached = false; }
    void SelectSet(int32_t number) override { current = number; }
    int32_t GetCurrentSet() override { return current; }
    void RefreshScaledSets(float) override {}
    void SyncToObjectRect() override { ++syncs; }
    void SetPosition(const RKFloatRect& rect, const RKFloatPoint&) override { position = rect; }
    void SetLayer(int32_t l) override { layer = l; }
    int32_t GetLayer() override { return layer; }
    void PlaceAfterSession(IPLXObjectGraphicsSession* other) override { placedAfter = other; }
    PLXDisplayData& GetDisplayData() override { return data; }
    void SetDisplayData(const PLXDisplayData& r) override;
    void SetModeFlag(bool) override {}
    void SetHighQuality(bool) override {}
    bool GetHighQuality() override { return false; }
    void RaiseQuality() override {}
    void OnTransformAnimationStart() override { log.push_back("animation start"); }
    void OnTransformAnimationStop() override { log.push_back("animation stop"); }
    void ShowGfxObject(int32_t) override {}
    void HideGfxObject(int32_t) override {}
    PLXObjectGraphicsOwner* GetOwner() override { return m_owner; }
    IPLXObjectGraphicsSession* GetParentSession() override { return m_parent; }
    PLXObjectContext* GetObjectContext() override { return nullptr; }
    void GetGfxSession(RKInterfacePtr<IRKGfxSession>&) override {}
    void GetGfxBounds(RKRect& out) override { out = RKRect(); }
    RKFloatRect GetArea() override { return position; }
    // Transitions and the text movie run for the steps they are given.
    void RunTransition(PLXTransition*, int32_t kind, const RKRect*) override
    {
        log.push_back("run " + std::to_string(kind));
    }
    void StartTransition(PLXTransition*, int32_t kind, const RKRect*) override
    {
        log.push_back("start " + std::to_string(kind));
        transitionSteps = stepsPerTransition;
    }
    bool UpdateTransition(uint32_t) override { return transitionSteps > 0 && --transitionSteps > 0; }
    void StopTransition() override
    {
        if (transitionSteps > 0)
            log.push_back("stop");
        transitionSteps = 0;
    }
    bool IsTransitionRunning() override { return transitionSteps > 0; }
    void CaptureTransitionSource() override {}
    bool StartTextMovie(IRKVAMovie*) override { return false; }
    bool UpdateTextMovie(uint32_t, uint32_t&) override { return movieSteps > 0 && --movieSteps > 0; }
    void StopTextMovie() override { movieSteps = 0; }
    bool IsTextMovieRunning() override { return movieSteps > 0; }
    int32_t stepsPerTransition = 3;
    int32_t transitionSteps = 0;
    int32_t movieSteps = 0;
    int32_t HitTest(const RKPoint& p) override
    {
        asked.push_back(p);
        return alphaAt ? alphaAt(p) : 255;
    }
    bool Collides(IPLXObjectGraphicsSession*) override { return pixelsMeet; }
    bool DrawToDC(RKSysDC*, const RKRect&, float, int32_t) override { return false; }
    bool DrawToImage(RKInterfacePtr<IRKGfxBitmapImage>&, float, int32_t) override { return false; }

    bool shown = true;
    bool attached = false;
    int32_t current = 0;
    int32_t layer = 100;
    int32_t syncs = 0;
    RKFloatRect position;
    IPLXObjectGraphicsSession* placedAfter = nullptr;
    PLXDisplayData data;
    std::vector<std::string> log;
    // The opacity the picture answers at a window point (255 when unset).
    std::function<int32_t(const RKPoint&)> alphaAt;
    std::vector<RKPoint> asked;
    bool pixelsMeet = false;

private:
    PLXObjectGraphicsOwner* m_owner;
    IPLXObjectGraphicsSession* m_parent;
};

inline void PLXTestObjectSession::SetDisplayData(const PLXDisplayData& r)
{
    using D = PLXDisplayData;
    if (r.Has(D::kAngle)) data.SetAngle(r.GetAngle());
    if (r.Has(D::kAngleY)) data.SetAngleY(r.GetAngleY());
    if (r.Has(D::kAngleX)) data.SetAngleX(r.GetAngleX());
    if (r.Has(D::kScaleX)) data.SetScaleX(r.GetScaleX());
    if (r.Has(D::kScaleY)) data.SetScaleY(r.GetScaleY());
    if (r.Has(D::kSkewX)) data.SetSkewX(r.GetSkewX());
    if (r.Has(D::kSkewY)) data.SetSkewY(r.GetSkewY());
    if (r.Has(D::kTransparency)) data.SetTransparency(r.GetTransparency());
    if (r.Has(D::kX)) data.SetX(r.GetX());
    if (r.Has(D::kY)) data.SetY(r.GetY());
    if (r.Has(D::kBlurX)) data.SetBlurX(r.GetBlurX());
    if (r.Has(D::kBlurY)) data.SetBlurY(r.GetBlurY());
    if (r.Has(D::kPerspectiveH)) data.PerspectiveH() = int16_t(r.GetPerspectiveH()), data.Flags() |= D::kPerspectiveH;
    if (r.Has(D::kPerspectiveV)) data.PerspectiveV() = int16_t(r.GetPerspectiveV()), data.Flags() |= D::kPerspectiveV;
}

// Installs the recording session for one test and keeps every session made.
class PLXTestSessionScope {
public:
    PLXTestSessionScope()
    {
        m_previous = PLXObjectGraphicsSessionFactory::SetCreator(
            [this](PLXObjectGraphicsOwner* owner, IPLXPageGraphicsSession*, IPLXObjectGraphicsSession* parent,
                   RKInterfacePtr<IPLXObjectGraphicsSession>& out) {
                auto* s = new PLXTestObjectSession(owner, parent);
                out.Attach(static_cast<IPLXObjectGraphicsSession*>(s));
                sessions.push_back(s);
                return true;
            });
    }
    ~PLXTestSessionScope() { PLXObjectGraphicsSessionFactory::SetCreator(std::move(m_previous)); }
    // The session of an object, or null.
    static PLXTestObjectSession* Of(PLXActiveGraphicalObject* o)
    {
        return dynamic_cast<PLXTestObjectSession*>(o->GetGraphicsSession());
    }
    std::vector<PLXTestObjectSession*> sessions;

private:
    PLXObjectGraphicsSessionFactory::Creator m_previous;
};

// An application whose delayed actions are delivered to their targets when
// its clock reaches them.
class PLXTestTimedApp : public PLXTestApp {
public:
    PLXTestTimedApp()
    {
        onPost = [this](PLXObjectAction* a) {
            if (target)
                target->ReceiveAction(a, nullptr);
        };
    }
    void ScheduleDelayed(PLXObjectAction* action, uint32_t delay) override
    {
        m_delayed.Schedule(action, GetCurrentTime() + delay);
    }
    // Moves the clock in 1 ms steps to the time, delivering what falls due.
    void RunTo(uint32_t time)
    {
        for (uint32_t t = GetCurrentTime(); t <= time; ++t) {
            SetCurrentTime(t);
            m_delayed.RunDue(t);
        }
    }
    PLXActionReceiver* target = nullptr;
    // The script objects the event handlers' arguments live among.
    RKScriptStandardObjects* GetStandardObjectSet() override { return standardObjects; }
    RKScriptStandardObjects* standardObjects = nullptr;

private:
    PLXDelayedActionQueue m_delayed;
};

#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"

inline void PLXTestActive::FireTrigger(PLXTrigger* probe)
{
    // Input reaches shown objects only; show and hide steps fire either way.
    const bool step = dynamic_cast<PLXAutoStartTrigger*>(probe) || dynamic_cast<PLXOnHideTrigger*>(probe);
    if (log && GetGraphicsSession() && (step || GetGraphicsSession()->IsShown())) {
        char text[48];
        if (auto* m = dynamic_cast<PLXMouseTrigger*>(probe))
            std::snprintf(text, sizeof text, "mouse 0x%x", m->GetEvent());
        else if (auto* k = dynamic_cast<PLXKeyboardTrigger*>(probe))
            std::snprintf(text, sizeof text, "key 0x%x %d", k->GetEvent(), k->GetKey());
        else if (auto* a = dynamic_cast<PLXAutoStartTrigger*>(probe))
            std::snprintf(text, sizeof text, "auto 0x%x", a->GetEvent());
        else if (auto* h = dynamic_cast<PLXOnHideTrigger*>(probe))
            std::snprintf(text, sizeof text, "hide 0x%x", h->GetEvent());
        else if (auto* c = dynamic_cast<PLXCollisionTrigger*>(probe))
            std::snprintf(text, sizeof text, "collision 0x%x %u", c->GetEvent(),
                          c->GetCodes().empty() ? 0u : c->GetCodes().front().uniqueNumber);
        else if (auto* d = dynamic_cast<PLXDropTrigger*>(probe))
            std::snprintf(text, sizeof text, "drop 0x%x %u", d->GetEvent(), d->GetDropped().uniqueNumber);
        else
            std::snprintf(text, sizeof text, "trigger");
        log->push_back(text);
    }
    PLXActiveGraphicalObject::FireTrigger(probe);
}

// A plain graphical object kind of the tests.
class PLXTestGraphical : public PLXGraphicalObject {
public:
    explicit PLXTestGraphical(uint32_t unique) : PLXGraphicalObject(PLXObjectCode(1, 98, unique))
    {
        GetPropertySets().CreateDefaultSet();
    }
    PLXTestGraphical(const PLXTestGraphical& other) = default;
    PLXObjectProperties* CreateProperties() override { return new PLXGraphicalObjectProperties; }
    PLXObject* Clone() const override { return new PLXTestGraphical(*this); }
    void SetDesign(const RKRect& r) { DesignRect() = r; }
};

// Shows a test page's active children as a page does: all attached first,
// then each given its graphics session, then each started.
inline void PLXTestShowActiveChildren(PLXTestInstance* instance)
{
    for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
        if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
            o->Attach(instance, 0);
    for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
        if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
            o->CreateGraphicsSession(nullptr);
    for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
        if (auto* o = dynamic_cast<PLXActiveGraphicalObject*>(c))
            o->Start();
}

inline void PLXTestHideChildren(PLXTestInstance* instance)
{
    for (int32_t i = 0; auto* c = instance->GetChildAt(i); ++i)
        if (auto* o = dynamic_cast<PLXObject*>(c))
            o->Detach(instance);
}

// Creators for the class registrations of the test programs.
template <class T>
PLXCodedObject* PLXTestMake(uint32_t, uint32_t)
{
    return new T;
}
inline PLXCodedObject* PLXTestMakeActive(uint32_t w0, uint32_t w1)
{
    return new PLXTestActive(PLXObjectCode::FromWords(w0, w1));
}
