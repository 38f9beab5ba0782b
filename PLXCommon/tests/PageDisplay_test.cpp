// The page display end to end: the size rule and the conversions, then
// writer-made pages shown headless through the page host, whose frames (and
// PNG files) equal a pixman picture of the description's colours at the
// places the size rule gives.
#include <gtest/gtest.h>
#include <pixman.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "PLXCommon/Appearance/PLXTextureElement.h"
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "PLXRecordingDrawables.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "PLXCommon/View/PLXPageLayout.h"
#include "PLXTestSupport.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "testsupport/RKTestPageHost.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"
#include "testsupport/RKTestXvfb.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include <unistd.h>

namespace {

struct PageDisplayLayoutCase {
    const char* what;
    RKRect design;
    int32_t width, height;
    RKRect maximum;
    bool fit;
    RKRect page;
    int32_t x, y;
};

// 0x00RRGGBB frames of opaque boxes of 0x00BBGGRR colours, by pixman.
std::vector<uint32_t> PageDisplayPicture(int32_t w, int32_t h, const std::vector<std::pair<RKRect, uint32_t>>& boxes)
{
    std::vector<uint32_t> pixels(size_t(w * h), 0);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    for (const auto& [rect, c] : boxes) {
        RKRect r;
        if (!r.Intersect(rect, RKRect(0, 0, w, h)))
            continue;
        pixman_color_t colour = {uint16_t((c & 255) * 257), uint16_t(((c >> 8) & 255) * 257),
                                 uint16_t(((c >> 16) & 255) * 257), 0xFFFF};
        pixman_box32_t box = {r.left, r.top, r.right, r.bottom};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &colour, 1, &box);
    }
    pixman_image_unref(image);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// Where the graphics core puts a page area under an offset and zoom.
RKRect PageDisplayPlaced(const RKRect& design, float x, float y, float zx, float zy)
{
    RKGfxTransform t;
    t.Offset(x, y, 0.0f);
    t.Scale(zx, zy, 1.0f);
    RKGfxTransformChain chain;
    t.GetChain(chain);
    RKGfxObjectRect area;
    area.SetRect(design);
    area.Transform(chain);
    return area.GetOuterRect();
}

std::vector<uint32_t> PageDisplayReadPng(const std::string& path, int32_t& w, int32_t& h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> out;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    image.format = PNG_FORMAT_BGRA;
    w = int32_t(image.width);
    h = int32_t(image.height);
    out.resize(size_t(w * h));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
        out.clear();
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    return out;
}

int32_t PageDisplayDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace

TEST(PageLayout, SizeRuleFollowsTheWindowWithinTheChapterLimits)
{
    const RKRect unlimited(0, 0, PLXPageLayout::kUnlimited, PLXPageLayout::kUnlimited);
    PageDisplayLayoutCase cases[] = {
        {"limited to the page: centred", RKRect(0, 0, 200, 100), 320, 240, RKRect(0, 0, 200, 100), false,
         RKRect(0, 0, 200, 100), 60, 70},
        {"unlimited: fills the window", RKRect(0, 0, 200, 100), 320, 240, unlimited, false, RKRect(0, 0, 320, 240), 0, 0},
        {"scale to fit cuts the longer side", RKRect(0, 0, 800, 600), 1000, 500, unlimited, true, RKRect(0, 0, 666, 500),
         167, 0},
        {"scale to fit, taller window", RKRect(0, 0, 200, 100), 320, 240, unlimited, true, RKRect(0, 0, 320, 160), 0, 40},
        {"larger than the window", RKRect(0, 0, 800, 600), 320, 240, RKRect(0, 0, 800, 600), false,
         RKRect(0, 0, 320, 240), 0, 0},
        {"an empty design does not fit", RKRect(0, 0, 0, 0), 320, 240, RKRect(0, 0, 100, 50), true,
         RKRect(0, 0, 100, 50), 110, 95},
        {"a huge design", RKRect(0, 0, 0x7fffffff, 0x7fffffff), 320, 240, unlimited, true, RKRect(0, 0, 240, 240), 40, 0},
    };
    for (const PageDisplayLayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        PLXPageLayout l;
        l.SetDesignRect(c.design);
        l.SetMaximumRect(c.maximum);
        l.SetScaleToFit(c.fit);
        EXPECT_TRUE(l.Resize(c.width, c.height, false));
        EXPECT_EQ(l.GetPageRect(), c.page);
        EXPECT_EQ(l.GetOffsetX(), c.x);
        EXPECT_EQ(l.GetOffsetY(), c.y);
    }
    // Window limits of the chapter, a minimised window, and nothing to do.
    PLXPageLayout l;
    l.SetDesignRect(RKRect(0, 0, 200, 100));
    l.SetWindowLimits(RKPoint(400, -1), RKPoint(-1, 50));
    EXPECT_TRUE(l.Resize(320, 240, false));
    EXPECT_EQ(l.GetPageRect(), RKRect(0, 0, 400, 50));
    EXPECT_EQ(l.GetOffsetX(), 0);
    EXPECT_EQ(l.GetOffsetY(), 95);
    for (auto [w, h] : {std::pair{0, 240}, {320, 0}, {-5, -5}})
        EXPECT_FALSE(l.Resize(w, h, true));
    PLXPageLayout same;
    same.SetDesignRect(RKRect(0, 0, 320, 240));
    EXPECT_TRUE(same.Resize(320, 240, false));
    EXPECT_FALSE(same.Resize(320, 240, false));
    EXPECT_TRUE(same.Resize(320, 240, true));
}

TEST(PageLayout, ConversionsRoundTripAndSurviveZeroSizes)
{
    PLXPageLayout l;
    l.SetDesignRect(RKRect(0, 0, 200, 100));
    l.SetScaleToFit(true);
    ASSERT_TRUE(l.Resize(400, 240, false)); // 400 x 200 at (0, 20)
    EXPECT_EQ(l.GetPageRect(), RKRect(0, 0, 400, 200));
    RKPoint p(30, 40);
    l.ScalePointToWindow(p);
    l.OffsetPointToWindow(p);
    EXPECT_EQ(p, RKPoint(60, 100));
    l.OffsetPointToPage(p);
    l.ScalePointToPage(p);
    EXPECT_EQ(p, RKPoint(30, 40));
    RKRect r(10, 10, 20, 30);
    l.ScaleRectToWindow(r);
    EXPECT_EQ(r, RKRect(20, 20, 40, 60));
    l.ScaleRectToPage(r);
    EXPECT_EQ(r, RKRect(10, 10, 20, 30));
    RKFloatPoint f(60.0f, 100.0f);
    l.WindowToPageFloatPoint(f);
    EXPECT_FLOAT_EQ(f.x, 30.0f);
    EXPECT_FLOAT_EQ(f.y, 40.0f);
    l.PageToWindowFloatPoint(f);
    EXPECT_FLOAT_EQ(f.x, 60.0f);
    EXPECT_FLOAT_EQ(f.y, 100.0f);
    float xs[] = {30.0f, 0.0f, 200.0f}, ys[] = {40.0f, 0.0f, 100.0f};
    l.TransformPointsToWindow(xs, ys, 3);
    EXPECT_FLOAT_EQ(xs[0], 60.0f);
    EXPECT_FLOAT_EQ(ys[0], 100.0f);
    EXPECT_FLOAT_EQ(xs[2], 400.0f);
    EXPECT_FLOAT_EQ(ys[2], 220.0f);
    l.TransformPointsToPage(xs, ys, 3);
    EXPECT_FLOAT_EQ(xs[1], 0.0f);
    EXPECT_FLOAT_EQ(ys[1], 0.0f);
    EXPECT_FLOAT_EQ(xs[2], 200.0f);
    EXPECT_FLOAT_EQ(ys[2], 100.0f);

    // A page without design size converts at scale 1 instead of dividing by 0.
    PLXPageLayout zero;
    zero.SetDesignRect(RKRect(0, 0, 0, 0));
    RKPoint q(7, 9);
    zero.ScalePointToWindow(q);
    zero.ScalePointToPage(q);
    EXPECT_EQ(q, RKPoint(7, 9));
    RKFloatPoint g(3.0f, 4.0f);
    zero.WindowToPageFloatPoint(g);
    zero.PageToWindowFloatPoint(g);
    EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y));
    // Huge values stay within 32 bits.
    PLXPageLayout big;
    big.SetDesignRect(RKRect(0, 0, 1, 1));
    big.Resize(100000, 100000, true);
    RKPoint h(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min());
    big.ScalePointToWindow(h);
    EXPECT_EQ(h, RKPoint(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()));
}

TEST(PageHost, WrittenPagesPaintAsPixmanComposesThem)
{
    PLXTestApp app;
    struct Case {
        const char* what;
        const char* properties;
        RKRect design;
        int32_t window;     // page colour, -1: the work-space colour
        int64_t background; // -1: no element
        RKTestPageHost::Chapter chapter;
    } cases[] = {
        {"centred page with its background",
         "colour 0x00203040 rect 0 0 200 100\n        background type 1 colours 0x00336699\n", RKRect(0, 0, 200, 100),
         0x00203040, 0x00336699, {RKRect(0, 0, 200, 100), {-1, -1}, {-1, -1}, false}},
        {"scale to fit", "colour 0x00112233 rect 0 0 200 100\n        background type 1 colours 0x0000C0FF\n",
         RKRect(0, 0, 200, 100), 0x00112233, 0x0000C0FF,
         {RKRect(0, 0, 0x7fffffff, 0x7fffffff), {-1, -1}, {-1, -1}, true}},
        {"no background element: the window colour only", "colour 0x00405060 rect 0 0 120 80\n", RKRect(0, 0, 120, 80),
         0x00405060, -1, {RKRect(0, 0, 120, 80), {-1, -1}, {-1, -1}, false}},
        {"no window colour: the work space", "rect 0 0 100 60\n        background type 1 colours 0x00FF0000\n",
         RKRect(0, 0, 100, 60), 0x00ABABAB, 0x00FF0000, {RKRect(0, 0, 100, 60), {-1, -1}, {-1, -1}, false}},
    };
    RKTestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string description = std::string("container plain version 0x5000110\npublication\n  chapter 0/2/1\n"
                                              "    page 0/4/1 content 10\n      properties ") +
                                  c.properties;
        std::string path = RKTestWritePublication(description);
        ASSERT_FALSE(path.empty());
        RKTestPageHost host(320, 240);
        ASSERT_TRUE(host.ShowPage(path, 10, c.chapter)) << host.GetError();
        host.RunPasses(3);

        // The size rule, worked here from the chapter's limits.
        int32_t w = 320, h = 240;
        const RKRect& max = c.chapter.maximum;
        w = std::min(w, max.right);
        h = std::min(h, max.bottom);
        if (c.chapter.scaleToFit) {
            RKRect fit(0, 0, w, h);
            fit.FitToAspect(c.design.Width(), c.design.Height(), false);
            w = fit.Width();
            h = fit.Height();
        }
        int32_t x = w < 320 ? (320 - w) / 2 : 0, y = h < 240 ? (240 - h) / 2 : 0;
        std::vector<std::pair<RKRect, uint32_t>> boxes{{RKRect(0, 0, 320, 240), uint32_t(c.window)}};
        if (c.background >= 0)
            boxes.emplace_back(PageDisplayPlaced(c.design, float(x), float(y), float(w) / float(c.design.Width()),
                                      float(h) / float(c.design.Height())),
                               uint32_t(c.background));
        std::vector<uint32_t> expected = PageDisplayPicture(320, 240, boxes);
        EXPECT_EQ(PageDisplayDifferences(host.GetFrame(), expected), 0);

        std::string png = std::string(dir / "frame.png");
        ASSERT_TRUE(host.WritePng(png));
        int32_t pw = 0, ph = 0;
        std::vector<uint32_t> decoded = PageDisplayReadPng(png, pw, ph);
        EXPECT_EQ(pw, 320);
        EXPECT_EQ(ph, 240);
        EXPECT_EQ(PageDisplayDifferences(decoded, expected), 0);
    }
}

// A page with border and texture elements, written with the given fields.
std::string PageDisplayDecorated(const std::string& border, const std::string& texture)
{
    std::string d = "container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
                    "      properties colour 0x00203040 rect 0 0 200 100\n"
                    "        background type 1 colours 0x00336699\n";
    if (!border.empty())
        d += "        border " + border + "\n";
    if (!texture.empty())
        d += "        texture " + texture + "\n          image name \"grain.png\" type 1\n";
    return RKTestWritePublication(d);
}

TEST(PageHost, BorderAndTextureDrawablesAreMadeByClassIdWithTheStoredSettings)
{
    PLXTestApp app;
    struct Case {
        const char* texture;
        float speed;
    } cases[] = {
        {"imageflag 0 depth 25 invert 1", -2.5f}, {"imageflag 1 depth 10 invert 0", 1.0f},
        {"depth 0", 0.0f},                        {"depth 255 invert 1", -25.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        std::string path = PageDisplayDecorated(
            "style 100 width 3 second 2 colour 0x000000FF secondcolour 0x0000FF00 bevelalpha 128 flag 1 edges 5",
            c.texture);
        ASSERT_FALSE(path.empty());
        RKTestPageHost host(320, 240);
        RKInterfacePtr<IRKLibraryEntryPoint> recording;
        recording.Attach(PLXMakeRecordingDrawables());
        app.RegisterLibrary(recording.Get());
        ASSERT_TRUE(host.ShowPage(path, 10, {})) << host.GetError();
        PLXPageGraphicsSession* s = host.GetSession();
        auto* border = dynamic_cast<PLXRecordingDrawable*>(s->GetPageBorder());
        auto* texture = dynamic_cast<PLXRecordingDrawable*>(s->GetPageTexture());
        ASSERT_NE(border, nullptr);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(border->made, "border");
        EXPECT_EQ(texture->made, "texture");
        EXPECT_EQ(border->GetDepth(), 50);
        EXPECT_EQ(texture->GetDepth(), 90);
        // Both take the page's area, not the window's.
        EXPECT_NE(border->sizeSource, static_cast<IRKGfxGetObjectSize*>(s));
        EXPECT_EQ(texture->sizeSource, border->sizeSource);
        EXPECT_EQ(border->style, 100);
        EXPECT_EQ(border->flag, 1);
        EXPECT_FLOAT_EQ(border->x, 3.0f);
        EXPECT_FLOAT_EQ(border->y, 2.0f);
        EXPECT_EQ(border->colour, 0x000000FFu);
        EXPECT_EQ(border->colour2, 0x0000FF00u);
        EXPECT_EQ(border->alpha, 128);
        EXPECT_EQ(border->edges, 5u);
        EXPECT_EQ(border->pen, nullptr);
        EXPECT_FLOAT_EQ(texture->relief, c.speed);
        EXPECT_FLOAT_EQ(PLXPageGraphicsSession::TextureSpeed(*host.GetPageProperties()->texture), c.speed);
        // A texture draws its group through a buffer of its own.
        EXPECT_EQ(s->GetPageBackgroundGroup()->GetMode(), int32_t(RKGfxGroupBuffered));
        EXPECT_FALSE(s->HasPlainBackground());
    }
}

TEST(PageHost, APlainPageBorderFramesThePageAndATextureIsMade)
{
    PLXTestApp app;
    std::string bordered = PageDisplayDecorated("style 1 width 2", "");
    ASSERT_FALSE(bordered.empty());
    {
        RKTestPageHost::Chapter limit;
        limit.maximum = RKRect(0, 0, 200, 100);
        RKTestPageHost host(320, 240);
        ASSERT_TRUE(host.ShowPage(bordered, 10, limit)) << host.GetError();
        EXPECT_NE(host.GetSession()->GetPageBorder(), nullptr);
        EXPECT_FALSE(host.GetSession()->HasPlainBackground());
        // The background, centred, inside a two-pixel black frame.
        std::vector<uint32_t> expected =
            PageDisplayPicture(320, 240,
                               {{RKRect(0, 0, 320, 240), 0x00203040}, {RKRect(60, 70, 260, 170), 0x00000000},
                                {RKRect(62, 72, 258, 168), 0x00336699}});
        EXPECT_EQ(PageDisplayDifferences(host.GetFrame(), expected), 0);
    }
    std::string textured = PageDisplayDecorated("", "depth 10");
    ASSERT_FALSE(textured.empty());
    RKTestPageHost host(320, 240);
    EXPECT_TRUE(host.ShowPage(textured, 10, {})) << host.GetError();
    EXPECT_NE(host.GetSession()->GetPageTexture(), nullptr);
    // A texture element without a picture asks for no drawable at all.
    std::string empty = RKTestWritePublication(
        "container plain version 0x5000110\npublication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
        "      properties rect 0 0 200 100\n        texture depth 10\n");
    ASSERT_FALSE(empty.empty());
    RKTestPageHost plain(320, 240);
    EXPECT_TRUE(plain.ShowPage(empty, 10, {})) << plain.GetError();
    EXPECT_EQ(plain.GetSession()->GetPageTexture(), nullptr);
}

TEST(PageHost, BorderKindsAndMaskOutlineNames)
{
    for (int32_t style : {0, 1, 2, 3, 4, 5, 6, 100, 101})
        EXPECT_EQ(PLXPageGraphicsSession::BorderKindFor(style), style);
    for (int32_t style : {-1, 7, 99, 102, 255})
        EXPECT_EQ(PLXPageGraphicsSession::BorderKindFor(style), 0) << style;
    struct Case {
        const char* name;
        uint32_t type;
        const char* looked;
    } cases[] = {
        {"C:\\pics\\outline.wmf", 3, "C:\\pics\\outline.plv"},
        {"outline", 3, "outline.plv"},
        {"C:\\a.b\\outline", 3, "C:\\a.b\\outline.plv"},
        {"C:\\pics\\outline.wmf", 1, "C:\\pics\\outline.wmf"},
    };
    for (const Case& c : cases) {
        PLXResourceIdentifier id;
        id.SetFileName(c.name, 4);
        id.SetType(PLXResourceType(c.type));
        PLXResourceIdentifier looked = PLXPageGraphicsSession::BorderShapeName(id);
        EXPECT_STREQ(looked.GetName().GetText(), c.looked) << c.name;
        EXPECT_EQ(looked.GetPart(), 4);
    }
    // An internal resource of type 3 is not a file: unchanged.
    PLXResourceIdentifier resource;
    resource.SetResource(12, 2);
    resource.SetType(PLXResourceType(3));
    EXPECT_EQ(PLXPageGraphicsSession::BorderShapeName(resource), resource);
}

TEST(PageHost, DamagedFilesGiveAnErrorAndNoPage)
{
    PLXTestApp app;
    RKTestPageHost host(64, 48);
    RKTestPageHost::Chapter chapter;
    EXPECT_FALSE(host.ShowPage("/nonexistent/pub.plx", 10, chapter));
    EXPECT_FALSE(host.GetError().empty());
    std::vector<uint8_t> junk(200, 0x5A);
    EXPECT_FALSE(host.ShowPageBytes(junk, 10, chapter));
    std::string path = RKTestWritePublication("container plain version 0x5000110\npublication\n  chapter 0/2/1\n"
                                              "    page 0/4/1 content 10\n      properties rect 0 0 10 10 end rect\n");
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(host.ShowPage(path, 10, chapter));
    EXPECT_FALSE(host.ShowPage(path, 11, chapter)); // no such folder
}

namespace {

uint32_t PageDisplayXwdBe32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The screen pixel as 0xRRGGBB from Xvfb's framebuffer file.
bool PageDisplayXvfbPixel(const std::string& folder, int32_t x, int32_t y, uint32_t& rgb)
{
    std::FILE* f = std::fopen((folder + "/Xvfb_screen0").c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> b;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
    if (b.size() < 100)
        return false;
    uint32_t header = PageDisplayXwdBe32(b, 0), width = PageDisplayXwdBe32(b, 16), height = PageDisplayXwdBe32(b, 20), order = PageDisplayXwdBe32(b, 28);
    uint32_t bits = PageDisplayXwdBe32(b, 44), stride = PageDisplayXwdBe32(b, 48), colours = PageDisplayXwdBe32(b, 76);
    if (bits != 32 || uint32_t(x) >= width || uint32_t(y) >= height)
        return false;
    size_t at = header + size_t(colours) * 12 + size_t(y) * stride + size_t(x) * 4;
    if (at + 4 > b.size())
        return false;
    uint32_t p = order == 0 ? (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16))
                            : ((b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    rgb = p & 0xFFFFFFu;
    return true;
}

} // namespace

TEST(PageDisplayXvfb, RealWindowShowsTheSamePixels)
{
    const char* fb = std::getenv("RK_XVFB_FBDIR");
    if (!fb)
        GTEST_SKIP() << "runs only on the smoke-test Xvfb";
    PLXTestApp app;
    std::string path = RKTestWritePublication("container plain version 0x5000110\npublication\n  chapter 0/2/1\n"
                                              "    page 0/4/1 content 10\n      properties colour 0x00203040 "
                                              "rect 0 0 100 60\n        background type 1 colours 0x00336699\n");
    ASSERT_FALSE(path.empty());
    RKTestPageHost host(200, 150);
    RKTestPageHost::Chapter chapter;
    chapter.maximum = RKRect(0, 0, 100, 60);
    ASSERT_TRUE(host.ShowPage(path, 10, chapter)) << host.GetError();
    std::vector<uint32_t> frame = host.GetFrame();
    const uint32_t outside = frame[size_t(10 * 200 + 10)], inside = frame[size_t(75 * 200 + 100)];
    EXPECT_EQ(outside, 0x403020u);
    EXPECT_EQ(inside, 0x996633u);
    uint32_t seenOutside = 0, seenInside = 0;
    bool shown = false;
    // Bounded by the build's real-window wait; the server shows the frame
    // once it has mapped the window.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(RKTestXvfbBoundMs());
    while (!shown && std::chrono::steady_clock::now() < end) {
        RKSysMSG msg;
        while (RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE)) {
            RKSysTranslateMessage(msg);
            RKSysDispatchMessage(msg);
        }
        // The first frames may reach the server before it maps the window.
        host.GetSession()->Paint(RKRect(0, 0, 200, 150));
        host.RunPasses(1);
        shown = PageDisplayXvfbPixel(fb, 10, 10, seenOutside) && PageDisplayXvfbPixel(fb, 100, 75, seenInside) && seenOutside == outside &&
                seenInside == inside;
        if (!shown)
            usleep(20000);
    }
    EXPECT_TRUE(shown) << std::hex << seenOutside << " " << seenInside;
}
