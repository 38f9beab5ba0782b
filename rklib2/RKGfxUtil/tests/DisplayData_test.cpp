#include <gtest/gtest.h>

#include <cmath>

#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {
// Reference counted: made on the heap, released at the end of the scope.
struct Data {
    Data() : p(new RKGfxDisplayData) {}
    ~Data() { p->Release(); }
    RKGfxDisplayData* operator->() { return p; }
    operator RKGfxDisplayData*() { return p; }
    RKGfxDisplayData* p;
};
} // namespace

TEST(DisplayData, EmptyAndAlphaEntries)
{
    Data d;
    RKGfxTransform t;
    int32_t alpha = 0;
    d->Apply(t, &alpha, 0);
    EXPECT_EQ(alpha, 255);
    EXPECT_EQ(t.GetMatrix().GetFlags(), 0u);

    d->AppendProperty(1, 0, -55.0f);
    d->Apply(t, &alpha, 0);
    EXPECT_EQ(alpha, 200);
    Data partner;
    partner->AppendProperty(1, 0, 0.0f);
    d->Interpolate(partner, t, &alpha, 0.5f);
    EXPECT_EQ(alpha, 227);
}

TEST(DisplayData, InterpolationEasesAndStopsAtAMismatch)
{
    Data a, b;
    a->AppendProperty(8, 1, 10.0f);
    b->AppendProperty(8, 0, 30.0f);
    a->AppendProperty(9, 0, 5.0f);
    b->AppendProperty(2, 0, 3.0f); // second kinds differ
    RKGfxTransformChain chain;
    int32_t alpha = 0;
    a->InterpolateToChain(b, chain, &alpha, 0.5f);
    float p[2] = {0.0f, 0.0f};
    chain.TransformPoints(p, 1);
    EXPECT_FLOAT_EQ(p[0], 15.0f); // 10 x 0.75 + 30 x 0.25
    EXPECT_EQ(p[1], 0.0f);
    EXPECT_EQ(RKGfxDisplayData::Ease(2, 0.5f), 0.75f);
    EXPECT_NEAR(RKGfxDisplayData::Ease(5, 1.0f), 1.0f - 0.63661975f, 1e-6);
    EXPECT_EQ(RKGfxDisplayData::Ease(9, 0.3f), 0.3f);
}

TEST(DisplayData, ResolveMeasuresRelativeEntries)
{
    Data a, b, c, d, e, f;
    RKGfxDisplayFrame frame;
    frame.referenceX = 10.0f;
    frame.rects[0] = RKFloatRect(0, 0, 200, 100);
    a->AppendProperty(8, 0, 1.0f);
    b->AppendProperty(8, 0, 2.0f);
    float distance = -1.0f;
    EXPECT_FALSE(a->Resolve(b, frame, &distance)); // nothing relative
    EXPECT_EQ(distance, -1.0f);

    c->AppendProperty(8 | 0x10 | 0x100 | 0x1000, 0, 0.25f); // quarter of rectangle 1's width
    d->AppendProperty(8 | 0x10 | 0x100, 0, 0.75f);
    c->AppendProperty(9 | 0x10 | 0x600, 0, 0.0f); // bottom minus reference y
    d->AppendProperty(9 | 0x10 | 0x600, 0, 1.0f);
    ASSERT_TRUE(c->Resolve(d, frame, &distance));
    EXPECT_FLOAT_EQ(c->GetEntries().front().value, 50.0f);
    EXPECT_FLOAT_EQ(d->GetEntries().front().value, 150.0f);
    EXPECT_FLOAT_EQ(distance, std::sqrt(100.0f * 100.0f + 100.0f * 100.0f));

    e->AppendProperty(8, 0, 1.0f);
    f->AppendProperty(9, 0, 1.0f);
    EXPECT_FALSE(e->Resolve(f, frame, &distance));
}

TEST(DisplayData, ClonesAreIndependent)
{
    auto* d = new RKGfxDisplayData;
    d->AppendProperty(5, 0, 0.5f);
    IRKGfxDisplayData* copy = nullptr;
    d->Clone(&copy);
    ASSERT_NE(copy, nullptr);
    copy->GetEntries().front().value = 2.0f;
    const float x = 1.0f, y = 2.0f, z = 3.0f;
    copy->AddTranslation(&x, &y, &z);
    EXPECT_EQ(d->GetEntries().size(), 1u);
    EXPECT_EQ(d->GetEntries().front().value, 0.5f);
    EXPECT_EQ(copy->GetEntries().size(), 4u);
    IRKGfxDisplayData* asInterface = nullptr;
    EXPECT_TRUE(d->QueryInterface(IID_IRKGfxDisplayData, reinterpret_cast<void**>(&asInterface)));
    EXPECT_EQ(asInterface, static_cast<IRKGfxDisplayData*>(d));
    asInterface->Release();
    copy->Release();
    d->Release();
}
