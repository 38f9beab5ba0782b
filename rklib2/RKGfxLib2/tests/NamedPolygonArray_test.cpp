#include <gtest/gtest.h>

#include "rklib2/RKGfxLib2/RKNamedPolygonArray.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

class NamedPolygonArrayTest : public ::testing::Test {
protected:
    NamedPolygonArrayTest()
    {
        made = new RKPolygon;
        polygon.Attach(made);
    }
    int32_t References() const { return made->GetReferenceCount(); }
    RKPolygon* made;
    RKInterfacePtr<IRKPolygon> polygon;
};

} // namespace

TEST_F(NamedPolygonArrayTest, AskingPastTheCountAppendsEmptyEntries)
{
    RKNamedPolygonArray list;
    EXPECT_EQ(list.GetCount(), 0);
    RKNamedPolygon& first = list.GetAt(0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(first.polygon.IsNull());
    EXPECT_TRUE(first.fill.IsNull());
    EXPECT_TRUE(first.name.IsEmpty());
    first.polygon = polygon.Get();
    first.name = "A";
    list.GetAt(list.GetCount() + 3);
    EXPECT_EQ(list.GetCount(), 5);
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_TRUE(list.GetAt(i).polygon.IsNull()) << i;
    // Growing keeps what was there, and a read inside the count adds nothing.
    list.GetAt(100);
    EXPECT_EQ(list.GetCount(), 101);
    EXPECT_GE(list.GetCapacity(), 101);
    EXPECT_EQ(list.GetAt(0).polygon.Get(), polygon.Get());
    EXPECT_STREQ(list.GetAt(0).name.GetText(), "A");
    EXPECT_EQ(list.GetCount(), 101);
    EXPECT_EQ(References(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(References(), 1);
}

TEST_F(NamedPolygonArrayTest, EntriesCountTheirReferences)
{
    {
        RKNamedPolygon a;
        a.polygon = polygon.Get();
        a.name = "x";
        EXPECT_EQ(References(), 2);
        RKNamedPolygon b;
        b = a;
        EXPECT_EQ(References(), 3);
        EXPECT_STREQ(b.name.GetText(), "x");
        RKNamedPolygon& same = b;
        b = same; // the new reference comes before the old one goes
        EXPECT_EQ(References(), 3);
        EXPECT_STREQ(b.name.GetText(), "x");
        RKNamedPolygonArray list;
        list.GetAt(0) = a;
        EXPECT_EQ(References(), 4);
    }
    EXPECT_EQ(References(), 1);
}
