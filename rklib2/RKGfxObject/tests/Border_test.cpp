// The border drawable: its size rules and settings, the geometry of each
// style, the neon gradients, the mask pass and the draw information, and
// every style drawn in a real tree against pictures drawn by pycairo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "draw/RKDrawLibrary.h"
#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/RKGfxMapWalk.h"
#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKGfxBorder.h"
#include "rklib2/RKGfxObject/RKGfxVectorImage.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKVectorDraw.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestTempDir.h"

namespace {

class BorderTest : public DrawablesTest {
protected:
    BorderTest()
    {
        app.RegisterThread();
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
    ~BorderTest() override { app.UnregisterThread(); }

    RKInterfacePtr<RKGfxBorder> MakeBorder(IRKGfxDrawContextGroup* group, const RKRect& area)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxBorder, IID_IRKGfxObject, object));
        RKInterfacePtr<RKGfxBorder> border(dynamic_cast<RKGfxBorder*>(object.Get()));
        if (!border)
            return border;
        sizes.push_back(MakeSize(area));
        if (group)
            EXPECT_TRUE(object->Init(group, sizes.back().Get()));
        closeDrawables.push_back(object);
        return border;
    }
    // A target of black pixels, its alpha plane all 255.
    RKInterfacePtr<RKDIBSurface> Black(int32_t w, int32_t h, bool alpha = true)
    {
        auto t = MakeTarget(w, h, alpha);
        t->FillRect(t->GetRect(), 0);
        if (alpha) {
            RKInterfacePtr<IRKAlphaSurface> plane;
            t->GetAlphaPlane(plane);
            plane->FillRect(t->GetRect(), 255);
        }
        return t;
    }
    void Draw(RKGfxDrawContextGroup* root, RKDIBSurface* target)
    {
        const RKRect r = target->GetRect();
        root->Draw(target, RKGfxDrawRequest(RKGfxRegion(r), 255));
    }
    // As a buffered group draws it: the mask pass is not suppressed.
    static void DrawAlone(RKGfxBorder* border, RKDIBSurface* target)
    {
        const RKRect r = target->GetRect();
        static_cast<IRKGfxDrawContextClient*>(border)->Draw(target, RKGfxDrawRequest(RKGfxRegion(r), 255));
    }
    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
        return v & 0xFFFFFF;
    }
    static uint8_t Alpha(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        s->GetAlphaPlane(plane);
        RKGfxSurfaceLock lock(plane.Get(), s->GetRect(), 1, 0);
        return *lock.GetBits()->GetPixelAddress(x, y);
    }
    // The first point of the polygon's first contour.
    static RKFloatPoint FirstPoint(IRKPolygon* p)
    {
        RKInterfacePtr<IRKContour> c;
        RKPolygonPosition pos = p->GetHeadPosition();
        p->GetNext(c, &pos);
        float *x = nullptr, *y = nullptr;
        uint8_t* types = nullptr;
        int32_t n = 0;
        if (c)
            c->GetArrays(&x, &y, &types, &n);
        return n > 0 ? RKFloatPoint(x[0], y[0]) : RKFloatPoint(-999, -999);
    }
    std::vector<RKInterfacePtr<IRKGfxObjectSize>> sizes;
};

} // namespace

TEST(BorderSizes, RelativeAndAbsoluteSettings)
{
    struct Case {
        float value, limit, pixels;
    } cases[] = {
        {-50, 30, 9},   {-100, 200, 20}, {-50, 103, 20}, {-1, 10, 3},     {-1e30f, 30, 20},
        {40, 30, 30},   {5, 30, 5},      {-3, 1, 3},     {0, 30, 0},      {std::nanf(""), 30, 0},
        {-50, 1e30f, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RKGfxBorder::ClampSize(c.value, c.limit), c.pixels) << c.value << " of " << c.limit;
}

TEST_F(BorderTest, SettingsOpacityThicknessAndDrawInformation)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto border = MakeBorder(root.Get(), RKRect(0, 0, 100, 60));
    ASSERT_TRUE(border);
    EXPECT_EQ(border->GetDepth(), 50);
    RKInterfacePtr<IRKGfxBorder> b;
    border.QueryInto(IID_IRKGfxBorder, b);
    ASSERT_TRUE(b);
    struct Case {
        int32_t style;
        float width;
        int16_t opacity;
        int16_t stored;
        bool thick;
    } cases[] = {
        {1, 1.0f, 300, 255, false}, {100, 1.5f, 300, 255, true}, {101, 4, -5, 0, true},
        {1, 2, 77, 0, true},        {100, 0.5f, 128, 128, false},
    };
    for (const Case& c : cases) {
        b->SetBorder(c.style, 0, c.width, 0.0f, 0xFFFFFF, 0x808080, c.opacity, false, 15);
        EXPECT_EQ(border->GetOpacity(), c.stored) << c.style << " " << c.opacity;
        EXPECT_EQ(border->IsThick(), c.thick) << c.width;
    }

    // A plain border reports its whole transformed area as covered; a
    // rounded one leaves the corners out; no mask leaves only the buffer bit.
    struct Info {
        int32_t style, rounded;
        float radius;
        bool noMask;
        uint32_t flags;
        RKRect inner;
    } infos[] = {
        {1, 0, 0, false, 12, RKRect(0, 0, 100, 60)},
        {1, 1, 10, false, 12, RKRect(15, 15, 85, 45)},
        {4, 0, 0, true, 0x2B, RKRect(16, 10, 84, 50)},
    };
    for (const Info& c : infos) {
        b->SetBorder(c.style, c.rounded, 4.0f, c.radius, 0, 0, 255, c.noMask, 15);
        RKGfxDrawContextState state(nullptr);
        state.flags = 0x23;
        border->UpdateDrawState(state);
        EXPECT_EQ(state.flags, c.flags) << c.style;
        EXPECT_EQ(state.coverageKind, 1);
        int32_t n = 0;
        const RKRect* r = state.coverage.GetRects(&n);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(r[0], c.inner) << c.style;
    }
    b->SetBorder(5, 0, 4.0f, 0, 0, 0, 255, false, 15);
    RKRect none;
    EXPECT_FALSE(border->GetInnerRect(none));
}

TEST_F(BorderTest, StyleGeometry)
{
    auto border = MakeBorder(nullptr, RKRect(0, 0, 100, 60));
    ASSERT_TRUE(border);
    std::vector<RKVectorImageElement>* elements = nullptr;
    RKVectorImageElement* outline = nullptr;
    auto bounds = [](const RKVectorImageElement& e) {
        RKFloatRect r;
        e.polygon->GetBounds(r);
        return r;
    };
    const RKFloatRect area(0, 0, 100, 60);

    // Double, w = 6: a 4-pixel middle band from 1 to 5 under two 2-pixel lines.
    border->SetBorder(2, 0, 6.0f, 0.0f, 0xFFFFFF, 0x808080, 255, false, 15);
    border->GetShape(&elements, &outline, area);
    ASSERT_EQ(elements->size(), 2u);
    const RKFloatRect middle = bounds((*elements)[0]);
    EXPECT_NEAR(middle.left, -49.0f, 1e-4f);
    EXPECT_NEAR(middle.bottom, 29.0f, 1e-4f);
    EXPECT_EQ((*elements)[0].polygon->GetContourCount(), 2);
    EXPECT_EQ((*elements)[1].polygon->GetContourCount(), 4);
    EXPECT_EQ(bounds(*outline), RKFloatRect(-49, -29, 49, 29)); // thick: one pixel in

    // Bevels: the mitred first piece below full opacity; sunken swaps colours.
    struct Bevel {
        int32_t style;
        int16_t opacity;
        RKFloatPoint first;
        uint32_t firstColour;
    } bevels[] = {
        {100, 255, RKFloatPoint(-46, 30), 0x111111},
        {100, 254, RKFloatPoint(-46, 26), 0x111111},
        {101, 255, RKFloatPoint(-46, 30), 0x222222},
    };
    for (const Bevel& c : bevels) {
        border->SetBorder(c.style, 0, 4.0f, 0.0f, 0x111111, 0x222222, c.opacity, false, 15);
        border->GetShape(&elements, &outline, area);
        ASSERT_EQ(elements->size(), 2u);
        EXPECT_EQ(FirstPoint((*elements)[0].polygon.Get()), c.first) << c.opacity;
        EXPECT_EQ(FirstPoint((*elements)[1].polygon.Get()), RKFloatPoint(46, -26));
        RKInterfacePtr<IRKGfxFillColour> colour;
        (*elements)[0].brush->GetFill().QueryInto(IID_IRKGfxFillColour, colour);
        EXPECT_EQ(colour->GetColour(), c.firstColour);
    }

    // Zero width: the outline alone; the ellipse's outline is the ellipse.
    border->SetBorder(4, 0, 0.0f, 0.0f, 0, 0, 255, false, 15);
    border->GetShape(&elements, &outline, area);
    EXPECT_TRUE(elements->empty());
    EXPECT_EQ(bounds(*outline), RKFloatRect(-50, -30, 50, 30));
    EXPECT_TRUE(border->IsShaped());

    // The pen style strokes the centre line with a copy of the pen.
    RKInterfacePtr<IRKVectorDraw> drawer;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true));
    RKInterfacePtr<IRKVectorPenProperties> pen;
    drawer->CreatePenProperties(pen);
    border->SetBorder(6, 0, 4.0f, 0.0f, 0x0000FF, 0, 255, false, 15);
    border->GetShape(&elements, &outline, area);
    EXPECT_TRUE(elements->empty()); // no pen description: nothing built
    border->SetPen(pen.Get());
    border->GetShape(&elements, &outline, area);
    ASSERT_EQ(elements->size(), 1u);
    EXPECT_NE((*elements)[0].pen.Get(), pen.Get());
    EXPECT_EQ((*elements)[0].pen->GetWidth(), 4.0f);
    EXPECT_FALSE((*elements)[0].brush);
    EXPECT_EQ(bounds((*elements)[0]), RKFloatRect(-48, -28, 48, 28));
    EXPECT_EQ(pen->GetWidth(), 1.0f); // the description itself is unchanged
}

TEST_F(BorderTest, NeonCornerStopsAndBlend)
{
    struct Case {
        float width, radius;
        int32_t p0, p1;
        uint32_t inner;
    } cases[] = {
        {5, 20, 74, 119, 0x00FF0000},
        // f = 95: each byte (c2 * 95 + c1 * 160) >> 8.
        {8, 3, 74, 255, (((0xFFu * 95 + 0x00u * 160) >> 8) << 16) | (((0x00u * 95 + 0xFFu * 160) >> 8))},
    };
    for (const Case& c : cases) {
        auto root = MakeRoot(RKGfxGroupDirect);
        auto border = MakeBorder(root.Get(), RKRect(10, 10, 110, 70));
        border->SetBorder(3, 1, c.width, c.radius, 0x000000FF, 0x00FF0000, 255, false, 15);
        auto target = Black(120, 80);
        Draw(root.Get(), target.Get());
        IRKGfxFillGraduated* g = border->GetGradientFill();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetShape(), RK_GRADIENT_CIRCULAR);
        const int32_t* positions = nullptr;
        int32_t n = 0;
        g->GetPositions(&positions, &n);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(positions[0], c.p0);
        EXPECT_EQ(positions[1], c.p1);
        const uint32_t* colours = nullptr;
        g->GetColours(&colours, &n);
        EXPECT_EQ(colours[0], 0x000000FFu);
        EXPECT_EQ(colours[1], c.inner);
    }

    // Square corners: colour 1 on the outer edge, colour 2 on the inner one,
    // on every side.
    auto root = MakeRoot(RKGfxGroupDirect);
    auto border = MakeBorder(root.Get(), RKRect(10, 10, 110, 70));
    border->SetBorder(3, 0, 10.0f, 0.0f, 0x000000FF, 0x00FF0000, 255, true, 15);
    auto target = Black(120, 80);
    Draw(root.Get(), target.Get());
    const uint32_t red = Stored(0x0000FF), blue = Stored(0xFF0000);
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 40)
                return false;
        return true;
    };
    struct Probe {
        int32_t x, y;
        uint32_t expect;
    } probes[] = {{60, 10, red}, {60, 19, blue}, {60, 69, red}, {60, 60, blue},
                  {10, 40, red}, {19, 40, blue}, {109, 40, red}, {100, 40, blue}};
    for (const Probe& p : probes)
        EXPECT_TRUE(near(Pixel(target.Get(), p.x, p.y), p.expect))
            << p.x << "," << p.y << ": " << std::hex << Pixel(target.Get(), p.x, p.y);
    EXPECT_EQ(Pixel(target.Get(), 60, 40), 0u);
    EXPECT_EQ(Alpha(target.Get(), 5, 5), 255); // no mask
}

TEST_F(BorderTest, MaskPassCutsToTheOutlineOnlyWhenThereIsOne)
{
    struct Case {
        int32_t style, rounded;
        bool noMask, alphaPlane;
        uint8_t corner, centre;
    } cases[] = {
        {0, 0, false, true, 255, 255},  // new or unknown style: the outline is empty
        {1, 1, false, true, 0, 255},    // rounded: the corners become transparent
        {1, 1, true, true, 255, 255},   // no mask
        {4, 0, false, true, 0, 255},    // ellipse
        {3, 1, false, true, 0, 255},    // neon runs its own mask pass
        {4, 0, false, false, 0, 0},     // no alpha plane: nothing to cut
    };
    for (const Case& c : cases) {
        auto root = MakeRoot(RKGfxGroupDirect);
        auto border = MakeBorder(root.Get(), RKRect(10, 10, 50, 40));
        if (c.style)
            border->SetBorder(c.style, c.rounded, 2.0f, 8.0f, 0xFFFFFF, 0xFFFFFF, 255, c.noMask, 15);
        auto target = Black(60, 50, c.alphaPlane);
        DrawAlone(border.Get(), target.Get());
        if (!c.alphaPlane) {
            EXPECT_EQ(Pixel(target.Get(), 11, 25), 0xFFFFFFu); // the ring is still drawn
            continue;
        }
        EXPECT_EQ(Alpha(target.Get(), 10, 10), c.corner) << c.style << c.noMask;
        EXPECT_EQ(Alpha(target.Get(), 30, 25), c.centre) << c.style;
        EXPECT_EQ(Alpha(target.Get(), 2, 2), c.noMask || !c.style ? 255 : 0) << c.style;
    }
    // Drawn straight onto the final target (a direct group), the frame is
    // painted without cutting.
    auto root = MakeRoot(RKGfxGroupDirect);
    auto border = MakeBorder(root.Get(), RKRect(10, 10, 50, 40));
    border->SetBorder(4, 0, 2.0f, 0.0f, 0xFFFFFF, 0xFFFFFF, 255, false, 15);
    auto target = Black(60, 50);
    Draw(root.Get(), target.Get());
    EXPECT_EQ(Alpha(target.Get(), 10, 10), 255);
    EXPECT_EQ(Pixel(target.Get(), 11, 25), 0xFFFFFFu);
}

TEST_F(BorderTest, VectorImageFrameKeyColourShapesTheOutline)
{
    RKInterfacePtr<IRKGfxVectorImage> image;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxVectorImage, IID_IRKGfxVectorImage, image));
    RKInterfacePtr<IRKVectorDraw> drawer;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true));
    auto brush = [&](uint32_t colour) {
        RKInterfacePtr<IRKGfxFillColour> fill;
        app.CreateInstance(CLSID_RKGfxFillColour, IID_IRKGfxFillColour, fill);
        fill->SetColour(colour);
        RKInterfacePtr<IRKVectorBrushProperties> b;
        drawer->CreateBrushProperties(b);
        b->SetFill(RKQueryInterface<IRKGfxFill>(fill.Get(), IID_IRKGfxFill));
        return b;
    };
    auto rect = [&](float l, float t, float r, float b) {
        RKInterfacePtr<IRKPolygon> p;
        app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, p);
        const RKFloatRect box(l, t, r, b);
        p->AddRectangle(&box, true);
        return p;
    };
    // A 40 x 20 picture: a key-coloured inner box without a pen (the shape)
    // and a white bar across its top.
    image->Reserve(2);
    RKVectorImageElement key;
    key.polygon = rect(10, 0, 30, 20);
    key.brush = brush(0xFF00FF);
    image->AddElement(key);
    RKVectorImageElement bar;
    bar.polygon = rect(0, 0, 40, 4);
    bar.brush = brush(0xFFFFFF);
    image->AddElement(bar);
    image->SetSize(RKPoint(40, 20));

    auto root = MakeRoot(RKGfxGroupDirect);
    auto border = MakeBorder(root.Get(), RKRect(0, 0, 80, 40)); // twice the picture
    EXPECT_FALSE(border->IsShaped());
    border->SetBorder(5, 0, 0.0f, 0.0f, 0, 0, 255, false, 15);
    border->SetVectorImage(image.Get());
    EXPECT_TRUE(border->IsShaped());
    EXPECT_EQ(border->GetElements().size(), 1u);
    RKFloatRect b;
    border->GetOutline().polygon->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(-10, -10, 10, 10));

    // Handed-out geometry is scaled copies: asking twice gives the same.
    for (int i = 0; i < 2; ++i) {
        std::vector<RKVectorImageElement>* elements = nullptr;
        RKVectorImageElement* outline = nullptr;
        border->GetShape(&elements, &outline, RKFloatRect(0, 0, 80, 40));
        outline->polygon->GetBounds(b);
        EXPECT_EQ(b, RKFloatRect(-20, -20, 20, 20));
    }

    auto target = Black(80, 40);
    DrawAlone(border.Get(), target.Get());
    EXPECT_EQ(Alpha(target.Get(), 5, 20), 0);    // outside the key shape
    EXPECT_EQ(Alpha(target.Get(), 40, 20), 255); // inside it
    EXPECT_EQ(Pixel(target.Get(), 40, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(target.Get(), 40, 20), 0u);

    // Without a key-coloured element the outline stays; a non-image clears
    // the pieces only. An empty image maps to nothing rather than dividing.
    image->Reserve(1);
    image->AddElement(bar);
    border->SetVectorImage(image.Get());
    border->GetOutline().polygon->GetBounds(b);
    EXPECT_EQ(b, RKFloatRect(-10, -10, 10, 10));
    image->Reserve(0);
    image->SetSize(RKPoint(0, 0));
    border->SetVectorImage(image.Get());
    std::vector<RKVectorImageElement>* elements = nullptr;
    RKVectorImageElement* outline = nullptr;
    border->GetShape(&elements, &outline, RKFloatRect(0, 0, 80, 40));
    Draw(root.Get(), Black(80, 40).Get());
}

// Every style drawn in a tree: the grey levels and the alpha plane against
// pycairo's pictures of the same frames and outlines, and shapely's areas.
// One border drawn again after each change of its settings, its area or its
// pen's, and again unchanged, equals a new border given the same, pixel and
// alpha byte for byte.
// Neon sides repeat their rows: a row whose spans start from where the last
// row's did is copied from it. Seeded frames (sizes and widths whole and
// not, rounded or not, every depth, with and without a plane, over seeded
// pixels) give the bytes of every row drawn by the routine.
TEST_F(BorderTest, NeonRowsCopiedFromTheLastEqualRowsDrawn)
{
    uint32_t seed = 4097;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    RKPolygonRenderer::SetRowCache(false);
    for (int trial = 0; trial < 48; ++trial) {
        const int32_t depth = (int32_t[]){15, 16, 24, 32}[trial % 4];
        const bool alpha = trial % 3 != 0;
        const int32_t W = 90, H = 70;
        const RKRect area(next(20) - 4, next(20) - 4, 40 + next(60), 30 + next(50));
        const float width = float(1 + next(12)) + (trial % 2 ? 0.0f : float(next(8)) / 8.0f);
        const float radius = trial % 5 == 1 ? float(next(14)) : 0.0f;
        const uint32_t c1 = uint32_t(next(1 << 24)), c2 = uint32_t(next(1 << 24));
        const uint8_t level = uint8_t(next(256));
        std::vector<std::vector<uint8_t>> pictures;
        for (bool repeats : {false, true}) {
            RKGfxMapWalk::SetRowRepeats(repeats);
            auto target = MakeTarget(W, H, alpha, depth);
            std::vector<uint8_t> bytes;
            {
                RKDibLockScope lock(target.Get(), target->GetRect(), 0);
                const RKGfxPixelBuffer* b = lock.GetBuffer();
                uint32_t fill = 77;
                for (int32_t y = 0; y < H; ++y)
                    for (int32_t x = 0; x < (depth + 7) / 8 * W; ++x)
                        b->GetPixelAddress(0, y)[x] = uint8_t((fill = fill * 69069u + 1u) >> 24);
            }
            if (alpha) {
                RKInterfacePtr<IRKAlphaSurface> plane;
                target->GetAlphaPlane(plane);
                plane->FillRect(target->GetRect(), level);
            }
            auto root = MakeRoot(RKGfxGroupDirect);
            auto border = MakeBorder(root.Get(), area);
            border->SetBorder(3, radius > 0 ? 1 : 0, width, radius, c1, c2, 255, false, 15);
            DrawAlone(border.Get(), target.Get());
            RKDibLockScope lock(target.Get(), target->GetRect(), 1);
            const RKGfxPixelBuffer* b = lock.GetBuffer();
            for (int32_t y = 0; y < H; ++y)
                bytes.insert(bytes.end(), b->GetPixelAddress(0, y), b->GetPixelAddress(0, y) + (depth + 7) / 8 * W);
            if (alpha)
                for (int32_t y = 0; y < H; ++y)
                    for (int32_t x = 0; x < W; ++x)
                        bytes.push_back(Alpha(target.Get(), x, y));
            pictures.push_back(bytes);
        }
        EXPECT_EQ(pictures[0], pictures[1]) << "trial " << trial << " depth " << depth;
    }
    RKGfxMapWalk::SetRowRepeats(true);
    RKPolygonRenderer::SetRowCache(true);
}

TEST_F(BorderTest, ARedrawnBorderEqualsANewOneAfterEveryChange)
{
    struct State {
        int32_t style, rounded;
        float width, radius;
        int32_t sides;
        int16_t opacity;
        RKRect area;
        int32_t penJoin; // the pen style's pen, changed in place
    } states[] = {
        {1, 0, 4, 0, 15, 255, RKRect(8, 6, 56, 42), 0},
        {1, 0, 4, 0, 15, 255, RKRect(8, 6, 56, 42), 0},
        {1, 0, 6, 0, 15, 255, RKRect(8, 6, 56, 42), 0},
        {1, 1, 6, 9, 15, 255, RKRect(8, 6, 56, 42), 0},
        {1, 1, 6, 9, 5, 255, RKRect(8, 6, 56, 42), 0},
        {1, 1, 6, 9, 5, 255, RKRect(4, 4, 60, 30), 0},
        {2, 1, 9, 12, 15, 255, RKRect(4, 4, 60, 30), 0},
        {2, 0, 9, 12, 15, 255, RKRect(4, 4, 60, 30), 0},
        {2, 0, -30, 12, 15, 255, RKRect(4, 4, 60, 30), 0},
        {4, 0, 5, 0, 15, 255, RKRect(4, 4, 60, 30), 0},
        {4, 0, 5, 0, 15, 255, RKRect(10, 8, 50, 44), 0},
        {100, 0, 5, 0, 15, 255, RKRect(10, 8, 50, 44), 0},
        {100, 0, 5, 0, 15, 254, RKRect(10, 8, 50, 44), 0},
        {101, 0, 5, 0, 15, 254, RKRect(10, 8, 50, 44), 0},
        {101, 0, 5, 0, 15, 255, RKRect(10, 8, 50, 44), 0}, // the fills' opacity back to whole
        {3, 1, 4, 10, 15, 255, RKRect(10, 8, 50, 44), 0},
        {1, 0, 4, 0, 15, 255, RKRect(10, 8, 50, 44), 0},
        {6, 0, 4, 0, 15, 255, RKRect(10, 8, 50, 44), kRKJoinMitre},
        {6, 0, 4, 0, 15, 255, RKRect(10, 8, 50, 44), kRKJoinRound},
        {1, 0, 0, 0, 15, 255, RKRect(10, 8, 50, 44), 0},
        {1, 0, 3, 0, 15, 255, RKRect(10, 8, 50, 44), 0},
    };
    const int32_t W = 64, H = 48;
    RKInterfacePtr<IRKVectorDraw> drawer;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true));
    RKInterfacePtr<IRKVectorPenProperties> pen;
    drawer->CreatePenProperties(pen);
    auto bytes = [&](RKDIBSurface* target) {
        std::string out;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint32_t p = Pixel(target, x, y);
                out.append(reinterpret_cast<const char*>(&p), 3);
                out.push_back(char(Alpha(target, x, y)));
            }
        return out;
    };
    bool penGiven = false;
    auto apply = [&](RKGfxBorder* border, const State& s, bool reusedOne) {
        border->SetBorder(s.style, s.rounded, s.width, s.radius, 0xFFFFFF, 0x3060C0, s.opacity, false, s.sides);
        if (s.penJoin) {
            const int32_t join = s.penJoin;
            pen->SetJoinKind(join);
            if (!reusedOne || !penGiven)
                border->SetPen(pen.Get());
            penGiven = penGiven || reusedOne;
        }
    };
    auto root = MakeRoot(RKGfxGroupDirect);
    auto reused = MakeBorder(root.Get(), states[0].area);
    RKInterfacePtr<IRKGfxObjectSize> reusedSize = sizes.back();
    for (size_t i = 0; i < std::size(states); ++i) {
        const State& s = states[i];
        RKGfxObjectRect area;
        area.SetRect(s.area);
        reusedSize->SetObjectRect(area);
        apply(reused.Get(), s, true);
        auto again = Black(W, H);
        DrawAlone(reused.Get(), again.Get());
        auto freshRoot = MakeRoot(RKGfxGroupDirect);
        auto fresh = MakeBorder(freshRoot.Get(), s.area);
        apply(fresh.Get(), s, false);
        auto want = Black(W, H);
        DrawAlone(fresh.Get(), want.Get());
        EXPECT_EQ(bytes(again.Get()), bytes(want.Get())) << "state " << i;
    }
}

TEST_F(BorderTest, StylesDrawAsTheOracleDraws)
{
    struct Case {
        const char* name;
        int32_t style, rounded;
        float width, radius;
        int32_t sides;
        int16_t opacity;
        uint32_t colour1, colour2;
        bool withPen;
    } cases[] = {
        {"plain", 1, 0, 4, 0, 15, 255, 0xFFFFFF, 0x808080, false},
        {"plain-relative", 1, 0, -50, 0, 15, 255, 0xFFFFFF, 0x808080, false},
        {"plain-rounded", 1, 1, 5, 10, 15, 255, 0xFFFFFF, 0x808080, false},
        {"plain-sides", 1, 0, 4, 0, 5, 255, 0xFFFFFF, 0x808080, false},
        {"double", 2, 0, 6, 0, 15, 255, 0xFFFFFF, 0x808080, false},
        {"double-rounded", 2, 1, 9, 12, 15, 255, 0xFFFFFF, 0x808080, false},
        {"ellipse", 4, 0, 5, 0, 15, 255, 0xFFFFFF, 0x808080, false},
        {"raised", 100, 0, 5, 0, 15, 255, 0xFFFFFF, 0x808080, false},
        {"raised-mitred", 100, 0, 5, 0, 15, 254, 0xFFFFFF, 0x808080, false},
        {"sunken", 101, 0, 6, 0, 15, 255, 0xFFFFFF, 0x808080, false},
        {"pen", 6, 0, 4, 0, 15, 255, 0xFFFFFF, 0x808080, true},
        {"neon", 3, 0, 6, 0, 15, 255, 0xFFFFFF, 0xFFFFFF, false},
        {"neon-rounded", 3, 1, 4, 10, 15, 255, 0xFFFFFF, 0xFFFFFF, false},
        {"neon-small-radius", 3, 1, 8, 3, 15, 255, 0xFFFFFF, 0xFFFFFF, false},
    };
    const int32_t W = 64, H = 48;
    const RKRect area(8, 6, 56, 42);
    RKTestTempDir dir;
    std::ofstream list(dir / "cases.txt");
    RKInterfacePtr<IRKVectorDraw> drawer;
    ASSERT_TRUE(app.GetSingleton(CLSID_RKVectorDraw, IID_IRKVectorDraw, drawer, nullptr, true));
    for (const Case& c : cases) {
        // The colours drawn without the mask (over a target cut to the outline
        // they would be unblended at the edges), the alpha plane with it.
        std::string pixels, alpha;
        float width = 0, radius = 0;
        for (bool noMask : {true, false}) {
            auto root = MakeRoot(RKGfxGroupDirect);
            auto border = MakeBorder(root.Get(), area);
            border->SetBorder(c.style, c.rounded, c.width, c.radius, c.colour1, c.colour2, c.opacity, noMask, c.sides);
            if (c.withPen) {
                RKInterfacePtr<IRKVectorPenProperties> pen;
                drawer->CreatePenProperties(pen);
                const int32_t mitre = kRKJoinMitre;
                pen->SetJoinKind(mitre);
                border->SetPen(pen.Get());
            }
            auto target = Black(W, H);
            DrawAlone(border.Get(), target.Get());
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    if (noMask)
                        pixels.push_back(char((Pixel(target.Get(), x, y) >> 8) & 0xFF));
                    else
                        alpha.push_back(char(Alpha(target.Get(), x, y)));
                }
            width = border->GetWidth();
            radius = border->GetRadius();
        }
        const std::string p = dir / (std::string(c.name) + ".grey"), a = dir / (std::string(c.name) + ".alpha");
        std::ofstream(p, std::ios::binary) << pixels;
        std::ofstream(a, std::ios::binary) << alpha;
        list << c.name << " " << c.style << " " << c.rounded << " " << width << " " << radius << " " << c.sides << " " << (c.width > 1.0f ? 1 : 0) << " " << area.left << " "
             << area.top << " " << area.right << " " << area.bottom << " " << W << " " << H << " " << p << " " << a
             << "\n";
    }
    list.close();
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/rklib2/RKGfxObject/tests/border_oracle.py " +
                                dir / "cases.txt" + " " + dir / "out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    std::string line;
    size_t seen = 0;
    while (std::getline(in, line)) {
        EXPECT_NE(line.find(" same "), std::string::npos) << line;
        ++seen;
    }
    EXPECT_EQ(seen, std::size(cases));
}
