#include <gtest/gtest.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKEditContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonBuffered.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

RKInterfacePtr<IRKPolygon> NewPolygon()
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    return p;
}

std::vector<IRKContour*> Walk(IRKPolygon* p)
{
    std::vector<IRKContour*> out;
    RKPolygonPosition pos = p->GetHeadPosition();
    while (pos) {
        RKInterfacePtr<IRKContour> c;
        p->GetNext(c, &pos);
        out.push_back(c.Get());
    }
    return out;
}

} // namespace

TEST(Polygon, RectangleBoundsAndCentring)
{
    auto p = NewPolygon();
    RKFloatRect rect(10, 20, 30, 40);
    p->AddRectangle(&rect, false);
    ASSERT_EQ(p->GetContourCount(), 1);
    IRKContour* c = Walk(p.Get())[0];
    const uint8_t* t = c->GetTypeArray();
    EXPECT_EQ(std::vector<uint8_t>(t, t + 4), (std::vector<uint8_t>{16, 20, 20, 20}));
    EXPECT_EQ(c->GetXArray()[1], 30.0f);
    EXPECT_EQ(c->GetYArray()[2], 40.0f);

    RKFloatPoint centre;
    p->CentreOnOrigin(centre);
    EXPECT_EQ(centre, RKFloatPoint(20, 30));
    RKFloatRect b;
    p->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(-10, -10, 10, 10));
    p->CentreOnOrigin(centre);
    EXPECT_EQ(centre, RKFloatPoint(0, 0));

    auto empty = NewPolygon();
    RKFloatRect keep(1, 2, 3, 4);
    empty->GetBounds(keep);
    EXPECT_EQ(keep, RKFloatRect(1, 2, 3, 4));
    empty->CentreOnOrigin(centre);
    EXPECT_EQ(centre, RKFloatPoint(0, 0));
}

TEST(Polygon, AnEmptyContourLeavesTheBoundsWhereThePointsAre)
{
    // Before, between and after the drawn contours.
    for (int at = 0; at < 3; ++at) {
        SCOPED_TRACE(at);
        auto p = NewPolygon();
        RKInterfacePtr<IRKContour> empty;
        RKFloatRect first(10, 10, 20, 20), second(30, 5, 40, 15);
        if (at == 0)
            p->AddNewContour(empty, false);
        p->AddRectangle(&first, false);
        if (at == 1)
            p->AddNewContour(empty, false);
        p->AddRectangle(&second, false);
        if (at == 2)
            p->AddNewContour(empty, false);
        RKFloatRect b;
        p->GetBounds(b);
        EXPECT_EQ(b, RKFloatRect(10, 5, 40, 20));
        RKFloatPoint centre;
        p->CentreOnOrigin(centre);
        EXPECT_EQ(centre, RKFloatPoint(25, 12.5f));
    }
}

TEST(Polygon, CountCellsTruncatesAndRefusesEmptyCells)
{
    auto p = NewPolygon();
    RKFloatRect rect(0, 0, 25.9f, 19);
    p->AddRectangle(&rect, false);
    EXPECT_EQ(p->CountCells(10), 2);
    EXPECT_EQ(p->CountCells(0), 0);
    EXPECT_EQ(NewPolygon()->CountCells(10), 0);
}

TEST(Polygon, CopiesInterpolationAndEquality)
{
    auto a = NewPolygon();
    for (int i = 0; i < 3; ++i) {
        RKFloatRect r(float(i), 0, float(i) + 1, 1);
        a->AddRectangle(&r, false);
    }
    auto b = NewPolygon();
    for (int i = 0; i < 2; ++i) {
        RKFloatRect r(0, float(i), 1, float(i) + 1);
        b->AddRectangle(&r, false);
    }
    auto blend = NewPolygon();
    blend->Interpolate(a, b, 0.5);
    EXPECT_EQ(blend->GetContourCount(), 2);

    RKInterfacePtr<IRKPolygon> copy;
    a->Clone(copy, false);
    EXPECT_TRUE(a->IsEqual(copy));
    float dx = 1, dy = 0;
    copy->Offset(&dx, &dy);
    EXPECT_FALSE(a->IsEqual(copy));
    EXPECT_EQ(a->GetTotalPointCount(), 12);

    // Appending a polygon to itself doubles it once.
    a->AppendContours(a, false);
    EXPECT_EQ(a->GetContourCount(), 6);

    uint8_t byte = 9;
    EXPECT_FALSE(a->GetUserByte(byte));
    a->SetUserByte(4);
    EXPECT_TRUE(a->GetUserByte(byte));
    EXPECT_EQ(byte, 4);
}

TEST(Polygon, RemoveAndFindByContourIdTakeTheFirst)
{
    auto p = NewPolygon();
    RKFloatRect r(0, 0, 1, 1);
    p->AddRectangle(&r, false);
    RKInterfacePtr<IRKContour> first = Walk(p.Get())[0];
    p->AddContourCopy(first, nullptr);
    RKFloatPoint shift(5, 0);
    p->AddContourCopy(first, &shift);
    ASSERT_EQ(p->GetContourCount(), 3);
    int32_t id = first->GetContourId();
    RKInterfacePtr<IRKContour> removed;
    p->RemoveContour(removed, id);
    EXPECT_EQ(removed.Get(), first.Get());
    EXPECT_EQ(p->GetContourCount(), 2);
    RKInterfacePtr<IRKContour> found;
    p->FindContour(found, &id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetXArray()[0], 0.0f);
    p->RemoveContour(removed, 0x7fffffff);
    EXPECT_FALSE(removed);
}

TEST(Polygon, SizedContoursHandOutWritableArrays)
{
    auto p = NewPolygon();
    float *x, *y;
    uint8_t* t;
    IRKContour* c = p->AddSizedContour(&x, &y, &t, 3, true, false);
    x[0] = 0, y[0] = 0, t[0] = 16;
    x[1] = 4, y[1] = 0, t[1] = 20;
    x[2] = 0, y[2] = 3, t[2] = 20;
    RKFloatRect b;
    c->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(0, 0, 4, 3));
    IRKContour* e = p->AddSizedContour(&x, &y, &t, 2, false, true);
    RKInterfacePtr<IRKEditContour> asEdit;
    RKInterfacePtr<IRKContour>(e).QueryInto(IID_IRKEditContour, asEdit);
    EXPECT_TRUE(asEdit);
}

TEST(BufferedPolygon, EmptiedContoursAreReusedInOrder)
{
    RKInterfacePtr<IRKPolygon> p;
    auto* raw = new RKPolygonBuffered();
    p.Attach(raw);
    float *x, *y;
    uint8_t* t;
    IRKContour* made[3];
    for (auto& m : made)
        m = p->AddSizedContour(&x, &y, &t, 4, true, false);
    p->RemoveAllContours();
    EXPECT_EQ(p->GetContourCount(), 0);
    EXPECT_EQ(p->GetHeadPosition(), nullptr);
    EXPECT_EQ(p->AddSizedContour(&x, &y, &t, 2, true, false), made[0]);
    EXPECT_EQ(p->AddSizedContour(&x, &y, &t, 2, true, false), made[1]);
    EXPECT_EQ(p->GetContourCount(), 2);
    EXPECT_EQ(raw->GetSpareCount(), 1);
    EXPECT_EQ(Walk(p.Get()).size(), 2u);
    EXPECT_EQ(p->AddSizedContour(&x, &y, &t, 2, true, false), made[2]);
    IRKContour* fourth = p->AddSizedContour(&x, &y, &t, 2, true, false);
    EXPECT_NE(fourth, made[0]);
    EXPECT_EQ(p->GetContourCount(), 4);
}

TEST(BufferedPolygon, AppendStampsAGenerationAndAddsStayVisible)
{
    RKInterfacePtr<IRKPolygon> p;
    auto* raw = new RKPolygonBuffered();
    p.Attach(raw);
    auto src = NewPolygon();
    RKFloatRect r(0, 0, 2, 2);
    src->AddRectangle(&r, false);
    src->AddRectangle(&r, false);
    p->AppendContours(src, false);
    auto first = Walk(p.Get());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->GetTag(), first[1]->GetTag());
    int32_t generation = first[0]->GetTag();
    p->RemoveAllContours();
    p->AppendContours(src, false);
    auto second = Walk(p.Get());
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], first[0]);
    EXPECT_GT(second[0]->GetTag(), generation);

    // A contour added while spares exist goes before them, so walks see it.
    p->RemoveAllContours();
    RKInterfacePtr<IRKContour> extra;
    p->AddNewContour(extra, false);
    EXPECT_EQ(p->GetContourCount(), 1);
    EXPECT_EQ(Walk(p.Get())[0], extra.Get());
    EXPECT_EQ(raw->GetSpareCount(), 2);
}

TEST(VectorLibrary, CreatesContoursAndPolygonsByClassId)
{
    RKTestApp app;
    app.RegisterThread();
    app.RegisterLibrary(RKGetVectorLibraryEntryPoint());
    RKInterfacePtr<IRKPolygon> p;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p));
    RKInterfacePtr<IRKContour> c;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKContour, IID_IRKContour, c));
    RKInterfacePtr<IRKSerialContour> s;
    EXPECT_TRUE(c.QueryInto(IID_IRKSerialContour, s));
    RKInterfacePtr<IRKContour> wrong;
    EXPECT_FALSE(app.CreateInstance(CLSID_RKContour, IID_IRKPolygon, wrong));
    app.UnregisterThread();
}
