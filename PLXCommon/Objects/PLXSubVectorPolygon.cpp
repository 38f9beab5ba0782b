#include "PLXCommon/Objects/PLXSubVectorPolygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKApp/RKMakeInstance.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "script/RKScriptValue.h"

namespace PLXSubVectorPolygonDetail {
using Frame = PLXSubVectorPolygon::FrameRecord;
using Props = PLXSubVectorPolygon::PLXSubVectorPolygonObjectProperties;

const Frame& EmptyFrame()
{
    static const Frame empty;
    return empty;
}

RKInterfacePtr<IRKPolygon> NewPolygon() { return RKMakeInstance<IRKPolygon>(CLSID_RKPolygon, IID_IRKPolygon); }

// A colour fill of the colour, with the translucency when it is given.
RKInterfacePtr<IRKGfxFill> ColourFill(int32_t colour, uint16_t translucency, uint16_t unchanged)
{
    auto fill = RKMakeInstance<IRKGfxFillColour>(CLSID_RKGfxFillColour, IID_IRKGfxFillColour);
    RKInterfacePtr<IRKGfxFill> asFill;
    if (fill)
        fill.QueryInto(IID_IRKGfxFill, asFill);
    if (asFill) {
        fill->SetColour(uint32_t(colour));
        if (translucency != unchanged)
            asFill->SetOpacity(uint8_t(translucency & 0xFF));
    }
    return asFill;
}

// The frame's pen or brush for a colour change: made when there is none,
// given the colour's fill, or taken away by colour -1.
template <class T>
RKInterfacePtr<T> Recoloured(RKInterfacePtr<T> item, RKREFCLSID classId, RKREFIID iid, int32_t colour,
                             uint16_t translucency, uint16_t unchanged)
{
    if (!item)
        item = RKMakeInstance<T>(classId, iid);
    if (colour == -1) {
        item.Release();
    } else if (item) {
        if (RKInterfacePtr<IRKGfxFill> fill = ColourFill(colour, translucency, unchanged))
            item->SetFill(fill);
    }
    return item;
}

RKInterfacePtr<IRKPolylineImporter> SharedImporter()
{
    RKInterfacePtr<IRKPolylineImporter> out;
    if (RKApp* app = RKApp::GetCurrent())
        app->GetSingleton(CLSID_RKPolylineImporter, IID_IRKPolylineImporter, out, nullptr, true);
    return out;
}

RKInterfacePtr<IRKVectorPenProperties> AsPen(const RKInterfacePtr<IRKVectorPenProperties2>& pen)
{
    return RKInterfacePtr<IRKVectorPenProperties>(pen.Get());
}

// The pen or the brush at a frame: the keyframe's own, a blend of the
// keyframes around it, or the one before; frame -1 counts as 0.
template <class T, class Own>
RKInterfacePtr<T> BlendAtFrame(Props& props, int32_t f, RKInterfacePtr<T> Frame::*field, Own own)
{
    props.SetCurrentFrame(f == -1 ? 0 : f);
    if (props.HasFramePolygon())
        return own();
    const Frame& p = props.FindPreviousFrame();
    const Frame& n = props.FindNextFrame();
    if ((p.*field) && (n.*field) && n.frame != p.frame) {
        const double t = (double(props.GetCurrentFrame()) - double(p.frame)) / (double(n.frame) - double(p.frame));
        RKInterfacePtr<T> b = n.*field;
        return (p.*field)->Interpolate(b, t);
    }
    return p.*field;
}

float HalfExtent(const RKInterfacePtr<IRKVectorPenProperties>& pen) { return pen ? pen->GetHalfExtent() : 0.0f; }

void Grow(RKFloatRect& r, float e)
{
    r.left -= e;
    r.top -= e;
    r.right += e;
    r.bottom += e;
}

uint16_t TranslucencyFromPercent(double p)
{
    const double a = std::fabs(p) * 255.0 / 100.0;
    const uint16_t a16 = std::min(uint16_t(uint32_t(RKSaturate(a)) & 0xFFFFu), uint16_t(255));
    return uint16_t(255 - a16);
}

PLXSubVectorPolygon* This(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXSubVectorPolygon*>(thisValue.GetObject()) : nullptr;
}

// SetFillColour and SetLineColour: the colour arguments, then the setter.
template <void (PLXSubVectorPolygon::*Set)(int32_t, uint16_t)>
RKScriptStatus& SetColourMethod(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                                const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    if (PLXSubVectorPolygon* o = This(thisValue)) {
        int32_t colour = 0;
        uint16_t translucency = PLXSubVectorPolygon::kUnchanged;
        PLXSubVectorPolygon::ParseColourArguments(args, count, colour, translucency);
        (o->*Set)(colour, translucency);
    }
    return status;
}
} // namespace PLXSubVectorPolygonDetail

using namespace PLXSubVectorPolygonDetail;

const PLXScriptMethodEntry PLXSubVectorPolygon::MethodTable[] = {
    {"SetFillColour", SetColourMethod<&PLXSubVectorPolygon::SetFillColour>, 0, 1230},
    {"SetLineColour", SetColourMethod<&PLXSubVectorPolygon::SetLineColour>, 0, 1231},
    {nullptr, nullptr, 0, 0},
};

// ---- properties

Props::PLXSubVectorPolygonObjectProperties()
{
    Frame first;
    first.frame = 0;
    first.polygon = NewPolygon();
    m_frames.push_back(first);
}

Props::PLXSubVectorPolygonObjectProperties(const PLXSubVectorPolygonObjectProperties& other)
    : PLXObjectObjectProperties(other)
{
    CopyFrom(other);
}

PLXObjectProperties* Props::Clone() const
{
    auto* copy = new PLXSubVectorPolygonObjectProperties;
    copy->CopyFrom(*this);
    return copy;
}

void Props::CopyFrom(const PLXObjectProperties& other)
{
    PLXObjectObjectProperties::CopyFrom(other);
    auto* o = dynamic_cast<const PLXSubVectorPolygonObjectProperties*>(&other);
    if (!o || o == this)
        return;
    const int32_t keep = m_currentFrame;
    for (const Frame& r : o->m_frames) {
        m_currentFrame = r.frame;
        Frame& mine = GetOrAddFrame();
        mine.offset = r.offset;
        if (!r.polygon)
            continue;
        RKInterfacePtr<IRKPolygon> copy;
        r.polygon->Clone(copy, false);
        mine.polygon = copy;
        if (r.pen)
            mine.pen = r.pen->Clone();
        if (r.brush)
            mine.brush = r.brush->Clone();
    }
    m_currentFrame = keep;
}

bool Props::HasFramePolygon()
{
    for (const Frame& r : m_frames)
        if (r.frame == m_currentFrame)
            return r.polygon.IsValid();
    return false;
}

void Props::SetFramePolygon(IRKPolygon* polygon) { GetOrAddFrame().polygon = polygon; }
void Props::SetFramePen(IRKVectorPenProperties* pen) { GetOrAddFrame().pen = pen; }
void Props::SetFrameBrush(IRKVectorBrushProperties* brush) { GetOrAddFrame().brush = brush; }

Frame& Props::GetOrAddFrame()
{
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
        if (it->frame == m_currentFrame)
            return *it;
        if (it->frame > m_currentFrame) {
            Frame r;
            r.frame = m_currentFrame;
            return *m_frames.insert(it, r);
        }
    }
    Frame r;
    r.frame = m_currentFrame;
    m_frames.push_back(r);
    return m_frames.back();
}

const Frame& Props::FindFrame() const
{
    for (const Frame& r : m_frames)
        if (r.frame == m_currentFrame)
            return r;
    return EmptyFrame();
}

const Frame& Props::FindPreviousFrame() const
{
    const Frame* last = nullptr;
    for (const Frame& r : m_frames) {
        if (!(r.frame < m_currentFrame))
            break;
        last = &r;
    }
    return last ? *last : EmptyFrame();
}

const Frame& Props::FindNextFrame() const
{
    for (const Frame& r : m_frames)
        if (r.frame > m_currentFrame)
            return r;
    return EmptyFrame();
}

RKInterfacePtr<IRKVectorPenProperties> Props::GetFramePen()
{
    return HasFramePolygon() ? FindFrame().pen : RKInterfacePtr<IRKVectorPenProperties>();
}

RKInterfacePtr<IRKVectorBrushProperties> Props::GetFrameBrush()
{
    return HasFramePolygon() ? FindFrame().brush : RKInterfacePtr<IRKVectorBrushProperties>();
}

// ---- object

PLXSubVectorPolygon::PLXSubVectorPolygon(const PLXSubVectorPolygon& other)
    : PLXObject(other), PLXScriptObject(), m_display(other.m_display)
{
}

PLXSubVectorPolygon::~PLXSubVectorPolygon()
{
    m_drawable.Release();
    m_cachedPolygon.Release();
}

PLXSubVectorPolygon::PLXSubVectorPolygonObjectProperties* PLXSubVectorPolygon::GetSubVectorPolygonProperties()
{
    return dynamic_cast<PLXSubVectorPolygonObjectProperties*>(GetProperties());
}

void PLXSubVectorPolygon::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 8, false, true, true);
    GetPropertySets().Read(file);
    if (file.GetVersion() > kNameVersion)
        ReadName(file);
    ReadFrames(file);
    ReadChildren(file);
}

void PLXSubVectorPolygon::ReadFrames(RKFolderFile& file)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    PLXFolderScope frames(file);
    try {
        frames.Open("Frames", 6);
    } catch (const RKFileNonFatalException&) {
        return; // no folder: the records stay as they are
    }
    if (!props)
        return;
    props->Frames().clear();
    try {
        const uint32_t count = PLXFieldReader::Or([&] { return PLXFieldReader::U32(file); }, 0u);
        RKInterfacePtr<IRKPolylineImporter> importer = SharedImporter();
        std::vector<uint8_t> block;
        for (uint32_t i = 0; i < count; ++i) {
            PLXFolderScope one(file);
            one.OpenNext();
            uint32_t size = 0;
            file.GetDataLength(&size);
            if (size < 4)
                break; // no room for the frame number: the folder is damaged
            Frame r;
            r.frame = PLXFieldReader::I32(file);
            if (size == 4)
                continue; // an empty block: the frame is dropped
            if (!PLXRecordBytes::ReadUpTo(file, size - 4, block) || !importer)
                break;
            RKInterfacePtr<IRKTemplateVector> vector;
            importer->ReadBlock(vector, block.data(), uint32_t(block.size()));
            if (!vector || vector->GetSubVectorCount() < 1)
                continue; // nothing to take
            RKInterfacePtr<IRKVectorBrushProperties> brush;
            RKInterfacePtr<IRKVectorPenProperties2> pen;
            RKFloatPoint origin;
            vector->GetSubVector(0, r.polygon, brush, pen, origin);
            if (!r.polygon)
                continue;
            r.polygon->Offset(&origin.x, &origin.y);
            r.brush = brush;
            r.pen = AsPen(pen);
            r.offset = RKFloatPoint();
            props->Frames().push_back(r);
        }
    } catch (const RKFileException&) {
        // The list ends at the last whole frame; the object reads on.
    }
}

int32_t PLXSubVectorPolygon::ReceiveAction(PLXObjectAction* action, PLXViewContext* context)
{
    auto* colour = dynamic_cast<PLXMultiObjectVariableAction*>(action);
    const int32_t code = action ? action->GetActionCode() : 0;
    if (!colour || colour->GetTarget() != GetObjectCode() ||
        (code != kFillColourAction && code != kLineColourAction))
        return PLXObject::ReceiveAction(action, context);
    int32_t value = colour->GetParameter();
    if (value == -1) {
        PLXScriptGlobalObject* scope = GetScriptScope();
        if (!scope)
            return 1; // no variables to read: ignored
        RKScriptValue v;
        scope->GetVariable(RKString(colour->GetVariableName().GetText()), v);
        uint16_t unused = kUnchanged;
        ParseColourArguments(&v, 1, value, unused);
    }
    if (code == kFillColourAction)
        SetFillColour(value, kUnchanged);
    else
        SetLineColour(value, kUnchanged);
    if (PLXActionNotifyCallback* callback = colour->GetCallback())
        callback->Notify(PLXActionNotifyCallback::kCompleted);
    return 1;
}

RKScriptObject* PLXSubVectorPolygon::GetPrototype()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetPrototype(kPrototypeIndex, this) : nullptr;
}

PLXScriptGlobalObject* PLXSubVectorPolygon::GetScope() { return GetScriptScope(); }

PLXScriptPrototypeObject* PLXSubVectorPolygon::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXObject::MethodTable, PLXContainerScriptMethods::MethodTable,
                                         PLXScriptEventHandler::MethodTable});
}

// ---- keyframes

RKInterfacePtr<IRKPolygon> PLXSubVectorPolygon::GetPolygon()
{
    if (m_cachedFrame != -1 && m_cachedFrame == m_currentFrame && m_cachedPolygon)
        return m_cachedPolygon;
    RKInterfacePtr<IRKPolygon> p = GetPolygonAtFrame(m_currentFrame);
    if (p) {
        m_cachedPolygon = p;
        m_cachedFrame = m_currentFrame;
    }
    return p;
}

RKInterfacePtr<IRKPolygon> PLXSubVectorPolygon::GetPolygonAtFrame(int32_t f)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (!props)
        return {};
    props->SetCurrentFrame(f);
    const Frame& own = props->FindFrame();
    if (own.polygon)
        return own.polygon;
    const Frame& p = props->FindPreviousFrame();
    const Frame& n = props->FindNextFrame();
    if (p.polygon && n.polygon) {
        if (n.frame == p.frame)
            return p.polygon;
        const double t = (double(f) - double(p.frame)) / (double(n.frame) - double(p.frame));
        RKInterfacePtr<IRKPolygon> blend = NewPolygon();
        if (!blend)
            return p.polygon;
        RKInterfacePtr<IRKPolygon> a = p.polygon, b = n.polygon;
        blend->Interpolate(a, b, t);
        return blend;
    }
    if (p.polygon)
        return p.polygon;
    return n.polygon;
}

RKInterfacePtr<IRKVectorPenProperties> PLXSubVectorPolygon::GetPenAtFrame(int32_t f)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    return props ? BlendAtFrame(*props, f, &Frame::pen, [&] { return props->GetFramePen(); })
                 : RKInterfacePtr<IRKVectorPenProperties>();
}

RKInterfacePtr<IRKVectorBrushProperties> PLXSubVectorPolygon::GetBrushAtFrame(int32_t f)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    return props ? BlendAtFrame(*props, f, &Frame::brush, [&] { return props->GetFrameBrush(); })
                 : RKInterfacePtr<IRKVectorBrushProperties>();
}

RKFloatPoint PLXSubVectorPolygon::GetOffsetAtFrame(int32_t f)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (!props)
        return {};
    props->SetCurrentFrame(f);
    if (props->HasFramePolygon())
        return props->GetStoredOffset();
    const Frame& p = props->FindPreviousFrame();
    const Frame& n = props->FindNextFrame();
    if (p.polygon && n.polygon) {
        if (n.frame == p.frame)
            return p.offset;
        const double t = (double(f) - double(p.frame)) / (double(n.frame) - double(p.frame));
        return RKFloatPoint(float(p.offset.x + (n.offset.x - p.offset.x) * t),
                            float(p.offset.y + (n.offset.y - p.offset.y) * t));
    }
    if (p.polygon)
        return p.offset;
    if (n.polygon)
        return n.offset;
    return {};
}

void PLXSubVectorPolygon::SetFrame(int32_t f)
{
    if (f != m_currentFrame) {
        if (PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties()) {
            props->SetCurrentFrame(m_currentFrame);
            if (props->HasFramePolygon())
                props->GetOrAddFrame().offset = GetOffset();
        }
        m_currentFrame = f;
        // A frame that keeps the offset keeps the transform: the shape is
        // not announced again (a movie's children would each be measured
        // and drawn again on every frame).
        const RKFloatPoint o = GetOffsetAtFrame(f);
        const bool moved = !(o.x == m_display.GetX()) || !(o.y == m_display.GetY());
        SetOffset(o);
        if (m_drawable && m_shownPolygon && GetPolygon().Get() == m_shownPolygon.Get() &&
            GetPen().Get() == m_shownPen.Get() && GetBrush().Get() == m_shownBrush.Get()) {
            if (moved)
                m_transformValid = false;
            UpdateTransform();
            return;
        }
        m_transformValid = false;
    }
    RefreshDrawable();
}

// ---- display data and transforms

void PLXSubVectorPolygon::SetDisplayFlag(uint32_t bit, bool on)
{
    if (on)
        m_display.Flags() |= bit;
    else
        m_display.Flags() &= ~bit;
    m_transformValid = false;
}

void PLXSubVectorPolygon::SetScale(float sx, float sy)
{
    if (sx != m_display.GetScaleX()) {
        m_display.SetScaleX(sx);
        SetDisplayFlag(PLXDisplayData::kScaleX, sx != 1.0f);
    }
    if (sy != m_display.GetScaleY()) {
        m_display.SetScaleY(sy);
        SetDisplayFlag(PLXDisplayData::kScaleY, sy != 1.0f);
    }
}

void PLXSubVectorPolygon::SetSkew(float sx, float sy)
{
    const int32_t x = int16_t(RKSaturate(double(sx) * 1000.0)), y = int16_t(RKSaturate(double(sy) * 1000.0));
    if (x != m_display.GetSkewX()) {
        m_display.SetSkewX(x);
        SetDisplayFlag(PLXDisplayData::kSkewX, x != 0);
    }
    if (y != m_display.GetSkewY()) {
        m_display.SetSkewY(y);
        SetDisplayFlag(PLXDisplayData::kSkewY, y != 0);
    }
}

void PLXSubVectorPolygon::SetAngles(float ax, float ay, float angle)
{
    if (ax != m_display.GetAngleX()) {
        m_display.SetAngleX(ax);
        SetDisplayFlag(PLXDisplayData::kAngleX, ax != 0.0f);
    }
    if (ay != m_display.GetAngleY()) {
        m_display.SetAngleY(ay);
        SetDisplayFlag(PLXDisplayData::kAngleY, ay != 0.0f);
    }
    if (angle != m_display.GetAngle()) {
        m_display.SetAngle(angle);
        SetDisplayFlag(PLXDisplayData::kAngle, angle != 0.0f);
    }
}

void PLXSubVectorPolygon::SetOffset(float x, float y)
{
    if (x != m_display.GetX()) {
        m_display.SetX(x);
        SetDisplayFlag(PLXDisplayData::kX, x != 0.0f);
    }
    if (y != m_display.GetY()) {
        m_display.SetY(y);
        SetDisplayFlag(PLXDisplayData::kY, y != 0.0f);
    }
}

void PLXSubVectorPolygon::SetDisplayData(const PLXDisplayData& data)
{
    m_display = data;
    m_transformValid = false;
}

void PLXSubVectorPolygon::UpdateTransform()
{
    if (m_transformValid)
        return;
    m_toParent.Reset();
    m_fromParent.Reset();
    m_display.ApplyToTransform(m_toParent, 0.0f, 0.0f);
    m_display.ApplyInverseToTransform(m_fromParent, 0.0f, 0.0f);
    m_transformValid = true;
    m_cornerChainValid = false;
    if (m_drawable) {
        RKGfxTransformChain chain;
        m_toParent.GetChain(chain);
        m_drawable->SetTransform(chain);
        m_drawable->UpdateArea(false);
    }
}

void PLXSubVectorPolygon::MovePoints(float* xs, float* ys, int32_t count, bool toParent)
{
    if (!xs || !ys || count <= 0)
        return;
    if (!m_display.IsEmpty()) {
        UpdateTransform();
        RKGfxTransformChain chain;
        (toParent ? m_toParent : m_fromParent).GetChain(chain);
        chain.TransformPointArrays(xs, ys, count);
        return;
    }
    const RKFloatPoint o = GetOffset();
    for (int32_t i = 0; i < count; ++i)
        if (toParent)
            xs[i] += o.x, ys[i] += o.y;
        else
            xs[i] -= o.x, ys[i] -= o.y;
}

void PLXSubVectorPolygon::PointsToParent(float* xs, float* ys, int32_t count) { MovePoints(xs, ys, count, true); }

void PLXSubVectorPolygon::PointsFromParent(float* xs, float* ys, int32_t count) { MovePoints(xs, ys, count, false); }

void PLXSubVectorPolygon::PointToParent(RKFloatPoint& p) { PointsToParent(&p.x, &p.y, 1); }
void PLXSubVectorPolygon::PointFromParent(RKFloatPoint& p) { PointsFromParent(&p.x, &p.y, 1); }

// ---- bounds and fitting

void PLXSubVectorPolygon::CornersToParent(RKFloatRect& r)
{
    UpdateTransform();
    float xs[4] = {r.left, r.right, r.right, r.left}, ys[4] = {r.top, r.top, r.bottom, r.bottom};
    if (!m_cornerChainValid) {
        RKGfxTransformChain chain;
        m_toParent.GetChain(chain);
        chain.SetDistance(m_toParent.GetDistance());
        m_cornerChain = chain;
        m_cornerChainValid = true;
    }
    m_cornerChain.TransformPointArrays(xs, ys, 4);
    r.left = *std::min_element(xs, xs + 4);
    r.right = *std::max_element(xs, xs + 4);
    r.top = *std::min_element(ys, ys + 4);
    r.bottom = *std::max_element(ys, ys + 4);
}

bool PLXSubVectorPolygon::GetBounds(RKFloatRect& out, bool withPen)
{
    if (!GetSubVectorPolygonProperties())
        return false;
    if (RKInterfacePtr<IRKPolygon> p = GetPolygon())
        p->GetBounds(out);
    if (withPen)
        Grow(out, HalfExtent(GetPen()));
    CornersToParent(out);
    return true;
}

RKFloatRect PLXSubVectorPolygon::GetBoundsAtFrame(int32_t f, bool withPen)
{
    RKFloatRect r(0, 0, 0, 0);
    if (!GetSubVectorPolygonProperties())
        return r;
    if (RKInterfacePtr<IRKPolygon> p = GetPolygonAtFrame(f))
        p->GetBounds(r);
    if (withPen)
        Grow(r, HalfExtent(GetPenAtFrame(f)));
    const RKFloatPoint o = GetOffsetAtFrame(f);
    return r.Offset(o.x, o.y);
}

bool PLXSubVectorPolygon::GetBoundsOfAllFrames(RKFloatRect& out, bool withPen)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (!props)
        return false;
    bool first = true;
    for (const Frame& rec : props->Frames()) {
        if (!rec.polygon)
            continue;
        RKFloatRect r;
        rec.polygon->GetBounds(r);
        if (withPen && rec.pen)
            Grow(r, HalfExtent(rec.pen));
        if (rec.frame == m_currentFrame)
            CornersToParent(r);
        else
            r = r.Offset(rec.offset.x, rec.offset.y);
        if (first)
            out = r;
        else
            out.Union(r);
        first = false;
    }
    return true;
}

void PLXSubVectorPolygon::FitToRect(const RKFloatRect& rect, bool withPen)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    RKFloatRect b(0, 0, 0, 0);
    if (props)
        if (RKInterfacePtr<IRKPolygon> p = props->GetFramePolygon())
            p->GetBounds(b);
    RKFloatPoint c;
    rect.GetCenter(c);
    SetOffset(c);
    float w = rect.Width(), h = rect.Height();
    if (withPen && props)
        if (RKInterfacePtr<IRKVectorPenProperties> pen = props->GetFramePen()) {
            w -= 2.0f * pen->GetHalfExtent();
            h -= 2.0f * pen->GetHalfExtent();
        }
    const float sx = b.Width() == 0.0f ? 1.0f : w / b.Width();
    const float sy = b.Height() == 0.0f ? 1.0f : h / b.Height();
    SetScale(sx, sy);
    UpdateTransform();
}

void PLXSubVectorPolygon::Recalculate()
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (!props)
        return;
    if (RKInterfacePtr<IRKPolygon> p = props->GetFramePolygon()) {
        RKFloatPoint c;
        p->CentreOnOrigin(c);
        Frame& rec = props->GetOrAddFrame();
        rec.offset.x += c.x;
        rec.offset.y += c.y;
        m_cachedFrame = -1;
        m_shownPolygon.Release();
    }
    SetOffset(props->GetStoredOffset());
    UpdateTransform();
}

void PLXSubVectorPolygon::BakeOffset()
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (!props)
        return;
    const RKFloatPoint o = GetOffset();
    m_shownPolygon.Release();
    props->SetStoredOffset(RKFloatPoint());
    if (RKInterfacePtr<IRKPolygon> p = props->GetFramePolygon()) {
        RKPolygonPosition pos = p->GetHeadPosition();
        while (pos) {
            RKInterfacePtr<IRKContour> c;
            p->GetNext(c, &pos);
            if (c)
                c->Offset(o);
        }
    }
}

void PLXSubVectorPolygon::MoveOtherFrames(const RKFloatPoint& d)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (!props)
        return;
    for (Frame& rec : props->Frames())
        if (rec.frame != m_currentFrame && rec.polygon) {
            rec.offset.x += d.x;
            rec.offset.y += d.y;
        }
}

// ---- taking a shape

void PLXSubVectorPolygon::SetPolygon(int32_t n, IRKTemplateVector* vector)
{
    m_cachedFrame = -1;
    m_shownPolygon.Release();
    PLXSubVectorPolygonObjectProperties* props = PropsAtCurrentFrame();
    if (!props)
        return;
    Frame& rec = props->GetOrAddFrame();
    if (vector && n >= 0 && n < vector->GetSubVectorCount()) {
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        vector->GetSubVector(n, rec.polygon, brush, pen, rec.offset);
        rec.brush = brush;
        rec.pen = AsPen(pen);
    }
    if (!rec.polygon) {
        rec.polygon = NewPolygon();
        if (rec.polygon) {
            RKInterfacePtr<IRKContour> c;
            rec.polygon->AddNewContour(c, false);
            if (c)
                c->AddPoint(0.0f, 0.0f, RK_POINT_OPEN_START);
        }
    }
    SetOffset(rec.offset);
    RefreshDrawable();
}

void PLXSubVectorPolygon::ImportFrame(const uint8_t* record, uint32_t available, const RKPolylinePens& pens,
                                      const RKPolylineFills& fills, uint32_t version)
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    RKInterfacePtr<IRKPolylineImporter> importer = SharedImporter();
    if (!props || !importer || !record)
        return;
    props->SetCurrentFrame(m_currentFrame);
    RKInterfacePtr<IRKPolygon> polygon = props->GetFramePolygon();
    if (importer->ReadPolygonRecord(polygon, record, available, pens, fills, version) < 0)
        return;
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    importer->GetBrush(brush);
    importer->GetPen(pen);
    props->SetFrameBrush(brush);
    props->SetFramePen(AsPen(pen));
    const RKFloatPoint* origin = importer->GetOrigin();
    props->SetStoredOffset(origin ? *origin : RKFloatPoint());
    m_cachedFrame = -1;
    m_shownPolygon.Release();
    SetOffset(props->GetStoredOffset());
    RefreshDrawable();
}

void PLXSubVectorPolygon::SetFrameData(const RKInterfacePtr<IRKPolygon>& polygon,
                                       const RKInterfacePtr<IRKVectorBrushProperties>& brush,
                                       const RKInterfacePtr<IRKVectorPenProperties>& pen, const RKFloatPoint& offset)
{
    PLXSubVectorPolygonObjectProperties* props = PropsAtCurrentFrame();
    if (!props)
        return;
    props->SetFramePolygon(polygon);
    props->SetFrameBrush(brush);
    props->SetFramePen(pen);
    props->SetStoredOffset(offset);
    m_cachedFrame = -1;
    m_shownPolygon.Release();
}

// ---- drawing

void PLXSubVectorPolygon::AttachDrawable(IRKGfxDrawContextGroup* group)
{
    if (!m_drawable)
        m_drawable = RKMakeInstance<IRKGfxPolygon>(CLSID_RKGfxPolygon, IID_IRKGfxPolygon);
    if (!m_drawable)
        return;
    RKInterfacePtr<IRKGfxObject> object;
    RKInterfacePtr<IRKGfxGetObjectSize> size;
    m_drawable.QueryInto(IID_IRKGfxObject, object);
    m_drawable.QueryInto(IID_IRKGfxGetObjectSize, size);
    if (object)
        object->Show(false);
    if (group && object && size)
        object->Init(group, size.Get());
    m_transformValid = false;
    RefreshDrawable();
}

void PLXSubVectorPolygon::RefreshDrawable()
{
    if (!GetSubVectorPolygonProperties())
        return;
    if (m_drawable) {
        RKInterfacePtr<IRKPolygon> polygon = GetPolygon();
        RKInterfacePtr<IRKVectorPenProperties> pen = GetPen();
        RKInterfacePtr<IRKVectorBrushProperties> brush = GetBrush();
        m_drawable->SetPolygon(polygon.Get());
        m_drawable->SetPen(pen.Get());
        m_drawable->SetBrush(brush.Get());
        m_drawable->UpdateArea(false);
        m_shownPolygon = polygon;
        m_shownPen = pen;
        m_shownBrush = brush;
    }
    UpdateTransform();
}

PLXSubVectorPolygon::PLXSubVectorPolygonObjectProperties* PLXSubVectorPolygon::PropsAtCurrentFrame()
{
    PLXSubVectorPolygonObjectProperties* props = GetSubVectorPolygonProperties();
    if (props)
        props->SetCurrentFrame(m_currentFrame);
    return props;
}

bool PLXSubVectorPolygon::UpdateDrawable(bool force)
{
    if (!m_drawable)
        return false;
    m_drawable->UpdateArea(force);
    return true;
}

// ---- colours

void PLXSubVectorPolygon::SetFillColour(int32_t colour, uint16_t translucency)
{
    PLXSubVectorPolygonObjectProperties* props = PropsAtCurrentFrame();
    if (!props)
        return;
    props->SetFrameBrush(Recoloured(props->GetFrameBrush(), CLSID_RKVectorBrushProperties,
                                    IID_IRKVectorBrushProperties, colour, translucency, kUnchanged));
    RefreshDrawable();
}

void PLXSubVectorPolygon::SetLineColour(int32_t colour, uint16_t translucency)
{
    PLXSubVectorPolygonObjectProperties* props = PropsAtCurrentFrame();
    if (!props)
        return;
    RKInterfacePtr<IRKVectorPenProperties> pen = Recoloured(props->GetFramePen(), CLSID_RKVectorPenProperties2,
                                                            IID_IRKVectorPenProperties, colour, translucency, kUnchanged);
    if (pen) {
        RKInterfacePtr<IRKVectorPenProperties2> pen2;
        pen.QueryInto(IID_IRKVectorPenProperties2, pen2);
        if (pen2 && !pen2->GetStyle()) {
            RKInterfacePtr<IRKVectorPenStyle> style =
                RKMakeInstance<IRKVectorPenStyle>(CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle);
            if (style) {
                style->SetKind(1);
                pen2->SetStyle(style);
            }
        }
    }
    props->SetFramePen(pen);
    RefreshDrawable();
}

void PLXSubVectorPolygon::ParseColourArguments(const RKScriptValue* args, int32_t n, int32_t& colour,
                                               uint16_t& translucency)
{
    colour = 0;
    translucency = kUnchanged;
    bool hasPercent = false;
    double p = 0.0;
    if (n == 1 || n == 2) {
        if (args[0].IsString()) {
            RKString text;
            args[0].ToString(text);
            uint32_t parsed = 0;
            if (text.ParseColour(parsed))
                colour = int32_t(parsed);
        } else {
            colour = args[0].ToInteger();
        }
        if (n == 2)
            hasPercent = true, p = args[1].ToNumber();
    } else {
        auto part = [&](int32_t i) { return i < n && args ? std::clamp(args[i].ToInteger(), 0, 255) : 0; };
        colour = part(0) + part(1) * 256 + part(2) * 65536;
        if (n >= 4)
            hasPercent = true, p = args[3].ToNumber();
    }
    if (hasPercent)
        translucency = TranslucencyFromPercent(p);
}
