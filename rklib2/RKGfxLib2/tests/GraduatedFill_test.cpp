#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/spans/RKGradientShapes.h"

namespace {

RKInterfacePtr<RKGfxFillGraduated> NewGraduated()
{
    RKInterfacePtr<RKGfxFillGraduated> f;
    f.Attach(new RKGfxFillGraduated());
    return f;
}

RKInterfacePtr<RKGfxFillGraduated> Stops(std::vector<uint32_t> colours, std::vector<int32_t> positions)
{
    auto f = NewGraduated();
    f->SetColours(colours.data(), int32_t(colours.size()));
    f->SetPositions(positions.data());
    return f;
}

// Entry i of the ramp as 0x00RRGGBB.
uint32_t Entry(RKGfxFillGraduated* f, int i)
{
    uint32_t v;
    std::memcpy(&v, f->GetRamp() + 4 * i, 4);
    return v;
}

std::vector<uint8_t> Written(RKGfxFillGraduated* f)
{
    std::vector<uint8_t> out(size_t(f->GetSize()) + 8, 0xEE);
    RKByteCursor cursor(out.data(), out.size());
    EXPECT_TRUE(f->Write(cursor));
    out.resize(size_t(cursor.GetPosition() - out.data()));
    return out;
}

// The index of shape 0 at (u, v) after Prepare, unclamped.
int LinearIndex(RKGfxFillGraduated* f, float u, float v)
{
    const RKGfxGradientParams& p = f->GetGradientParams();
    return RKGradientShape<0>::Index(p, RKGradientShape<0>::PerSpan(p), u, v);
}

} // namespace

TEST(GraduatedFill, RampEndsAndSegments)
{
    auto f = Stops({0x0000FF, 0xFF0000}, {0, 255}); // red, then blue
    ASSERT_NE(f->GetRamp(), nullptr);
    EXPECT_EQ(Entry(f.Get(), 0), 0xFF0000u);
    EXPECT_EQ(Entry(f.Get(), 999), 0x0000FEu); // blue 254, red 0
    EXPECT_EQ(f->GetGradientParams().ramp, f->GetRamp());
    // The fourth byte of every entry reads 0, and nothing past entry 999 is written.
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(f->GetRamp()[4 * i + 3], 0) << i;
    EXPECT_EQ(Entry(f.Get(), 1000), 0u);

    auto one = Stops({0x123456}, {100});
    for (int i : {0, 391, 392, 999})
        EXPECT_EQ(Entry(one.Get(), i), 0x563412u) << i;
}

TEST(GraduatedFill, PositionCorrections)
{
    struct Case {
        std::vector<int32_t> in, out;
    } cases[] = {
        {{0, 200, 100}, {0, 127, 255}},
        {{0, 300}, {0, 255}},
        {{-5, 10, 20}, {0, 127, 255}},
        {{10, 20, 30}, {10, 20, 30}},
        {{400}, {0}}, // a single corrected stop sits at 0
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> colours(c.in.size(), 0xFFFFFF);
        auto f = Stops(colours, c.in);
        const int32_t* p = nullptr;
        int32_t n = 0;
        f->GetPositions(&p, &n);
        ASSERT_EQ(n, int32_t(c.out.size()));
        EXPECT_EQ(std::vector<int32_t>(p, p + n), c.out);
        EXPECT_NE(f->GetRamp(), nullptr);
    }
}

// One fill given stop after stop equals a fresh fill given only the last
// stops, ramp byte for byte; unchanged stops keep the ramp that stands.
TEST(GraduatedFill, ARebuiltRampEqualsAFreshOne)
{
    struct Step {
        std::vector<uint32_t> colours;
        std::vector<int32_t> positions;
    };
    const Step steps[] = {
        {{0x0000FF, 0xFF0000}, {0, 255}},
        {{0x0000FF, 0xFF0000}, {0, 255}},         // the same again
        {{0x0000FF, 0x00FF00}, {0, 255}},         // a colour changes
        {{0x0000FF, 0x00FF00}, {40, 200}},        // a position changes
        {{0x0000FF, 0x00FF00, 0x123456}, {40, 200, 255}},
        {{0x0000FF, 0x00FF00, 0x123456}, {90, 30, 400}}, // corrected
        {{0x0000FF, 0x00FF00, 0x123456}, {90, 30, 400}},
        {{0x0000FF, 0x00FF00, 0x123456}, {0, 127, 255}}, // what the correction gave
        {{0x0000FF, 0xFF0000}, {0, 255}},
    };
    auto reused = NewGraduated();
    const uint8_t* last = nullptr;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        reused->SetColours(s.colours.data(), int32_t(s.colours.size()));
        reused->SetPositions(s.positions.data());
        auto fresh = Stops(s.colours, s.positions);
        ASSERT_NE(reused->GetRamp(), nullptr);
        EXPECT_EQ(std::memcmp(reused->GetRamp(), fresh->GetRamp(), kRKGfxRampBytes), 0) << "step " << i;
        EXPECT_EQ(reused->GetGradientParams().ramp, reused->GetRamp());
        const int32_t *a = nullptr, *b = nullptr;
        int32_t n = 0, m = 0;
        reused->GetPositions(&a, &n);
        fresh->GetPositions(&b, &m);
        EXPECT_EQ(std::vector<int32_t>(a, a + n), std::vector<int32_t>(b, b + m)) << "step " << i;
        if (i == 1 || i == 7) {
            EXPECT_EQ(reused->GetRamp(), last) << "step " << i;
        }
        last = reused->GetRamp();
    }
    // New colours alone, then a ramp.
    const uint32_t grey[2] = {0x808080, 0x202020};
    reused->SetColours(grey, 2);
    reused->BuildRamp();
    auto fresh = Stops({0x808080, 0x202020}, {0, 255});
    EXPECT_EQ(std::memcmp(reused->GetRamp(), fresh->GetRamp(), kRKGfxRampBytes), 0);
}

TEST(GraduatedFill, NoStopsNoRampAndColoursResizeTheStops)
{
    auto f = NewGraduated();
    f->BuildRamp();
    EXPECT_EQ(f->GetRamp(), nullptr);
    EXPECT_EQ(f->GetGradientParams().ramp, nullptr);

    auto g = Stops({1, 2}, {0, 255});
    g->SetUseSchemeRefs(1);
    const uint32_t four[4] = {1, 2, 3, 4};
    g->SetColours(four, 4);
    const int32_t* p = nullptr;
    int32_t n = 0;
    g->GetPositions(&p, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::vector<int32_t>(p, p + 4), (std::vector<int32_t>{0, 255, 255, 255}));
    g->GetSchemeRefs()[3] = 7; // room for every stop
    g->BuildRamp();
    EXPECT_EQ(Entry(g.Get(), 999), 0x010000u);
    g->SetColours(four, 0);
    g->BuildRamp();
    EXPECT_EQ(g->GetRamp(), nullptr);
}

TEST(GraduatedFill, PresetsAndTheirNames)
{
    auto f = NewGraduated();
    f->SetPreset(1);
    EXPECT_EQ(f->GetPreset(), 0);
    f->SetPreset(0);
    EXPECT_EQ(f->GetPreset(), 14);
    EXPECT_EQ(f->GetAngle(), 180);
    f->SetPreset(11);
    EXPECT_EQ(f->GetShape(), 6);
    EXPECT_EQ(f->GetAngle(), 37);
    EXPECT_FLOAT_EQ(f->GetFrequency(), 0.001f);
    EXPECT_EQ(f->GetArms(), 3);
    EXPECT_EQ(f->GetPhase(), 20.0f);
    EXPECT_EQ(f->GetReverse(), 0);
    f->SetPreset(9);
    EXPECT_EQ(f->GetReverse(), 1);
    f->SetPreset(13); // arms and angle stay
    EXPECT_EQ(f->GetArms(), 3);
    EXPECT_EQ(f->GetAngle(), 0);
    EXPECT_EQ(f->GetPreset(), 13);
    f->SetCentre(RKFloatPoint(30, 70));
    f->SetReverse(1);
    f->SetPreset(16); // only the centre and reverse
    RKFloatPoint c;
    f->GetCentre(c);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(f->GetReverse(), 0);
    EXPECT_EQ(f->GetShape(), 8);
    EXPECT_EQ(f->GetCentreMode(), 1);
    const int answers[][2] = {{4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {10, 7}, {12, 12}, {15, 15}};
    for (auto [preset, answer] : answers) {
        f->SetPreset(preset);
        EXPECT_EQ(f->GetPreset(), answer) << preset;
    }
    f->SetShape(3);
    EXPECT_EQ(f->GetPreset(), 5);
    f->SetShape(42);
    EXPECT_EQ(f->GetPreset(), 0);
}

TEST(GraduatedFill, LinearOrientationByAngle)
{
    // Index at the left, right, top and bottom middles of 100 x 100.
    struct Case {
        uint16_t angle;
        int left, right, top, bottom;
    } cases[] = {
        {0, 500, 500, 999, 10},  // first colour at the bottom
        {90, 0, 989, 499, 499},  // left to right
        {180, 499, 499, 0, 989}, // top to bottom
        {270, 999, 10, 500, 500},
        {450, 0, 989, 499, 499},
    };
    for (const Case& c : cases) {
        auto f = Stops({0, 0xFFFFFF}, {0, 255});
        f->SetShape(0);
        f->SetAngle(c.angle);
        f->Prepare(RKRect(0, 0, 100, 100));
        EXPECT_EQ(LinearIndex(f.Get(), 0, 50), c.left) << c.angle;
        EXPECT_EQ(LinearIndex(f.Get(), 99, 50), c.right) << c.angle;
        EXPECT_EQ(LinearIndex(f.Get(), 50, 0), c.top) << c.angle;
        EXPECT_EQ(LinearIndex(f.Get(), 50, 99), c.bottom) << c.angle;
    }
}

TEST(GraduatedFill, ParameterBlockForTheRectangle)
{
    auto f = Stops({0, 0xFFFFFF}, {0, 255});
    f->SetShape(2);
    f->Prepare(RKRect(10, 20, 111, 81));
    const RKGfxGradientParams& p = f->GetGradientParams();
    EXPECT_EQ(p.width, 101);
    EXPECT_EQ(p.height, 61);
    EXPECT_EQ(p.originX, 60.0f);
    EXPECT_EQ(p.originY, 50.0f);
    EXPECT_EQ(p.inverseWidth, 1.0f / 101);
    // 1 / sqrt(50^2 + 30^2) by the estimate and one step.
    EXPECT_NEAR(p.inverseRadius, 1.0 / std::sqrt(3400.0), 2e-5);
    EXPECT_LE(p.inverseRadius, float(1.0 / std::sqrt(3400.0)));

    // Centre (50, 50) in centre mode 1 is the same block as mode 0.
    auto g = Stops({0, 0xFFFFFF}, {0, 255});
    g->SetShape(2);
    g->SetCentre(RKFloatPoint(50, 50));
    g->Prepare(RKRect(10, 20, 111, 81));
    EXPECT_EQ(std::memcmp(&g->GetGradientParams(), &p, offsetof(RKGfxGradientParams, ramp)), 0);
    // (100, 50) moves the centre to the right edge and reaches the far corners.
    g->SetCentre(RKFloatPoint(100, 50));
    g->Prepare(RKRect(0, 0, 100, 60));
    EXPECT_EQ(g->GetGradientParams().originX, 100.0f);
    EXPECT_EQ(g->GetGradientParams().offsetX, 50.0f);
    EXPECT_NEAR(g->GetGradientParams().inverseRadius, 1.0 / std::sqrt(100.0 * 100 + 30 * 30), 2e-5);
    // Other centre modes reach nothing: the radius term is left to the index bound.
    g->SetCentreMode(5);
    g->Prepare(RKRect(0, 0, 100, 60));
    EXPECT_EQ(g->GetGradientParams().offsetX, 0.0f);
    EXPECT_GT(g->GetGradientParams().inverseRadius, 1e18f);

    // Frequency is arms / 10 for the concentric shape; the angle in radians.
    auto h = NewGraduated();
    h->SetShape(7);
    h->SetArms(8);
    h->SetFrequency(3);
    h->SetAngle(450);
    h->Prepare(RKRect(0, 0, 10, 10));
    EXPECT_EQ(h->GetGradientParams().frequency, 0.8f);
    EXPECT_EQ(h->GetGradientParams().arms, 8.0f);
    EXPECT_EQ(h->GetGradientParams().angle, float(90.0 / 360.0 * 6.283185307179586));
}

TEST(GraduatedFill, StoredSizesAndBytes)
{
    auto f = Stops({0x112233, 0x445566}, {0, 255});
    f->SetOpacity(128);
    f->SetStoredValue(5);
    f->SetShape(4);
    f->SetAngle(0x1234);
    f->SetArms(3);
    f->SetCentre(RKFloatPoint(25, 75));
    f->SetReverse(1);
    f->Prepare(RKRect(1, 2, 3, 4));
    auto bytes = Written(f.Get());
    ASSERT_EQ(bytes.size(), 82u);
    const uint8_t head[] = {82, 0, 0, 0, 2, 4, 128, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0x34, 0x12};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    EXPECT_EQ(bytes[27], 3); // arms as an integer
    EXPECT_EQ(bytes[33], 1);
    EXPECT_EQ(bytes[57], 1); // centre mode
    EXPECT_EQ(bytes[61], 1);
    EXPECT_EQ(bytes[62], 0x33);
    f->SetUseSchemeRefs(1);
    f->GetSchemeRefs()[1] = 0x30;
    bytes = Written(f.Get());
    ASSERT_EQ(bytes.size(), 90u);
    EXPECT_EQ(bytes[78], 2);    // m
    EXPECT_EQ(bytes[86], 0x30); // the second reference
    f->SetCompactForm(1);
    EXPECT_EQ(Written(f.Get()).size(), 74u);
}

TEST(GraduatedFill, FileAndCompactFormsReadBack)
{
    auto f = Stops({0x112233, 0x445566, 0x778899}, {0, 100, 255});
    f->SetShape(5);
    f->SetAngle(33);
    f->SetFrequency(9);
    f->SetArms(2);
    f->SetPhase(5.5);
    f->SetCentre(RKFloatPoint(10, 20));
    f->SetUseSchemeRefs(1);
    f->GetSchemeRefs()[2] = 0x51;
    f->Prepare(RKRect(-5, 0, 200, 100));
    for (uint8_t compact : {0, 1}) {
        f->SetCompactForm(compact);
        auto bytes = Written(f.Get());
        auto g = NewGraduated();
        g->SetCompactForm(compact);
        const size_t skip = compact ? 0 : 5;
        RKByteCursor in(static_cast<const uint8_t*>(bytes.data() + skip), bytes.size() - skip);
        ASSERT_TRUE(g->Read(in)) << int(compact);
        EXPECT_EQ(in.GetRemaining(), 0u);
        EXPECT_TRUE(g->IsEqual(f.Get()));
        EXPECT_EQ(g->GetRect(), RKRect(-5, 0, 200, 100));
        ASSERT_NE(g->GetRamp(), nullptr);
        EXPECT_EQ(std::memcmp(g->GetRamp(), f->GetRamp(), 4000), 0);
        EXPECT_EQ(g->GetCentreMode(), compact ? 0 : 1);
        EXPECT_EQ(g->HasSchemeRefs(), compact ? 0 : 1);
        if (!compact) {
            EXPECT_EQ(g->GetSchemeRefs()[2], 0x51);
        }
    }
}

TEST(GraduatedFill, OlderVersionsRead)
{
    // Version 2: the 7 base bytes, no centre mode, no references.
    std::vector<uint8_t> v2 = {2, 200, 1, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 90, 0};
    auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    put32(v2, 0);                  // frequency
    v2.insert(v2.end(), {4, 0});   // arms
    put32(v2, 0);                  // phase
    for (uint32_t v : {0u, 0u, 10u, 10u})
        put32(v2, v);
    put32(v2, 0);
    put32(v2, 0);
    v2.push_back(0); // reverse
    put32(v2, 0x0000FF);
    put32(v2, 50);
    auto f = NewGraduated();
    f->SetColours(nullptr, 1);
    f->SetUseSchemeRefs(1);
    f->GetSchemeRefs()[0] = 0x40;
    RKByteCursor in(static_cast<const uint8_t*>(v2.data()), v2.size());
    ASSERT_TRUE(f->Read(in));
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(f->GetOpacity(), 200);
    EXPECT_EQ(f->GetStoredValue(), 9);
    EXPECT_EQ(f->GetShape(), 2);
    EXPECT_EQ(f->GetAngle(), 90);
    EXPECT_EQ(f->GetArms(), 4);
    EXPECT_EQ(f->HasSchemeRefs(), 1); // kept from before
    EXPECT_EQ(f->GetSchemeRefs()[0], 0x40);
    EXPECT_EQ(Entry(f.Get(), 500), 0xFF0000u);

    // Version 1: three base bytes in place of seven.
    std::vector<uint8_t> v1 = v2;
    v1[0] = 1;
    v1.erase(v1.begin() + 4, v1.begin() + 8);
    auto g = NewGraduated();
    RKByteCursor in1(static_cast<const uint8_t*>(v1.data()), v1.size());
    ASSERT_TRUE(g->Read(in1));
    EXPECT_EQ(g->GetShape(), 2);
    EXPECT_EQ(g->GetStoredValue(), 0);

    // Version 3: the reference block, no centre mode.
    std::vector<uint8_t> v3 = v2;
    v3[0] = 3;
    put32(v3, 1);
    put32(v3, 0x70);
    auto h = NewGraduated();
    RKByteCursor in3(static_cast<const uint8_t*>(v3.data()), v3.size());
    ASSERT_TRUE(h->Read(in3));
    ASSERT_EQ(h->HasSchemeRefs(), 1);
    EXPECT_EQ(h->GetSchemeRefs()[0], 0x70);
}

TEST(GraduatedFill, DamagedRecordsLeaveTheDefaults)
{
    auto f = Stops({1, 2}, {0, 255});
    f->SetUseSchemeRefs(1);
    f->Prepare(RKRect(0, 0, 5, 5));
    auto bytes = Written(f.Get());
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut : {6u, 40u, 61u, 70u, 85u})
        damaged.emplace_back(bytes.begin() + 5, bytes.begin() + long(cut));
    auto huge = std::vector<uint8_t>(bytes.begin() + 5, bytes.end());
    huge[8] = 0xFF; // n = 0x7FFFFF02: far more stops than bytes
    huge[11] = 0x7F;
    damaged.push_back(huge);
    auto negative = std::vector<uint8_t>(bytes.begin() + 5, bytes.end());
    negative[11] = 0x80;
    damaged.push_back(negative);
    auto refs = std::vector<uint8_t>(bytes.begin() + 5, bytes.end());
    refs[73] = 9; // nine references announced, two stored
    damaged.push_back(refs);
    for (const auto& d : damaged) {
        auto g = Stops({5}, {5});
        g->SetShape(3);
        RKByteCursor in(d.data(), d.size());
        EXPECT_FALSE(g->Read(in)) << d.size();
        EXPECT_EQ(g->GetStopCount(), 0);
        EXPECT_EQ(g->GetShape(), 9);
        EXPECT_EQ(g->GetRamp(), nullptr);
        EXPECT_EQ(g->GetOpacity(), 255);
    }
    for (size_t cut : {0u, 57u, 73u}) {
        auto g = NewGraduated();
        g->SetCompactForm(1);
        f->SetCompactForm(1);
        auto c = Written(f.Get());
        c.resize(cut);
        RKByteCursor in(static_cast<const uint8_t*>(c.data()), c.size());
        EXPECT_FALSE(g->Read(in));
        EXPECT_EQ(g->GetStopCount(), 0);
        f->SetCompactForm(0);
    }
}

TEST(GraduatedFill, ComparisonCopiesAndInterpolation)
{
    auto a = Stops({0x000000, 0x0000FF}, {0, 255});
    a->SetShape(2);
    a->SetAngle(350);
    a->Prepare(RKRect(0, 0, 10, 10));
    auto b = Stops({0xFF00FF, 0x00FF00}, {100, 200});
    b->SetShape(2);
    b->SetAngle(10);
    b->Prepare(RKRect(0, 0, 10, 10));
    // Centre mode is not compared.
    RKInterfacePtr<IRKGfxFill> copy;
    a->Clone(copy);
    auto* c = dynamic_cast<RKGfxFillGraduated*>(copy.Get());
    ASSERT_NE(c, nullptr);
    c->SetCentreMode(1);
    EXPECT_TRUE(c->IsEqual(a.Get()));
    c->SetReverse(1);
    EXPECT_FALSE(c->IsEqual(a.Get()));

    RKInterfacePtr<IRKGfxFill> mid;
    a->Interpolate(mid, b.Get(), 0.5);
    auto* m = dynamic_cast<RKGfxFillGraduated*>(mid.Get());
    ASSERT_NE(m, nullptr);
    const uint32_t* colours = nullptr;
    const int32_t* positions = nullptr;
    m->GetColours(&colours, nullptr);
    m->GetPositions(&positions, nullptr);
    EXPECT_EQ(colours[0], 0x7F007Fu);
    EXPECT_EQ(colours[1], 0x007F7Fu);
    EXPECT_EQ(positions[0], 50);
    EXPECT_EQ(positions[1], 227);
    EXPECT_EQ(m->GetAngle(), 180); // no shortcut over 0
    ASSERT_NE(m->GetRamp(), nullptr);

    // Different counts, or shapes: a clone of this fill.
    auto three = Stops({1, 2, 3}, {0, 1, 2});
    three->SetShape(2);
    RKInterfacePtr<IRKGfxFill> out;
    a->Interpolate(out, three.Get(), 0.5);
    EXPECT_TRUE(a->IsEqual(out.Get()));
    b->SetShape(3);
    a->Interpolate(out, b.Get(), 0.5);
    EXPECT_TRUE(a->IsEqual(out.Get()));
}

TEST(GraduatedFill, CopiesFromOtherFillKinds)
{
    RKInterfacePtr<RKGfxFillColour> colour;
    colour.Attach(new RKGfxFillColour());
    colour->SetColour(0x00A0B0C0);
    colour->SetSchemeRef(0x21);
    auto f = NewGraduated();
    f->SetShape(4);
    f->CopyFrom(colour.Get());
    EXPECT_EQ(f->GetStopCount(), 2);
    EXPECT_EQ(f->GetShape(), 9);
    EXPECT_EQ(Entry(f.Get(), 0), 0xC0B0A0u);
    EXPECT_EQ(Entry(f.Get(), 999), 0xC0B0A0u);
    ASSERT_EQ(f->HasSchemeRefs(), 1);
    EXPECT_EQ(f->GetSchemeRefs()[0], 0x21);
    colour->SetColour(0x000001);
    colour->SetSchemeRef(0);
    f->CopyFrom(colour.Get());
    const uint32_t* colours = nullptr;
    f->GetColours(&colours, nullptr);
    EXPECT_EQ(colours[0], 1u);
    EXPECT_EQ(f->HasSchemeRefs(), 0);

    RKInterfacePtr<RKGfxFillAlpha> alpha;
    alpha.Attach(new RKGfxFillAlpha());
    f->CopyFrom(alpha.Get());
    EXPECT_EQ(f->GetShape(), 10);
}
