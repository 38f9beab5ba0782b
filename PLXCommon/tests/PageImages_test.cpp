// Pictures of the page display: a writer-made page whose image element
// names a PNG shows it, in every display mode, as pixman composes the same
// PNG; the window's picture around the page is applied only when it
// changes. The pictures come through the player's own image kind for
// outside files, onto the session's display surfaces.
#include <gtest/gtest.h>
#include <pixman.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXExternalImage.h"
#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXCommon/tests/PLXTestImageFileApp.h"
#include "PLXTestSupport.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextParent.h"
#include "rklib2/RKGfxLib2/IRKGfxObjectSizeNotify.h"
#include "rklib2/RKGfxLib2/IRKGfxScreen.h"
#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxLib2/IRKGfxTransformOwner.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKGfxObject/RKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace {

constexpr int32_t kPageImagesTexW = 16, kPageImagesTexH = 8;

// Texel (x, y) of the test picture: its column in the red, its row in the
// green, both recoverable from the colour.
uint32_t PageImagesTexel(int32_t x, int32_t y)
{
    return (uint32_t(x * 16 + 7) << 16) | (uint32_t(y * 32 + 3) << 8) | uint32_t((x * 7 + y * 11) & 255);
}

bool PageImagesWritePng(const std::string& path)
{
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < kPageImagesTexH; ++y)
        for (int32_t x = 0; x < kPageImagesTexW; ++x) {
            uint32_t v = PageImagesTexel(x, y);
            rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPageImagesTexW;
    image.height = kPageImagesTexH;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

class PageImagesApp : public PLXTestImageFileApp {
public:
    PLXImageManager* GetImageManager() override
    {
        return withManager ? PLXTestImageFileApp::GetImageManager() : nullptr;
    }
    bool withManager = true;
};

// The expected frame: the window colour, then the picture with its origin
// at (ox, oy), scaled by (sx, sy), inside the clip (repeated when tiled).
struct PageImagesPlacing {
    RKRect clip;
    double ox, oy, sx, sy;
    bool tiled;
};

std::vector<uint32_t> PageImagesExpected(int32_t w, int32_t h, uint32_t window,
                                         const std::vector<PageImagesPlacing>& pictures)
{
    std::vector<uint32_t> texels;
    for (int32_t y = 0; y < kPageImagesTexH; ++y)
        for (int32_t x = 0; x < kPageImagesTexW; ++x)
            texels.push_back(PageImagesTexel(x, y));
    std::vector<uint32_t> out(size_t(w * h), 0);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, out.data(), w * 4);
    pixman_color_t c = {uint16_t((window & 255) * 257), uint16_t(((window >> 8) & 255) * 257),
                        uint16_t(((window >> 16) & 255) * 257), 0xFFFF};
    pixman_box32_t all = {0, 0, w, h};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &c, 1, &all);
    for (const PageImagesPlacing& p : pictures) {
        pixman_image_t* src =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, kPageImagesTexW, kPageImagesTexH, texels.data(),
                                     kPageImagesTexW * 4);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / p.sx), pixman_double_to_fixed(1.0 / p.sy));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(src, p.tiled ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_NONE);
        // The source origin in the scaled picture's pixels.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, int32_t(p.clip.left - p.ox),
                                 int32_t(p.clip.top - p.oy), 0, 0, p.clip.left, p.clip.top, p.clip.Width(),
                                 p.clip.Height());
        pixman_image_unref(src);
    }
    pixman_image_unref(dst);
    for (uint32_t& v : out)
        v &= 0xFFFFFF;
    return out;
}

// Pixels that differ. A scaled picture is sampled by the surface's texture
// mapping, whose nearest texel may lie one step from pixman's: there a
// texel of the picture at most one step away counts as equal.
int32_t PageImagesDifferences(const std::vector<uint32_t>& got, const std::vector<uint32_t>& expected, bool scaled)
{
    if (got.size() != expected.size())
        return -1;
    auto texel = [](uint32_t v, int32_t& x, int32_t& y) {
        x = int32_t(v >> 20) & 15;
        y = int32_t(v >> 13) & 7;
        return PageImagesTexel(x, y) == v;
    };
    int32_t n = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == expected[i])
            continue;
        int32_t gx, gy, ex, ey;
        if (scaled && texel(got[i], gx, gy) && texel(expected[i], ex, ey) && std::abs(gx - ex) <= 1 &&
            std::abs(gy - ey) <= 1)
            continue;
        if (n == 0)
            ADD_FAILURE() << "first difference at " << i % 80 << "," << i / 80 << std::hex << ": " << got[i] << " / "
                          << expected[i];
        ++n;
    }
    return n;
}

// One page a picture and settings line, pages in content folders 10, 11, ...
std::string PageImagesPublication(const std::vector<std::pair<std::string, std::string>>& pages)
{
    std::string d = "container plain version 0x5000110\npublication\n  chapter 0/2/1\n";
    for (size_t i = 0; i < pages.size(); ++i)
        d += "    page 0/4/" + std::to_string(i + 1) + " content " + std::to_string(10 + i) +
             "\n      properties colour 0x00203040 rect 0 0 40 30\n        image " + pages[i].second +
             "\n          image type 2 name \"" + pages[i].first + "\"\n";
    return d;
}

} // namespace

TEST(PageImages, APagesPictureShowsInEveryDisplayMode)
{
    PageImagesApp app;
    RKTestTempDir dir;
    const std::string png = dir / "picture.png";
    ASSERT_TRUE(PageImagesWritePng(png));
    // A 40 x 30 page centred in an 80 x 60 window at (20, 15); where each
    // mode puts the 16 x 8 picture, worked from the placement rules.
    const RKRect page(20, 15, 60, 45);
    struct Case {
        const char* what;
        std::string settings;
        bool manager;
        std::vector<PageImagesPlacing> pictures;
    } cases[] = {
        {"mode 0: at the top-left", "placement 0", true, {{RKRect(20, 15, 36, 23), 20, 15, 1, 1, false}}},
        {"mode 3: centred", "placement 3", true, {{RKRect(32, 26, 48, 34), 32, 26, 1, 1, false}}},
        {"mode 2: tiled over the page", "placement 2", true, {{page, 20, 15, 1, 1, true}}},
        {"mode 1 without the fit flag: stretched", "placement 1 variant 0", true, {{page, 20, 15, 2.5, 3.75, false}}},
        {"mode 1 with the fit flag: fitted", "placement 1 variant 1", true,
         {{RKRect(20, 20, 60, 40), 20, 20, 2.5, 2.5, false}}},
        {"no image cache: the window colour only", "placement 0", false, {}},
    };
    std::vector<std::pair<std::string, std::string>> pages;
    for (const Case& c : cases)
        pages.emplace_back(png, c.settings);
    std::string path = RKTestWritePublication(PageImagesPublication(pages));
    ASSERT_FALSE(path.empty());
    uint32_t content = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.withManager = c.manager;
        RKTestPageHost host(80, 60);
        RKTestPageHost::Chapter chapter;
        chapter.maximum = RKRect(0, 0, 40, 30);
        ASSERT_TRUE(host.ShowPage(path, content++, chapter)) << host.GetError();
        host.RunPasses(2);
        const bool scaled = !c.pictures.empty() && (c.pictures[0].sx != 1 || c.pictures[0].sy != 1);
        EXPECT_EQ(PageImagesDifferences(host.GetFrame(), PageImagesExpected(80, 60, 0x00203040, c.pictures), scaled),
                  0);
    }
}

TEST(PageImages, ANextPageWithoutItsPictureShowsNoneOfTheLast)
{
    PageImagesApp app;
    RKTestTempDir dir;
    const std::string png = dir / "picture.png";
    ASSERT_TRUE(PageImagesWritePng(png));
    std::string path =
        RKTestWritePublication(PageImagesPublication({{png, "placement 0"}, {dir / "missing.png", "placement 0"}}));
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(80, 60);
    RKTestPageHost::Chapter chapter;
    chapter.maximum = RKRect(0, 0, 40, 30);
    ASSERT_TRUE(host.ShowPage(path, 10, chapter)) << host.GetError();
    host.RunPasses(2);
    const PageImagesPlacing atTopLeft{RKRect(20, 15, 36, 23), 20, 15, 1, 1, false};
    EXPECT_EQ(PageImagesDifferences(host.GetFrame(), PageImagesExpected(80, 60, 0x00203040, {atTopLeft}), false), 0);
    ASSERT_TRUE(host.ShowPage(path, 11, chapter)) << host.GetError();
    host.GetSession()->Paint(RKRect(0, 0, 80, 60));
    host.RunPasses(2);
    EXPECT_EQ(PageImagesDifferences(host.GetFrame(), PageImagesExpected(80, 60, 0x00203040, {}), false), 0);
}

TEST(PageImages, TheWindowsPictureIsAppliedOnlyWhenItChanges)
{
    PageImagesApp app;
    RKTestTempDir dir;
    const std::string png = dir / "picture.png";
    ASSERT_TRUE(PageImagesWritePng(png));
    std::string path = RKTestWritePublication("container plain version 0x5000110\npublication\n  chapter 0/2/1\n"
                                              "    page 0/4/1 content 10\n      properties colour 0x00203040 "
                                              "rect 0 0 40 30\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(80, 60);
    RKTestPageHost::Chapter chapter;
    chapter.maximum = RKRect(0, 0, 40, 30);
    ASSERT_TRUE(host.ShowPage(path, 10, chapter)) << host.GetError();
    PLXPageGraphicsSession* session = host.GetSession();

    PLXResourceIdentifier id;
    id.SetFileName(png.c_str(), -1);
    PLXImageRequest request;
    request.reserved1 = 0; // at the window's top-left
    EXPECT_TRUE(session->SetBackgroundImage(id, request));
    EXPECT_FALSE(session->SetBackgroundImage(id, request));
    host.RunPasses(2);
    EXPECT_EQ(PageImagesDifferences(host.GetFrame(),
                                    PageImagesExpected(80, 60, 0x00203040, {{RKRect(0, 0, 16, 8), 0, 0, 1, 1, false}}),
                                    false),
              0);
    RKInterfacePtr<IRKGfxImageObject> windowImage;
    ASSERT_TRUE(session->GetWindowImage()->QueryInterface(IID_IRKGfxImageObject, windowImage.GetVoidAddressOf()));
    EXPECT_EQ(windowImage->GetPlacement(), IRKGfxImageObject::kTopLeft);

    // Any field of the request, or another identifier, applies it again.
    struct Change {
        const char* what;
        void (*apply)(PLXImageRequest&);
        int32_t placement;
    } changes[] = {
        {"rectangle", [](PLXImageRequest& r) { r.targetRect.right = 5; }, 0},
        {"display mode", [](PLXImageRequest& r) { r.reserved1 = 2; }, IRKGfxImageObject::kTiled},
        {"fit flag", [](PLXImageRequest& r) { r.reserved1 = 1, r.reserved2 = 0; }, IRKGfxImageObject::kStretched},
        {"transparency mode", [](PLXImageRequest& r) { r.transparencyMode = 1; }, IRKGfxImageObject::kStretched},
        {"transparent index", [](PLXImageRequest& r) { r.transparentIndex = 4; }, IRKGfxImageObject::kStretched},
        {"transparent colour", [](PLXImageRequest& r) { r.transparentColour = 0; }, IRKGfxImageObject::kStretched},
        {"tolerance", [](PLXImageRequest& r) { r.transparencyByte = 9; }, IRKGfxImageObject::kStretched},
        {"last word", [](PLXImageRequest& r) { r.imageOption = 3; }, IRKGfxImageObject::kStretched},
        {"a mode without placement keeps the last", [](PLXImageRequest& r) { r.reserved1 = 7; },
         IRKGfxImageObject::kStretched},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(request);
        EXPECT_TRUE(session->SetBackgroundImage(id, request));
        EXPECT_FALSE(session->SetBackgroundImage(id, request));
        EXPECT_EQ(windowImage->GetPlacement(), c.placement);
    }
    PLXResourceIdentifier other;
    other.SetFileName((dir / "other.png").c_str(), -1);
    // No such file: the picture's place shows the page colour.
    request = PLXImageRequest();
    request.reserved1 = 0;
    EXPECT_TRUE(session->SetBackgroundImage(other, request));
    session->Paint(RKRect(0, 0, 80, 60));
    host.RunPasses(2);
    EXPECT_EQ(PageImagesDifferences(host.GetFrame(), PageImagesExpected(80, 60, 0x00203040, {}), false), 0);
    EXPECT_TRUE(session->SetBackgroundImage(id, request));
    session->Paint(RKRect(0, 0, 80, 60));
    host.RunPasses(2);
    EXPECT_EQ(PageImagesDifferences(host.GetFrame(),
                                    PageImagesExpected(80, 60, 0x00203040, {{RKRect(0, 0, 16, 8), 0, 0, 1, 1, false}}),
                                    false),
              0);
}

TEST(PageImages, DisplayModesMapToPlacements)
{
    struct Case {
        uint32_t mode;
        uint8_t fit;
        int32_t placement;
    } cases[] = {{0, 1, 0}, {1, 0, 2}, {1, 1, 3}, {2, 0, 4}, {3, 1, 1}, {4, 1, -1}, {0xFFFFFFFFu, 0, -1}};
    for (const Case& c : cases) {
        PLXImageRequest r;
        r.reserved1 = c.mode;
        r.reserved2 = c.fit;
        EXPECT_EQ(PLXPageGraphicsSession::PlacementForRequest(r), c.placement) << c.mode << "/" << int(c.fit);
    }
    // The stored settings become the request field by field.
    PLXImageSettings s;
    s.sourceRect = RKRect(1, 2, 3, 4);
    s.placement = 3;
    s.transparencyMode = 2;
    s.paletteIndex = 5;
    s.transparentColour = 0x123456;
    s.colourTolerance = 6;
    s.placementVariant = 0;
    PLXImageRequest r = PLXImageRequest::FromSettings(s, 9);
    PLXImageRequest e;
    e.targetRect = RKRect(1, 2, 3, 4);
    e.reserved1 = 3;
    e.transparencyMode = 2;
    e.transparentIndex = 5;
    e.transparentColour = 0x123456;
    e.transparencyByte = 6;
    e.reserved2 = 0;
    e.imageOption = 9;
    EXPECT_TRUE(r == e);
}

namespace {

// An object's area, centred on its origin as object sessions keep it.
class PageImagesObjectSize : public RKUnknown, public virtual IRKGfxGetObjectSize {
public:
    explicit PageImagesObjectSize(const RKRect& r) { area.SetRectCentred(r); }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxGetObjectSize))
            return Answer(static_cast<IRKGfxGetObjectSize*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    const RKGfxObjectRect& GetObjectRect() override { return area; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* l) override { listeners.push_back(l); }
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* l) override { std::erase(listeners, l); }
    RKGfxObjectRect area;
    std::vector<IRKGfxObjectSizeNotify*> listeners;
};

RKInterfacePtr<RKGfxBitmapImage> PageImagesSolid(IRKGfxSession* session, uint32_t colour)
{
    RKInterfacePtr<RKDIBSurface> dib;
    dib.Attach(new RKDIBSurface(nullptr, session));
    EXPECT_TRUE(dib->CreateWithDepth(RKRect(0, 0, 16, 8), 32));
    dib->FillRect(RKRect(0, 0, 16, 8), colour);
    RKInterfacePtr<RKGfxBitmapImage> image;
    image.Attach(new RKGfxBitmapImage);
    image->SetSurface(RKInterfacePtr<IRKGfxSurface>(dib.Get()), true);
    return image;
}

} // namespace

TEST(PageImages, AClonesPlaceFollowsItsMaster)
{
    PageImagesApp app;
    std::string path = RKTestWritePublication("container plain version 0x5000110\npublication\n  chapter 0/2/1\n"
                                              "    page 0/4/1 content 10\n      properties colour 0x00203040 "
                                              "rect 0 0 80 60\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(80, 60);
    ASSERT_TRUE(host.ShowPage(path, 10, RKTestPageHost::Chapter())) << host.GetError();
    PLXPageGraphicsSession* session = host.GetSession();
    RKInterfacePtr<IRKGfxSession> gfx = session->GetGfxSession();

    RKInterfacePtr<PageImagesObjectSize> size;
    size.Attach(new PageImagesObjectSize(RKRect(0, 0, 40, 30)));
    RKInterfacePtr<IRKGfxObject> object;
    ASSERT_TRUE(RKApp::GetCurrent()->CreateInstance(CLSID_RKGfxImageObject, IID_IRKGfxObject, object));
    ASSERT_TRUE(object->Init(session->GetRootGroup(), size.Get()));
    RKInterfacePtr<IRKGfxImageObject> master;
    ASSERT_TRUE(object.QueryInto(IID_IRKGfxImageObject, master));
    auto red = PageImagesSolid(gfx.Get(), 0x000000FF);
    master->SetImage(red.Get());
    master->SetPlacement(IRKGfxImageObject::kStretched);
    RKInterfacePtr<IRKGfxTransformOwner> place;
    ASSERT_TRUE(object->QueryInterface(IID_IRKGfxTransformOwner, place.GetVoidAddressOf()));
    RKGfxTransform at;
    at.Offset(40.0f, 30.0f, 0.0f);
    place->SetTransform(at);

    RKInterfacePtr<IRKGfxImageObject> clone;
    master->Clone(clone);
    ASSERT_TRUE(clone);
    auto* copy = dynamic_cast<RKGfxImageObject*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsClone());
    EXPECT_EQ(copy->GetDepth(), 110);
    EXPECT_EQ(clone->GetPlacement(), IRKGfxImageObject::kStretched);
    EXPECT_FALSE(clone->GetImage()); // a clone shows a picture of its own
    auto green = PageImagesSolid(gfx.Get(), 0x0000FF00);
    clone->SetImage(green.Get());
    // The clone hangs on the session's screen, above the page's tree.
    RKInterfacePtr<IRKGfxDrawContextHost> cloneHost;
    copy->GetDrawContext(cloneHost);
    ASSERT_TRUE(cloneHost);
    RKInterfacePtr<IRKGfxDrawContextParent> parent, screen;
    cloneHost->GetParent(parent);
    ASSERT_TRUE(gfx->GetScreen()->QueryInterface(IID_IRKGfxDrawContextParent, screen.GetVoidAddressOf()));
    EXPECT_EQ(parent.Get(), screen.Get());

    // It covers the master's place, wherever the master goes. (Its own
    // transform scales, so its area is enclosed a pixel wider on the right
    // and bottom than the master's, which only moves.)
    auto* original = dynamic_cast<RKGfxImageObject*>(master.Get());
    auto covers = [](const RKRect& mine, const RKRect& theirs) {
        return mine.left == theirs.left && mine.top == theirs.top && mine.right - theirs.right >= 0 &&
               mine.right - theirs.right <= 1 && mine.bottom - theirs.bottom >= 0 && mine.bottom - theirs.bottom <= 1;
    };
    RKRect before;
    for (float x : {40.0f, 30.0f, 55.0f}) {
        SCOPED_TRACE(x);
        RKGfxTransform t;
        t.Offset(x, x / 2.0f, 0.0f);
        place->SetTransform(t);
        RKRect mine, theirs;
        copy->GetBounds(mine);
        original->GetBounds(theirs);
        EXPECT_TRUE(covers(mine, theirs)) << mine.left << "," << mine.top << "," << mine.right << "," << mine.bottom;
        EXPECT_NE(mine, before);
        before = mine;
    }
    // A change of the shared size refits it too.
    RKGfxObjectRect wider;
    wider.SetRectCentred(RKRect(0, 0, 60, 30));
    size->area = wider;
    for (IRKGfxObjectSizeNotify* l : std::vector<IRKGfxObjectSizeNotify*>(size->listeners))
        l->OnObjectSizeChanged(size.Get());
    RKRect mine, theirs;
    copy->GetBounds(mine);
    original->GetBounds(theirs);
    EXPECT_TRUE(covers(mine, theirs));
    EXPECT_EQ(theirs.Width(), 60);
    clone->SetImage(nullptr);
    RKInterfacePtr<IRKGfxObject> cloneObject;
    ASSERT_TRUE(clone->QueryInterface(IID_IRKGfxObject, cloneObject.GetVoidAddressOf()));
    cloneObject->Close();
    EXPECT_TRUE(size->listeners.size() == 1u); // the master's own
    object->Close();
    EXPECT_TRUE(size->listeners.empty());
}
