// The icon image: its rectangle from the icon's size and hot spot, its
// scale, the animated cursor's frame times (wrapping clock and sentinel
// times included), and drawing at the system size or stretched, against the
// pictures PIL and icotool made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysIcon.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxIconImage.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "testsupport/RKTestTempDir.h"

namespace {

class TestIconSource : public RKUnknown, public virtual IRKGfxIconImageSource {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxIconImageSource))
            return Answer(static_cast<IRKGfxIconImageSource*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    uint32_t GetIcon() override { return icon; }
    uint32_t icon = 0;
};

class IconImageTest : public DrawablesTest {
protected:
    IconImageTest()
    {
        const std::string command = "/usr/bin/python3 " + RKTestSourceDir() + "/rklib2/RKGfxObject/tests/icon_fixture.py " +
                                    dir.Path();
        made = std::system(command.c_str()) == 0;
    }
    RKSysHICON Load(const std::string& name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const RKSysHICON icon = RKSysLoadCursorFromMemory(bytes.data(), bytes.size(), &error);
        EXPECT_NE(icon, 0u) << name << ": " << error;
        if (icon)
            icons.push_back(icon);
        return icon;
    }
    RKInterfacePtr<RKGfxIconImage> Image(RKSysHICON icon)
    {
        RKInterfacePtr<IRKGfxIconImage> image;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxIconImage, IID_IRKGfxIconImage, image));
        RKInterfacePtr<TestIconSource> source;
        source.Attach(new TestIconSource);
        source->icon = icon;
        image->SetSource(source.Get());
        return RKInterfacePtr<RKGfxIconImage>(dynamic_cast<RKGfxIconImage*>(image.Get()));
    }
    static uint32_t Pixel(RKDIBSurface* s, int32_t x, int32_t y)
    {
        RKDibLockScope lock(s, s->GetRect(), 1);
        uint32_t v = 0;
        std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
        return v & 0xFFFFFF;
    }
    ~IconImageTest() override
    {
        for (RKSysHICON i : icons)
            RKSysDestroyCursor(i);
    }
    RKTestTempDir dir;
    bool made = false;
    std::vector<RKSysHICON> icons;
};

} // namespace

TEST_F(IconImageTest, RectangleFromSizeHotspotAndScale)
{
    ASSERT_TRUE(made);
    auto image = Image(Load("quadrants.cur"));
    ASSERT_TRUE(image);
    RKRect r;
    image->GetRect(r);
    EXPECT_EQ(r, RKRect(-16, -16, 32, 32));
    image->SetScale(1.5f, 1.5f);
    image->GetRect(r);
    EXPECT_EQ(r, RKRect(-24, -24, 48, 48));
    // No icon: the rectangle stays empty and nothing is drawn.
    auto none = Image(0);
    none->GetRect(r);
    EXPECT_EQ(r, RKRect(0, 0, 0, 0));
    EXPECT_EQ(none->GetNextFrameTime(), RKGfxIconImage::kNever);
    RKSysIconInfo info;
    ASSERT_TRUE(RKSysGetIconInfo(icons[0], &info));
    EXPECT_EQ(info.xHotspot, 16u);
    RKSysBitmapDesc desc{};
    ASSERT_TRUE(info.colour && info.colour->GetObject(&desc));
    EXPECT_EQ(desc.bmWidth, 48);
    RKSysGdiObject::DeleteObject(info.colour);
    RKSysGdiObject::DeleteObject(info.mask);
    EXPECT_FALSE(RKSysGetIconInfo(0, &info));
}

TEST_F(IconImageTest, AnimatedCursorFrameTimes)
{
    const uint32_t rates[3] = {6, 6, 12}, steps[3] = {0, 1, 2};
    RKGfxIconImage image;
    image.AddRef();
    image.SetFrames(3, rates, steps);
    image.Advance(500);
    EXPECT_EQ(image.GetNextFrameTime(), RKGfxIconImage::kNever); // no user yet
    image.AddUser();
    struct Step {
        uint32_t now;
        int32_t frame;
        uint32_t next;
    } steps1[] = {
        {1000, 0, 1096}, {1095, 0, 1096}, {1096, 1, 1192}, {1191, 1, 1192},
        {5000, 2, 1384}, // late: one frame only
        {5000, 0, 1480}, {5000, 1, 1576},
    };
    for (const Step& s : steps1) {
        image.Advance(s.now);
        EXPECT_EQ(image.GetFrameIndex(), s.frame) << s.now;
        EXPECT_EQ(image.GetNextFrameTime(), s.next) << s.now;
    }
    // A second user restarts at frame 0; the clock wrapping still advances.
    image.AddUser();
    image.Advance(0xFFFFFFC0u);
    EXPECT_EQ(image.GetFrameIndex(), 0);
    EXPECT_EQ(image.GetNextFrameTime(), 0x20u);
    image.Advance(0xFFFFFFF0u);
    EXPECT_EQ(image.GetFrameIndex(), 0);
    image.Advance(0x20u);
    EXPECT_EQ(image.GetFrameIndex(), 1);
    // Due times landing on 0 or the never-due value move to 1.
    image.AddUser();
    image.Advance(uint32_t(0) - 96u);
    EXPECT_EQ(image.GetNextFrameTime(), 1u);
    image.AddUser();
    image.Advance(0xFFFFFFFFu - 96u);
    EXPECT_EQ(image.GetNextFrameTime(), 1u);
    // One frame keeps nothing to advance.
    image.SetFrames(1, nullptr, nullptr);
    image.Advance(7);
    EXPECT_EQ(image.GetNextFrameTime(), RKGfxIconImage::kNever);
}

TEST_F(IconImageTest, DrawsAtTheSystemSizeOrStretchedWithTheFrameOfTheStep)
{
    ASSERT_TRUE(made);
    const RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 120, 120)), 255);
    const uint32_t quadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}; // as 0x00RRGGBB
    for (float scale : {1.0f, 2.0f}) {
        auto image = Image(Load("quadrants.ico"));
        image->SetScale(scale, scale);
        auto target = MakeTarget(120, 120, false);
        target->FillRect(target->GetRect(), 0x808080);
        RKRect r;
        image->GetRect(r);
        RKMatrix4x4 move;
        move[3] = 60;
        move[7] = 60;
        move.SetFlags(RK_MATRIX_TRANSLATE_XY);
        image->Draw(target.Get(), r, RKGfxTransformChain(move), request);
        // An icon's hot spot is its centre: 48 pixels (96 stretched) or the
        // system's 32 at scale 1, from the transformed rectangle's corner.
        RKRect drawn;
        image->GetRect(drawn);
        EXPECT_EQ(drawn, scale == 1.0f ? RKRect(-24, -24, 24, 24) : RKRect(-48, -48, 48, 48));
        drawn.Offset(60, 60);
        const int32_t side = scale == 1.0f ? 32 : 96;
        for (int32_t q = 0; q < 4; ++q) {
            const int32_t x = drawn.left + (q & 1 ? side * 3 / 4 : side / 4);
            const int32_t y = drawn.top + (q & 2 ? side * 3 / 4 : side / 4);
            EXPECT_EQ(Pixel(target.Get(), x, y), quadrants[q]) << scale << " quadrant " << q;
        }
        EXPECT_EQ(Pixel(target.Get(), drawn.left + 1, drawn.top + 1), 0x808080u) << scale; // transparent corner
    }
    // The animated cursor, stretched, shows the frame of its step.
    auto image = Image(Load("three.ani"));
    const uint32_t rates[3] = {6, 6, 12}, steps[3] = {0, 1, 2};
    image->SetFrames(3, rates, steps);
    image->SetScale(1.5f, 1.5f);
    image->AddUser();
    image->Advance(1000);
    image->Advance(1096);
    ASSERT_EQ(image->GetStep(), 1u);
    auto target = MakeTarget(120, 120, false);
    target->FillRect(target->GetRect(), 0);
    // The draw reads the clock (and may move one frame on): it shows the
    // frame it is at, stretched over the 48 pixels.
    image->Draw(target.Get(), RKRect(0, 0, 48, 48), RKGfxTransformChain(), request);
    const uint32_t frames[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    ASSERT_LT(image->GetStep(), 3u);
    EXPECT_EQ(Pixel(target.Get(), 20, 20), frames[image->GetStep()]);
    EXPECT_EQ(Pixel(target.Get(), 47, 47), frames[image->GetStep()]);
    EXPECT_EQ(Pixel(target.Get(), 49, 49), 0u);
}

// Placed stretched by an image drawable, the animated cursor fills the
// drawable's area (not the system's 32 pixels) and shows its next frame
// after 96 ms of the clock; its bounds elsewhere stay its own size. Fitted,
// it fills the height of a wide area, centred.
TEST_F(IconImageTest, AStretchedCursorFillsItsPlacementAndAnimates)
{
    ASSERT_TRUE(made);
    RKSysUseVirtualClock(true, 5000);
    auto image = Image(Load("three.ani"));
    const uint32_t rates[3] = {6, 6, 12}, steps[3] = {0, 1, 2};
    image->SetFrames(3, rates, steps);
    const uint32_t frames[3] = {0xFF0000, 0x00FF00, 0x0000FF}, grey = 0x404040;
    struct Case {
        int32_t placement;
        RKRect drawn; // in the area (10, 6)-(90, 66)
    } cases[] = {{IRKGfxImageObject::kStretched, RKRect(10, 6, 90, 66)},
                 // Transformed corners bound a rectangle one pixel wider and
                 // higher; the area cuts the bottom row.
                 {IRKGfxImageObject::kFitted, RKRect(20, 6, 81, 66)}};
    for (const Case& c : cases) {
        auto root = MakeRoot(RKGfxGroupDirect);
        auto size = MakeSize(RKRect(10, 6, 90, 66));
        RKInterfacePtr<IRKGfxObject> object;
        ASSERT_TRUE(app.CreateInstance(CLSID_RKGfxImageObject, IID_IRKGfxObject, object));
        ASSERT_TRUE(object->Init(root.Get(), size.Get()));
        RKInterfacePtr<IRKGfxImageObject> drawable;
        object.QueryInto(IID_IRKGfxImageObject, drawable);
        ASSERT_TRUE(drawable);
        drawable->SetImage(image.Get());
        drawable->SetPlacement(c.placement);
        for (int32_t f = 0; f < 3; ++f) {
            auto target = MakeTarget(100, 80, false);
            target->FillRect(target->GetRect(), grey);
            root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 100, 80)), 255));
            const RKRect& d = c.drawn;
            for (RKPoint p : {RKPoint(d.left, d.top), RKPoint(d.right - 1, d.bottom - 1), RKPoint(50, 36)})
                EXPECT_EQ(Pixel(target.Get(), p.x, p.y), frames[f]) << c.placement << " frame " << f << " at " << p.x
                                                                   << "," << p.y;
            for (RKPoint p : {RKPoint(d.left - 1, d.top), RKPoint(d.right, d.bottom - 1), RKPoint(50, d.bottom)})
                EXPECT_EQ(Pixel(target.Get(), p.x, p.y), grey) << c.placement << " frame " << f << " at " << p.x << ","
                                                               << p.y;
            RKSysAdvanceVirtualClock(96);
        }
        RKRect r;
        image->GetRect(r);
        EXPECT_EQ(r, RKRect(0, 0, 32, 32));
        drawable->SetImage(nullptr);
        object->Close();
    }
    RKSysUseVirtualClock(false);
}
