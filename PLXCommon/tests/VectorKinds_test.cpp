// Sub-vector polygons (keyframes, blends, geometry, colours), vectors
// (child bounds, resizing) and animation paths (stored records, length
// table from the shape, script methods), read from writer-made records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXPlayerPath.h"
#include "PLXCommon/Objects/PLXPlayerSubVectorPolygon.h"
#include "PLXCommon/Objects/PLXPlayerVector.h"
#include "PLXCommon/Player/PLXContainerScriptMethods.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKVector/IRKPolygonExporter.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace VectorKindsTest {

const PLXClassRegistration g_registerPolygon(6, 2, &PLXPlayerSubVectorPolygon::Create);

using Props = PLXSubVectorPolygon::PLXSubVectorPolygonObjectProperties;

class VectorKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        RKTestRegisterGraphicsLibraries(player);
        IRKLibraryEntryPoint* e = RKGetVectorLibraryEntryPoint();
        player.RegisterLibrary(e);
        e->Release();
    }

    RKInterfacePtr<IRKPolygon> Square(float l, float t, float r, float b)
    {
        RKInterfacePtr<IRKPolygon> p;
        player.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
        RKInterfacePtr<IRKContour> c;
        p->AddNewContour(c, false);
        c->AddPoint(l, t, RK_POINT_CLOSED_START);
        c->AddPoint(r, t, RK_POINT_LINE);
        c->AddPoint(r, b, RK_POINT_LINE);
        c->AddPoint(l, b, RK_POINT_LINE);
        return p;
    }

    RKInterfacePtr<IRKVectorPenProperties> Pen(float width)
    {
        RKInterfacePtr<IRKVectorPenProperties> pen;
        player.CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties, pen);
        pen->SetWidth(width);
        return pen;
    }

    RKInterfacePtr<IRKVectorBrushProperties> Brush(uint32_t colour)
    {
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        player.CreateInstance(CLSID_RKVectorBrushProperties, IID_IRKVectorBrushProperties, brush);
        RKInterfacePtr<IRKGfxFillColour> fill;
        player.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, fill);
        fill->SetColour(colour);
        RKInterfacePtr<IRKGfxFill> f;
        fill.QueryInto(IID_IRKGfxFill, f);
        brush->SetFill(f);
        return brush;
    }

    static uint32_t FillColour(const RKInterfacePtr<IRKVectorBrushProperties>& brush)
    {
        RKInterfacePtr<IRKGfxFillColour> c;
        if (!brush || !brush->GetFill().QueryInto(IID_IRKGfxFillColour, c) || !c)
            return 0xFFFFFFFF;
        return c->GetColour();
    }

    std::unique_ptr<PLXPlayerSubVectorPolygon> Polygon()
    {
        return std::make_unique<PLXPlayerSubVectorPolygon>(PLXObjectCode(6, 2, 1));
    }

    void Key(PLXSubVectorPolygon& p, int32_t frame, RKInterfacePtr<IRKPolygon> shape, float pen, uint32_t colour,
             RKFloatPoint offset)
    {
        Props* props = p.GetSubVectorPolygonProperties();
        props->SetCurrentFrame(frame);
        props->SetFramePolygon(shape);
        props->SetFramePen(Pen(pen));
        props->SetFrameBrush(Brush(colour));
        props->SetStoredOffset(offset);
    }

    static RKFloatRect Bounds(const RKInterfacePtr<IRKPolygon>& p)
    {
        RKFloatRect r;
        p->GetBounds(r);
        return r;
    }

    PLXTestPlayer player;
};

} // namespace VectorKindsTest

using namespace VectorKindsTest;

TEST_F(VectorKinds, KeyframesAreLookedUpAndBlendedBetweenFrames)
{
    auto p = Polygon();
    p->GetSubVectorPolygonProperties()->Frames().clear();
    RKInterfacePtr<IRKPolygon> at0 = Square(0, 0, 10, 10), at10 = Square(0, 0, 30, 30);
    Key(*p, 0, at0, 2, 0x000000, RKFloatPoint(0, 0));
    Key(*p, 10, at10, 6, 0x0000FF, RKFloatPoint(100, 50));

    // Halfway: a new blended polygon, pen and brush, the offset halfway.
    RKInterfacePtr<IRKPolygon> mid = p->GetPolygonAtFrame(5);
    ASSERT_TRUE(mid);
    EXPECT_NE(mid.Get(), at0.Get());
    EXPECT_NE(mid.Get(), at10.Get());
    EXPECT_FLOAT_EQ(Bounds(mid).right, 20.0f);
    EXPECT_FLOAT_EQ(p->GetPenAtFrame(5)->GetWidth(), 4.0f);
    EXPECT_NEAR(double(FillColour(p->GetBrushAtFrame(5)) & 0xFFu), 127.5, 1.0);
    EXPECT_FLOAT_EQ(p->GetOffsetAtFrame(5).x, 50.0f);
    EXPECT_FLOAT_EQ(p->GetOffsetAtFrame(5).y, 25.0f);
    // On a keyframe: that keyframe's own polygon.
    EXPECT_EQ(p->GetPolygonAtFrame(10).Get(), at10.Get());
    // After the last: everything of the last.
    EXPECT_EQ(p->GetPolygonAtFrame(15).Get(), at10.Get());
    EXPECT_FLOAT_EQ(p->GetPenAtFrame(15)->GetWidth(), 6.0f);
    EXPECT_EQ(FillColour(p->GetBrushAtFrame(15)), 0x0000FFu);
    EXPECT_FLOAT_EQ(p->GetOffsetAtFrame(15).x, 100.0f);

    // A single keyframe at 10: before it the shape and offset, no pen, no brush.
    auto single = Polygon();
    single->GetSubVectorPolygonProperties()->Frames().clear();
    Key(*single, 10, at10, 6, 0x0000FF, RKFloatPoint(7, 8));
    EXPECT_EQ(single->GetPolygonAtFrame(3).Get(), at10.Get());
    EXPECT_FLOAT_EQ(single->GetOffsetAtFrame(3).x, 7.0f);
    EXPECT_FALSE(single->GetPenAtFrame(3));
    EXPECT_FALSE(single->GetBrushAtFrame(3));
    EXPECT_TRUE(single->GetPenAtFrame(12));
    EXPECT_TRUE(single->GetBrushAtFrame(12));

    // Frame -1: pen and brush as frame 0, polygon and offset look for -1.
    EXPECT_FLOAT_EQ(p->GetPenAtFrame(-1)->GetWidth(), 2.0f);
    EXPECT_EQ(p->GetPolygonAtFrame(-1).Get(), at0.Get()); // only a next keyframe
    EXPECT_FLOAT_EQ(p->GetOffsetAtFrame(-1).x, 0.0f);

    // A record with an offset only is no keyframe but bounds the search.
    Props* props = p->GetSubVectorPolygonProperties();
    props->SetCurrentFrame(4);
    props->SetStoredOffset(RKFloatPoint(99, 99));
    RKInterfacePtr<IRKPolygon> at5 = p->GetPolygonAtFrame(5);
    EXPECT_EQ(at5.Get(), at10.Get()); // previous (4) has no polygon, next (10) has
    // On the offset-only record itself: a blend of the keyframes around it.
    EXPECT_FLOAT_EQ(Bounds(p->GetPolygonAtFrame(4)).right, 18.0f);
}

TEST_F(VectorKinds, MovingToAFrameStoresAMoveMadeOnAKeyframe)
{
    auto p = Polygon();
    p->GetSubVectorPolygonProperties()->Frames().clear();
    Key(*p, 0, Square(0, 0, 10, 10), 2, 0, RKFloatPoint(0, 0));
    Key(*p, 10, Square(0, 0, 10, 10), 2, 0, RKFloatPoint(100, 0));
    p->SetOffset(5, 6); // moved while on frame 0
    p->SetFrame(10);
    EXPECT_FLOAT_EQ(p->GetOffset().x, 100.0f);
    Props* props = p->GetSubVectorPolygonProperties();
    props->SetCurrentFrame(0);
    EXPECT_FLOAT_EQ(props->GetStoredOffset().x, 5.0f);
    EXPECT_FLOAT_EQ(props->GetStoredOffset().y, 6.0f);
    p->SetFrame(5);
    EXPECT_FLOAT_EQ(p->GetOffset().x, 52.5f);

    // Copies keep the frame numbers.
    auto copy = Polygon();
    props->SetCurrentFrame(30);
    props->SetFramePolygon(Square(0, 0, 1, 1));
    Props clone;
    clone.Frames().clear();
    clone.CopyFrom(*props);
    std::vector<int32_t> frames;
    for (const auto& r : clone.Frames())
        frames.push_back(r.frame);
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 10, 30}));
    EXPECT_NE(clone.Frames()[0].polygon.Get(), props->Frames()[0].polygon.Get());
}

TEST_F(VectorKinds, BoundsFitAndDisplaySetters)
{
    auto p = Polygon();
    Key(*p, 0, Square(0, 0, 10, 10), 4, 0, RKFloatPoint(0, 0));
    RKFloatRect r;
    ASSERT_TRUE(p->GetBounds(r, true));
    EXPECT_FLOAT_EQ(r.left, -2.0f);
    EXPECT_FLOAT_EQ(r.top, -2.0f);
    EXPECT_FLOAT_EQ(r.right, 12.0f);
    EXPECT_FLOAT_EQ(r.bottom, 12.0f);
    p->SetAngles(0, 0, float(M_PI / 2));
    ASSERT_TRUE(p->GetBounds(r, true));
    EXPECT_NEAR(r.Width(), 14.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(r.left + r.right), 14.0f - 4.0f, 1e-3f); // rotated about the origin
    p->SetAngles(0, 0, 0);

    // Scale flags follow the values; unchanged values keep the transform.
    p->SetScale(1.0f, 2.0f);
    EXPECT_EQ(p->GetDisplayData().GetFlags() & (PLXDisplayData::kScaleX | PLXDisplayData::kScaleY),
              PLXDisplayData::kScaleY);
    p->SetScale(1.0f, 1.0f);
    EXPECT_EQ(p->GetDisplayData().GetFlags() & PLXDisplayData::kScaleY, 0u);
    p->UpdateTransform();
    p->SetScale(1.0f, 1.0f);
    EXPECT_TRUE(p->IsTransformValid());
    p->SetSkew(0.0015f, 0);
    EXPECT_EQ(p->GetDisplayData().GetSkewX(), 1);
    p->SetSkew(-0.0019f, 0);
    EXPECT_EQ(p->GetDisplayData().GetSkewX(), -1);

    // A shape of zero width keeps scale 1 across and is centred.
    auto flat = Polygon();
    Key(*flat, 0, Square(5, 0, 5, 10), 0, 0, RKFloatPoint(0, 0));
    flat->FitToRect(RKFloatRect(100, 100, 140, 120), false);
    EXPECT_FLOAT_EQ(flat->GetDisplayData().GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(flat->GetDisplayData().GetScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(flat->GetOffset().x, 120.0f);
    EXPECT_FLOAT_EQ(flat->GetOffset().y, 110.0f);
}

// One polygon's bounds taken after each change of its placement, against a
// fresh polygon given the same display values and measured once.
TEST_F(VectorKinds, BoundsFollowEveryChangeOfPlacement)
{
    struct Step {
        const char* what;
        void (*change)(PLXSubVectorPolygon&);
    } steps[] = {
        {"moved", [](PLXSubVectorPolygon& q) { q.SetOffset(30.0f, -7.0f); }},
        {"scaled", [](PLXSubVectorPolygon& q) { q.SetScale(2.0f, 0.5f); }},
        {"turned", [](PLXSubVectorPolygon& q) { q.SetAngles(0, 0, 0.6f); }},
        {"skewed", [](PLXSubVectorPolygon& q) { q.SetSkew(0.3f, 0); }},
        {"moved again", [](PLXSubVectorPolygon& q) { q.SetOffset(-4.0f, 12.0f); }},
        {"unchanged", [](PLXSubVectorPolygon& q) { q.SetOffset(-4.0f, 12.0f); }},
        {"turned back", [](PLXSubVectorPolygon& q) { q.SetAngles(0, 0, 0); }},
    };
    auto p = Polygon();
    Key(*p, 0, Square(0, 0, 20, 10), 2, 0, RKFloatPoint(0, 0));
    RKFloatRect r;
    ASSERT_TRUE(p->GetBounds(r, true));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*p);
        ASSERT_TRUE(p->GetBounds(r, true));
        auto fresh = Polygon();
        Key(*fresh, 0, Square(0, 0, 20, 10), 2, 0, RKFloatPoint(0, 0));
        fresh->SetDisplayData(p->GetDisplayData());
        RKFloatRect e;
        ASSERT_TRUE(fresh->GetBounds(e, true));
        EXPECT_EQ(r, e);
    }
}

TEST_F(VectorKinds, ColourArgumentsAndColours)
{
    struct Case {
        std::vector<RKScriptValue> args;
        int32_t colour;
        uint16_t translucency;
    };
    const Case cases[] = {
        {{RKScriptValue("green")}, 0x00FF00, 0xFFFF},
        {{RKScriptValue("#102030")}, 0x302010, 0xFFFF},
        {{RKScriptValue("nocolour")}, 0, 0xFFFF},
        {{}, 0, 0xFFFF},
        {{RKScriptValue(255), RKScriptValue(0), RKScriptValue(0), RKScriptValue(50)}, 0x0000FF, 128},
        {{RKScriptValue(300), RKScriptValue(-5), RKScriptValue(1)}, 0x0100FF, 0xFFFF},
        {{RKScriptValue(-1)}, -1, 0xFFFF},
        {{RKScriptValue(0x123456), RKScriptValue(100)}, 0x123456, 0},
        {{RKScriptValue(0x123456), RKScriptValue(-100)}, 0x123456, 0},
        {{RKScriptValue(1), RKScriptValue(1e30)}, 1, 0},
    };
    for (const Case& c : cases) {
        int32_t colour = 7;
        uint16_t t = 7;
        PLXSubVectorPolygon::ParseColourArguments(c.args.data(), int32_t(c.args.size()), colour, t);
        EXPECT_EQ(colour, c.colour) << c.args.size();
        EXPECT_EQ(t, c.translucency) << c.args.size();
    }

    auto p = Polygon();
    Key(*p, 0, Square(0, 0, 10, 10), 1, 0x000000, RKFloatPoint());
    p->SetFillColour(0x00FF00, PLXSubVectorPolygon::kUnchanged);
    EXPECT_EQ(FillColour(p->GetBrush()), 0x00FF00u);
    p->SetFillColour(-1, PLXSubVectorPolygon::kUnchanged);
    EXPECT_FALSE(p->GetBrush());
    // A pen without a style gets one of kind 1.
    p->SetLineColour(0x0000FF, 128);
    RKInterfacePtr<IRKVectorPenProperties2> pen2;
    ASSERT_TRUE(p->GetPen().QueryInto(IID_IRKVectorPenProperties2, pen2));
    ASSERT_NE(pen2->GetStyle(), nullptr);
    EXPECT_EQ(pen2->GetStyle()->GetKind(), 1u);
    EXPECT_EQ(pen2->GetFill()->GetOpacity(), 128);
    // A frame without a keyframe gets a record holding only the brush.
    p->SetFrame(7);
    p->SetFillColour(0x112233, PLXSubVectorPolygon::kUnchanged);
    Props* props = p->GetSubVectorPolygonProperties();
    props->SetCurrentFrame(7);
    EXPECT_FALSE(props->HasFramePolygon());
    EXPECT_TRUE(props->FindFrame().brush);

    // The actions: 2500 with a value, 2501 by a variable is not reachable
    // without a scope and is ignored.
    PLXMultiObjectVariableAction action;
    action.SetTarget(p->GetObjectCode());
    action.SetActionCode(2500);
    action.SetParameter(0x445566);
    p->SetFrame(0);
    EXPECT_EQ(p->ReceiveAction(&action, nullptr), 1);
    EXPECT_EQ(FillColour(p->GetBrush()), 0x445566u);
}

TEST_F(VectorKinds, KeyframesReadFromTheFramesFolder)
{
    PLXWrittenFolder folder(0x5000110, R"(  polygon 6/2/4
    name "shape"
    frames
      keyframe 0 offset 10 20 pen 2 0x0000FF fill 0x00FF00
        contour closed 0 0 10 0 10 10 0 10
      keyframe 12 offset 30 20 fill 0x00FF00
        contour closed 0 0 20 0 20 20 0 20
      keyframe 30
        contour open 0 0 c 10 0 c 20 10 20 20
)");
    auto p = Polygon();
    p.reset(new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, 4)));
    ASSERT_NO_THROW(p->Read(folder.File()));
    Props* props = p->GetSubVectorPolygonProperties();
    ASSERT_EQ(props->Frames().size(), 3u);
    EXPECT_EQ(props->Frames()[1].frame, 12);
    // The block's origin moved into the polygon; the record keeps (0, 0).
    EXPECT_FLOAT_EQ(Bounds(props->Frames()[0].polygon).left, 10.0f);
    EXPECT_FLOAT_EQ(Bounds(props->Frames()[1].polygon).left, 30.0f);
    EXPECT_FLOAT_EQ(props->Frames()[0].offset.x, 0.0f);
    EXPECT_TRUE(props->Frames()[0].pen);
    EXPECT_FALSE(props->Frames()[1].pen);
    EXPECT_EQ(FillColour(props->Frames()[1].brush), 0x00FF00u);
    EXPECT_STREQ(p->GetTypeName(), "Polygon");

    // A count above the folders there, a frame folder too short for its
    // number and an empty block: the list ends, the read goes on.
    PLXWrittenFolder damaged(0x5000110, R"(  polygon 6/2/5
    name "shape"
    frames count 3
      keyframe 0
        contour closed 0 0 10 0 10 10
    entry keyless
      data u16 7
)");
    auto q = std::make_unique<PLXPlayerSubVectorPolygon>(PLXObjectCode(6, 2, 5));
    EXPECT_NO_THROW(q->Read(damaged.File()));
    EXPECT_EQ(q->GetSubVectorPolygonProperties()->Frames().size(), 1u);
}

TEST_F(VectorKinds, VectorChildBoundsAndResizing)
{
    PLXPlayerVector v(PLXObjectCode(1, 10, 1));
    auto* a = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, 2));
    auto* b = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, 3));
    Key(*a, 0, Square(-5, -5, 5, 5), 0, 0, RKFloatPoint(-5, 0));
    Key(*b, 0, Square(-5, -5, 5, 5), 0, 0, RKFloatPoint(5, 0));
    a->SetOffset(-5, 0);
    b->SetOffset(5, 0);
    v.AddChild(a, nullptr);
    v.AddChild(b, nullptr);
    v.RecomputeChildBounds();
    EXPECT_EQ(v.GetChildBounds(), RKFloatRect(-10, -5, 10, 5));
    EXPECT_EQ(v.GetBoundsAdjust(), RKFloatRect(0, 0, 0, 0));

    v.SetRect(RKRect(0, 0, 20, 10), false);
    v.SetRect(RKRect(0, 0, 40, 10), false);
    EXPECT_FLOAT_EQ(a->GetDisplayData().GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(a->GetDisplayData().GetScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(a->GetOffset().x, -10.0f);
    EXPECT_FLOAT_EQ(b->GetOffset().x, 10.0f);
    EXPECT_EQ(v.Rect(), RKRect(0, 0, 40, 10));
    // Same size elsewhere: the children stay, only the rectangle moves.
    v.SetRect(RKRect(100, 100, 140, 110), false);
    EXPECT_FLOAT_EQ(a->GetOffset().x, -10.0f);
    EXPECT_EQ(v.Rect(), RKRect(100, 100, 140, 110));
    EXPECT_STREQ(v.GetTypeName(), "Vector");

    // Zero width: left and right stay, only the height scales.
    PLXPlayerVector thin(PLXObjectCode(1, 10, 4));
    auto* line = new PLXPlayerSubVectorPolygon(PLXObjectCode(6, 2, 5));
    Key(*line, 0, Square(0, -5, 0, 5), 0, 0, RKFloatPoint());
    thin.AddChild(line, nullptr);
    thin.SetRect(RKRect(0, 0, 10, 10), false);
    const RKRect before = thin.Rect();
    thin.SetRect(RKRect(50, 0, 90, 20), false);
    EXPECT_EQ(thin.Rect().left, before.left);
    EXPECT_EQ(thin.Rect().right, before.right);
    EXPECT_EQ(thin.Rect().bottom, 20);
    EXPECT_FLOAT_EQ(line->GetDisplayData().GetScaleY(), 2.0f);
}

TEST_F(VectorKinds, VectorRecordsAtBothSidesOfTheAdjustGate)
{
    const char* body = R"(  vectorobject 1/10/1
    properties
      bounds -10.5 -5 10 5.25
      hotspot 1
      adjust 1 2 3 4
    name "v"
)";
    for (uint32_t version : {0x500003Fu, 0x5000040u}) {
        PLXWrittenFolder folder(version, body);
        PLXPlayerVector v(PLXObjectCode(1, 10, 1));
        ASSERT_NO_THROW(v.Read(folder.File())) << version;
        PLXPlayerVectorProperties* p = v.GetPlayerVectorProperties();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->designBounds, RKFloatRect(-10.5f, -5, 10, 5.25f));
        EXPECT_EQ(p->isHotspot, 1);
        EXPECT_EQ(p->boundsAdjust, version < 0x5000040 ? RKFloatRect(1, 0, -1, 0) : RKFloatRect(1, 2, 3, 4));
        EXPECT_TRUE(p->templateIdentifier.IsEmpty());
        EXPECT_STREQ(v.GetTypeName(), "Hotspot");
    }
}

TEST_F(VectorKinds, PathReadsItsRecordAndMeasuresItsShape)
{
    PLXWrittenFolder folder(0x5000110, R"(  path 1/11/1
    properties
      graphical
        rect 0 0 100 100
      rotation 0.25
      skew 1500 -250
      storedrect 1 2 3 4
    name "route"
    polygon 6/2/2
      frames
        keyframe 0
          contour open 0 0 100 0 100 100
)");
    PLXPlayerPath path(PLXObjectCode(1, 11, 1));
    ASSERT_NO_THROW(path.Read(folder.File()));
    PLXPath::PLXPathProperties* props = path.GetPathProperties();
    ASSERT_NE(props, nullptr);
    EXPECT_FLOAT_EQ(props->rotation, 0.25f);
    EXPECT_FLOAT_EQ(props->skewX, 1.5f);
    EXPECT_FLOAT_EQ(props->skewY, -0.25f);
    EXPECT_EQ(props->storedRect, RKRect(1, 2, 3, 4));
    path.BuildLengthTable();
    EXPECT_EQ(path.GetTotalLength(), 200);
    RKFloatPoint p;
    path.GetPositionAtLength(150, false, p);
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.y, 50.0f);
    EXPECT_STREQ(PLXContainerScriptMethods::GetTypeName(&path), "Path");

    // Skews keep whole numbers, their flags follow the floats.
    path.SetSkew(0.5f, 0);
    EXPECT_EQ(path.GetDisplay().GetSkewX(), 0);
    EXPECT_TRUE(path.GetDisplay().Has(PLXDisplayData::kSkewX));
    path.UpdateTransform();
    path.SetScale(1.0f, 1.0f);
    EXPECT_TRUE(path.IsTransformValid());
}

TEST_F(VectorKinds, PathShapeAfterTheChildrenGoesToThePolygonsCentred)
{
    PLXWrittenFolder folder(0x5000110, R"(  path 1/11/1
    properties
      graphical
        rect 0 0 100 100
    name "route"
    polygon 6/2/2
    pold offset 40 60
      contour closed 0 0 100 0 100 100 0 100
)");
    PLXPlayerPath path(PLXObjectCode(1, 11, 1));
    ASSERT_NO_THROW(path.Read(folder.File()));
    auto* child = dynamic_cast<PLXSubVectorPolygon*>(path.GetChildAt(0));
    ASSERT_NE(child, nullptr);
    RKFloatRect shape = path.GetShapeBounds();
    EXPECT_FLOAT_EQ(shape.left, -50.0f);
    EXPECT_FLOAT_EQ(shape.right, 50.0f);
    path.BuildLengthTable();
    EXPECT_EQ(path.GetTotalLength(), 400);

    // A record without the shape keeps the child's own contours.
    PLXWrittenFolder plain(0x5000110, R"(  path 1/11/2
    name "route"
    polygon 6/2/3
      frames
        keyframe 0
          contour open 0 0 30 40
)");
    PLXPlayerPath own(PLXObjectCode(1, 11, 2));
    ASSERT_NO_THROW(own.Read(plain.File()));
    own.BuildLengthTable();
    EXPECT_EQ(own.GetTotalLength(), 50);
}

// A packed record of a polyline file into the current frame: its shape, the
// tables' pen and fill by index, its origin as the offset; a record naming
// an entry outside the tables, or cut short, changes nothing.
TEST_F(VectorKinds, ImportFrameTakesARecordIntoTheCurrentFrame)
{
    RKInterfacePtr<IRKPolygonExporter> exporter;
    ASSERT_TRUE(player.CreateInstance(CLSID_RKPolygonExporter, IID_IRKPolygonExporter, exporter));
    const uint8_t* record = exporter->ExportPolygon(Square(0, 0, 20, 10), 0, 1, RKPoint(5 * 65536, -7 * 65536));
    ASSERT_NE(record, nullptr);
    const uint32_t size = uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 |
                          uint32_t(record[3]) << 24;
    const std::vector<uint8_t> bytes(record, record + size);
    exporter->ReleaseRecords();

    RKPolylinePens pens(1);
    player.CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties2, pens[0]);
    pens[0]->SetWidth(3.0f);
    RKPolylineFills fills;
    for (uint32_t colour : {0x0000FFu, 0x00FF00u}) {
        RKInterfacePtr<IRKGfxFill> f;
        Brush(colour)->GetFill().QueryInto(IID_IRKGfxFill, f);
        fills.push_back(f);
    }

    auto p = Polygon();
    Key(*p, 0, Square(0, 0, 1, 1), 1.0f, 0x000000, RKFloatPoint(0, 0));
    Key(*p, 8, Square(0, 0, 2, 2), 1.0f, 0x000000, RKFloatPoint(0, 0));
    p->SetFrame(8);
    p->ImportFrame(bytes.data(), size, pens, fills, 258);
    Props* props = p->GetSubVectorPolygonProperties();
    props->SetCurrentFrame(8);
    const RKFloatRect b = Bounds(props->GetFramePolygon());
    EXPECT_FLOAT_EQ(b.right - b.left, 20.0f);
    EXPECT_FLOAT_EQ(b.bottom - b.top, 10.0f);
    EXPECT_EQ(FillColour(props->GetFrameBrush()), 0x00FF00u);
    ASSERT_TRUE(props->GetFramePen());
    EXPECT_FLOAT_EQ(props->GetFramePen()->GetWidth(), 3.0f);
    EXPECT_FLOAT_EQ(props->GetStoredOffset().x, 5.0f);
    EXPECT_FLOAT_EQ(props->GetStoredOffset().y, -7.0f);
    EXPECT_FLOAT_EQ(p->GetOffset().x, 5.0f);
    // Frame 0 kept its own shape.
    props->SetCurrentFrame(0);
    EXPECT_FLOAT_EQ(Bounds(props->GetFramePolygon()).right, 1.0f);

    // A fill index past the table, and a record cut short: frame 8 stays.
    std::vector<uint8_t> outside = bytes;
    outside[6] = 2; // the second value (the fill index), low byte
    auto q = Polygon();
    Key(*q, 0, Square(0, 0, 2, 2), 1.0f, 0x000000, RKFloatPoint(0, 0));
    q->SetFrame(0);
    q->ImportFrame(outside.data(), size, pens, fills, 258);
    q->ImportFrame(bytes.data(), size - 1, pens, fills, 258);
    Props* qp = q->GetSubVectorPolygonProperties();
    qp->SetCurrentFrame(0);
    EXPECT_FLOAT_EQ(Bounds(qp->GetFramePolygon()).right, 2.0f);
    EXPECT_EQ(FillColour(qp->GetFrameBrush()), 0x000000u);
}
