#include "PLXCommon/Objects/PLXPath.h"

#include <bit>
#include <cfloat>
#include <cmath>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Objects/PLXSubVectorPolygon.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "rklib2/RKVector/IRKTemplateVector.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptValue.h"

namespace PLXPathDetail {
PLXPath* This(const RKScriptValue& v) { return v.IsObject() ? dynamic_cast<PLXPath*>(v.GetObject()) : nullptr; }

RKScriptStatus& Nothing(RKScriptStatus& status)
{
    status.Set(RKScriptStatusNormal);
    return status;
}

float Distance(double d)
{
    if (std::isnan(d))
        return NAN;
    return float(std::fmax(-double(FLT_MAX), std::fmin(double(FLT_MAX), d)));
}

RKScriptStatus& Position(RKScriptStatus& status, RKScriptExecutionContext* context, PLXPath* path, float d)
{
    RKFloatPoint p(0, 0);
    const double angle = path->GetPositionAtLength(d, true, p);
    auto* object = new RKScriptStandardObjectInstance;
    RKScriptValue value(object);
    object->Put(RKString("x"), RKScriptValue(double(p.x)));
    object->Put(RKString("y"), RKScriptValue(double(p.y)));
    object->Put(RKString("angle"), RKScriptValue(angle));
    return RKScriptNativeReturn(status, context, value);
}

RKScriptStatus& GetTotalLengthMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*,
                                     int32_t, const RKScriptValue& thisValue)
{
    PLXPath* path = This(thisValue);
    if (!path || !context)
        return Nothing(status);
    return RKScriptNativeReturn(status, context, RKScriptValue(double(path->GetTable().GetTotal())));
}

RKScriptStatus& GetPositionFromPercentMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                             RKScriptValue* args, int32_t count, const RKScriptValue& thisValue)
{
    PLXPath* path = This(thisValue);
    if (!path || !context || count < 1 || !args)
        return Nothing(status);
    const double percent = args[0].ToNumber();
    return Position(status, context, path, Distance(percent / 100.0 * double(path->GetTable().GetTotal())));
}

// Without a distance there is no position to give, as for its twin.
RKScriptStatus& GetPositionMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,
                                  int32_t count, const RKScriptValue& thisValue)
{
    PLXPath* path = This(thisValue);
    if (!path || !context || count < 1 || !args)
        return Nothing(status);
    return Position(status, context, path, Distance(args[0].ToNumber()));
}

template <class F>
void EachPolygon(PLXRecursiveObjectContainer* parent, F f)
{
    for (int32_t i = 0; auto* c = parent->GetChildAt(i); ++i)
        if (auto* p = dynamic_cast<PLXSubVectorPolygon*>(c))
            f(*p);
}
} // namespace PLXPathDetail

using namespace PLXPathDetail;

const PLXScriptMethodEntry PLXPath::MethodTable[] = {
    {"GetTotalLength", GetTotalLengthMethod, 0, 413},
    {"GetPositionFromPercent", GetPositionFromPercentMethod, 0, 414},
    {"GetPosition", GetPositionMethod, 0, 548},
    {nullptr, nullptr, 0, 0},
};

// ---- properties

// Framed by name: the record "Animation_Path" takes the place of the unnamed
// properties record and holds the graphical level's record, then the
// path's own fields.
void PLXPath::PLXPathProperties::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    scope.Open("Animation_Path", 14);
    PLXGraphicalObjectProperties::Read(file);
    rotation = R::Or([&] { return std::bit_cast<float>(R::U32(file)); }, 0.0f);
    skewX = R::Or([&] { return float(R::I32(file)) / 1000.0f; }, 0.0f);
    skewY = R::Or([&] { return float(R::I32(file)) / 1000.0f; }, 0.0f);
    storedRect.left = R::Or([&] { return R::I32(file); }, 0);
    storedRect.top = R::Or([&] { return R::I32(file); }, 0);
    storedRect.right = R::Or([&] { return R::I32(file); }, 0);
    storedRect.bottom = R::Or([&] { return R::I32(file); }, 0);
}

void PLXPath::PLXPathProperties::CopyFrom(const PLXObjectProperties& other)
{
    PLXGraphicalObjectProperties::CopyFrom(other);
    if (auto* o = dynamic_cast<const PLXPathProperties*>(&other); o && o != this) {
        rotation = o->rotation;
        skewX = o->skewX;
        skewY = o->skewY;
        storedRect = o->storedRect;
    }
}

// ---- object

PLXPath::PLXPath(const PLXPath& other) : PLXGraphicalObject(other), IPLXAnimationPath(), m_display(other.m_display)
{
}

PLXPath::PLXPathProperties* PLXPath::GetPathProperties()
{
    return dynamic_cast<PLXPathProperties*>(GetProperties());
}

PLXScriptPrototypeObject* PLXPath::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXObject::MethodTable, PLXContainerScriptMethods::MethodTable,
                                         PLXScriptEventHandler::MethodTable});
}

PLXSubVectorPolygon* PLXPath::FirstPolygon()
{
    for (int32_t i = 0; auto* c = GetChildAt(i); ++i)
        if (auto* p = dynamic_cast<PLXSubVectorPolygon*>(c))
            return p;
    return nullptr;
}

void PLXPath::Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag)
{
    PLXGraphicalObject::Attach(pageInstance, flag);
    m_centreOffset = RKFloatPoint();
    if (PLXPathProperties* props = GetPathProperties()) {
        SetRotation(0.0f, 0.0f, props->rotation);
        SetSkew(props->skewX, props->skewY);
    }
    UpdateTransform();
    BuildLengthTable();
    if (auto* page = dynamic_cast<PLXPageInstance*>(pageInstance))
        page->AddPath(this);
}

void PLXPath::Detach(PLXRecursiveObjectContainer* pageInstance)
{
    if (auto* page = dynamic_cast<PLXPageInstance*>(pageInstance))
        page->RemovePath(this);
    PLXGraphicalObject::Detach(pageInstance);
}

RKFloatPoint PLXPath::GetCentre()
{
    const RKFloatPoint c = PLXGraphicalObject::GetCentre();
    return RKFloatPoint(c.x + m_centreOffset.x, c.y + m_centreOffset.y);
}

void PLXPath::SetCentre(const RKFloatPoint& point)
{
    const RKFloatPoint c = PLXGraphicalObject::GetCentre();
    m_centreOffset = RKFloatPoint(point.x - c.x, point.y - c.y);
}

void PLXPath::PointsToParent(float* xs, float* ys, int32_t count, bool design)
{
    if (!xs || !ys || count <= 0)
        return;
    if (!m_display.IsEmpty()) {
        RKGfxTransform t;
        m_display.ApplyToTransform(t, 0.0f, 0.0f);
        RKGfxTransformChain chain;
        t.GetChain(chain);
        chain.TransformPointArrays(xs, ys, count);
    }
    PLXGraphicalObject::PointsToParent(xs, ys, count, design);
}

void PLXPath::PointsFromParent(float* xs, float* ys, int32_t count, bool design)
{
    if (!xs || !ys || count <= 0)
        return;
    PLXGraphicalObject::PointsFromParent(xs, ys, count, design);
    if (!m_display.IsEmpty()) {
        RKGfxTransform t;
        m_display.ApplyInverseToTransform(t, 0.0f, 0.0f);
        RKGfxTransformChain chain;
        t.GetChain(chain);
        chain.TransformPointArrays(xs, ys, count);
    }
}

void PLXPath::GetTransformedRect(RKRect& out)
{
    const PLXDisplayData kept = m_display;
    m_display.SetScaleX(1.0f);
    m_display.SetScaleY(1.0f);
    m_display.Flags() = kept.GetFlags();
    PLXGraphicalObject::GetTransformedRect(out);
    m_display = kept;
}

void PLXPath::PointAtDistance(float distance, RKFloatPoint& point, float& angle)
{
    point = RKFloatPoint(0, 0);
    angle = float(m_table.GetPositionAtLength(distance, true, point));
}

RKFloatPoint PLXPath::GetOrigin()
{
    RKFloatPoint p(0, 0);
    PointToPage(p);
    return p;
}

// ---- display data

void PLXPath::SetFlag(uint32_t bit, bool on)
{
    if (on)
        m_display.Flags() |= bit;
    else
        m_display.Flags() &= ~bit;
    m_transformValid = false;
}

void PLXPath::UpdateTransform()
{
    if (m_transformValid)
        return;
    RKGfxTransform t;
    m_display.ApplyToTransform(t, 0.0f, 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    chain.GetCombinedMatrix(m_transform);
    m_transformValid = true;
}

void PLXPath::GetRotation(float& ax, float& ay, float& angle) const
{
    ax = m_display.GetAngleX();
    ay = m_display.GetAngleY();
    angle = m_display.GetAngle();
}

void PLXPath::GetSkew(float& sx, float& sy) const
{
    sx = float(m_display.GetSkewX());
    sy = float(m_display.GetSkewY());
}

void PLXPath::SetRotation(float ax, float ay, float angle)
{
    if (ax != m_display.GetAngleX()) {
        m_display.SetAngleX(ax);
        SetFlag(PLXDisplayData::kAngleX, ax != 0.0f);
    }
    if (ay != m_display.GetAngleY()) {
        m_display.SetAngleY(ay);
        SetFlag(PLXDisplayData::kAngleY, ay != 0.0f);
    }
    if (angle != m_display.GetAngle()) {
        m_display.SetAngle(angle);
        SetFlag(PLXDisplayData::kAngle, angle != 0.0f);
    }
}

void PLXPath::SetSkew(float sx, float sy)
{
    // Stored as whole numbers; the flag follows the float given.
    if (float(RKSaturate(sx)) != float(m_display.GetSkewX()) || (sx != 0.0f) != m_display.Has(PLXDisplayData::kSkewX)) {
        m_display.SetSkewX(RKSaturate(sx));
        SetFlag(PLXDisplayData::kSkewX, sx != 0.0f);
    }
    if (float(RKSaturate(sy)) != float(m_display.GetSkewY()) || (sy != 0.0f) != m_display.Has(PLXDisplayData::kSkewY)) {
        m_display.SetSkewY(RKSaturate(sy));
        SetFlag(PLXDisplayData::kSkewY, sy != 0.0f);
    }
}

void PLXPath::SetScale(float sx, float sy)
{
    if (sx != m_display.GetScaleX()) {
        m_display.SetScaleX(sx);
        SetFlag(PLXDisplayData::kScaleX, sx != 1.0f);
    }
    if (sy != m_display.GetScaleY()) {
        m_display.SetScaleY(sy);
        SetFlag(PLXDisplayData::kScaleY, sy != 1.0f);
    }
}

int32_t PLXPath::GetTotalLength() const { return RKSaturate(m_table.GetTotal()); }

// ---- the outline

void PLXPath::GetPolygon(RKInterfacePtr<IRKPolygon>& out)
{
    out.Release();
    if (PLXSubVectorPolygon* p = FirstPolygon())
        out = p->GetPolygon();
}

void PLXPath::BuildLengthTable()
{
    PLXSubVectorPolygon* first = FirstPolygon();
    RKInterfacePtr<IRKPolygon> polygon = first ? first->GetPolygon() : RKInterfacePtr<IRKPolygon>();
    if (!polygon)
        return;
    RKGfxTransform t;
    m_display.ApplyToTransform(t, 0.0f, 0.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    m_table.Clear();
    const RKFloatPoint offset = first->GetOffset();
    RKPolygonPosition pos = polygon->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &pos);
        RKInterfacePtr<IRKSerialContour> serial;
        if (!contour || !contour.QueryInto(IID_IRKSerialContour, serial) || !serial)
            continue;
        float* x = nullptr;
        float* y = nullptr;
        uint8_t* types = nullptr;
        int32_t n = 0;
        serial->GetArrays(&x, &y, &types, &n);
        m_table.AddContour(x, y, types, n, offset, m_display.IsEmpty() ? nullptr : &chain);
    }
}

void PLXPath::RecalculateShapeBounds()
{
    bool first = true;
    EachPolygon(this, [&](PLXSubVectorPolygon& p) {
        RKFloatRect r(0, 0, 0, 0);
        p.GetBounds(r, false);
        if (first)
            m_shapeBounds = r;
        else
            m_shapeBounds.Union(r);
        first = false;
    });
    m_pathFlags &= ~1u;
}

bool PLXPath::RecalculateBounds()
{
    const RKFloatPoint c = GetCentre();
    RecalculateShapeBounds();
    RKFloatRect b = m_shapeBounds.Offset(c.x, c.y);
    RKFloatPoint m;
    b.GetCenter(m);
    const RKFloatPoint delta(m.x - c.x, m.y - c.y);
    if (delta.x == 0.0f && delta.y == 0.0f) {
        RKRect r;
        b.RoundToRect(r);
        if (r == Rect())
            return false;
        SetRectOnly(r);
        m_pathFlags &= ~1u;
        return true;
    }
    EachPolygon(this, [&](PLXSubVectorPolygon& p) {
        const RKFloatPoint o = p.GetOffset();
        p.SetOffset(o.x - delta.x, o.y - delta.y);
        p.UpdateTransform();
    });
    m_shapeBounds = m_shapeBounds.Offset(-delta.x, -delta.y);
    RKFloatPoint d = delta;
    PointToParent(d, false);
    if (auto* parent = dynamic_cast<PLXActiveGraphicalObject*>(GetParent())) {
        const RKFloatPoint pc = parent->GetCentre();
        d.x += pc.x;
        d.y += pc.y;
    }
    const RKFloatRect moved = b.Offset(d.x - m.x, d.y - m.y);
    RKRect r;
    moved.RoundToRect(r);
    SetRectOnly(r);
    SetCentre(d);
    m_pathFlags &= ~1u;
    return true;
}

bool PLXPath::UpdateBounds(bool store)
{
    const bool changed = RecalculateBounds();
    if (store) {
        RKRect r = Rect();
        if (PLXGraphicalObject* parent = GetGraphicalParent()) {
            const RKFloatPoint pc = parent->GetCentre();
            const int32_t px = RKSaturate(pc.x), py = RKSaturate(pc.y);
            r = RKRect(r.left - px, r.top - py, r.right - px, r.bottom - py);
        }
        DesignRect() = r;
    }
    return changed;
}

bool PLXPath::GetPathBounds(RKFloatRect& out)
{
    const bool changed = RecalculateBounds();
    const RKRect& r = Rect();
    out = RKFloatRect(float(r.left), float(r.top), float(r.right), float(r.bottom));
    return changed;
}

void PLXPath::NormaliseShape()
{
    EachPolygon(this, [](PLXSubVectorPolygon& p) { p.Recalculate(); });
    RecalculateShapeBounds();
    RKFloatPoint m;
    m_shapeBounds.GetCenter(m);
    EachPolygon(this, [&](PLXSubVectorPolygon& p) {
        const RKFloatPoint o = p.GetOffset();
        p.SetOffset(o.x - m.x, o.y - m.y);
        p.UpdateTransform();
    });
    m_shapeBounds = m_shapeBounds.Offset(-m.x, -m.y);
    m_pathFlags &= ~1u;
}

void PLXPath::DistributePolygon(IRKTemplateVector* vector)
{
    int32_t n = 0;
    EachPolygon(this, [&](PLXSubVectorPolygon& p) { p.SetPolygon(n++, vector); });
}

// ---- resizing

void PLXPath::SetRect(const RKRect& rect, bool redraw)
{
    (void)redraw;
    RKRect next = Rect();
    const bool resized = rect.Width() != Rect().Width() || rect.Height() != Rect().Height();
    bool keepWidth = false, keepHeight = false;
    if (resized) {
        EachPolygon(this, [](PLXSubVectorPolygon& p) {
            p.SetScale(1.0f, 1.0f);
            if (auto* props = p.GetSubVectorPolygonProperties()) {
                props->SetCurrentFrame(p.GetCurrentFrame());
                p.SetOffset(props->GetStoredOffset());
            }
            p.UpdateTransform();
        });
        RecalculateShapeBounds();
        const float w = std::ceil(m_shapeBounds.Width()), h = std::ceil(m_shapeBounds.Height());
        keepWidth = w == 0.0f;
        keepHeight = h == 0.0f;
        const float sx = keepWidth ? 1.0f : float(rect.Width()) / w;
        const float sy = keepHeight ? 1.0f : float(rect.Height()) / h;
        EachPolygon(this, [&](PLXSubVectorPolygon& p) {
            p.SetScale(sx, sy);
            if (auto* props = p.GetSubVectorPolygonProperties()) {
                props->SetCurrentFrame(p.GetCurrentFrame());
                const RKFloatPoint o = props->GetStoredOffset();
                p.SetOffset(o.x * sx, o.y * sy);
            }
            p.UpdateTransform();
        });
    }
    if (!keepWidth)
        next.left = rect.left, next.right = rect.right;
    if (!keepHeight)
        next.top = rect.top, next.bottom = rect.bottom;
    SetRectOnly(next);
    OnRectChanged(rect, false);
    UpdateTransform();
}
