// The metafile image: which transforms it draws under, its rectangle and
// opaque region, and pictures played into the transformed source rectangle
// rounded inwards: an EMF against the device context's own playback there,
// a WMF against libwmf's rendering.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RKSysMetaFileHandle.h"
#include "platform/tests/MetafileWriter.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxObject/RKGfxMetaFileImage.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// The two shapes of the shared writer over a white ground that fills the
// whole window (0..1000), so that libwmf takes the same extent.
std::vector<uint8_t> ShapesOnGroundWmf(const std::string& path)
{
    WMFTRACK* wt = nullptr;
    WMFHANDLES* wht = nullptr;
    wmf_start(path.c_str(), 100000, 25000, &wt);
    wmf_htable_create(128, 128, &wht);
    wmf_header_append((U_METARECORD*)U_WMRHEADER_set(nullptr, 0), wt, 1);
    wmf_append((U_METARECORD*)U_WMRSETWINDOWORG_set(U_POINT16{0, 0}), wt, 1);
    wmf_append((U_METARECORD*)U_WMRSETWINDOWEXT_set(U_POINT16{1000, 1000}), wt, 1);
    uint32_t pen = 0, ground = 0, red = 0, green = 0;
    U_PEN none{U_PS_NULL, {1, 0}, U_RGB(0, 0, 0)};
    wmf_append((U_METARECORD*)wcreatepenindirect_set(&pen, wht, none), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(pen, wht), wt, 1);
    wmf_append((U_METARECORD*)wcreatebrushindirect_set(&ground, wht, U_WLOGBRUSH{U_BS_SOLID, U_RGB(255, 255, 255), 0}), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(ground, wht), wt, 1);
    wmf_append((U_METARECORD*)U_WMRRECTANGLE_set(U_RECT16{0, 0, 1000, 1000}), wt, 1);
    wmf_append((U_METARECORD*)wcreatebrushindirect_set(&red, wht, U_WLOGBRUSH{U_BS_SOLID, U_RGB(255, 0, 0), 0}), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(red, wht), wt, 1);
    wmf_append((U_METARECORD*)U_WMRRECTANGLE_set(U_RECT16{100, 100, 500, 500}), wt, 1);
    wmf_append((U_METARECORD*)wcreatebrushindirect_set(&green, wht, U_WLOGBRUSH{U_BS_SOLID, U_RGB(0, 255, 0), 0}), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(green, wht), wt, 1);
    wmf_append((U_METARECORD*)U_WMRELLIPSE_set(U_RECT16{600, 600, 900, 900}), wt, 1);
    wmf_append((U_METARECORD*)U_WMREOF_set(), wt, 1);
    wmf_finish(wt);
    wmf_free(&wt);
    wmf_htable_free(&wht);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TestMetaSource : public RKUnknown, public virtual IRKGfxMetaFileImageSrc {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxMetaFileImageSrc))
            return Answer(static_cast<IRKGfxMetaFileImageSrc*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void* GetMetaFile(uint8_t* flag) override
    {
        *flag = enhanced;
        return handle;
    }
    void GetBounds(RKRect& out) override { out = bounds; }
    void* handle = nullptr;
    uint8_t enhanced = 0;
    RKRect bounds{0, 0, 100, 100};
};

RKGfxTransformChain Chain(uint32_t flags, float sx, float sy, float tx, float ty, float shear = 0)
{
    RKMatrix4x4 m;
    m[0] = sx;
    m[5] = sy;
    m[1] = shear;
    m[3] = tx;
    m[7] = ty;
    m.SetFlags(flags);
    return RKGfxTransformChain(m);
}

class MetaFileImageTest : public DrawablesTest {
protected:
    RKInterfacePtr<IRKGfxImage> Image(TestMetaSource* source)
    {
        RKInterfacePtr<IRKGfxMetaFileImage> image;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxMetaFileImage, IID_IRKGfxMetaFileImage, image));
        if (source)
            image->SetSource(source);
        RKInterfacePtr<IRKGfxImage> out;
        image.QueryInto(IID_IRKGfxImage, out);
        return out;
    }
    static std::vector<uint32_t> Pixels(RKDIBSurface* s)
    {
        const RKRect r = s->GetRect();
        std::vector<uint32_t> out;
        RKDibLockScope lock(s, r, 1);
        for (int32_t y = 0; y < r.bottom; ++y)
            for (int32_t x = 0; x < r.right; ++x) {
                uint32_t v;
                std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                out.push_back(v & 0xFFFFFF);
            }
        return out;
    }
};

} // namespace

TEST_F(MetaFileImageTest, TransformsRectangleAndOpaqueRegion)
{
    auto image = Image(nullptr);
    ASSERT_TRUE(image);
    struct Case {
        RKGfxTransformChain chain;
        bool draws;
    } cases[] = {
        {RKGfxTransformChain(), true},
        {Chain(RK_MATRIX_TRANSLATE_XY, 1, 1, 5, 6), true},
        {Chain(RK_MATRIX_SCALE_XY, 2, 3, 0, 0), true},
        {Chain(RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY, 2, 3, 5, 6), false},
        {Chain(RK_MATRIX_LINEAR_XY, 1, 1, 0, 0, 0.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->CanDrawWith(c.chain), c.draws) << c.chain.GetKindFlags();
    RKRect r(1, 2, 3, 4);
    image->GetRect(r);
    EXPECT_EQ(r, RKRect(1, 2, 3, 4)); // no source: left as it was
    RKInterfacePtr<TestMetaSource> source;
    source.Attach(new TestMetaSource);
    source->bounds = RKRect(0, 0, 320, 240);
    image = Image(source.Get());
    image->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 320, 240));
    RKGfxRegion region(RKRect(0, 0, 9, 9));
    image->GetOpaqueRegion(region);
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(RKGfxMetaFileImage::Destination(RKRect(0, 0, 100, 100), Chain(RK_MATRIX_TRANSLATE_XY, 1, 1, 10.5f, 20.25f)),
              RKRect(11, 21, 110, 120));
    // Without a handle nothing is drawn.
    auto target = MakeTarget(16, 16, false);
    target->FillRect(target->GetRect(), 0x563412);
    image->Draw(target.Get(), RKRect(0, 0, 16, 16), RKGfxTransformChain(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 16, 16)), 255));
    EXPECT_EQ(Pixels(target.Get())[0], Stored(0x563412));
}

TEST_F(MetaFileImageTest, PicturesLandInTheInnerTransformedRectangle)
{
    RKTestTempDir dir;
    const int32_t W = 140, H = 140;
    const RKGfxTransformChain chain = Chain(RK_MATRIX_TRANSLATE_XY, 1, 1, 10.5f, 20.25f);
    const RKRect inner(11, 21, 110, 120);
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, W, H)), 255);

    // EMF: exactly what the device context draws into that rectangle.
    auto emf = RKTestMetafile::TwoShapesEmf(dir / "shapes.emf", 0x0000FF, 0x00FF00);
    RKInterfacePtr<TestMetaSource> source;
    source.Attach(new TestMetaSource);
    source->enhanced = 1;
    source->handle = RKSysSetEnhMetaFileBits(uint32_t(emf.size()), emf.data());
    ASSERT_TRUE(source->handle);
    auto image = Image(source.Get());
    auto ours = MakeTarget(W, H, false), theirs = MakeTarget(W, H, false);
    for (auto* t : {ours.Get(), theirs.Get()})
        t->FillRect(t->GetRect(), 0xFFFFFF);
    image->Draw(ours.Get(), RKRect(0, 0, 100, 100), chain, request);
    {
        RKGfxDC* dc = theirs->GetDC(true);
        ASSERT_TRUE(dc);
        auto file = RKSysGetEnhMetaFile(static_cast<RKSysHENHMETAFILE>(source->handle));
        dc->PlayEnhMetaFile(file.get(), &inner);
        theirs->ReleaseDC();
    }
    const auto a = Pixels(ours.Get()), b = Pixels(theirs.Get());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[size_t(45 * W + 40)], 0xFF0000u); // inside the red square
    EXPECT_EQ(a[size_t(5 * W + 5)], 0xFFFFFFu);
    RKSysDeleteEnhMetaFile(static_cast<RKSysHENHMETAFILE>(source->handle));

    // WMF: against libwmf's picture of the same file, at that rectangle's size.
    auto wmf = ShapesOnGroundWmf(dir / "shapes.wmf");
    source->enhanced = 0;
    source->handle = RKSysSetMetaFileBitsEx(uint32_t(wmf.size()), wmf.data());
    ASSERT_TRUE(source->handle);
    auto picture = MakeTarget(W, H, false);
    picture->FillRect(picture->GetRect(), 0xFFFFFF);
    image->Draw(picture.Get(), RKRect(0, 0, 100, 100), chain, request);
    RKSysDeleteMetaFile(static_cast<RKSysHMETAFILE>(source->handle));
    const auto p = Pixels(picture.Get());
    std::ofstream(dir / "ours.raw", std::ios::binary).write(reinterpret_cast<const char*>(p.data()),
                                                            std::streamsize(p.size() * 4));
    const std::string command = "/usr/bin/python3 " + RKTestSourceDir() +
                                "/rklib2/RKGfxObject/tests/metafile_oracle.py " + dir / "shapes.wmf" + " " +
                                dir / "ours.raw" + " 140 140 11 21 110 120 > " + dir / "verdict.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "verdict.txt");
    std::string verdict;
    double fraction = 0;
    in >> verdict >> fraction;
    EXPECT_EQ(verdict, "same") << fraction;
    EXPECT_GT(fraction, 0.97);
}
