#include "PLXCommon/Objects/PLXFrameScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Objects/PLXFrame.h"
#include "PLXCommon/Objects/PLXSubVectorPolygon.h"
#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKApp/RKMakeInstance.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKSaturate.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKPolygonCreator.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptValue.h"

namespace PLXFrameScriptCalls {

using PLXScriptMethodReply::Answer;
using PLXScriptMethodReply::Nothing;

PLXFrame* FrameOf(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXFrame*>(thisValue.GetObject()) : nullptr;
}

// A colour fill of the colour; an alpha of -1 keeps the fill's default.
RKInterfacePtr<IRKGfxFill> ColourFill(int32_t colour, int32_t alpha)
{
    auto fill = RKMakeInstance<IRKGfxFillColour>(CLSID_RKGfxFillColour, IID_IRKGfxFillColour);
    RKInterfacePtr<IRKGfxFill> asFill;
    if (fill) {
        fill.QueryInto(IID_IRKGfxFill, asFill);
        fill->SetColour(uint32_t(colour));
    }
    if (asFill && alpha >= 0)
        asFill->SetOpacity(uint8_t(alpha));
    return asFill;
}

RKInterfacePtr<IRKVectorPenStyle> NewStyle(uint32_t kind)
{
    auto style = RKMakeInstance<IRKVectorPenStyle>(CLSID_RKVectorPenStyle, IID_IRKVectorPenStyle);
    if (style)
        style->SetKind(kind);
    return style;
}

RKInterfacePtr<IRKVectorPenProperties> NewPen()
{
    return RKMakeInstance<IRKVectorPenProperties>(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties);
}

RKInterfacePtr<IRKVectorPenProperties2> Pen2Of(RKInterfacePtr<IRKVectorPenProperties>& pen)
{
    RKInterfacePtr<IRKVectorPenProperties2> pen2;
    if (pen)
        pen.QueryInto(IID_IRKVectorPenProperties2, pen2);
    return pen2;
}

// The drawing's redraw after a change.
void Changed(RKInterfacePtr<IRKGfxPolygon>& drawing)
{
    drawing->UpdateArea(true);
}

// Page coordinates to the drawing's, about the centre of the frame's bounds.
struct Mapping {
    double cx = 0.0, cy = 0.0;
    explicit Mapping(PLXFrame& frame)
    {
        RKFloatRect b;
        frame.GetCombinedBounds(b);
        cx = double(b.left) + (double(b.right) - double(b.left)) / 2.0;
        cy = double(b.top) + (double(b.bottom) - double(b.top)) / 2.0;
    }
    float X(double x) const { return float(x - cx); }
    float Y(double y) const { return float(y - cy); }
};

// A point from args[i]: an object with "x" and "y", or two numbers. Answers
// the arguments used, 0 when there is no point there.
int32_t PointAt(const RKScriptValue* args, int32_t count, int32_t i, double& x, double& y)
{
    if (i >= count)
        return 0;
    if (args[i].IsObject() && args[i].GetObject()) {
        RKScriptObject* o = args[i].GetObject();
        const RKString nx("x"), ny("y");
        x = o->HasProperty(nx) ? o->Get(nx)->ToNumber() : 0.0;
        y = o->HasProperty(ny) ? o->Get(ny)->ToNumber() : 0.0;
        return 1;
    }
    if (i + 1 >= count)
        return 0;
    x = args[i].ToNumber();
    y = args[i + 1].ToNumber();
    return 2;
}

// The rectangle (x, y, w, h) of the first four arguments, in drawing coordinates.
RKFloatRect RectOf(const Mapping& map, const RKScriptValue* args)
{
    const double x = args[0].ToNumber(), y = args[1].ToNumber();
    const double w = args[2].ToNumber(), h = args[3].ToNumber();
    return RKFloatRect(map.X(x), map.Y(y), map.X(x + w), map.Y(y + h));
}

RKInterfacePtr<IRKPolygon> PolygonOf(RKInterfacePtr<IRKGfxPolygon>& drawing)
{
    RKInterfacePtr<IRKPolygon> polygon = drawing->GetPolygon();
    if (!polygon) {
        polygon = RKMakeInstance<IRKPolygon>(CLSID_RKPolygon, IID_IRKPolygon);
        drawing->SetPolygon(polygon.Get());
    }
    return polygon;
}

// Contour 0, or the last contour when none has that number; none without contours.
RKInterfacePtr<IRKContour> ContourZero(RKInterfacePtr<IRKPolygon>& polygon)
{
    RKInterfacePtr<IRKContour> contour;
    const int32_t zero = 0;
    polygon->FindContour(contour, &zero);
    if (contour)
        return contour;
    RKPolygonPosition p = polygon->GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        polygon->GetNext(c, &p);
        contour = c;
    }
    return contour;
}

RKInterfacePtr<IRKPolygonCreator> Creator()
{
    return RKMakeInstance<IRKPolygonCreator>(CLSID_RKPolygonCreator, IID_IRKPolygonCreator);
}

// A built shape scaled to the rectangle, centre on centre, as new contours.
void FitInto(RKInterfacePtr<IRKPolygon>& drawing, RKInterfacePtr<IRKPolygon>& built, const RKFloatRect& rect)
{
    RKFloatRect b;
    built->GetBounds(b);
    double bw = double(b.right) - double(b.left), bh = double(b.bottom) - double(b.top);
    if (bw == 0.0)
        bw = 0.01;
    if (bh == 0.0)
        bh = 0.01;
    const double sx = (double(rect.right) - double(rect.left)) / bw;
    const double sy = (double(rect.bottom) - double(rect.top)) / bh;
    const double bcx = double(b.left) + (double(b.right) - double(b.left)) / 2.0;
    const double bcy = double(b.top) + (double(b.bottom) - double(b.top)) / 2.0;
    const double rcx = double(rect.left) + (double(rect.right) - double(rect.left)) / 2.0;
    const double rcy = double(rect.top) + (double(rect.bottom) - double(rect.top)) / 2.0;
    RKPolygonPosition p = built->GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> from;
        built->GetNext(from, &p);
        RKInterfacePtr<IRKContour> to;
        drawing->AddNewContour(to, true);
        if (!from || !to)
            continue;
        const int32_t n = from->GetPointCount();
        const float* xs = from->GetXArray();
        const float* ys = from->GetYArray();
        const uint8_t* ts = from->GetTypeArray();
        for (int32_t i = 0; i < n; ++i)
            to->AddPoint(float((double(xs[i]) - bcx) * sx + rcx), float((double(ys[i]) - bcy) * sy + rcy), ts[i]);
    }
}

// The drawing methods' shared start: the frame, the drawing (made when the
// method makes one), or none.
RKInterfacePtr<IRKGfxPolygon> DrawingFor(const RKScriptValue& thisValue, int32_t count, int32_t needs, bool create,
                                         PLXFrame*& frame)
{
    frame = FrameOf(thisValue);
    if (!frame || count < needs)
        return RKInterfacePtr<IRKGfxPolygon>();
    return PLXFrameScript::GetDrawing(*frame, create);
}

// The shape methods' frame: the drawing (made when missing) once the call has
// `needs` arguments, the rectangle of the first four in drawing coordinates,
// the drawing's polygon; `add` puts the shape in and answers whether the
// drawing changed.
template <typename Add>
RKScriptStatus& DrawInRect(RKScriptStatus& status, RKScriptValue* args, int32_t count, const RKScriptValue& thisValue,
                           int32_t needs, Add add)
{
    PLXFrame* frame = nullptr;
    RKInterfacePtr<IRKGfxPolygon> drawing = DrawingFor(thisValue, args ? count : 0, needs, true, frame);
    if (!drawing)
        return Nothing(status);
    const RKFloatRect r = RectOf(Mapping(*frame), args);
    RKInterfacePtr<IRKPolygon> polygon = PolygonOf(drawing);
    if (!polygon)
        return Nothing(status);
    if (add(drawing, polygon, r))
        Changed(drawing);
    return Nothing(status);
}

RKScriptStatus& ClearDraw(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t count,
                          const RKScriptValue& thisValue)
{
    PLXFrame* frame = nullptr;
    RKInterfacePtr<IRKGfxPolygon> drawing = DrawingFor(thisValue, count, 0, false, frame);
    if (drawing) {
        if (RKInterfacePtr<IRKPolygon> polygon = drawing->GetPolygon())
            polygon->RemoveAllContours();
        Changed(drawing);
    }
    return Nothing(status);
}

RKScriptStatus& DrawLine(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                         const RKScriptValue& thisValue)
{
    PLXFrame* frame = FrameOf(thisValue);
    if (!frame || !args || count < 2)
        return Nothing(status);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int32_t used = PointAt(args, count, 0, x1, y1);
    if (!used || !PointAt(args, count, used, x2, y2))
        return Nothing(status);
    RKInterfacePtr<IRKGfxPolygon> drawing = PLXFrameScript::GetDrawing(*frame, true);
    if (!drawing)
        return Nothing(status);
    const Mapping map(*frame);
    RKInterfacePtr<IRKPolygon> polygon = PolygonOf(drawing);
    if (!polygon)
        return Nothing(status);
    RKInterfacePtr<IRKContour> contour;
    polygon->AddNewContour(contour, true);
    if (contour) {
        contour->AddPoint(map.X(x1), map.Y(y1), RK_POINT_OPEN_START);
        contour->AddPoint(map.X(x2), map.Y(y2), RK_POINT_LINE);
    }
    Changed(drawing);
    return Nothing(status);
}

RKScriptStatus& DrawRectangle(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                              const RKScriptValue& thisValue)
{
    return DrawInRect(status, args, count, thisValue, 4, [](auto&, auto& polygon, const RKFloatRect& r) {
        RKInterfacePtr<IRKContour> contour;
        polygon->AddNewContour(contour, true);
        if (contour) {
            contour->AddPoint(r.left, r.top, RK_POINT_CLOSED_START);
            contour->AddPoint(r.right, r.top, RK_POINT_LINE);
            contour->AddPoint(r.right, r.bottom, RK_POINT_LINE);
            contour->AddPoint(r.left, r.bottom, RK_POINT_LINE);
        }
        return true;
    });
}

float PenWidth(RKInterfacePtr<IRKGfxPolygon>& drawing)
{
    RKInterfacePtr<IRKVectorPenProperties> pen = drawing->GetPen();
    return pen ? pen->GetWidth() : 0.0f;
}

RKScriptStatus& DrawEllipse(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                            const RKScriptValue& thisValue)
{
    return DrawInRect(status, args, count, thisValue, 4, [&](auto& drawing, auto& polygon, const RKFloatRect& r) {
        const uint32_t style = std::min(count >= 5 ? uint32_t(args[4].ToInteger()) : 0u, 3u);
        const float width = PenWidth(drawing);
        if (RKInterfacePtr<IRKPolygonCreator> creator = Creator())
            creator->AddCurveShape(polygon, &r, int32_t(style), &width);
        return true;
    });
}

RKScriptStatus& DrawRoundRectangle(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args,
                                   int32_t count, const RKScriptValue& thisValue)
{
    return DrawInRect(status, args, count, thisValue, 5, [&](auto&, auto& polygon, const RKFloatRect& r) {
        const float radius = float(std::fabs(args[4].ToNumber()));
        const RKFloatPoint radii(radius, radius);
        if (RKInterfacePtr<IRKPolygonCreator> creator = Creator())
            creator->AddRoundedRectangle(polygon, &r, &radii, false);
        return true;
    });
}

// Stars and regular polygons: built apart, then fitted to the rectangle.
template <bool Star>
RKScriptStatus& DrawBuilt(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    return DrawInRect(status, args, count, thisValue, 5, [&](auto&, auto& polygon, const RKFloatRect& r) {
        RKInterfacePtr<IRKPolygonCreator> creator = Creator();
        auto built = RKMakeInstance<IRKPolygon>(CLSID_RKPolygon, IID_IRKPolygon);
        if (!creator || !built)
            return false;
        // Counts are taken unsigned, so a negative one is the largest.
        const uint32_t n = uint32_t(args[4].ToInteger());
        if (Star) {
            const double ratio = std::fabs(count >= 6 ? args[5].ToNumber() : 0.5);
            creator->AddStar(built, &r, int32_t(std::clamp(n, 2u, 100u)), RKSaturate(ratio * 100.0));
        } else {
            creator->AddRegularPolygon(built, &r, int32_t(std::clamp(n, 3u, 50u)));
        }
        FitInto(polygon, built, r);
        return true;
    });
}

// Contour 0 of the frame's drawing (made first when asked), or none.
RKInterfacePtr<IRKContour> FirstContour(PLXFrame& frame, bool create, RKInterfacePtr<IRKGfxPolygon>& drawing)
{
    drawing = PLXFrameScript::GetDrawing(frame, create);
    RKInterfacePtr<IRKPolygon> polygon = drawing ? drawing->GetPolygon() : RKInterfacePtr<IRKPolygon>();
    return polygon ? ContourZero(polygon) : RKInterfacePtr<IRKContour>();
}

// AddPoint and MovePoint: an index, then a point.
template <bool Add>
RKScriptStatus& EditPoint(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                          const RKScriptValue& thisValue)
{
    PLXFrame* frame = FrameOf(thisValue);
    double x = 0, y = 0;
    if (!frame || !args || count < 2 || !PointAt(args, count, 1, x, y))
        return Nothing(status);
    RKInterfacePtr<IRKGfxPolygon> drawing;
    RKInterfacePtr<IRKContour> contour = FirstContour(*frame, Add, drawing);
    if (!contour)
        return Nothing(status);
    const Mapping map(*frame);
    const float px = map.X(x), py = map.Y(y);
    const int32_t points = contour->GetPointCount();
    int32_t index = args[0].ToInteger();
    if (Add) {
        if (index == -1 || index == points)
            contour->AddPoint(px, py, RK_POINT_LINE);
        else if (index >= 0 && index < points)
            contour->InsertPoint(contour->GetPointId(index), px, py, RK_POINT_LINE);
        else
            return Nothing(status);
    } else {
        if (index == -1)
            index = points - 1;
        if (uint32_t(index) >= uint32_t(points))
            return Nothing(status);
        contour->SetPoint(contour->GetPointId(index), &px, &py, nullptr);
    }
    Changed(drawing);
    return Nothing(status);
}

RKScriptStatus& RemovePoint(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                            const RKScriptValue& thisValue)
{
    PLXFrame* frame = FrameOf(thisValue);
    if (!frame)
        return Nothing(status);
    RKInterfacePtr<IRKGfxPolygon> drawing;
    RKInterfacePtr<IRKContour> contour = FirstContour(*frame, false, drawing);
    if (!contour)
        return Nothing(status);
    int32_t index = count >= 1 && args ? args[0].ToInteger() : -1;
    if (index == -1)
        index = contour->GetPointCount() - 1;
    // The first point stays.
    if (index > 0 && index < contour->GetPointCount()) {
        contour->RemovePointAt(index);
        Changed(drawing);
    }
    return Nothing(status);
}

// The colour forms, as the sub-vector polygon reads them; alpha -1: none given.
void ColourArguments(const RKScriptValue* args, int32_t count, int32_t& colour, int32_t& alpha)
{
    uint16_t translucency = PLXSubVectorPolygon::kUnchanged;
    PLXSubVectorPolygon::ParseColourArguments(args, count, colour, translucency);
    alpha = translucency == PLXSubVectorPolygon::kUnchanged ? -1 : int32_t(translucency);
}

// The drawing a colour method changes, with its colour and alpha; none
// without a frame or an argument.
RKInterfacePtr<IRKGfxPolygon> ColourDrawing(const RKScriptValue& thisValue, const RKScriptValue* args, int32_t count,
                                            int32_t& colour, int32_t& alpha)
{
    PLXFrame* frame = nullptr;
    RKInterfacePtr<IRKGfxPolygon> drawing = DrawingFor(thisValue, args ? count : 0, 1, true, frame);
    colour = 0;
    alpha = -1;
    if (drawing)
        ColourArguments(args, count, colour, alpha);
    return drawing;
}

RKInterfacePtr<IRKVectorBrushProperties> NewBrush()
{
    return RKMakeInstance<IRKVectorBrushProperties>(CLSID_RKVectorBrushProperties, IID_IRKVectorBrushProperties);
}

// The drawing's pen or brush for a colour change: made when there is none,
// given the colour's fill, or taken away by colour -1.
template <class T>
RKInterfacePtr<T> Recoloured(RKInterfacePtr<T> item, RKInterfacePtr<T> (*make)(), int32_t colour, int32_t alpha)
{
    if (!item)
        item = make();
    if (colour == -1)
        item.Release();
    else if (item)
        item->SetFill(ColourFill(colour, alpha));
    return item;
}

RKScriptStatus& SetLineColour(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                              const RKScriptValue& thisValue)
{
    int32_t colour = 0, alpha = -1;
    RKInterfacePtr<IRKGfxPolygon> drawing = ColourDrawing(thisValue, args, count, colour, alpha);
    if (!drawing)
        return Nothing(status);
    RKInterfacePtr<IRKVectorPenProperties> pen = Recoloured(drawing->GetPen(), NewPen, colour, alpha);
    if (pen) {
        RKInterfacePtr<IRKVectorPenProperties2> pen2 = Pen2Of(pen);
        if (pen2 && !pen2->GetStyle()) {
            RKInterfacePtr<IRKVectorPenStyle> style = NewStyle(1);
            pen2->SetStyle(style);
        }
    }
    drawing->SetPen(pen.Get());
    Changed(drawing);
    return Nothing(status);
}

RKScriptStatus& SetFillColour(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                              const RKScriptValue& thisValue)
{
    int32_t colour = 0, alpha = -1;
    RKInterfacePtr<IRKGfxPolygon> drawing = ColourDrawing(thisValue, args, count, colour, alpha);
    if (!drawing)
        return Nothing(status);
    RKInterfacePtr<IRKVectorBrushProperties> brush = Recoloured(drawing->GetBrush(), NewBrush, colour, alpha);
    drawing->SetBrush(brush.Get());
    Changed(drawing);
    return Nothing(status);
}

RKScriptStatus& SetLineStyle(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                             const RKScriptValue& thisValue)
{
    PLXFrame* frame = nullptr;
    RKInterfacePtr<IRKGfxPolygon> drawing = DrawingFor(thisValue, args ? count : 0, 1, true, frame);
    if (!drawing)
        return Nothing(status);
    const int32_t width = args[0].ToInteger();
    RKInterfacePtr<IRKVectorPenProperties> pen = drawing->GetPen();
    if (!pen)
        pen = NewPen();
    if (width == -1) {
        pen.Release();
    } else if (pen) {
        pen->SetWidth(float(width));
        RKInterfacePtr<IRKVectorPenProperties2> pen2 = Pen2Of(pen);
        if (count >= 2 && pen2) {
            RKInterfacePtr<IRKVectorPenStyle> style(pen2->GetStyle());
            if (!style)
                style = NewStyle(1);
            if (style) {
                const int32_t kind = args[1].ToInteger();
                const uint32_t code = kind == 1 ? 2u : kind == 2 ? 4u : 1u;
                style->SetKind(code);
                if (code == 4)
                    style->SetNibValue(0.0f);
                float length = count >= 3 ? float(args[2].ToNumber()) : 0.0f;
                if (length == 0.0f)
                    length = float(width);
                const float spacing = count >= 4 ? float(args[3].ToNumber()) : 0.0f;
                if (length > 0.0f) {
                    const float pattern[2] = {length, spacing};
                    style->SetDashes(pattern, 2, 0.0f, 0);
                }
                pen2->SetStyle(style);
            }
        }
    }
    drawing->SetPen(pen.Get());
    Changed(drawing);
    return Nothing(status);
}

// ---- questions

// The question frame's test manager, or none.
PLXCBTManager* QuestionManager(const RKScriptValue& thisValue, PLXFrame*& frame)
{
    frame = FrameOf(thisValue);
    if (!frame || frame->GetClassId() != PLXFrame::kQuestionClass)
        return nullptr;
    auto* page = dynamic_cast<PLXPage*>(frame->GetPage());
    PLXPublication* publication = page ? page->GetPublication() : nullptr;
    return publication ? publication->GetTestManager() : nullptr;
}

enum class Reading { Value, Correct, Incorrect, Possible };

template <Reading What>
RKScriptStatus& Read(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    PLXFrame* frame = nullptr;
    PLXCBTManager* manager = QuestionManager(thisValue, frame);
    PLXCBTManager::Question* q = manager ? manager->FindQuestion(frame->GetObjectCode()) : nullptr;
    if (!q)
        return Nothing(status);
    switch (What) {
    case Reading::Value:
        return Answer(status, context, RKScriptValue(q->value));
    case Reading::Correct:
        return Answer(status, context, RKScriptValue::MakeBoolean(q->correct));
    case Reading::Incorrect:
        return Answer(status, context, RKScriptValue::MakeBoolean(q->incorrect));
    case Reading::Possible:
        return Answer(status, context, RKScriptValue(q->possible));
    }
    return Nothing(status);
}

enum class Change { Confirm, Reset, SetAnswer, ResetAnswer };

template <Change What>
RKScriptStatus& Drive(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* args, int32_t count,
                      const RKScriptValue& thisValue)
{
    PLXFrame* frame = nullptr;
    PLXCBTManager* manager = QuestionManager(thisValue, frame);
    if (!manager)
        return Nothing(status);
    const PLXObjectCode code = frame->GetObjectCode();
    PLXRecursiveObjectContainer* place = frame->GetPageInstance();
    switch (What) {
    case Change::Confirm:
        manager->ConfirmQuestion(code, place);
        break;
    case Change::Reset:
        manager->ResetQuestion(code, place);
        break;
    case Change::SetAnswer:
    case Change::ResetAnswer:
        if (count < 1 || !args)
            break;
        if (What == Change::SetAnswer)
            manager->SetUserAnswer(code, args[0].ToInteger() - 1, place);
        else
            manager->ResetUserAnswer(code, args[0].ToInteger() - 1, place);
        break;
    }
    return Nothing(status);
}

} // namespace PLXFrameScriptCalls

const PLXScriptMethodEntry PLXFrameScript::MethodTable[] = {
    {"AddPoint", PLXFrameScriptCalls::EditPoint<true>, 0, 1348},
    {"ClearDraw", PLXFrameScriptCalls::ClearDraw, 0, 1347},
    {"DrawEllipse", PLXFrameScriptCalls::DrawEllipse, 0, 1346},
    {"DrawLine", PLXFrameScriptCalls::DrawLine, 0, 1345},
    {"DrawRectangle", PLXFrameScriptCalls::DrawRectangle, 0, 1344},
    {"DrawRegPoly", PLXFrameScriptCalls::DrawBuilt<false>, 0, 1343},
    {"DrawRoundRectangle", PLXFrameScriptCalls::DrawRoundRectangle, 0, 1342},
    {"DrawStar", PLXFrameScriptCalls::DrawBuilt<true>, 0, 1341},
    {"MovePoint", PLXFrameScriptCalls::EditPoint<false>, 0, 1340},
    {"RemovePoint", PLXFrameScriptCalls::RemovePoint, 0, 1339},
    {"SetFillColour", PLXFrameScriptCalls::SetFillColour, 0, 1338},
    {"SetLineColour", PLXFrameScriptCalls::SetLineColour, 0, 1337},
    {"SetLineStyle", PLXFrameScriptCalls::SetLineStyle, 0, 1336},
    {"GetQuestionValue", PLXFrameScriptCalls::Read<PLXFrameScriptCalls::Reading::Value>, 1, 42},
    {"GetQuestionCorrect", PLXFrameScriptCalls::Read<PLXFrameScriptCalls::Reading::Correct>, 1, 45},
    {"GetQuestionIncorrect", PLXFrameScriptCalls::Read<PLXFrameScriptCalls::Reading::Incorrect>, 1, 46},
    {"GetQuestionPossible", PLXFrameScriptCalls::Read<PLXFrameScriptCalls::Reading::Possible>, 1, 44},
    {"ConfirmQuestion", PLXFrameScriptCalls::Drive<PLXFrameScriptCalls::Change::Confirm>, 0, 51},
    {"ResetQuestion", PLXFrameScriptCalls::Drive<PLXFrameScriptCalls::Change::Reset>, 0, 50},
    {"SetUserAnswer", PLXFrameScriptCalls::Drive<PLXFrameScriptCalls::Change::SetAnswer>, 0, 47},
    {"ResetUserAnswer", PLXFrameScriptCalls::Drive<PLXFrameScriptCalls::Change::ResetAnswer>, 0, 49},
    {nullptr, nullptr, 0, 0},
};

RKInterfacePtr<IRKGfxPolygon> PLXFrameScript::GetDrawing(PLXFrame& frame, bool create)
{
    using namespace PLXFrameScriptCalls;
    RKInterfacePtr<IRKGfxPolygon> drawing;
    if (frame.Drawing()) {
        frame.Drawing().QueryInto(IID_IRKGfxPolygon, drawing);
        return drawing;
    }
    if (!create)
        return drawing;
    auto object = RKMakeInstance<IRKGfxObject>(CLSID_RKGfxPolygon, IID_IRKGfxObject);
    if (!object || !object.QueryInto(IID_IRKGfxPolygon, drawing) || !drawing)
        return RKInterfacePtr<IRKGfxPolygon>();
    frame.Drawing() = object;
    auto polygon = RKMakeInstance<IRKPolygon>(CLSID_RKPolygon, IID_IRKPolygon);
    drawing->SetPolygon(polygon.Get());
    drawing->SetUserValue(kDrawingSetting);
    drawing->RefreshCache();
    ShowDrawing(frame);
    RKInterfacePtr<IRKVectorPenProperties> pen = NewPen();
    auto ink = RKMakeInstance<IRKGfxFillColour>(CLSID_RKGfxFillColour, IID_IRKGfxFillColour);
    RKInterfacePtr<IRKGfxFill> inkFill;
    if (ink)
        ink.QueryInto(IID_IRKGfxFill, inkFill);
    if (pen) {
        pen->SetFill(inkFill);
        if (RKInterfacePtr<IRKVectorPenProperties2> pen2 = Pen2Of(pen)) {
            RKInterfacePtr<IRKVectorPenStyle> style = NewStyle(1);
            pen2->SetStyle(style);
        }
        pen->SetWidth(1.0f);
    }
    drawing->SetPen(pen.Get());
    return drawing;
}

void PLXFrameScript::ShowDrawing(PLXFrame& frame)
{
    IPLXObjectGraphicsSession* session = frame.GetGraphicsSession();
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    if (!context || !frame.Drawing())
        return;
    context->AddGfxObject(frame.Drawing().Get());
    frame.Drawing()->Show(true);
}
