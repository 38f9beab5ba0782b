// The bitmap image kinds: external files through the image loader (widened
// to 8 bits, keyed, with alpha), the DIB base's converted surfaces per
// screen format and rectangle, and the editor-resource kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXEditorResourceImage.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"

namespace ImageKindsTest {

// A session of DIB surfaces at a chosen screen depth.
class Session : public RKUnknown, public virtual IRKGfxSession {
public:
    explicit Session(int32_t depth, bool rgb565 = false) { screen.SetDepth(depth, rgb565); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format = screen; }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
    RKInterfacePtr<IRKGfxSurface> CreateSurface() override
    {
        RKInterfacePtr<IRKGfxSurface> s;
        s.Attach(static_cast<IRKGfxSurface*>(new RKDIBSurface(nullptr, this)));
        ++made;
        return s;
    }
    RKGfxPixelFormat screen;
    int made = 0;
};

// 0xAARRGGBB of a surface's pixel, alpha from its plane (255 without one).
uint32_t Pixel(IRKGfxSurface* surface, int32_t x, int32_t y)
{
    const RKRect r = surface->GetRect();
    RKGfxPixelFormat f;
    surface->GetPixelFormat(f);
    uint32_t value = 0;
    {
        RKDibLockScope lock(surface, r, 1);
        if (!lock.GetBuffer())
            return 0;
        std::memcpy(&value, lock.GetBuffer()->GetPixelAddress(x, y), size_t(f.bitsPerPixel / 8));
    }
    const uint32_t colour = f.PixelToColour(value); // red low
    uint32_t alpha = 255;
    RKInterfacePtr<IRKAlphaSurface> plane;
    surface->GetAlphaPlane(plane);
    if (plane) {
        RKGfxSurfaceLock lock(plane.Get(), r, 1, 0);
        if (lock.GetBits())
            alpha = *lock.GetBits()->GetPixelAddress(x, y);
    }
    return alpha << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

::testing::AssertionResult Matches(IRKGfxSurface* surface, const std::string& name, bool alpha, int32_t dx = 0,
                                   int32_t dy = 0)
{
    RKTestRGBA e;
    if (!RKTestReadRGBA(name, e))
        return ::testing::AssertionFailure() << "no oracle for " << name;
    const RKRect r = surface->GetRect();
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint8_t* p = &e.pixels[(size_t(y + dy) * e.width + size_t(x + dx)) * 4];
            const uint32_t want = uint32_t(alpha ? p[3] : 255) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            const uint32_t got = Pixel(surface, x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex << got
                                                     << " expected " << want;
        }
    return ::testing::AssertionSuccess();
}

struct Fixture : public ::testing::Test {
    Fixture()
    {
        app.SetFileManager(&files);
        session.Attach(new Session(32));
    }
    RKInterfacePtr<PLXExternalImage> External(const std::string& path, uint32_t key = 0xFFFFFFFFu,
                                              int32_t tolerance = 0, RKRect rect = RKRect(0, 0, -1, -1),
                                              int32_t mode = 0)
    {
        PLXResourceIdentifier id;
        id.SetFileName(path.c_str(), -1);
        RKInterfacePtr<PLXExternalImage> image;
        image.Attach(new PLXExternalImage(id, key, tolerance, session.Get(), rect, mode));
        return image;
    }
    RKInterfacePtr<IRKGfxSurface> Get(PLXDIBImage* image, IRKGfxSession* s)
    {
        RKInterfacePtr<IRKGfxSurface> out;
        image->CreateSurface(out, s);
        return out;
    }
    PLXFileManager files;
    PLXTestApp app;
    RKInterfacePtr<Session> session;
};

using ImageKinds = Fixture;

TEST_F(ImageKinds, ExternalFilesMatchTheirOracle)
{
    struct Case {
        const char* file;
        const char* oracle;
        bool alpha;
    } cases[] = {{"rgba8.png", "rgba8", true},     {"rgb16_i.png", "rgb16_i", false},
                 {"palette4.png", "palette4", false}, {"bmp1.bmp", "bmp1", false},
                 {"bmp4.bmp", "bmp4", false},       {"rle8.bmp", "rle8", false},
                 {"colour.jpg", "colour", false},   {"greyalpha8.png", "greyalpha8", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RKInterfacePtr<PLXExternalImage> image = External(RKTestImagePath(c.file));
        RKInterfacePtr<IRKGfxSurface> s = Get(image.Get(), session.Get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s.Get(), image->GetBaseSurface()); // same format, no rectangle
        EXPECT_EQ(s->GetAlphaMode(), c.alpha ? 1 : 0);
        EXPECT_TRUE(Matches(s.Get(), c.oracle, c.alpha));
    }
}

TEST_F(ImageKinds, KeysFromTheFileOrTheRequest)
{
    // A palette PNG naming index 0 transparent, with no key in the request.
    RKInterfacePtr<PLXExternalImage> keyed = External(RKTestImagePath("trns_index0.png"));
    RKInterfacePtr<IRKGfxSurface> s = Get(keyed.Get(), session.Get());
    ASSERT_TRUE(s);
    EXPECT_EQ(keyed->GetTransparentKey(), 0x01000000u);
    EXPECT_TRUE(Matches(s.Get(), "trns_index0", true));
    // A request's colour overrides the file's own: here that of pixel (0, 0).
    RKTestRGBA e;
    ASSERT_TRUE(RKTestReadRGBA("trns_index0", e));
    const uint32_t colour = uint32_t(e.pixels[0]) | uint32_t(e.pixels[1]) << 8 | uint32_t(e.pixels[2]) << 16;
    RKInterfacePtr<PLXExternalImage> byColour = External(RKTestImagePath("trns_index0.png"), colour);
    s = Get(byColour.Get(), session.Get());
    EXPECT_EQ(byColour->GetTransparentKey(), colour);
    EXPECT_EQ(Pixel(s.Get(), 0, 0) >> 24, 0u);
    // Alpha of the file replaces a key everywhere.
    RKInterfacePtr<PLXExternalImage> both = External(RKTestImagePath("rgba8.png"), 0x00000000u, 255);
    s = Get(both.Get(), session.Get());
    EXPECT_TRUE(Matches(s.Get(), "rgba8", true));
}

TEST_F(ImageKinds, ConvertedSurfacesPerFormatAndRectangle)
{
    const std::string file = RKTestImagePath("rgb8.png");
    // A rectangle on a picture of the screen's format still makes one copy,
    // of the overlapping part only, in picture coordinates.
    RKInterfacePtr<PLXExternalImage> cut = External(file, 0xFFFFFFFFu, 0, RKRect(5, 2, 40, 6), 1);
    RKInterfacePtr<IRKGfxSurface> s = Get(cut.Get(), session.Get());
    ASSERT_TRUE(s);
    EXPECT_NE(s.Get(), cut->GetBaseSurface());
    EXPECT_EQ(s->GetRect(), RKRect(5, 2, 13, 6));
    EXPECT_TRUE(Matches(s.Get(), "rgb8", false));
    EXPECT_EQ(dynamic_cast<RKGfxSurface*>(s.Get())->GetTextureMode(), 1);
    EXPECT_EQ(Get(cut.Get(), session.Get()).Get(), s.Get()); // kept

    // Other screen formats convert once each, up to four; a fifth gets null.
    RKInterfacePtr<PLXExternalImage> image = External(file, 0xFFFFFFFFu, 0, RKRect(0, 0, -1, -1), 2);
    RKInterfacePtr<IRKGfxSurface> own = Get(image.Get(), session.Get());
    EXPECT_EQ(own.Get(), image->GetBaseSurface());
    EXPECT_EQ(dynamic_cast<RKGfxSurface*>(own.Get())->GetTextureMode(), 0); // mode 2 acts as 0
    std::vector<RKInterfacePtr<Session>> screens;
    for (std::pair<int32_t, bool> depth : {std::pair{24, false}, {16, true}, {16, false}, {8, false}, {1, false}}) {
        screens.emplace_back();
        screens.back().Attach(new Session(depth.first, depth.second));
    }
    for (size_t i = 0; i < 4; ++i) {
        RKInterfacePtr<IRKGfxSurface> c = Get(image.Get(), screens[i].Get());
        ASSERT_TRUE(c) << i;
        EXPECT_EQ(c.Get(), image->GetConvertedSurface(int32_t(i)));
        EXPECT_EQ(Get(image.Get(), screens[i].Get()).Get(), c.Get()) << i;
    }
    EXPECT_FALSE(Get(image.Get(), screens[4].Get()));
    // A reload starts the slots again.
    image->Reload();
    EXPECT_EQ(image->GetConvertedSurface(0), nullptr);
}

TEST_F(ImageKinds, AFailedLoadKeepsThePicture)
{
    RKTestTempDir dir;
    const std::vector<uint8_t> png = RKTestReadBytes(RKTestImagePath("rgb8.png"));
    const std::string path = dir.Write("pic.png", std::string(png.begin(), png.end()));
    RKInterfacePtr<PLXExternalImage> image = External(path);
    ASSERT_TRUE(image->Load());
    IRKGfxSurface* before = image->GetBaseSurface();
    ASSERT_NE(before, nullptr);
    dir.Write("pic.png", "damaged");
    EXPECT_FALSE(image->Load());
    EXPECT_EQ(image->GetBaseSurface(), before);
    EXPECT_TRUE(Matches(before, "rgb8", false));
    // Missing files and unknown extensions answer false with nothing made.
    EXPECT_FALSE(External(dir / "none.png")->Load());
    RKInterfacePtr<PLXExternalImage> gif = External(dir.Write("x.gif", "GIF89a"));
    RKInterfacePtr<IRKGfxSurface> none = Get(gif.Get(), session.Get());
    EXPECT_FALSE(none);
}

TEST_F(ImageKinds, DrawablePullsThroughTheSource)
{
    RKInterfacePtr<PLXExternalImage> image = External(RKTestImagePath("palette8.png"));
    RKInterfacePtr<IRKGfxImage> drawable;
    image->CreateDrawable(drawable);
    ASSERT_TRUE(drawable);
    RKInterfacePtr<IRKGfxBitmapImage> bitmap;
    ASSERT_TRUE(drawable->QueryInterface(IID_IRKGfxBitmapImage, bitmap.GetVoidAddressOf()));
    RKInterfacePtr<IRKGfxBitmapImageSrc> source;
    EXPECT_TRUE(image->QueryInterface(IID_IRKGfxBitmapImageSrc, source.GetVoidAddressOf()));
    EXPECT_TRUE(drawable->Load());
    RKRect r;
    drawable->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 13, 7));
    drawable->Unload();
}

TEST_F(ImageKinds, EditorResourcesAreAbsentInThePlayer)
{
    RKInterfacePtr<PLXEditorResourceImage> image;
    image.Attach(new PLXEditorResourceImage(100, nullptr, session.Get(), RKRect(0, 0, -1, -1), 0));
    EXPECT_FALSE(image->Load());
    EXPECT_EQ(image->GetTransparentKey(), 0x00FF00FFu);
    RKInterfacePtr<IRKGfxSurface> none;
    image->CreateSurface(none, session.Get());
    EXPECT_FALSE(none);
}

} // namespace ImageKindsTest
