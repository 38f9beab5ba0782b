// The grey-picture drawables: the stretch and tile copies, the six generated
// masks against a Python model of their fixed-point steps, the alpha element
// and the relief texture drawn through a real compositing tree against their
// fills' brushes' rules applied directly, and a video source's refresh and loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/IRKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapBase.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/RKGfxAlphaElement.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxTexture.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKUtil2/RKQueryInterface.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKGfxLib2/IRKVideoStream.h"

namespace GreyscaleDrawablesTest {

RKGfxPixelBuffer Grey(std::vector<uint8_t>& bytes, int32_t w, int32_t h)
{
    RKGfxPixelFormat f;
    f.SetDepth(8, false);
    return RKGfxPixelBuffer(f, RKRect(0, 0, w, h), w, bytes.data());
}

// The Python model's mask of a rectangle, row by row.
std::vector<uint8_t> ModelMask(int32_t shape, int32_t start, int32_t end, const RKRect& r)
{
    char command[512];
    std::snprintf(command, sizeof command, "%s %s/testsupport/alpha_gradients.py %d %d %d %d %d %d %d",
                  RK_GREY_PYTHON3, RK_GREY_SOURCE_DIR, shape, start, end, r.left, r.top, r.right, r.bottom);
    std::vector<uint8_t> out;
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return out;
    char pair[3] = {0, 0, 0};
    int c;
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\n')
            continue;
        pair[0] = char(c);
        pair[1] = char(std::fgetc(pipe));
        out.push_back(uint8_t(std::strtoul(pair, nullptr, 16)));
    }
    pclose(pipe);
    return out;
}

TEST(GreyscaleCopies, StretchAndTile)
{
    // Two columns onto five: 0, 0, 0, 1, 1.
    std::vector<uint8_t> two = {10, 20}, five(5, 0);
    auto s = Grey(two, 2, 1), d = Grey(five, 5, 1);
    RKGfxGreyscaleTextureResource::Stretch(s, d);
    EXPECT_EQ(five, (std::vector<uint8_t>{10, 10, 10, 20, 20}));

    // Three rows onto six: repeated source rows are copies of the row above.
    std::vector<uint8_t> rows = {1, 2, 3}, six(6, 0);
    auto sr = Grey(rows, 1, 3), dr = Grey(six, 1, 6);
    RKGfxGreyscaleTextureResource::Stretch(sr, dr);
    EXPECT_EQ(six, (std::vector<uint8_t>{1, 1, 2, 2, 3, 3}));

    // 3 x 2 tiled onto 7 x 5: two whole tiles and a column across, two and a row down.
    std::vector<uint8_t> tile = {1, 2, 3, 4, 5, 6}, area(35, 0);
    auto st = Grey(tile, 3, 2), dt = Grey(area, 7, 5);
    RKGfxGreyscaleTextureResource::Tile(st, dt);
    const std::vector<uint8_t> want = {1, 2, 3, 1, 2, 3, 1, 4, 5, 6, 4, 5, 6, 4, 1, 2, 3, 1, 2, 3, 1,
                                       4, 5, 6, 4, 5, 6, 4, 1, 2, 3, 1, 2, 3, 1};
    EXPECT_EQ(area, want);

    // Shrinking samples the nearest source column and row.
    std::vector<uint8_t> wide = {0, 1, 2, 3, 4, 5, 6, 7}, three(3, 0);
    auto sw = Grey(wide, 8, 1), dw = Grey(three, 3, 1);
    RKGfxGreyscaleTextureResource::Stretch(sw, dw);
    EXPECT_EQ(three, (std::vector<uint8_t>{0, 2, 5}));
}

// Tiles of every row length the copies treat apart (under 16 bytes, 16 to
// 256, longer), cut or whole, onto padded rows: each pixel is its source
// pixel modulo the tile, and the padding stays as it was.
TEST(GreyscaleCopies, TilesOfManyWidthsRepeatFromTheTopLeft)
{
    struct Case {
        int32_t sw, sh, tw, th;
    } cases[] = {{5, 3, 13, 7}, {16, 2, 16, 5}, {17, 4, 100, 9}, {37, 5, 36, 12},
                 {200, 150, 102, 77}, {256, 3, 600, 7}, {300, 2, 301, 3}, {1, 1, 40, 2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> source(size_t(c.sw * c.sh));
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i * 7 + i / 251);
        const int32_t pitch = c.tw + 5;
        std::vector<uint8_t> area(size_t(pitch * c.th), 0xEE);
        RKGfxPixelFormat f;
        f.SetDepth(8, false);
        RKGfxPixelBuffer s(f, RKRect(3, 4, 3 + c.sw, 4 + c.sh), c.sw, source.data());
        RKGfxPixelBuffer d(f, RKRect(-2, 1, c.tw - 2, c.th + 1), pitch, area.data());
        RKGfxGreyscaleTextureResource::Tile(s, d);
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.th; ++y)
            for (int32_t x = 0; x < pitch; ++x) {
                const uint8_t want = x < c.tw ? source[size_t((y % c.sh) * c.sw + x % c.sw)] : 0xEE;
                wrong += area[size_t(y * pitch + x)] != want;
            }
        EXPECT_EQ(wrong, 0) << c.sw << " x " << c.sh << " onto " << c.tw << " x " << c.th;
    }
}

TEST(GeneratedMasks, EqualTheModelAndTheWorkedValues)
{
    struct Case {
        int32_t shape, start, end;
        RKRect rect;
    } cases[] = {
        {1, 0, 255, RKRect(0, 0, 3, 256)},  {1, 200, 20, RKRect(-4, 7, 9, 40)}, {2, 0, 255, RKRect(3, 3, 60, 5)},
        {2, 255, 0, RKRect(0, 0, 17, 3)},   {3, 0, 255, RKRect(0, 0, 31, 19)},  {3, 90, 10, RKRect(5, -2, 26, 30)},
        {4, 0, 255, RKRect(0, 0, 31, 19)},  {4, 250, 3, RKRect(1, 1, 12, 40)},  {5, 0, 255, RKRect(0, 0, 40, 30)},
        {5, 255, 30, RKRect(3, 4, 24, 17)}, {6, 0, 255, RKRect(0, 0, 41, 31)},  {6, 200, 60, RKRect(-5, 0, 20, 9)},
        {5, 10, 200, RKRect(0, 0, 1, 1)},   {6, 0, 255, RKRect(0, 0, 2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape) + " " + std::to_string(c.start) + "-" + std::to_string(c.end));
        const int32_t w = c.rect.Width(), h = c.rect.Height();
        std::vector<uint8_t> got(size_t(w) * size_t(h), 0);
        RKGfxAlphaElement::Generate(c.shape, c.start, c.end, c.rect, c.rect, got.data(), w);
        EXPECT_EQ(got, ModelMask(c.shape, c.start, c.end, c.rect));
    }
    // Vertical 0 to 255 over 256 rows: 0, 127 and 254; the end level is never written.
    std::vector<uint8_t> column(256, 0);
    RKGfxAlphaElement::Generate(1, 0, 255, RKRect(0, 0, 1, 256), RKRect(0, 0, 1, 256), column.data(), 1);
    EXPECT_EQ(column[0], 0);
    EXPECT_EQ(column[128], 127);
    EXPECT_EQ(column[255], 254);
    // Radial: the end level at the centre, the start where the ellipse meets each side, less in the corners.
    std::vector<uint8_t> radial(41 * 31, 0);
    RKGfxAlphaElement::Generate(6, 40, 250, RKRect(0, 0, 41, 31), RKRect(0, 0, 41, 31), radial.data(), 41);
    EXPECT_EQ(radial[15 * 41 + 20], 250);
    EXPECT_NEAR(radial[15 * 41 + 0], 40, 10);
    EXPECT_LT(radial[0], 40);
    // Codes outside 1-6 leave the bytes.
    for (int32_t shape : {0, 7, 100, -1}) {
        std::vector<uint8_t> kept(12, 0x5A);
        RKGfxAlphaElement::Generate(shape, 0, 255, RKRect(0, 0, 4, 3), RKRect(0, 0, 4, 3), kept.data(), 4);
        EXPECT_EQ(kept, std::vector<uint8_t>(12, 0x5A)) << shape;
    }
}

class GreyscaleTest : public DrawablesTest {
protected:
    // The fills' brushes and the polygons come from the drawing and vector modules, as in the player.
    GreyscaleTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
    template <typename T>
    RKInterfacePtr<T> Make(const RKGUID& clsid, const RKGUID& iid, IRKGfxDrawContextGroup* group,
                           IRKGfxGetObjectSize* size)
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(clsid, IID_IRKGfxObject, object));
        RKInterfacePtr<T> out;
        if (!object)
            return out;
        EXPECT_TRUE(object->Init(group, size));
        object.QueryInto(iid, out);
        closeDrawables.push_back(object);
        return out;
    }
    RKInterfacePtr<IRKGfxFill> AlphaFill(int32_t shape, int32_t start, int32_t end)
    {
        RKInterfacePtr<IRKGfxFillAlphaEffect> effect;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxFillAlphaEffect, IID_IRKGfxFillAlphaEffect, effect));
        effect->SetParameter(shape);
        effect->SetParameterPair(start, end);
        RKInterfacePtr<IRKGfxFill> fill;
        effect.QueryInto(IID_IRKGfxFill, fill);
        fill->SetOpacity(0); // the plain multiply
        return fill;
    }
    // A picture of greys.
    RKInterfacePtr<IRKGfxImage> Picture(int32_t w, int32_t h, uint8_t (*value)(int32_t, int32_t))
    {
        auto dib = MakeTarget(w, h, false);
        {
            RKDibLockScope lock(dib.Get(), dib->GetRect(), 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t v = value(x, y);
                    lock.GetBuffer()->SetPixel(x, y, v | v << 8 | v << 16);
                }
        }
        RKInterfacePtr<RKGfxBitmapImage> image;
        image.Attach(new RKGfxBitmapImage);
        image->SetSurface(RKInterfacePtr<IRKGfxSurface>(dib.Get()), false);
        images.push_back(image);
        RKInterfacePtr<IRKGfxImage> out;
        image.QueryInto(IID_IRKGfxImage, out);
        return out;
    }
    static std::vector<uint8_t> Plane(RKDIBSurface* t)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        t->GetAlphaPlane(plane);
        RKGfxSurfaceLock lock(plane.Get(), t->GetRect(), 1, 0);
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < t->GetRect().bottom; ++y)
            for (int32_t x = 0; x < t->GetRect().right; ++x)
                out.push_back(*lock.GetBits()->GetPixelAddress(x, y));
        return out;
    }
    static void SetPlane(RKDIBSurface* t, const std::vector<uint8_t>& bytes)
    {
        RKInterfacePtr<IRKAlphaSurface> plane;
        t->GetAlphaPlane(plane);
        RKGfxSurfaceLock lock(plane.Get(), t->GetRect(), 0, 0);
        size_t i = 0;
        for (int32_t y = 0; y < t->GetRect().bottom; ++y)
            for (int32_t x = 0; x < t->GetRect().right; ++x)
                *lock.GetBits()->GetPixelAddress(x, y) = bytes[i++];
    }
    // The effect brush's multiply of the plane by the mask placed over the box: m x a >> 8.
    static std::vector<uint8_t> In(std::vector<uint8_t> plane, int32_t w, int32_t, const std::vector<uint8_t>& mask,
                                   const RKRect& box)
    {
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x) {
                uint8_t& a = plane[size_t(y * w + x)];
                a = uint8_t((uint32_t(mask[size_t((y - box.top) * box.Width() + (x - box.left))]) * a) >> 8);
            }
        return plane;
    }
    // The picture turned grey by the surfaces' own conversion (its weights are theirs).
    std::vector<uint8_t> GreyOf(IRKGfxImage* picture)
    {
        RKRect source;
        picture->GetRect(source);
        auto colour = MakeTarget(source.Width(), source.Height(), false);
        RKGfxTransformChain identity;
        picture->Draw(colour.Get(), source, identity, RKGfxDrawRequest(RKGfxRegion(source), 255));
        RKInterfacePtr<IRKGfxSurface> grey;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, grey));
        RKInterfacePtr<IRKDIBSurface> dib;
        grey.QueryInto(IID_IRKDIBSurface, dib);
        dib->CreateGrey(source);
        colour->MakeGreyMask(grey, source);
        std::vector<uint8_t> out;
        {
            RKDibLockScope lock(grey.Get(), source, 1);
            for (int32_t y = source.top; y < source.bottom; ++y)
                for (int32_t x = source.left; x < source.right; ++x)
                    out.push_back(*lock.GetBuffer()->GetPixelAddress(x, y));
        }
        grey->Close();
        return out;
    }
    std::vector<RKInterfacePtr<RKGfxBitmapImage>> images;
};

// "" when equal, else where the planes first differ and how many bytes do.
std::string Diff(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int32_t w)
{
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " / " + std::to_string(want.size());
    size_t count = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && count++ == 0)
            first = i;
    if (count == 0)
        return "";
    return std::to_string(count) + " differ, first at " + std::to_string(first % size_t(w)) + "," +
           std::to_string(first / size_t(w)) + ": " + std::to_string(got[first]) + " / " + std::to_string(want[first]);
}

std::vector<uint8_t> RandomPlane(size_t n, uint32_t seed)
{
    std::vector<uint8_t> out(n);
    for (auto& v : out)
        v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return out;
}

TEST_F(GreyscaleTest, AlphaElementMasksThePlaneWithItsGradientOrPicture)
{
    const int32_t w = 50, h = 40;
    const RKRect box(5, 4, 45, 34);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(box);
    // The mask works on what is drawn beneath it in the object: an opaque background.
    MakeBackground(root.Get(), size.Get(), 0x00306090, 255, 100);
    auto element = Make<IRKGfxAlphaElement>(CLSID_RKGfxAlphaElement, IID_IRKGfxAlphaElement, root.Get(), size.Get());
    ASSERT_TRUE(element);
    auto* kind = dynamic_cast<RKGfxAlphaElement*>(element.Get());
    EXPECT_EQ(kind->GetDepth(), 60);
    RKGfxDrawContextState state(nullptr);
    kind->UpdateDrawState(state);
    EXPECT_EQ(state.coverageKind, 1);
    EXPECT_EQ(state.flags & 8u, 8u);

    auto target = MakeTarget(w, h, true);
    const std::vector<uint8_t> random = RandomPlane(size_t(w * h), 11);
    std::vector<uint8_t> before = random; // after the background: opaque in the box
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            before[size_t(y * w + x)] = 255;
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, w, h)), 255);

    // No fill: nothing.
    SetPlane(target.Get(), random);
    root->Draw(target.Get(), all);
    EXPECT_EQ(Diff(Plane(target.Get()), before, w), "");

    for (int32_t shape : {2, 5, 6}) {
        SCOPED_TRACE(shape);
        element->SetFill(AlphaFill(shape, 20, 240).Get());
        SetPlane(target.Get(), random);
        root->Draw(target.Get(), all);
        EXPECT_EQ(Diff(Plane(target.Get()), In(before, w, h, ModelMask(shape, 20, 240, box), box), w), "");
    }

    // A picture stretched to the box, then tiled.
    auto picture = Picture(8, 5, [](int32_t x, int32_t y) { return uint8_t(x * 30 + y * 7); });
    auto resource = RKQueryInterface<IRKGfxGreyscaleTextureResource>(element.Get(), IID_IRKGfxGreyscaleTextureResource);
    ASSERT_TRUE(resource);
    for (bool tile : {false, true}) {
        SCOPED_TRACE(tile);
        resource->SetImageSource(picture.Get(), tile);
        EXPECT_EQ(kind->GetSourceKind(), 1);
        SetPlane(target.Get(), random);
        root->Draw(target.Get(), all);
        std::vector<uint8_t> grey = GreyOf(picture.Get()), mask(size_t(box.Width() * box.Height()));
        auto s = Grey(grey, 8, 5), d = Grey(mask, box.Width(), box.Height());
        if (tile)
            RKGfxGreyscaleTextureResource::Tile(s, d);
        else
            RKGfxGreyscaleTextureResource::Stretch(s, d);
        EXPECT_EQ(Diff(Plane(target.Get()), In(before, w, h, mask, box), w), "");
    }
    // A new fill goes back to the generated mask of that fill.
    element->SetFill(AlphaFill(1, 0, 255).Get());
    EXPECT_EQ(kind->GetSourceKind(), 3);
    SetPlane(target.Get(), random);
    root->Draw(target.Get(), all);
    EXPECT_EQ(Diff(Plane(target.Get()), In(before, w, h, ModelMask(1, 0, 255, box), box), w), "");
    // Shape 100 does not regenerate: what the texture holds is drawn again.
    element->SetFill(AlphaFill(100, 0, 0).Get());
    SetPlane(target.Get(), random);
    root->Draw(target.Get(), all);
    EXPECT_EQ(Diff(Plane(target.Get()), In(before, w, h, ModelMask(1, 0, 255, box), box), w), "");
}

TEST_F(GreyscaleTest, ChangingOnlyTheSizeRestretchesWithoutDrawingTheSourceAgain)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(0, 0, 16, 8));
    auto element = Make<IRKGfxAlphaElement>(CLSID_RKGfxAlphaElement, IID_IRKGfxAlphaElement, root.Get(), size.Get());
    element->SetFill(AlphaFill(0, 0, 0).Get());
    auto* kind = dynamic_cast<RKGfxAlphaElement*>(element.Get());
    auto picture = Picture(4, 2, [](int32_t x, int32_t) { return uint8_t(x * 60); });
    kind->SetImageSource(picture.Get(), false);
    auto target = MakeTarget(32, 32, true);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 32, 32)), 255));
    EXPECT_TRUE(kind->IsPrepared());
    EXPECT_EQ(kind->GetTextureSurface()->GetRect(), RKRect(0, 0, 16, 8));
    // The grey copy is what a new size is stretched from: overwrite it and resize.
    {
        RKDibLockScope lock(kind->GetGreySurface(), kind->GetGreySurface()->GetRect(), 0);
        for (int32_t y = 0; y < 2; ++y)
            std::memset(lock.GetBuffer()->GetPixelAddress(0, y), 77, 4);
    }
    RKGfxObjectRect area;
    area.SetRect(RKRect(0, 0, 24, 12));
    size->SetObjectRect(area);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 32, 32)), 255));
    RKDibLockScope lock(kind->GetTextureSurface(), RKRect(0, 0, 24, 12), 1);
    EXPECT_EQ(*lock.GetBuffer()->GetPixelAddress(23, 11), 77);
    EXPECT_EQ(*lock.GetBuffer()->GetPixelAddress(0, 0), 77);
}

// The bump fill's brush applied directly over a box: what a texture of that
// picture and strength must give.
class TextureTest : public GreyscaleTest {
protected:
    void Direct(RKDIBSurface* target, IRKGfxImage* picture, float strength, const RKRect& box)
    {
        RKInterfacePtr<IRKGfxSurface> heights;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, heights));
        RKRect source;
        picture->GetRect(source);
        auto colour = MakeTarget(source.Width(), source.Height(), false);
        RKGfxTransformChain identity;
        picture->Draw(colour.Get(), source, identity, RKGfxDrawRequest(RKGfxRegion(source), 255));
        RKInterfacePtr<IRKDIBSurface> dib;
        heights.QueryInto(IID_IRKDIBSurface, dib);
        dib->CreateGrey(source);
        colour->MakeGreyMask(heights, source);
        RKInterfacePtr<IRKGfxSurface> stretched;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKDIBSurface, IID_IRKGfxSurface, stretched));
        stretched.QueryInto(IID_IRKDIBSurface, dib);
        dib->CreateGrey(box);
        {
            RKDibLockScope from(heights.Get(), source, 1), to(stretched.Get(), box, 0);
            RKGfxGreyscaleTextureResource::Stretch(*from.GetBuffer(), *to.GetBuffer());
        }
        RKInterfacePtr<IRKGfxFillBumpMap> bump;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxFillBumpMap, IID_IRKGfxFillBumpMap, bump));
        bump->SetStrength(strength);
        bump->SetTexture(stretched);
        RKInterfacePtr<IRKGfxFill> fill;
        bump.QueryInto(IID_IRKGfxFill, fill);
        RKInterfacePtr<IRKGfxBrush> brush;
        fill->CreateBrush(brush);
        auto* map = dynamic_cast<IRKGfxBrushMapBase*>(brush.Get());
        map->SetPolygonPreTransformed(0);
        map->SetSourceRect(box);
        RKInterfacePtr<IRKPolygon> polygon;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKPolygon, IID_IRKPolygon, polygon));
        RKFloatRect r(float(box.left), float(box.top), float(box.right), float(box.bottom));
        polygon->AddRectangle(&r, true);
        RKGfxDrawRequest request(RKGfxRegion(target->GetRect()), 255);
        brush->FillTransformed(target, polygon.Get(), 0, &identity, &request, nullptr, nullptr);
        stretched->Close();
        heights->Close();
    }
    static std::vector<uint32_t> Pixels(RKDIBSurface* t)
    {
        RKDibLockScope lock(t, t->GetRect(), 1);
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < t->GetRect().bottom; ++y)
            for (int32_t x = 0; x < t->GetRect().right; ++x)
                out.push_back(lock.GetBuffer()->GetPixel(x, y) & 0xFFFFFF);
        return out;
    }
    static void Paint(RKDIBSurface* t)
    {
        RKDibLockScope lock(t, t->GetRect(), 0);
        for (int32_t y = 0; y < t->GetRect().bottom; ++y)
            for (int32_t x = 0; x < t->GetRect().right; ++x)
                lock.GetBuffer()->SetPixel(x, y, uint32_t(0x406080 + x * 3 + y * 0x300));
    }
};

uint8_t Bump(int32_t x, int32_t y)
{
    const int32_t dx = x - 8, dy = y - 6;
    return uint8_t(std::max(0, 255 - (dx * dx + dy * dy) * 6));
}
uint8_t Stripes(int32_t x, int32_t)
{
    return uint8_t((x / 3) % 2 ? 230 : 20);
}

TEST_F(TextureTest, EachTextureEmbossesWithItsOwnPictureAndStrength)
{
    const int32_t w = 40, h = 30;
    const RKRect first(2, 2, 18, 14), second(20, 10, 38, 28);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto sizeA = MakeSize(first), sizeB = MakeSize(second);
    auto a = Make<IRKGfxTexture>(CLSID_RKGfxTexture, IID_IRKGfxTexture, root.Get(), sizeA.Get());
    auto b = Make<IRKGfxTexture>(CLSID_RKGfxTexture, IID_IRKGfxTexture, root.Get(), sizeB.Get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dynamic_cast<RKGfxTexture*>(a.Get())->GetDepth(), 90);
    EXPECT_FLOAT_EQ(dynamic_cast<RKGfxTexture*>(a.Get())->GetStrength(), 0.5f);
    auto bump = Picture(17, 13, Bump), stripes = Picture(12, 6, Stripes);
    auto target = MakeTarget(w, h, false), expected = MakeTarget(w, h, false);
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, w, h)), 255);

    // Without a source a texture draws nothing.
    Paint(target.Get());
    Paint(expected.Get());
    root->Draw(target.Get(), all);
    EXPECT_EQ(Pixels(target.Get()), Pixels(expected.Get()));
    const std::vector<uint32_t> painted = Pixels(expected.Get());

    const float up = 0.5f, down = -0.5f;
    a->SetStrength(up);
    b->SetStrength(down);
    RKQueryInterface<IRKGfxGreyscaleTextureResource>(a.Get(), IID_IRKGfxGreyscaleTextureResource)
        ->SetImageSource(bump.Get(), false);
    RKQueryInterface<IRKGfxGreyscaleTextureResource>(b.Get(), IID_IRKGfxGreyscaleTextureResource)
        ->SetImageSource(stripes.Get(), false);
    root->Draw(target.Get(), all);
    Direct(expected.Get(), bump.Get(), up, first);
    Direct(expected.Get(), stripes.Get(), down, second);
    EXPECT_EQ(Pixels(target.Get()), Pixels(expected.Get()));
    EXPECT_NE(Pixels(target.Get()), painted); // the reliefs did change the pixels

    // The opposite strength over the same picture embosses the other way.
    auto flipped = MakeTarget(w, h, false);
    Paint(flipped.Get());
    Direct(flipped.Get(), bump.Get(), down, first);
    EXPECT_NE(Pixels(flipped.Get()), Pixels(expected.Get()));
}

// A stream of one grey frame whose end comes after a number of updates.
class CountingStream : public RKUnknown, public virtual IRKVideoStream {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (IsEqualGUID(iid, IID_IRKVideoStream))
            return Answer(static_cast<IRKVideoStream*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    bool Open(const char*, IRKGfxSession*, const RKRect&, int32_t, int32_t) override { return true; }
    void Close() override {}
    void Play(uint32_t now) override { plays.push_back(now); }
    void Stop() override { ++stops; }
    int32_t Seek(int32_t ms) override { seeks.push_back(ms); updates = 0; return ms; }
    int32_t ReservedQueryA() override { return 0; }
    int32_t ReservedQueryB() override { return 0; }
    void GetFrameInfo(int32_t& count, int32_t& unit) override { count = 3, unit = 40000; }
    const RKSysBitmapInfoHeader* GetFormat() override { return &format; }
    bool Update(uint32_t, RKRect& dirty, uint32_t& next) override
    {
        dirty = RKRect(0, 0, 6, 4);
        next = 0;
        return ++updates < 3;
    }
    bool GoToFrame(int32_t, int32_t&, RKRect&) override { return true; }
    void GetTimes(int32_t& position, int32_t& length) override { position = 0, length = 120; }
    void Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain*, const RKGfxDrawRequest&) override
    {
        ++draws;
        RKDibLockScope lock(target, rect, 0);
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x)
                lock.GetBuffer()->SetPixel(x, y, 0x505050);
    }
    int32_t GetTransparentColor() override { return -1; }
    bool HasAlpha() override { return false; }
    bool IsTransparent() override { return false; }
    bool ReservedQueryC() override { return false; }
    void SetNoAudio(bool) override {}
    void SetAudioLeft(bool) override {}
    void SetAudioRight(bool) override {}
    void SetColorKey(int32_t, int32_t) override {}
    bool OpenPreview(const char*, int32_t&, IRKGfxImage*, const RKRect&, int32_t, int32_t, int32_t*) override
    {
        return false;
    }
    void SetRect(const RKRect&) override {}
    void SetOwner(IRKGfxVideoStreamImage*) override {}
    void SetCallback(IRKVideoStreamCallback*) override {}
    int32_t GetLengthBytes() override { return -1; }
    int32_t GetBufferLength() override { return 0; }
    void SetPlayerMovie(const RKString&) override {}
    void SetOnlinePlayer(const RKString&) override {}

    RKSysBitmapInfoHeader format{40, 6, 4, 1, 32, 0, 0, 0, 0, 0, 0};
    std::vector<uint32_t> plays;
    std::vector<int32_t> seeks;
    int32_t stops = 0, draws = 0, updates = 0;
};

TEST_F(GreyscaleTest, AVideoSourceRefreshesOnTicksAndLoopsOnlyWhilePlaying)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(0, 0, 12, 8));
    auto element = Make<IRKGfxAlphaElement>(CLSID_RKGfxAlphaElement, IID_IRKGfxAlphaElement, root.Get(), size.Get());
    element->SetFill(AlphaFill(0, 0, 0).Get());
    auto* kind = dynamic_cast<RKGfxAlphaElement*>(element.Get());
    auto target = MakeTarget(16, 16, true);
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 16, 16)), 255);
    for (bool play : {false, true}) {
        SCOPED_TRACE(play);
        RKInterfacePtr<CountingStream> stream;
        stream.Attach(new CountingStream);
        kind->SetVideoSource(stream.Get(), false, play);
        EXPECT_EQ(kind->GetSourceKind(), 2);
        EXPECT_EQ(stream->plays.size(), play ? 1u : 0u);
        root->Draw(target.Get(), all);
        root->Draw(target.Get(), all);
        EXPECT_EQ(stream->draws, 1); // prepared once
        for (uint32_t t = 100; t <= 500; t += 100) {
            bool keep = false;
            kind->Update(t, keep);
            EXPECT_EQ(keep, play);
            root->Draw(target.Get(), all);
        }
        if (play) {
            EXPECT_EQ(stream->draws, 6); // every tick draws the frame again
            EXPECT_EQ(stream->stops, 1); // the end after three updates: stopped, rewound, started
            EXPECT_EQ(stream->seeks, std::vector<int32_t>{0});
            EXPECT_EQ(stream->plays.back(), 300u);
        } else {
            EXPECT_EQ(stream->draws, 1);
            EXPECT_EQ(stream->stops, 0);
        }
        kind->SetVideoSource(nullptr, false, false);
    }
}

TEST_F(GreyscaleTest, AnImageThatDoesNotLoadIsNotTaken)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(0, 0, 12, 8));
    auto texture = Make<IRKGfxTexture>(CLSID_RKGfxTexture, IID_IRKGfxTexture, root.Get(), size.Get());
    auto* kind = dynamic_cast<RKGfxTexture*>(texture.Get());
    RKInterfacePtr<RKGfxBitmapImage> empty;
    empty.Attach(new RKGfxBitmapImage); // no surface, no source: Load fails
    kind->SetImageSource(static_cast<IRKGfxImage*>(empty.Get()), false);
    EXPECT_EQ(kind->GetSourceKind(), 1);
    auto target = MakeTarget(16, 16, false);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 16, 16)), 255));
    EXPECT_FALSE(kind->IsPrepared());
    EXPECT_EQ(kind->GetSourceRect(), RKRect(0, 0, -1, -1));
}

} // namespace GreyscaleDrawablesTest
