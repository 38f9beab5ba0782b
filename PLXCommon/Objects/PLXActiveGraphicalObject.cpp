#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "PLXCommon/Actions/PLXAnimationStopAction.h"
#include "PLXCommon/Actions/PLXAutoStartTrigger.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Appearance/PLXScriptAppearanceObject.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "PLXCommon/Actions/PLXCollisionTrigger.h"
#include "PLXCommon/Actions/PLXDropTrigger.h"
#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardObjectAction.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXOnHideTrigger.h"
#include "PLXCommon/Actions/PLXProlongedObjectAction.h"
#include "PLXCommon/Actions/PLXTransitionMultiObjectAction.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"
#include "PLXCommon/Appearance/PLXDeformAppearance.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Appearance/PLXRotateAppearance.h"
#include "PLXCommon/Appearance/PLXShearAppearance.h"
#include "PLXCommon/Appearance/PLXStretchAppearance.h"
#include "PLXCommon/Appearance/PLXSubObjectAppearanceElement.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Objects/PLXDragDropController.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Resources/PLXPageResourceManager.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "PLXCommon/View/PLXView.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKGfxUtil/RKVertex.h"

namespace PLXActiveGraphicalObjectDetail {

constexpr uint32_t kLinearFlags = PLXDisplayData::kAngle | PLXDisplayData::kAngleY | PLXDisplayData::kAngleX |
                                  PLXDisplayData::kSkewX | PLXDisplayData::kSkewY | PLXDisplayData::kScaleX |
                                  PLXDisplayData::kScaleY;

int16_t I16(RKFolderFile& f) { return int16_t(PLXFieldReader::U16(f)); }

// Object codes one by one; the first that is missing ends the list.
void ReadCodes(RKFolderFile& file, int32_t count, std::vector<PLXObjectCode>* out)
{
    for (int32_t i = 0; i < count; ++i) {
        PLXObjectCode code;
        try {
            code = PLXFieldReader::Code(file);
        } catch (const RKFileNonFatalException&) {
            return;
        }
        if (out)
            out->push_back(code);
    }
}

RKFloatPoint RectCentre(const RKRect& r)
{
    return RKFloatPoint((float(r.left) + float(r.right)) * 0.5f, (float(r.top) + float(r.bottom)) * 0.5f);
}

// 16.16 fixed point. Floats past its range (a damaged record's) saturate
// and NaN is 0; whole points wrap as the 32-bit product does, the vertex
// arithmetic after them wrapping the same way (the page conversions take
// whole points through the 64-bit form below instead).
int32_t ToFixed(float v)
{
    const float f = v * 65536.0f;
    if (!(f == f))
        return 0;
    if (f >= 2147483520.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(f);
}

RKPoint ToFixed(const RKPoint& p)
{
    auto one = [](int32_t v) { return int32_t(uint32_t(v) << 16); };
    return RKPoint(one(p.x), one(p.y));
}

// 16.16 in 64 bits, for whole points: a point or an offset past +-32,767
// keeps its value where the 32-bit 16.16 of RKVertex would wrap. The
// operations are RKVertex's and give its results wherever it does not
// overflow.
int64_t TruncateWide(double v)
{
    if (!(v == v))
        return 0;
    constexpr double kLimit = 4.0e18;
    return int64_t(std::max(-kLimit, std::min(kLimit, v)));
}

int64_t WideFixed(float v)
{
    return TruncateWide(double(v) * 65536.0);
}

struct WideVertex {
    int64_t x, y;
    WideVertex(int64_t a, int64_t b) : x(a), y(b) {}
    explicit WideVertex(const RKPoint& whole) : x(int64_t(whole.x) * 65536), y(int64_t(whole.y) * 65536) {}
    void Offset(int64_t dx, int64_t dy, bool) { x += dx, y += dy; }
    void Scale(float sx, float sy, bool)
    {
        x = TruncateWide(double(sx) * double(x));
        y = TruncateWide(double(sy) * double(y));
    }
    void Skew(float kx, float ky, bool)
    {
        const double bx = double(x), by = double(y);
        x = TruncateWide(bx + double(TruncateWide(kx * by)));
        y = TruncateWide(by + double(TruncateWide(ky * bx)));
    }
    void Rotate3D(float ax, float ay, float az, bool)
    {
        if (ax == 0.0f && ay == 0.0f && az == 0.0f)
            return;
        auto axis = [](float a, float& c, float& s) {
            c = a == 0.0f ? 1.0f : std::cos(a);
            s = a == 0.0f ? 0.0f : std::sin(a);
        };
        float cxf, sxf, cyf, syf, czf, szf;
        axis(ax, cxf, sxf);
        axis(ay, cyf, syf);
        axis(az, czf, szf);
        constexpr double kD = 65536000.0; // the viewing distance 1000 in 16.16
        const double sx = double(x), sy = double(y);
        const double x1 = sx * czf + sy * szf, y1 = sy * czf - sx * szf;
        const double x2 = x1 * cyf, z2 = x1 * syf;
        const double y3 = y1 * cxf + z2 * sxf, z3 = z2 * cxf - y1 * sxf;
        const double divisor = z3 + kD;
        if (divisor == 0.0) {
            x = TruncateWide(x2), y = TruncateWide(y3);
            return;
        }
        x = TruncateWide(x2 * kD / divisor), y = TruncateWide(y3 * kD / divisor);
    }
    // The whole point: 16.16 shifted down, pinned to 32 bits.
    RKPoint Whole() const
    {
        auto one = [](int64_t v) { return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v >> 16))); };
        return RKPoint(one(x), one(y));
    }
};

// The transform's chain applied to the points. A planar matrix is applied
// here directly, in the chain's own order of operations (matrix, its
// translation, then the offset), so the results are the same bits.
void Apply(const RKGfxTransform& t, float* xs, float* ys, int32_t count)
{
    const RKMatrix4x4& m = t.GetMatrix();
    const RKFloatPoint3& o = t.GetOffset();
    if ((m.GetFlags() & (RK_MATRIX_LINEAR_3D | RK_MATRIX_TRANSLATE_Z | RK_MATRIX_SCALE_Z)) == 0 && o.z == 0.0f) {
        const float a = m[0], b = m[1], tx = m[3], c = m[4], d = m[5], ty = m[7];
        if (m.GetFlags() > 1) {
            for (int32_t i = 0; i < count; ++i) {
                const float x = xs[i], y = ys[i];
                xs[i] = ((a * x + b * y) + tx) + o.x;
                ys[i] = ((c * x + d * y) + ty) + o.y;
            }
        } else {
            // A translation only: the chain holds one matrix with the offset added.
            const float sx = tx + o.x, sy = ty + o.y;
            for (int32_t i = 0; i < count; ++i) {
                xs[i] += sx;
                ys[i] += sy;
            }
        }
        return;
    }
    RKGfxTransformChain chain;
    t.GetChain(chain);
    chain.TransformPointArrays(xs, ys, count);
}

} // namespace PLXActiveGraphicalObjectDetail

// ---- properties

PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::PLXActiveGraphicalObjectProperties(
    const PLXActiveGraphicalObjectProperties& other)
    : PLXHotSpotProperties(other)
{
    CopyOwn(other);
}

PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::~PLXActiveGraphicalObjectProperties()
{
    DeleteAppearances();
    delete m_transitions;
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::DeleteAppearances()
{
    for (PLXGraphicalAppearance* a : m_appearances)
        delete a;
    m_appearances.clear();
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXHotSpotProperties::Read(file);
    ReadFields(file, false);
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::ReadFields(RKFolderFile& file, bool flag)
{
    using R = PLXFieldReader;
    using PLXActiveGraphicalObjectDetail::I16;
    using PLXActiveGraphicalObjectDetail::ReadCodes;
    const uint32_t v = file.GetVersion();
    dragEnabled = R::Or([&] { return R::U8(file); }, uint8_t(0));
    if (dragEnabled)
        returnTime = R::Or([&] { return I16(file); }, int16_t(1000));
    dropTarget = R::Or([&] { return R::U8(file); }, uint8_t(0));
    // A negative count reads as none.
    const int16_t n = std::max<int16_t>(R::Or([&] { return I16(file); }, int16_t(0)), 0);
    m_accepted.clear();
    if (n != 0) {
        ReadCodes(file, n, &m_accepted);
        m_accepted.push_back(PLXObjectCode::Zero());
    }
    if (v < kOldDropListVersion) {
        const int16_t m = R::Or([&] { return I16(file); }, int16_t(0));
        if (m > 0)
            ReadCodes(file, m, nullptr);
    }
    if (v > kTransitionsVersion && R::Or([&] { return R::U8(file); }, uint8_t(0))) {
        if (!m_transitions) {
            std::unique_ptr<PLXCodedObject> made(PLXClassRegistry::Instance().Create(PLXObjectCode(3, 65, 0)));
            if (auto* info = dynamic_cast<PLXTransitionsInfo*>(made.get())) {
                made.release();
                m_transitions = info;
            }
        }
        if (m_transitions)
            m_transitions->ReadTransitions(file, flag);
    }
    ReadAppearances(file);
    if (dropTarget) {
        dropCapacity = R::Or([&] { return I16(file); }, int16_t(-1));
        uint32_t low = R::Or([&] { return R::U8(file); }, uint8_t(0));
        if (v < kDropOptionsVersion)
            low &= kDragOffAgain | kOverlapCounts | kOldCentre;
        dropOptions = (dropOptions & ~0xFFu) | low;
    }
    hitOnDrawnPixels = R::Or([&] { return R::U8(file); }, uint8_t(0));
    if (v > kKeepPlaceVersion)
        keepPlace = R::Or([&] { return R::U8(file); }, uint8_t(0));
    layer = R::Or([&] { return R::I32(file); }, int32_t(0));
    storedValue = R::Or([&] { return R::I32(file); }, int32_t(0));
    m_preload.clear();
    const uint32_t k = R::Or([&] { return R::U32(file); }, uint32_t(0));
    for (uint32_t i = 0; i < k; ++i) {
        PLXResourceIdentifier id;
        try {
            id.Read(file);
        } catch (const RKFileNonFatalException&) {
            break;
        }
        // A missing record reads as the empty identifier: it ends the list,
        // so a lying count costs nothing.
        if (id.IsEmpty())
            break;
        m_preload.push_back(id);
    }
    cursorWhileDisabled = R::Or([&] { return R::U8(file); }, uint8_t(1));
    startsDisabled = R::Or([&] { return R::U8(file); }, uint8_t(0));
    keepInsideParent = R::Or([&] { return R::U8(file); }, uint8_t(1));
    dropArrangement = R::Or([&] { return R::U8(file); }, uint8_t(0));
    keepState = R::Or([&] { return R::U8(file); }, uint8_t(0));
    // The older way of asking for centred drops.
    if (dropOptions & kOldCentre) {
        if (dropArrangement == 0)
            dropArrangement = 1;
        dropOptions &= ~uint32_t(kOldCentre);
    }
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::ReadAppearances(RKFolderFile& file)
{
    DeleteAppearances();
    try {
        const int16_t count = PLXActiveGraphicalObjectDetail::I16(file);
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<PLXCodedObject> made(PLXClassRegistry::Instance().Create(PLXObjectCode(3, 34, 0)));
            auto* appearance = dynamic_cast<PLXGraphicalAppearance*>(made.get());
            if (!appearance)
                break;
            try {
                appearance->Read(file);
            } catch (const RKFileFolderNotFoundException&) {
                break; // no more appearance records
            } catch (const RKFileNonFatalException&) {
                continue; // a damaged one is dropped, the rest kept
            }
            made.release();
            m_appearances.push_back(appearance);
        }
    } catch (const RKFileNonFatalException&) {
        // What was read so far stays.
    }
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXActiveGraphicalObjectProperties*>(&other); o && o != this)
        CopyOwn(*o);
    PLXHotSpotProperties::CopyFrom(other);
}

void PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::CopyOwn(const PLXActiveGraphicalObjectProperties& other)
{
    const PLXActiveGraphicalObjectProperties* o = &other;
    {
        hitOnDrawnPixels = o->hitOnDrawnPixels;
        dragEnabled = o->dragEnabled;
        keepInsideParent = o->keepInsideParent;
        returnTime = o->returnTime;
        dropTarget = o->dropTarget;
        storedValue = o->storedValue;
        dropOptions = (dropOptions & ~0xFFu) | (o->dropOptions & 0xFFu);
        dropArrangement = o->dropArrangement;
        dropCapacity = o->dropCapacity;
        keepPlace = o->keepPlace;
        layer = o->layer;
        cursorWhileDisabled = o->cursorWhileDisabled;
        startsDisabled = o->startsDisabled;
        keepState = o->keepState;
        m_accepted = o->m_accepted;
        DeleteAppearances();
        for (PLXGraphicalAppearance* a : o->m_appearances)
            m_appearances.push_back(a->Clone());
        delete m_transitions;
        m_transitions = o->m_transitions ? o->m_transitions->Clone() : nullptr;
        m_preload = o->m_preload;
    }
}

PLXGraphicalAppearance* PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::FindAppearance(int32_t id) const
{
    for (PLXGraphicalAppearance* a : m_appearances)
        if (a->GetId() == id)
            return a;
    return nullptr;
}

bool PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties::Accepts(const PLXObjectCode& code) const
{
    if (m_accepted.empty())
        return true;
    return std::find(m_accepted.begin(), m_accepted.end() - 1, code) != m_accepted.end() - 1;
}

// ---- object

PLXActiveGraphicalObject::PLXActiveGraphicalObject(const PLXObjectCode& code) : PLXHotSpot(code)
{
    m_appearanceTransform.Reset();
}

PLXActiveGraphicalObject::PLXActiveGraphicalObject(const PLXActiveGraphicalObject& other) : PLXHotSpot(other)
{
    m_appearanceTransform.Reset();
}

PLXActiveGraphicalObject::~PLXActiveGraphicalObject()
{
    m_drag.reset();
    m_animations.reset();
    NotifyPendingCompletion();
    SetPendingHide(nullptr);
    // Children go first: their sessions nest in ours.
    DeleteChildren();
    if (m_session) {
        m_session->Detach();
        m_session.Release();
    }
}

PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties* PLXActiveGraphicalObject::GetActiveProperties()
{
    PLXObjectProperties* p = GetProperties();
    return p ? static_cast<PLXActiveGraphicalObjectProperties*>(p->AsKind(&PLXActiveGraphicalObjectProperties::kKind))
             : nullptr;
}

PLXActiveGraphicalObject* PLXActiveGraphicalObject::GetActiveParent() const
{
    return PLXAsActiveObject(GetParent());
}

bool PLXActiveGraphicalObject::MatchesChildClass(const PLXObjectCode& code)
{
    if (code.kind == 0 && (code.classId == 12 || code.classId == 13))
        return true;
    return PLXHotSpot::MatchesChildClass(code);
}

void PLXActiveGraphicalObject::FireTrigger(PLXTrigger* probe)
{
    if (!m_session)
        return;
    const bool input = dynamic_cast<PLXMouseTrigger*>(probe) || dynamic_cast<PLXDropTrigger*>(probe) ||
                       dynamic_cast<PLXKeyboardTrigger*>(probe) || dynamic_cast<PLXCollisionTrigger*>(probe);
    if (input && !m_session->IsShown())
        return;
    PLXObject::FireTrigger(probe);
}

bool PLXActiveGraphicalObject::IsInMovie()
{
    // The movie kind (1/35) drives the objects it holds.
    PLXRecursiveObjectContainer* parent = GetParent();
    return parent && parent->GetObjectCode().kind == 1 && parent->GetObjectCode().classId == 35;
}

bool PLXActiveGraphicalObject::IsShownInTree()
{
    for (PLXActiveGraphicalObject* o = this; o; o = o->GetActiveParent())
        if (o->GetDisplayState() != kShown)
            return false;
    return true;
}

PLXDisplayData* PLXActiveGraphicalObject::GetDisplayData()
{
    return m_session ? &m_session->GetDisplayData() : nullptr;
}

PLXDisplayData* PLXActiveGraphicalObject::GetMovieDisplayData()
{
    if (IsInMovie()) {
        auto* movie = PLXAsActiveObject(GetParent());
        return movie && movie->GetChildMovieData(this, m_movieData) ? &m_movieData : nullptr;
    }
    return m_movieData.IsEmpty() ? nullptr : &m_movieData;
}

// ---- life cycle

void PLXActiveGraphicalObject::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    m_dropTarget = nullptr;
    DeleteDragController();
    m_enabled = true;
    m_scrollX = m_scrollY = 0;
    m_centreOffset = RKFloatPoint();
    PLXHotSpot::Attach(pageInstance, flag);
    if (!IsAttachedToRunView())
        return;
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (!p)
        return;
    // The shown page's resource manager asks the image cache ahead of use
    // and unloads what it asked for when the page goes.
    if (auto* instance = dynamic_cast<PLXPageInstance*>(pageInstance))
        if (PLXPageResourceManager* resources = instance->GetPageResourceManager())
            for (const PLXResourceIdentifier& identifier : p->GetPreloadResources())
                resources->PreloadResource(identifier, 0, 0);
    if (p->keepPlace)
        if (PLXActiveGraphicalObject* parent = GetActiveParent())
            parent->m_anchored.push_back(GetObjectCode());
    if (p->startsDisabled)
        m_enabled = false;
}

void PLXActiveGraphicalObject::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    m_dropTarget = nullptr;
    DeleteDragController();
    PLXActiveGraphicalObjectProperties* own = GetActiveProperties();
    bool persistent = false;
    if (!own || !own->dragEnabled) {
        for (PLXActiveGraphicalObject* o = this; o && !persistent; o = o->GetActiveParent()) {
            PLXActiveGraphicalObjectProperties* p = o->GetActiveProperties();
            persistent = p && p->keepState;
        }
    }
    if (persistent)
        if (IPLXObjectViewServices* services = GetViewServices()) {
            IPLXObjectViewServices::SavedState state;
            state.shown = GetDisplayState() == kShown;
            state.enabled = m_enabled;
            if (PLXDisplayData* d = GetDisplayData(); d && !d->IsEmpty())
                state.displayData = std::make_unique<PLXDisplayData>(*d);
            services->SaveObjectState(GetObjectCode(), std::move(state));
        }
    // The view must not go on offering input to an object that is going.
    if (IPLXObjectViewServices* services = GetViewServices())
        services->ForgetObject(this);
    // A show or hide cut short by leaving the page is over for its waiter.
    NotifyPendingCompletion();
    SetPendingHide(nullptr);
    m_partners.clear();
    m_collisions.clear();
    m_watchers.clear();
    ForgetDroppedItems();
    m_anchored.clear();
    PLXHotSpot::Detach(pageInstance);
    ReleaseGraphicsSession();
}

void PLXActiveGraphicalObject::Start()
{
    if (IsAttachedToRunView() && !IsInMovie()) {
        PLXGraphicalObjectProperties* p = GetGraphicalProperties();
        PLXActiveGraphicalObject* parent = GetActiveParent();
        const bool parentAllows = !parent || parent->IsInitiallyVisible(true);
        if (IsVisibleAtStart()) {
            if (GetDisplayState() != kHidden) {
                PLXAutoStartTrigger probe(int32_t(0x800100));
                FireTrigger(&probe);
                if (p && p->hideDelay != -1) {
                    SetHideTime(Now() + uint32_t(p->hideDelay));
                    SetUpdating(true, 0, 0);
                }
            } else {
                const IPLXObjectViewServices::SavedState* saved = nullptr;
                if (IPLXObjectViewServices* services = GetViewServices())
                    saved = services->FindObjectState(GetObjectCode());
                if (saved)
                    m_enabled = saved->enabled;
                if (!(saved && !saved->shown) && parentAllows)
                    Show(0);
            }
        } else if (p && p->showDelay != -1 && parentAllows) {
            ScheduleShow();
        }
        RestoreDropState();
    }
    PLXObject::Start();
}

PLXActiveGraphicalObject* PLXActiveGraphicalObject::NextActiveAfter(PLXRecursiveObjectContainer* parent,
                                                                    PLXRecursiveObjectContainer* after)
{
    if (!parent)
        return nullptr;
    bool past = after == nullptr;
    for (int32_t i = 0; auto* c = parent->GetChildAt(i); ++i) {
        if (past)
            if (auto* a = PLXAsActiveObject(c))
                return a;
        if (c == after)
            past = true;
    }
    return nullptr;
}

PLXActiveGraphicalObject* PLXActiveGraphicalObject::FindNextActiveSibling()
{
    return NextActiveAfter(GetParent(), this);
}

IPLXObjectGraphicsSession* PLXActiveGraphicalObject::GetNextSiblingSession()
{
    PLXActiveGraphicalObject* next = FindNextActiveSibling();
    return next ? next->GetGraphicsSession() : nullptr;
}

namespace {

// The session's layer for a stored one (100 - stored), saturated: a damaged
// file's layer may be any 32-bit value.
int32_t PLXActiveGraphicalObjectLayer(int32_t stored)
{
    return int32_t(std::clamp<int64_t>(100 - int64_t(stored), INT32_MIN, INT32_MAX));
}

} // namespace

void PLXActiveGraphicalObject::CreateGraphicsSession(IPLXPageGraphicsSession* page)
{
    m_previousAppearance = 0;
    PLXApp* app = PLXApp::GetCurrent();
    PLXActiveGraphicalObject* parent = GetActiveParent();
    IPLXObjectGraphicsSession* parentSession = parent ? parent->GetGraphicsSession() : nullptr;
    m_session.Release();
    RKInterfacePtr<IPLXObjectGraphicsSession> made;
    if (!app || !app->CreateObjectGraphicsSession(this, page, parentSession, made) || !made)
        return;
    m_session = made;
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    m_session->SetLayer(PLXActiveGraphicalObjectLayer(p ? p->layer : 0));
    BuildGraphics();
    // Drawing order: before the next active object with a session.
    PLXActiveGraphicalObject* next = nullptr;
    if (auto* instance = dynamic_cast<PLXPageInstance*>(GetParent()))
        next = dynamic_cast<PLXActiveGraphicalObject*>(instance->FindNextActiveObject(this, true));
    else
        next = FindNextActiveSibling();
    if (next && next->GetGraphicsSession())
        m_session->PlaceAfterSession(next->GetGraphicsSession());
    // Saved state of a persistent object.
    const IPLXObjectViewServices::SavedState* saved = nullptr;
    if (IPLXObjectViewServices* services = GetViewServices())
        saved = services->FindObjectState(GetObjectCode());
    if (saved) {
        if (saved->displayData)
            SetDisplayData(*saved->displayData);
        m_enabled = saved->enabled;
        if (!m_enabled)
            m_stateAppearance = 4;
    }
    const bool visible = saved ? saved->shown : IsInitiallyVisible(true);
    PLXView* view = GetView();
    const int32_t kind = view ? view->GetViewKind() : -1;
    if (!visible && (kind == PLXView::kRunView || kind == PLXView::kRenderView)) {
        m_session->Hide();
        SetDisplayState(kHidden);
    } else {
        SetDisplayState(kShown);
    }
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* child = PLXAsActiveObject(c))
            child->CreateGraphicsSession(page);
    OnGraphicsSessionCreated();
    // The bars start from the content as it is, not from their defaults.
    UpdateScrollbars();
}

void PLXActiveGraphicalObject::ApplyAppearanceElements(PLXGraphicalAppearance* appearance)
{
    if (m_session)
        m_session->ApplyAppearanceElements(appearance);
}

void PLXActiveGraphicalObject::BuildGraphics()
{
    if (!m_session)
        return;
    m_session->Detach();
    m_session->BeginBuild();
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (p && !p->GetAppearances().empty()) {
        for (PLXGraphicalAppearance* a : p->GetAppearances()) {
            m_session->SetSet(a->GetId(), a->GetParentId());
            ApplyAppearanceElements(a);
        }
    } else {
        m_session->SetSet(1, -1);
    }
    m_session->Attach();
    if (IsAttachedToRunView() && (!m_partners.empty() || !m_watchers.empty()))
        m_session->RaiseQuality();
    m_session->SelectSet(1);
    UpdateAppearanceTransform();
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* child = PLXAsActiveObject(c))
            child->BuildGraphics();
    m_session->EndBuild();
}

void PLXActiveGraphicalObject::ReleaseGraphicsSession()
{
    // Its animations end here; their waiters are told.
    m_animations.reset();
    if (!m_session)
        return;
    m_session->Detach();
    m_session.Release();
}

// ---- display transform

void PLXActiveGraphicalObject::MoveRelated(float dx, float dy)
{
    auto move = [&](PLXActiveGraphicalObject* o) {
        PLXDisplayData* d = o ? o->GetDisplayData() : nullptr;
        if (!d)
            return;
        PLXDisplayData r;
        r.SetX(d->GetX() + dx);
        r.SetY(d->GetY() + dy);
        o->SetDisplayData(r);
    };
    // Anchored children keep their place on the page: they move back.
    for (const PLXObjectCode& code : std::vector<PLXObjectCode>(m_anchored)) {
        auto* child = dynamic_cast<PLXActiveGraphicalObject*>(FindChildByCode(code, true));
        PLXActiveGraphicalObjectProperties* p = child ? child->GetActiveProperties() : nullptr;
        if (p && p->keepPlace) {
            PLXDisplayData* d = child->GetDisplayData();
            if (!d)
                continue;
            PLXDisplayData r;
            r.SetX(d->GetX() - dx);
            r.SetY(d->GetY() - dy);
            child->SetDisplayData(r);
        }
    }
    // Items lying on this target follow it.
    for (PLXActiveGraphicalObject* item : FindActivesOnPage(m_dropped))
        move(item);
}

void PLXActiveGraphicalObject::SetDisplayData(const PLXDisplayData& record)
{
    if (m_session) {
        if (m_anchored.empty() && m_dropped.empty()) {
            m_session->SetDisplayData(record);
            m_session->SyncToObjectRect();
        } else {
            const PLXDisplayData& d = m_session->GetDisplayData();
            const float oldX = d.GetX(), oldY = d.GetY();
            m_session->SetDisplayData(record);
            // An offset the record leaves unset stays as it was: a
            // rotation alone moves nothing.
            const float newX = record.Has(PLXDisplayData::kX) ? record.GetX() : oldX;
            const float newY = record.Has(PLXDisplayData::kY) ? record.GetY() : oldY;
            if (newX != oldX || newY != oldY)
                MoveRelated(newX - oldX, newY - oldY);
        }
    }
    OnMoved();
}

void PLXActiveGraphicalObject::SetDisplayOffset(float x, float y)
{
    PLXDisplayData r;
    r.SetX(x);
    r.SetY(y);
    SetDisplayData(r);
}

void PLXActiveGraphicalObject::GetDisplayedPageRect(RKRect& out)
{
    GetPageRect(out);
    if (PLXDisplayData* d = GetDisplayData()) {
        const int64_t dx = PLXTruncateOffset(d->GetX()), dy = PLXTruncateOffset(d->GetY());
        auto moved = [](int32_t v, int64_t by) {
            return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v + by)));
        };
        out.left = moved(out.left, dx), out.right = moved(out.right, dx);
        out.top = moved(out.top, dy), out.bottom = moved(out.bottom, dy);
    }
}

const PLXDisplayData* PLXActiveGraphicalObject::ConversionData(bool design)
{
    return design ? GetMovieDisplayData() : GetDisplayData();
}

void PLXActiveGraphicalObject::PointsToParent(float* xs, float* ys, int32_t count, bool design)
{
    const PLXDisplayData* d = ConversionData(design);
    if (!d) {
        PLXGraphicalObject::PointsToParent(xs, ys, count, design);
        return;
    }
    const RKFloatPoint v = CentreVector(design);
    RKGfxTransform t;
    d->ApplyToTransform(t, v.x, v.y);
    PLXObjectContext::ApplyTilt(t, *d);
    PLXActiveGraphicalObjectDetail::Apply(t, xs, ys, count);
}

void PLXActiveGraphicalObject::PointsFromParent(float* xs, float* ys, int32_t count, bool design)
{
    const PLXDisplayData* d = ConversionData(design);
    if (!d) {
        PLXGraphicalObject::PointsFromParent(xs, ys, count, design);
        return;
    }
    const RKFloatPoint v = CentreVector(design);
    if (d->GetPerspectiveH() != 0 || d->GetPerspectiveV() != 0) {
        // A tilted object is seen in perspective: each point is taken back
        // along its line of sight to the object's plane, through the whole
        // forward mapping (two equations in the plane's two coordinates).
        RKGfxTransform t;
        d->ApplyToTransform(t, v.x, v.y);
        PLXObjectContext::ApplyTilt(t, *d);
        const RKMatrix4x4& m = t.GetMatrix();
        const RKFloatPoint3& o = t.GetOffset();
        constexpr double kDistance = 1000.0;
        for (int32_t i = 0; i < count; ++i) {
            const double sx = double(xs[i]) - o.x, sy = double(ys[i]) - o.y;
            const double a = kDistance * m[0] - sx * m[8], b = kDistance * m[1] - sx * m[9];
            const double c = kDistance * m[4] - sy * m[8], e = kDistance * m[5] - sy * m[9];
            const double f = sx * (m[11] + kDistance) - kDistance * m[3];
            const double g = sy * (m[11] + kDistance) - kDistance * m[7];
            const double det = a * e - b * c;
            // Edge-on, the plane shows no point: put it where nothing is.
            if (std::fabs(det) < 1e-9) {
                xs[i] = ys[i] = -1.0e9f;
                continue;
            }
            xs[i] = float((f * e - b * g) / det);
            ys[i] = float((a * g - f * c) / det);
        }
        return;
    }
    RKGfxTransform t;
    d->ApplyInverseToTransform(t, v.x, v.y);
    PLXActiveGraphicalObjectDetail::Apply(t, xs, ys, count);
}

RKFloatPoint PLXActiveGraphicalObject::GetCentre()
{
    RKFloatPoint c = PLXActiveGraphicalObjectDetail::RectCentre(Rect());
    return RKFloatPoint(c.x + m_centreOffset.x, c.y + m_centreOffset.y);
}

void PLXActiveGraphicalObject::StoreCentreOffset(const RKFloatPoint& centre)
{
    RKFloatPoint c = PLXActiveGraphicalObjectDetail::RectCentre(Rect());
    m_centreOffset = RKFloatPoint(centre.x - c.x, centre.y - c.y);
}

void PLXActiveGraphicalObject::LocalToPagePoint(RKPoint& p, bool aboutCentre, bool fixed)
{
    using namespace PLXActiveGraphicalObjectDetail;
    // 16.16 points go through RKVertex; whole points through the 64-bit form.
    auto convert = [&](auto v, auto toFixed) {
        for (PLXActiveGraphicalObject* o = this; o; o = o->GetActiveParent()) {
            PLXDisplayData* d = o->GetDisplayData();
            if (!d)
                continue;
            if (d->Has(kLinearFlags)) {
                const RKFloatPoint c = o->GetCentre();
                const auto cx = toFixed(c.x), cy = toFixed(c.y);
                if (aboutCentre)
                    v.Offset(-cx, -cy, false);
                v.Scale(d->GetScaleX(), d->GetScaleY(), false);
                v.Skew(-float(d->GetSkewX()) / 1000.0f, -float(d->GetSkewY()) / 1000.0f, false);
                v.Rotate3D(-d->GetAngleX(), -d->GetAngleY(), -d->GetAngle(), false);
                if (aboutCentre)
                    v.Offset(cx, cy, false);
            }
            v.Offset(toFixed(d->GetX()), toFixed(d->GetY()), false);
        }
        return v;
    };
    if (fixed) {
        const RKVertex v = convert(RKVertex(p), [](float f) { return ToFixed(f); });
        p = RKPoint(v.x, v.y);
    } else {
        p = convert(WideVertex(p), [](float f) { return WideFixed(f); }).Whole();
    }
}

void PLXActiveGraphicalObject::PageToLocalPoint(RKPoint& p, bool aboutCentre, bool fixed)
{
    using namespace PLXActiveGraphicalObjectDetail;
    std::vector<PLXActiveGraphicalObject*> chain;
    for (PLXActiveGraphicalObject* o = this; o; o = o->GetActiveParent())
        chain.push_back(o);
    auto convert = [&](auto v, auto toFixed) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            PLXActiveGraphicalObject* o = *it;
            PLXDisplayData* d = o->GetDisplayData();
            if (!d || !d->Has(kLinearFlags))
                continue;
            const RKFloatPoint c = o->GetCentre();
            const auto cx = toFixed(c.x), cy = toFixed(c.y);
            if (aboutCentre)
                v.Offset(-cx, -cy, false);
            v.Rotate3D(d->GetAngleX(), d->GetAngleY(), d->GetAngle(), false);
            const float kx = float(d->GetSkewX()) / 1000.0f, ky = float(d->GetSkewY()) / 1000.0f;
            v.Skew(kx, ky, false);
            if (kx * ky != 0.0f) {
                const float k = 1.0f - kx * ky;
                v.Scale(1.0f / k, 1.0f / k, false);
            }
            const float sx = d->GetScaleX(), sy = d->GetScaleY();
            v.Scale(sx == 0.0f ? 1.0f : 1.0f / sx, sy == 0.0f ? 1.0f : 1.0f / sy, false);
            if (aboutCentre)
                v.Offset(cx, cy, false);
        }
        return v;
    };
    if (fixed) {
        const RKVertex v = convert(RKVertex(p), [](float f) { return ToFixed(f); });
        p = RKPoint(v.x, v.y);
    } else {
        p = convert(WideVertex(p), [](float f) { return WideFixed(f); }).Whole();
    }
}

void PLXActiveGraphicalObject::TransformPoint(RKPoint& p, bool fixed)
{
    using namespace PLXActiveGraphicalObjectDetail;
    PLXDisplayData* d = GetDisplayData();
    if (!d)
        return;
    RKVertex v(fixed ? p : ToFixed(p));
    if (d->Has(kLinearFlags)) {
        v.Scale(d->GetScaleX(), d->GetScaleY(), false);
        v.Skew(-float(d->GetSkewX()) / 1000.0f, -float(d->GetSkewY()) / 1000.0f, false);
        v.Rotate3D(-d->GetAngleX(), -d->GetAngleY(), -d->GetAngle(), false);
    }
    v.Offset(ToFixed(d->GetX()), ToFixed(d->GetY()), false);
    p = fixed ? RKPoint(v.x, v.y) : RKPoint(v.x >> 16, v.y >> 16);
}

void PLXActiveGraphicalObject::GetTransformedPageBounds(RKRect& out)
{
    if (!m_session)
        return;
    const RKRect& r = Rect();
    RKPoint corners[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}};
    for (RKPoint& c : corners)
        LocalToPagePoint(c, true, false);
    out = RKRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const RKPoint& c : corners) {
        out.left = std::min(out.left, c.x), out.right = std::max(out.right, c.x);
        out.top = std::min(out.top, c.y), out.bottom = std::max(out.bottom, c.y);
    }
}

void PLXActiveGraphicalObject::GetTransformedBounds(RKRect& out)
{
    const RKRect d = DesignRect();
    const int32_t cx = (d.left + d.right) >> 1, cy = (d.top + d.bottom) >> 1;
    RKPoint corners[4] = {{d.left - cx, d.top - cy}, {d.right - cx, d.top - cy}, {d.left - cx, d.bottom - cy},
                          {d.right - cx, d.bottom - cy}};
    for (RKPoint& c : corners)
        TransformPoint(c, false);
    out = RKRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const RKPoint& c : corners) {
        out.left = std::min(out.left, c.x), out.right = std::max(out.right, c.x);
        out.top = std::min(out.top, c.y), out.bottom = std::max(out.bottom, c.y);
    }
    out.left += cx, out.right += cx;
    out.top += cy, out.bottom += cy;
}

void PLXActiveGraphicalObject::SetRect(const RKRect& rect, bool redraw)
{
    const RKFloatPoint centre((float(rect.left) + float(rect.right)) * 0.5f,
                              (float(rect.top) + float(rect.bottom)) * 0.5f);
    if (m_session)
        m_session->SetPosition(RKFloatRect(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)),
                               centre);
    OnRectChanged(rect, redraw);
    PLXGraphicalObject::SetRectOnly(rect);
    StoreCentreOffset(centre);
    UpdateScrollbars();
    OnMoved();
}

bool PLXActiveGraphicalObject::FollowParentResize(const RKRect& parentRect, bool redraw)
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    PLXActiveGraphicalObject* parent = GetActiveParent();
    if (!IsAttachedToRunView() || !p || !p->keepPlace || !parent)
        return PLXHotSpot::FollowParentResize(parentRect, redraw);
    RKRect r = DesignRect();
    const RKRect pd = parent->DesignRect();
    int64_t l = r.left + pd.left, t = r.top + pd.top, rr = r.right + pd.left, b = r.bottom + pd.top;
    if (PLXActiveGraphicalObject* grand = parent->GetActiveParent()) {
        RKRect g;
        grand->GetDisplayedPageRect(g);
        l += g.left, rr += g.left, t += g.top, b += g.top;
    }
    const int64_t pw = int64_t(pd.right) - pd.left, ph = int64_t(pd.bottom) - pd.top;
    const int64_t nw = int64_t(parentRect.right) - parentRect.left, nh = int64_t(parentRect.bottom) - parentRect.top;
    // A parent authored without width or height has nothing to scale by.
    if (pw != 0)
        l = l * nw / pw, rr = rr * nw / pw;
    if (ph != 0)
        t = t * nh / ph, b = b * nh / ph;
    SetRect(RKRect(int32_t(l), int32_t(t), int32_t(rr), int32_t(b)), redraw);
    return true;
}

void PLXActiveGraphicalObject::SetLayer(int32_t layer)
{
    if (!m_session)
        return;
    m_session->SetLayer(layer);
    PLXActiveGraphicalObject* next = FindNextActiveSibling();
    if (next && next->GetGraphicsSession() && next->GetGraphicsSession()->GetLayer() == layer)
        m_session->PlaceAfterSession(next->GetGraphicsSession());
}

void PLXActiveGraphicalObject::OnTransformAnimationStart()
{
    if (m_session)
        m_session->OnTransformAnimationStart();
}

void PLXActiveGraphicalObject::OnTransformAnimationStop()
{
    if (m_session)
        m_session->OnTransformAnimationStop();
}

void PLXActiveGraphicalObject::GetGraphicsRect(RKFloatRect& rect, RKFloatPoint& centre)
{
    const RKRect& r = Rect();
    rect = RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
    centre = GetCentre();
}

// ---- input offering

uint32_t PLXActiveGraphicalObject::CurrentMouseModifiers()
{
    uint32_t bits = 0;
    if (RKSysGetAsyncKeyState(0x11) < 0)
        bits |= PLXGraphicalObjectAction::kCtrl;
    if (RKSysGetAsyncKeyState(0x12) < 0)
        bits |= PLXGraphicalObjectAction::kAlt;
    if (RKSysGetAsyncKeyState(0x10) < 0)
        bits |= PLXGraphicalObjectAction::kShift;
    return bits;
}

int32_t PLXActiveGraphicalObject::OfferMouseInput(int32_t code, const RKPoint& pagePoint, PLXViewContext* context)
{
    if (!IsShownInTree() || !HitTestPoint(pagePoint) || !IsEnabled())
        return 0;
    for (int32_t i = GetNumberChildren() - 1; i >= 0; --i)
        if (auto* child = PLXAsActiveObject(GetChildAt(i)))
            if (int32_t r = child->OfferMouseInput(code, pagePoint, context))
                return r;
    auto* action = new PLXGraphicalObjectAction;
    action->SetTarget(GetObjectCode());
    action->SetActionCode(code);
    PLXView* view = context ? context->GetRunView() : GetView();
    action->SetViewCode(view ? view->GetObjectCode() : GetViewCode());
    action->SetPageCode(GetPageCode());
    action->SetPoint(pagePoint);
    action->SetModifiers(CurrentMouseModifiers());
    const int32_t result = ReceiveAction(action, context);
    action->Release();
    return result;
}

int32_t PLXActiveGraphicalObject::OfferKeyInput(int32_t code, int32_t key, int32_t modifiers, PLXViewContext* context,
                                                uint32_t extra)
{
    if (!IsShownInTree() || !IsEnabled())
        return 0;
    for (int32_t i = GetNumberChildren() - 1; i >= 0; --i)
        if (auto* child = PLXAsActiveObject(GetChildAt(i)))
            if (int32_t r = child->OfferKeyInput(code, key, modifiers, context, extra))
                return r;
    auto* action = new PLXKeyboardObjectAction;
    action->SetTarget(GetObjectCode());
    action->SetActionCode(code);
    PLXView* view = context ? context->GetRunView() : GetView();
    action->SetViewCode(view ? view->GetObjectCode() : GetViewCode());
    action->SetPageCode(GetPageCode());
    action->SetKey(uint16_t(key));
    action->SetModifiers(uint16_t(modifiers));
    action->SetKeyValue(extra);
    const int32_t result = ReceiveAction(action, context);
    action->Release();
    return result;
}

// ---- hit tests and collisions

namespace PLXActiveGraphicalObjectHit {

// Nonzero winding of a closed polygon about a point, in 64-bit arithmetic;
// points on an edge are never asked (the edge test has caught them).
bool InsidePolygon(const RKPoint* poly, int32_t count, const RKPoint& p)
{
    int32_t winding = 0;
    for (int32_t i = 0; i < count; ++i) {
        const RKPoint& a = poly[i];
        const RKPoint& b = poly[(i + 1) % count];
        const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y) - (int64_t(p.x) - a.x) * (int64_t(b.y) - a.y);
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0)
                ++winding;
        } else if (b.y <= p.y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

__extension__ typedef __int128 Wide;

uint64_t CodeKey(const PLXObjectCode& c)
{
    return (uint64_t(uint16_t(c.kind)) << 48) | (uint64_t(uint16_t(c.classId)) << 32) | c.uniqueNumber;
}

// For each wanted code the first object with it in the order of a deep
// FindChildByCode (a node's children first, then each child's subtree),
// in one walk of the tree.
using Found = std::unordered_map<uint64_t, std::pair<bool, PLXRecursiveObjectContainer*>>;
void Collect(PLXRecursiveObjectContainer* node, Found& wanted, size_t& left)
{
    PLXContainerIterator it(node);
    it.Open();
    std::vector<PLXRecursiveObjectContainer*> children;
    for (auto* c = node->GetFirstChild(it.GetSlot(), false); c; c = node->GetNextChild(it.GetSlot(), false)) {
        children.push_back(c);
        auto f = wanted.find(CodeKey(c->GetObjectCode()));
        if (f != wanted.end() && !f->second.first) {
            f->second = {true, c};
            --left;
        }
    }
    for (PLXRecursiveObjectContainer* c : children) {
        if (!left)
            return;
        Collect(c, wanted, left);
    }
}

bool Within(Wide v, Wide d)
{
    return d >= 1 ? (v >= 0 && v <= d) : (v <= 0 && v >= d);
}

} // namespace PLXActiveGraphicalObjectHit

bool PLXActiveGraphicalObject::PagePointInRect(const RKPoint& pagePoint)
{
    RKFloatPoint q(float(pagePoint.x), float(pagePoint.y));
    PointFromPage(q);
    const RKFloatPoint c = GetCentre();
    q.x += c.x, q.y += c.y;
    const RKRect& r = Rect();
    return q.x >= float(r.left) && q.x < float(r.right) && q.y >= float(r.top) && q.y < float(r.bottom);
}

bool PLXActiveGraphicalObject::OpaqueAt(const RKPoint& pagePoint)
{
    if (!m_session)
        return false;
    RKPoint w = pagePoint;
    if (PLXView* view = GetView())
        view->ScalePointToWindow(w);
    return m_session->HitTest(w) > kOpaqueAlpha;
}

bool PLXActiveGraphicalObject::HitTestPoint(const RKPoint& pagePoint)
{
    if (!IsShownInTree() || !PagePointInRect(pagePoint))
        return false;
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    return !(p && p->hitOnDrawnPixels) || OpaqueAt(pagePoint);
}

bool PLXActiveGraphicalObject::RectInsideForDrop(const RKRect& pageRect)
{
    if (!IsShownInTree())
        return false;
    const RKPoint a(pageRect.left, pageRect.top), b(pageRect.right - 1, pageRect.bottom - 1);
    if (!PagePointInRect(a) || !PagePointInRect(b))
        return false;
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    return !(p && p->hitOnDrawnPixels) || (OpaqueAt(a) && OpaqueAt(b));
}

PLXActiveGraphicalObject* PLXActiveGraphicalObject::FindActiveOnPage(const PLXObjectCode& code)
{
    PLXRecursiveObjectContainer* page = GetPageInstance();
    return page ? dynamic_cast<PLXActiveGraphicalObject*>(page->FindChildByCode(code, true)) : nullptr;
}

std::vector<PLXActiveGraphicalObject*> PLXActiveGraphicalObject::FindActivesOnPage(const std::vector<PLXObjectCode>& codes)
{
    using namespace PLXActiveGraphicalObjectHit;
    std::vector<PLXActiveGraphicalObject*> out(codes.size(), nullptr);
    PLXRecursiveObjectContainer* page = GetPageInstance();
    if (!page)
        return out;
    if (codes.size() <= 4) {
        for (size_t i = 0; i < codes.size(); ++i)
            out[i] = FindActiveOnPage(codes[i]);
        return out;
    }
    Found found;
    for (const PLXObjectCode& c : codes)
        found.emplace(CodeKey(c), std::make_pair(false, nullptr));
    size_t left = found.size();
    Collect(page, found, left);
    for (size_t i = 0; i < codes.size(); ++i)
        out[i] = dynamic_cast<PLXActiveGraphicalObject*>(found[CodeKey(codes[i])].second);
    return out;
}

void PLXActiveGraphicalObject::AddCollisionPartner(const PLXObjectCode& code)
{
    PLXActiveGraphicalObject* other = FindActiveOnPage(code);
    if (!other)
        return;
    m_partners.push_back(code);
    other->AddCollisionWatcher(GetObjectCode());
}

void PLXActiveGraphicalObject::OnMoved()
{
    if (IsAttachedToRunView())
        if (IPLXObjectViewServices* services = GetViewServices()) {
            if (!m_partners.empty())
                services->MarkForCollisionCheck(GetObjectCode());
            for (const PLXObjectCode& code : m_watchers)
                services->MarkForCollisionCheck(code);
        }
    CheckMouseOver();
}

void PLXActiveGraphicalObject::CheckCollisions()
{
    using namespace PLXActiveGraphicalObjectHit;
    if (!IsAttachedToRunView() || !IsShownInTree())
        return;
    // The trigger may remove this object's partners; walk a copy.
    const std::vector<PLXObjectCode> partners = m_partners;
    // Many partners are found in one walk of the page, not one walk each;
    // after a trigger (whose actions may change the page) the walk is made
    // again.
    Found found;
    PLXRecursiveObjectContainer* page = GetPageInstance();
    const bool walking = partners.size() > 4 && page;
    bool stale = true;
    for (const PLXObjectCode& code : partners) {
        PLXActiveGraphicalObject* other = nullptr;
        if (walking) {
            if (stale) {
                found.clear();
                for (const PLXObjectCode& c : partners)
                    found.emplace(CodeKey(c), std::make_pair(false, nullptr));
                size_t left = found.size();
                Collect(page, found, left);
                stale = false;
            }
            other = dynamic_cast<PLXActiveGraphicalObject*>(found[CodeKey(code)].second);
        } else {
            other = FindActiveOnPage(code);
        }
        if (!other || !other->IsShownInTree())
            continue;
        auto it = std::find(m_collisions.begin(), m_collisions.end(), code);
        const bool was = it != m_collisions.end();
        const bool now = CollidesWith(other);
        if (now == was)
            continue;
        if (now)
            m_collisions.push_back(code);
        else
            m_collisions.erase(it);
        PLXCollisionTrigger probe(code, now ? kCollisionStarts : kCollisionEnds);
        FireTrigger(&probe);
        stale = true;
    }
}

void PLXActiveGraphicalObject::GetPageCorners(RKPoint corners[4])
{
    const RKRect& r = Rect();
    corners[0] = RKPoint(r.left, r.top);
    corners[1] = RKPoint(r.right - 1, r.top);
    corners[2] = RKPoint(r.left, r.bottom - 1);
    corners[3] = RKPoint(r.right - 1, r.bottom - 1);
    for (int32_t i = 0; i < 4; ++i)
        LocalToPagePoint(corners[i], true, false);
}

bool PLXActiveGraphicalObject::CollidesWith(PLXActiveGraphicalObject* other)
{
    using namespace PLXActiveGraphicalObjectHit;
    if (!other)
        return false;
    enum { TL, TR, BL, BR };
    RKPoint a[4], b[4];
    GetPageCorners(a);
    other->GetPageCorners(b);
    const RKPoint* mine[4][2] = {{&a[TL], &a[TR]}, {&a[TR], &a[BR]}, {&a[BR], &a[BL]}, {&a[BL], &a[TL]}};
    const RKPoint* theirs[4][2] = {{&b[TL], &b[TR]}, {&b[TL], &b[BL]}, {&b[TR], &b[BR]}, {&b[BL], &b[BR]}};
    bool result = false;
    for (int32_t i = 0; i < 4 && !result; ++i)
        for (int32_t j = 0; j < 4 && !result; ++j)
            result = SegmentsIntersect(*mine[i][0], *mine[i][1], *theirs[j][0], *theirs[j][1]);
    if (!result) {
        RKRect ab, bb, both;
        GetTransformedPageBounds(ab);
        other->GetTransformedPageBounds(bb);
        if (both.Intersect(ab, bb)) {
            const RKPoint pa[4] = {a[TL], a[TR], a[BR], a[BL]};
            const RKPoint pb[4] = {b[TL], b[TR], b[BR], b[BL]};
            result = InsidePolygon(pa, 4, b[TL]) || InsidePolygon(pb, 4, a[TL]);
        }
    }
    if (result) {
        PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
        PLXActiveGraphicalObjectProperties* q = other->GetActiveProperties();
        if ((p && p->hitOnDrawnPixels) || (q && q->hitOnDrawnPixels))
            result = m_session && other->m_session && m_session->Collides(other->m_session.Get());
    }
    return result;
}

bool PLXActiveGraphicalObject::SegmentsIntersect(const RKPoint& a1, const RKPoint& a2, const RKPoint& b1,
                                                 const RKPoint& b2)
{
    using namespace PLXActiveGraphicalObjectHit;
    if (std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::min(a1.x, a2.x) > std::max(b1.x, b2.x))
        return false;
    if (std::max(a1.y, a2.y) < std::min(b1.y, b2.y) || std::min(a1.y, a2.y) > std::max(b1.y, b2.y))
        return false;
    // Differences of 32-bit coordinates take 33 bits, their products 66.
    const Wide dxa = Wide(a2.x) - a1.x, dya = Wide(a2.y) - a1.y;
    const Wide dxb = Wide(b1.x) - b2.x, dyb = Wide(b1.y) - b2.y;
    const Wide ex = Wide(a1.x) - b1.x, ey = Wide(a1.y) - b1.y;
    const Wide d = dxb * dya - dxa * dyb;
    const Wide p = dyb * ex - dxb * ey;
    if (!Within(p, d))
        return false;
    const Wide q = dxa * ey - dya * ex;
    return Within(q, d);
}

// ---- appearances and input state

namespace PLXActiveGraphicalObjectLooks {

// Sets the display data fields of a transform element; null sets the
// neutral values of its kind.
void CopyTransform(int16_t classId, PLXAppearanceElement* e, PLXDisplayData& d)
{
    switch (classId) {
    case PLXAppearanceElement::kStretch: {
        auto* s = dynamic_cast<PLXStretchAppearance*>(e);
        d.SetScaleX(s ? float(s->stretchX) / 1000.0f : 1.0f);
        d.SetScaleY(s ? float(s->stretchY) / 1000.0f : 1.0f);
        break;
    }
    case PLXAppearanceElement::kRotate: {
        auto* r = dynamic_cast<PLXRotateAppearance*>(e);
        d.SetAngle(r ? r->angle : 0.0f);
        break;
    }
    case PLXAppearanceElement::kShear: {
        auto* s = dynamic_cast<PLXShearAppearance*>(e);
        d.SetSkewX(s ? s->shearX : 0);
        d.SetSkewY(s ? s->shearY : 0);
        break;
    }
    case PLXAppearanceElement::kDeform: {
        auto* s = dynamic_cast<PLXDeformAppearance*>(e);
        d.PerspectiveH() = s ? s->deformX : 0;
        d.PerspectiveV() = s ? s->deformY : 0;
        d.Flags() |= PLXDisplayData::kPerspectiveH | PLXDisplayData::kPerspectiveV;
        break;
    }
    case PLXAppearanceElement::kTransparency: {
        auto* t = dynamic_cast<PLXTransparencyElement*>(e);
        d.SetTransparency(t ? t->level : 0);
        break;
    }
    default:
        break;
    }
}

constexpr int16_t kTransformKinds[] = {PLXAppearanceElement::kStretch, PLXAppearanceElement::kRotate,
                                       PLXAppearanceElement::kShear, PLXAppearanceElement::kDeform,
                                       PLXAppearanceElement::kTransparency};

} // namespace PLXActiveGraphicalObjectLooks

PLXGraphicalAppearance* PLXActiveGraphicalObject::FindAppearance(int32_t id)
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    return p ? p->FindAppearance(id) : nullptr;
}

PLXAppearanceElement* PLXActiveGraphicalObject::FindAppearanceElement(int16_t classId, int32_t id)
{
    PLXGraphicalAppearance* start = FindAppearance(id == -1 ? m_currentAppearance : id);
    if (!start)
        return nullptr;
    return PLXGraphicalAppearance::FindInherited(start, PLXObjectCode(PLXAppearanceElement::kKind, classId, 0),
                                                 [this](int32_t parent) { return FindAppearance(parent); });
}

void PLXActiveGraphicalObject::ApplyAppearance(int32_t id)
{
    if (!FindAppearance(id) || id == m_currentAppearance)
        return;
    m_previousAppearance = m_currentAppearance;
    m_currentAppearance = id;
    UpdateAppearanceTransform();
    // Running animations would be re-applied here by the animation
    // controller; objects have none yet.
    auto* list = dynamic_cast<PLXSubObjectAppearanceElement*>(FindAppearanceElement(PLXAppearanceElement::kSubObjectVisibility));
    PLXApp* app = PLXApp::GetCurrent();
    if (!list || !app)
        return;
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i) {
        auto* child = PLXAsActiveObject(c);
        if (!child)
            continue;
        auto* action = new PLXObjectAction;
        action->SetViewCode(GetViewCode());
        action->SetPageCode(GetPageCode());
        action->SetTarget(child->GetObjectCode());
        action->SetActionCode(list->IsChildShown(child->GetObjectCode()) ? 12 : 13);
        app->PostRequest(action);
        action->Release();
    }
}

void PLXActiveGraphicalObject::SetAppearanceState(int32_t id)
{
    if (!FindAppearance(id))
        return;
    m_stateAppearance = id;
    ApplyAppearanceModifiers();
}

void PLXActiveGraphicalObject::ApplyAppearanceModifiers()
{
    if (!m_enabled)
        return;
    PLXGraphicalAppearance* state = FindAppearance(m_stateAppearance);
    auto* modifier =
        state ? dynamic_cast<PLXAppearanceModifierElement*>(state->FindElement(PLXAppearanceElement::kModifier)) : nullptr;
    if (modifier)
        for (uint32_t bit : {kKeyHeld, kRightHeld, kLeftHeld, kMouseOver})
            if (m_inputState & bit)
                if (const int32_t id = modifier->GetStateIndex(int32_t(bit)); id != -1) {
                    ApplyAppearance(id);
                    return;
                }
    ApplyAppearance(m_stateAppearance);
}

void PLXActiveGraphicalObject::SetInputStateFlags(uint32_t bits)
{
    m_inputState |= bits;
    ApplyAppearanceModifiers();
}

void PLXActiveGraphicalObject::ClearInputStateFlags(uint32_t bits)
{
    m_inputState &= ~bits;
    ApplyAppearanceModifiers();
}

bool PLXActiveGraphicalObject::TakeInput(uint32_t bits, bool set)
{
    if (!m_enabled)
        return false;
    if (set)
        SetInputStateFlags(bits);
    else
        ClearInputStateFlags(bits);
    return true;
}

void PLXActiveGraphicalObject::Enable()
{
    if (!m_enabled) {
        m_enabled = true;
        SetAppearanceState(kNormalLook);
        if (m_pendingMouseOver)
            SetInputStateFlags(kMouseOver);
    }
    ApplyAppearance(m_stateAppearance);
}

void PLXActiveGraphicalObject::Disable()
{
    if (m_enabled) {
        m_enabled = false;
        SetAppearanceState(kDisabledLook);
    }
    ApplyAppearance(m_stateAppearance);
}

void PLXActiveGraphicalObject::UpdateAppearanceTransform()
{
    using namespace PLXActiveGraphicalObjectLooks;
    if (!m_session)
        return;
    m_session->SelectSet(m_currentAppearance);
    PLXDisplayData record;
    const bool running = IsAttachedToRunView();
    for (int16_t kind : kTransformKinds) {
        PLXAppearanceElement* now = FindAppearanceElement(kind);
        if (!running) {
            if (now)
                CopyTransform(kind, now, record);
            continue;
        }
        PLXAppearanceElement* before = m_previousAppearance > 0 ? FindAppearanceElement(kind, m_previousAppearance) : nullptr;
        if (now && now != before)
            CopyTransform(kind, now, record);
        else if (!now && before)
            CopyTransform(kind, nullptr, record);
    }
    if (!record.IsEmpty())
        m_session->SetDisplayData(record);
    m_appearanceTransform = record;
}

void PLXActiveGraphicalObject::ResetAppearanceTransform()
{
    using namespace PLXActiveGraphicalObjectLooks;
    PLXDisplayData d;
    d.SetAngle(0.0f);
    d.SetAngleX(0.0f);
    d.SetAngleY(0.0f);
    d.SetX(0.0f);
    d.SetY(0.0f);
    for (int16_t kind : kTransformKinds)
        CopyTransform(kind, FindAppearanceElement(kind), d);
    SetDisplayData(d);
}

void PLXActiveGraphicalObject::FireLeftPressTrigger(int32_t modifiers)
{
    if (TakeInput(kLeftHeld, true))
        PLXHotSpot::FireLeftPressTrigger(modifiers);
}

void PLXActiveGraphicalObject::FireLeftClickTrigger(int32_t modifiers)
{
    if (TakeInput(kLeftHeld, false))
        PLXHotSpot::FireLeftClickTrigger(modifiers);
}

void PLXActiveGraphicalObject::FireRightPressTrigger(int32_t modifiers)
{
    if (TakeInput(kRightHeld, true))
        PLXHotSpot::FireRightPressTrigger(modifiers);
}

void PLXActiveGraphicalObject::FireRightClickTrigger(int32_t modifiers)
{
    if (TakeInput(kRightHeld, false))
        PLXHotSpot::FireRightClickTrigger(modifiers);
}

void PLXActiveGraphicalObject::FireMouseEnterTrigger(int32_t modifiers)
{
    m_pendingMouseOver = true;
    if (TakeInput(kMouseOver, true))
        PLXHotSpot::FireMouseEnterTrigger(modifiers);
}

void PLXActiveGraphicalObject::FireMouseLeaveTrigger(int32_t modifiers)
{
    m_pendingMouseOver = false;
    if (TakeInput(kMouseOver | kLeftHeld | kRightHeld, false))
        PLXHotSpot::FireMouseLeaveTrigger(modifiers);
}

void PLXActiveGraphicalObject::FireKeyDownTrigger(int32_t key, int32_t modifiers)
{
    if (!m_enabled)
        return;
    PLXKeyboardTrigger probe(PLXKeyboardTrigger::kKeyDown, uint16_t(key), uint16_t(modifiers));
    if (!HasActionsFor(&probe))
        return;
    SetInputStateFlags(kKeyHeld);
    PLXHotSpot::FireKeyDownTrigger(key, modifiers);
}

void PLXActiveGraphicalObject::FireKeyUpTrigger(int32_t key, int32_t modifiers)
{
    if (!m_enabled)
        return;
    ClearInputStateFlags(kKeyHeld);
    PLXHotSpot::FireKeyUpTrigger(key, modifiers);
}

void PLXActiveGraphicalObject::ShowOverCursor()
{
    PLXActiveGraphicalObjectProperties* p = GetActiveProperties();
    if (m_enabled || (p && p->cursorWhileDisabled))
        PLXHotSpot::ShowOverCursor();
}

// ---- object actions

int32_t PLXActiveGraphicalObject::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    if (!action || action->GetTarget() != GetObjectCode())
        return PLXHotSpot::ReceiveAction(action, context);
    auto* prolonged = dynamic_cast<PLXProlongedObjectAction*>(action);
    const int32_t code = action->GetActionCode();
    switch (code) {
    case 12:
        ShowWithAction(action);
        return 1;
    case 13:
        HideWithAction(action);
        return 1;
    case 14:
    case 15:
        if (code == 14)
            Disable();
        else
            Enable();
        if (prolonged)
            prolonged->Complete();
        return 1;
    case 50:
        if (m_session)
            m_session->SetLayer(PLXActiveGraphicalObjectLayer(action->GetParameter()));
        return 1;
    case 51:
        if (PLXView* view = GetView(); view && IsAttachedToRunView()) {
            RKSysPoint cursor{};
            if (RKSysGetCursorPos(cursor) && RKSysScreenToClient(view->GetWindow(), cursor)) {
                RKPoint p(cursor.x, cursor.y);
                view->OffsetPointToPage(p);
                const RKRect& r = Rect();
                const int32_t w = r.right - r.left, h = r.bottom - r.top;
                const int32_t left = p.x - w / 2, top = p.y - h / 2;
                SetRect(RKRect(left, top, left + w, top + h), true);
            }
        }
        return PLXHotSpot::ReceiveAction(action, context);
    case 46:
    case 47:
        if (auto* input = dynamic_cast<PLXGraphicalObjectAction*>(action)) {
            const RKPoint p = input->GetPoint();
            if (HitTestPoint(p)) {
                FireMouseEvent(code == 46 ? 40 : 39, PLXScriptEventPoint{p.x, p.y});
                // Without a vertical scroll bar the hot spot has it.
                if (FindScrollbar(true))
                    return ScrollByStep(true, code == 46 ? 601 : 604);
            }
        }
        return PLXHotSpot::ReceiveAction(action, context);
    case 601:
    case 602:
    case 604:
    case 605:
    case 607:
        // The bars send these with their direction; another class is
        // passed on.
        if (auto* scroll = dynamic_cast<PLXScrollbarObjectAction*>(action))
            return code == 607 ? ScrollToFraction(scroll->IsVertical(), scroll->GetPositionFraction())
                               : ScrollByStep(scroll->IsVertical(), code);
        return PLXHotSpot::ReceiveAction(action, context);
    case 56:
        CancelDrop();
        if (prolonged)
            prolonged->Complete();
        return 1;
    case 49:
    case 53:
    case 54:
        if (auto* stop = dynamic_cast<PLXAnimationStopAction*>(action))
            if (IPLXAnimationController* controller = GetAnimationController(false)) {
                if (code == 49) {
                    controller->StopAnimations(stop->GetMask(), 1);
                    if (stop->GetNotifyValue() == 1)
                        PostSynchronizationEndEvent(703);
                } else if (code == 53) {
                    controller->Pause(stop->GetMask());
                } else {
                    controller->Resume(stop->GetMask());
                }
            }
        return 1;
    case 2503: {
        // A fade of no duration to the level the action carries, in
        // thousandths; out-of-range values are held to the levels 0-255.
        const int64_t thousandths = 255000 - int64_t(action->GetParameter());
        PLXAnimationRequest request;
        request.kind = PLXAnimationRequest::kTransparency;
        request.value = int32_t(std::clamp<int64_t>(thousandths / 1000, 0, 255));
        request.durationMs = 0;
        request.absolute = true;
        StartAnimation(PLXAnimationFactory::CreateAnimation(this, request), 2048);
        return 1;
    }
    default:
        if ((code >= 23 && code <= 45) || code == 48)
            return StartActionAnimation(action, code);
        return PLXHotSpot::ReceiveAction(action, context);
    }
}

int32_t PLXActiveGraphicalObject::StartActionAnimation(PLXObjectAction* action, int32_t code)
{
    // Per code: the class id of the action class it needs and its channels
    // (0: the animation's own).
    struct Row {
        int32_t code;
        int16_t classId;
        uint32_t mask;
    };
    static constexpr Row kRows[] = {
        {23, 55, 0},    {24, 56, 28},   {25, 56, 4},    {26, 56, 8},    {27, 56, 16},   {31, 57, 3},
        {32, 57, 1},    {33, 57, 2},    {34, 58, 384},  {35, 58, 128},  {36, 58, 256},  {37, 59, 1536},
        {38, 59, 512},  {39, 59, 1024}, {40, 60, 96},   {41, 60, 32},   {42, 60, 64},   {43, 61, 2048},
        {44, 62, 3},    {45, 63, 0},    {48, 81, 8192},
    };
    const Row* row = nullptr;
    for (const Row& r : kRows)
        if (r.code == code)
            row = &r;
    const PLXObjectCode cls = action->GetObjectCode();
    if (!row || cls.kind != 3 || cls.classId != row->classId)
        return 1;
    PLXObject* path = nullptr;
    if (code == 23) {
        auto* named = dynamic_cast<IPLXAnimationPathAction*>(action);
        PLXView* view = GetView();
        for (PLXPageInstance* p = view && named ? view->GetPageInstance() : nullptr; p && !path; p = p->GetNextInstance())
            path = p->FindPath(named->GetPathCode());
        if (!path)
            return 0;
    }
    IPLXAnimationController* controller = GetAnimationController(true);
    IPLXAnimation* animation = controller ? PLXAnimationFactory::CreateAnimation(this, action, path) : nullptr;
    if (!animation)
        return 1;
    const uint32_t mask = row->mask ? row->mask : animation->GetKindBits();
    // A reset also cancels the repeats of what it stops.
    controller->StopAnimations(mask, code == 45 ? 1 : 0);
    controller->AddAnimation(animation);
    controller->StartAnimations(mask);
    return 1;
}

int32_t PLXActiveGraphicalObject::GetActionDuration(PLXObjectAction* action, int32_t& blocking)
{
    blocking = 1;
    const int32_t code = action ? action->GetActionCode() : 0;
    if (code == 12) {
        PLXTransition* show = OwnTransition(0);
        int32_t longest = 0;
        for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
            if (auto* child = PLXAsActiveObject(c); child && child->IsVisibleAtStart()) {
                int32_t flag = 0;
                longest = std::max(longest, child->GetActionDuration(action, flag));
            }
        return (show ? show->durationMs : 0) + longest;
    }
    if (code == 13) {
        PLXTransition* hide = OwnTransition(1);
        return hide ? hide->durationMs : 0;
    }
    return 0;
}

PLXScriptPrototypeObject* PLXActiveGraphicalObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject(
        {GetMethodTable(), PLXGraphicalObject::MethodTable, PLXObject::MethodTable, PLXContainerScriptMethods::MethodTable,
         PLXScriptEventHandler::MethodTable});
}

IPLXAnimationController* PLXActiveGraphicalObject::GetAnimationController(bool create)
{
    if (!m_animations && create)
        m_animations.reset(PLXAnimationFactory::CreateController(this));
    return m_animations.get();
}

bool PLXActiveGraphicalObject::StartAnimation(IPLXAnimation* animation, uint32_t mask)
{
    IPLXAnimationController* controller = animation ? GetAnimationController(true) : nullptr;
    if (!controller) {
        delete animation;
        return false;
    }
    controller->StopAnimations(mask, 0);
    controller->AddAnimation(animation);
    controller->StartAnimations(mask);
    return true;
}
