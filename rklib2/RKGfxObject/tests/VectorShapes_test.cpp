// The vector image (elements drawn in order, each gradient over its own
// shape) and the polygon drawable (transform, painted extent, announcements,
// draw information), and a filled and stroked polygon against pycairo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/IRKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKGfxPolygon.h"
#include "rklib2/RKGfxObject/RKGfxVectorImage.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"

namespace {

class VectorShapesTest : public DrawablesTest {
protected:
    VectorShapesTest()
    {
        app.RegisterThread();
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        EXPECT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true));
    }
    ~VectorShapesTest() override
    {
        drawer.Release();
        app.UnregisterThread();
    }
    RKInterfacePtr<IRKPolygon> Polygon(std::initializer_list<RKFloatPoint> points)
    {
        RKInterfacePtr<IRKPolygon> p;
        app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
        RKInterfacePtr<IRKContour> c;
        p->AddNewContour(c, true);
        bool first = true;
        for (const RKFloatPoint& q : points) {
            c->AddPoint(q.x, q.y, first ? RK_POINT_CLOSED_START : RK_POINT_LINE);
            first = false;
        }
        return p;
    }
    RKInterfacePtr<IRKVectorBrushProperties> Brush(IRKUnknown* fill)
    {
        RKInterfacePtr<IRKVectorBrushProperties> b;
        drawer->CreateBrushProperties(b);
        b->SetFill(RKQueryInterface<IRKGfxFill>(fill, IID_IRKGfxFill));
        return b;
    }
    RKInterfacePtr<IRKGfxFillColour> Colour(uint32_t colour)
    {
        RKInterfacePtr<IRKGfxFillColour> f;
        app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, f);
        f->SetColour(colour);
        return f;
    }
    RKInterfacePtr<IRKVectorPenProperties> Pen(float width, uint32_t colour, int32_t join)
    {
        RKInterfacePtr<IRKVectorPenProperties> p;
        drawer->CreatePenProperties(p);
        p->SetWidth(width);
        p->SetJoinKind(join);
        p->SetFill(RKQueryInterface<IRKGfxFill>(Colour(colour).Get(), IID_IRKGfxFill));
        return p;
    }
    RKInterfacePtr<RKGfxPolygon> MakePolygon(IRKGfxDrawContextGroup* group, const RKRect& area)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxPolygon, IID_IRKGfxObject, object));
        RKInterfacePtr<RKGfxPolygon> p(dynamic_cast<RKGfxPolygon*>(object.Get()));
        sizes.push_back(MakeSize(area));
        if (group && p)
            EXPECT_TRUE(object->Init(group, sizes.back().Get()));
        closeDrawables.push_back(object);
        return p;
    }
    // A linear gradient from red to blue.
    RKInterfacePtr<IRKGfxFillGraduated> RedToBlue()
    {
        RKInterfacePtr<IRKGfxFillGraduated> g;
        app.CreateInstance(CLSID_RKGfxFillGraduated, IID_IRKGfxFillGraduated, g);
        const uint32_t colours[2] = {0x0000FF, 0xFF0000};
        const int32_t positions[2] = {0, 255};
        if (g) {
            g->SetColours(colours, 2);
            g->SetPositions(positions);
            g->SetShape(RK_GRADIENT_LINEAR);
        }
        return g;
    }
    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
        return v & 0xFFFFFF;
    }
    RKInterfacePtr<IRKVectorDraw> drawer;
    std::vector<RKInterfacePtr<IRKGfxObjectSize>> sizes;
};

class PolygonSizeListener : public RKUnknown, public virtual IRKGfxObjectSizeNotify {
public:
    void OnObjectSizeChanged(IRKGfxGetObjectSize* source) override
    {
        ++calls;
        last = source;
    }
    int calls = 0;
    IRKGfxGetObjectSize* last = nullptr;
};

} // namespace

TEST_F(VectorShapesTest, VectorImageElementsRoomAndSize)
{
    RKInterfacePtr<IRKGfxVectorImage> image;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxVectorImage, IID_IRKGfxVectorImage, image));
    auto* v = dynamic_cast<RKGfxVectorImage*>(image.Get());
    RKInterfacePtr<IRKGfxImage> asImage;
    ASSERT_TRUE(image.QueryInto(IID_IRKGfxImage, asImage));
    image->Reserve(3);
    for (int i = 0; i < 4; ++i) {
        RKVectorImageElement e;
        e.polygon = Polygon({{0, 0}, {float(i + 1), 0}, {0, 1}});
        image->AddElement(e);
    }
    EXPECT_EQ(v->GetCount(), 3);
    image->Reserve(2); // no more room needed: the count restarts
    EXPECT_EQ(v->GetCount(), 0);
    EXPECT_EQ(v->GetCapacity(), 3);
    RKVectorImageElement e;
    e.polygon = Polygon({{0, 0}, {9, 0}, {0, 9}});
    image->AddElement(e);
    RKFloatRect b;
    v->GetElement(0).polygon->GetBounds(b);
    EXPECT_EQ(b.right, 9.0f);
    image->SetSize(RKPoint(120, 80));
    RKRect r;
    asImage->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 120, 80));
    image->SetFlag(7);
    EXPECT_TRUE(v->GetStoredFlag());
    EXPECT_TRUE(asImage->Load());
    EXPECT_TRUE(asImage->Load());
    asImage->Unload();
    EXPECT_TRUE(asImage->IsLoaded());
    EXPECT_FALSE(asImage->IsPixelImage());
    EXPECT_FALSE(asImage->IsLive());
    asImage->Close();
    EXPECT_EQ(v->GetCount(), 0);
    EXPECT_EQ(v->GetCapacity(), 0);
}

TEST_F(VectorShapesTest, VectorImageDrawsInOrderWithPlacementsAndOwnGradients)
{
    RKInterfacePtr<IRKGfxVectorImage> image;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxVectorImage, IID_IRKGfxVectorImage, image));
    RKInterfacePtr<IRKGfxImage> asImage;
    image.QueryInto(IID_IRKGfxImage, asImage);
    RKInterfacePtr<IRKGfxFillGraduated> gradient = RedToBlue();
    ASSERT_TRUE(gradient);
    gradient->Prepare(RKRect(0, 0, 200, 200)); // the picture's, not the shape's
    image->Reserve(3);
    RKVectorImageElement red, green, graded;
    red.polygon = Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    red.brush = Brush(Colour(0x0000FF).Get());
    green.polygon = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    green.brush = Brush(Colour(0x00FF00).Get());
    green.matrix = std::make_unique<RKMatrix4x4>();
    (*green.matrix)[3] = 5;
    (*green.matrix)[7] = 5;
    green.matrix->SetFlags(RK_MATRIX_TRANSLATE_XY);
    graded.polygon = Polygon({{30, 0}, {40, 0}, {40, 10}, {30, 10}});
    graded.brush = Brush(gradient.Get());
    image->AddElement(red);
    image->AddElement(green);
    image->AddElement(graded);
    auto target = MakeTarget(48, 24, false);
    target->FillRect(target->GetRect(), 0);
    RKMatrix4x4 shift;
    shift[3] = 2;
    shift[7] = 2;
    shift.SetFlags(RK_MATRIX_TRANSLATE_XY);
    asImage->Draw(target.Get(), RKRect(), RKGfxTransformChain(shift), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 48, 24)), 255));
    EXPECT_EQ(Pixel(target.Get(), 3, 3), Stored(0x0000FF));
    EXPECT_EQ(Pixel(target.Get(), 10, 10), Stored(0x00FF00)); // later and placed: on top
    EXPECT_EQ(Pixel(target.Get(), 20, 20), Stored(0x0000FF));
    EXPECT_EQ(gradient->GetRect(), RKRect(30, 0, 40, 10));
    // Over its own 10 pixels the gradient runs from one colour to the other.
    // Over its own 10 rows the gradient runs from the second colour at the
    // top to the first at the bottom, whatever the picture's rectangle was.
    int32_t previous = -1;
    for (int32_t y = 2; y < 12; ++y) {
        const int32_t red = int32_t(Pixel(target.Get(), 36, y) >> 16);
        EXPECT_GT(red, previous) << y;
        previous = red;
    }
    EXPECT_LT(Pixel(target.Get(), 36, 2) >> 16, 8u);
    EXPECT_GT(Pixel(target.Get(), 36, 11) >> 16, 0xE0u);
}

TEST_F(VectorShapesTest, PolygonTransformExtentAndAnnouncements)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto shape = MakePolygon(root.Get(), RKRect(0, 0, 100, 100));
    ASSERT_TRUE(shape);
    RKInterfacePtr<IRKGfxPolygon> p;
    shape.QueryInto(IID_IRKGfxPolygon, p);
    RKInterfacePtr<IRKGfxGetObjectSize> source;
    ASSERT_TRUE(shape.QueryInto(IID_IRKGfxGetObjectSize, source));
    p->SetPolygon(Polygon({{10, 10}, {30, 10}, {30, 20}, {10, 20}}).Get());
    EXPECT_EQ(shape->GetPaintBounds(), RKFloatRect(10, 10, 30, 20));

    // A width-4 pen without a mitre grows the extent by 2.
    p->SetPen(Pen(4, 0, kRKJoinRound).Get());
    EXPECT_EQ(shape->GetPaintBounds(), RKFloatRect(8, 8, 32, 22));

    // Transforms: the identity clears the flag; the same matrix keeps it.
    RKMatrix4x4 move;
    move[3] = 50;
    move.SetFlags(RK_MATRIX_TRANSLATE_XY);
    p->SetTransform(RKGfxTransformChain(move));
    EXPECT_TRUE(shape->IsTransformed());
    EXPECT_EQ(shape->GetPaintBounds(), RKFloatRect(58, 8, 82, 22));
    p->SetTransform(RKGfxTransformChain(move));
    EXPECT_TRUE(shape->IsTransformed());
    p->SetTransform(RKGfxTransformChain());
    EXPECT_FALSE(shape->IsTransformed());
    p->SetTransform(RKGfxTransformChain(move)); // equal to the stored one: nothing changes
    EXPECT_FALSE(shape->IsTransformed());

    // Each announcement repaints every extent so far and tells the listeners.
    RKInterfacePtr<PolygonSizeListener> listener;
    listener.Attach(new PolygonSizeListener);
    source->AddSizeNotify(listener.Get());
    p->UpdateArea(true);
    EXPECT_EQ(source->GetObjectRect().GetRect(), RKFloatRect(8, 8, 32, 22));
    move[3] = 20;
    p->SetTransform(RKGfxTransformChain(move));
    p->UpdateArea(false);
    EXPECT_EQ(source->GetObjectRect().GetRect(), RKFloatRect(28, 8, 52, 22));
    // The first union takes in the empty area at the origin too.
    EXPECT_EQ(shape->GetAnnouncedArea(), RKFloatRect(0, 0, 52, 22));
    EXPECT_EQ(listener->calls, 2);
    EXPECT_EQ(listener->last, source.Get());
    source->RemoveSizeNotify(listener.Get());
    p->UpdateArea(false);
    EXPECT_EQ(listener->calls, 2);

    RKGfxDrawContextState state(nullptr);
    state.flags = 0xFF;
    shape->UpdateDrawState(state);
    EXPECT_EQ(state.flags, 0x22u);
    EXPECT_EQ(state.unclipped, 0);

    // An alpha-fill brush works on the whole target.
    RKInterfacePtr<IRKGfxFillAlpha> alpha;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxFillAlpha, IID_IRKGfxFillAlpha, alpha));
    p->SetBrush(Brush(alpha.Get()).Get());
    EXPECT_EQ(shape->GetPaintBounds(), RKFloatRect(-1000000, -1000000, 1000000, 100000));
    shape->UpdateDrawState(state);
    EXPECT_EQ(state.unclipped, 1);
    p->SetUserValue(-7);
    EXPECT_EQ(shape->GetUserValue(), -7);
    EXPECT_TRUE(p->GetBrush());
    EXPECT_EQ(p->GetPolygon().Get(), p->GetPolygonObject().Get() ? p->GetPolygon().Get() : nullptr);
}

TEST_F(VectorShapesTest, PolygonGradientSpansThePaintedExtent)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto shape = MakePolygon(root.Get(), RKRect(0, 0, 64, 48));
    RKInterfacePtr<IRKGfxPolygon> p;
    shape.QueryInto(IID_IRKGfxPolygon, p);
    RKInterfacePtr<IRKGfxFillGraduated> gradient = RedToBlue();
    ASSERT_TRUE(gradient);
    p->SetPolygon(Polygon({{10, 10}, {50, 10}, {50, 30}, {10, 30}}).Get());
    p->SetPen(Pen(4, 0xFFFFFF, kRKJoinRound).Get());
    p->SetBrush(Brush(gradient.Get()).Get());
    auto target = MakeTarget(64, 48, false);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 64, 48)), 255));
    EXPECT_EQ(gradient->GetRect(), RKRect(8, 8, 52, 32));
    EXPECT_EQ(Pixel(target.Get(), 30, 10), 0xFFFFFFu);
}

// A filled and stroked 100-point star against pycairo's.
TEST_F(VectorShapesTest, FilledAndStrokedPolygonAsPycairoDrawsIt)
{
    const int32_t W = 96, H = 96;
    auto root = MakeRoot(RKGfxGroupDirect);
    auto shape = MakePolygon(root.Get(), RKRect(0, 0, W, H));
    RKInterfacePtr<IRKGfxPolygon> p;
    shape.QueryInto(IID_IRKGfxPolygon, p);
    RKInterfacePtr<IRKPolygon> star;
    app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, star);
    RKInterfacePtr<IRKContour> c;
    star->AddNewContour(c, true);
    std::string points;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * 3.14159265358979 * i / 100, r = i % 2 ? 24.0 : 40.0;
        const float x = float(48 + r * std::cos(a)), y = float(48 + r * std::sin(a));
        c->AddPoint(x, y, i ? RK_POINT_LINE : RK_POINT_CLOSED_START);
        points += " " + std::to_string(x) + " " + std::to_string(y);
    }
    p->SetPolygon(star.Get());
    p->SetBrush(Brush(Colour(0x808080).Get()).Get());
    p->SetPen(Pen(3, 0xFFFFFF, kRKJoinRound).Get());
    RKMatrix4x4 half;
    half[0] = 0.9f;
    half[5] = 0.9f;
    half[3] = 4;
    half[7] = 5;
    half.SetFlags(RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY);
    p->SetTransform(RKGfxTransformChain(half));
    auto target = MakeTarget(W, H, false);
    target->FillRect(target->GetRect(), 0);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, W, H)), 255));
    RKTestTempDir dir;
    std::string grey;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            grey.push_back(char((Pixel(target.Get(), x, y) >> 8) & 0xFF));
    std::ofstream(dir / "star.grey", std::ios::binary) << grey;
    std::ofstream(dir / "cases.txt") << "star 900 0.9 4 5 3 " << W << " " << H << " " << dir / "star.grey" << points
                                     << "\n";
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/rklib2/RKGfxObject/tests/border_oracle.py " +
                                dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find(" same "), std::string::npos) << line;
}
